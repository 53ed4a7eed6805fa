#pragma once
// MapFilter: narrows the caller's map of records (key text to record), in place. Works
// through a reference: the map must outlive the filter and stay unchanged by other threads
// while a filter runs. No lock.
#include <map>
#include <string>
#include <vector>

#include "Dealcore/DealcoreExport.h"
#include "Dealcore/base/data/filters/IFilterItem.h"

namespace zavodurez {

class DEALCORE_EXPORT MapFilter {
public:
    explicit MapFilter(std::map<std::string, IDataPtr>& datas) : m_datas(datas) {}

    // Keeps the entries whose record no item rejects; an empty item pointer matches
    // everything. An empty item list changes nothing.
    MapFilter& filter(const std::vector<IFilterItemPtr>& items);

private:
    std::map<std::string, IDataPtr>& m_datas;
};

}  // namespace zavodurez
