#pragma once
// DealsByOrder: an account store's deals by order system id (then deal key), so that the
// deals of one order come without a walk over all of them. It hears of every change through
// the table's notices: a deal filed, filed again or replaced is placed under the order it now
// names, a removed one leaves; a live deal map and a reset make it rebuild at the next look-up
// (and at each while the map is out). A type-wide or instrument change told in place moves no
// key: the next look-up checks each deal's order against the one it is held under and moves
// only those that changed, allocating nothing for the others. It starts unbuilt and builds at
// its first look-up.
//
// Not thread-safe: the store calls it under its own lock.
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Dealcore/base/data/store/RecordTable.h"
#include "recstore/IData.h"

namespace zavodurez {

class CDealDetail;

class DealsByOrder : public RecordNotices {
public:
    explicit DealsByOrder(const RecordTable& table);

    // Appends to `out` the deals naming the order, in deal-key order: those on `exchangeId`
    // only, or on every exchange when it is null.
    void append(const std::string& orderSysId, const std::string* exchangeId,
                std::vector<boost::shared_ptr<CDealDetail> >& out);
    // The volume of those deals, summed where they stand.
    int volumeOf(const std::string& orderSysId, const std::string* exchangeId);

    void filed(int typeId, const std::string& key, const IData* previous, const IDataPtr& record) override;
    void removed(int typeId, const std::string& key, const IDataPtr& record) override;
    void changedInPlace(int typeId, const std::string& market, const std::string& code) override;
    void rawOpened(int typeId) override { dropIf(typeId); }
    void rawClosed(int typeId) override { dropIf(typeId); }
    void reset() override {
        m_built = false;
        m_stale = false;
    }
    std::string verify() override;

private:
    typedef std::map<std::string, IDataPtr> DealMap;  // by deal key

    bool concerns(int typeId) const;
    void dropIf(int typeId) {
        if (concerns(typeId)) m_built = false;
    }
    void prepare();
    void rebuild();
    void recheck();
    void place(const std::string& key, const IDataPtr& record);
    void erase(const std::string& key);

    const RecordTable& m_table;
    bool m_built = false;
    // Built, but deals may name other orders than they are held under (changed in place).
    bool m_stale = false;
    std::unordered_map<std::string, DealMap> m_dealsOfOrder;
    std::unordered_map<std::string, std::string> m_orderOfKey;
};

}  // namespace zavodurez
