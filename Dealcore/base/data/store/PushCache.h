#pragma once
// PushCache: the pushes an account store holds back while the calculator works through a
// batch (startCacheDatas .. flushDatas), one per record type and key, the latest winning.
// Owned by CAccountData.
//
// The caching flag is atomic (the store reads it on its update path without its lock); the
// cached records are not thread-safe: the store files and takes them under its own lock.
#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "recstore/IData.h"

namespace zavodurez {

class PushCache {
public:
    void start() { m_caching = true; }
    void stop() { m_caching = false; }
    bool caching() const { return m_caching; }

    void put(int typeId, const std::string& key, const IDataPtr& data) { m_records[typeId][key] = data; }
    // The cached records in type and key order, account details last; empties the cache.
    std::vector<IDataPtr> take();

private:
    std::atomic<bool> m_caching{false};
    std::map<int, std::map<std::string, IDataPtr> > m_records;
};

}  // namespace zavodurez
