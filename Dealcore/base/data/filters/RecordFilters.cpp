#include "Dealcore/base/data/filters/MapFilter.h"
#include "Dealcore/base/data/filters/VectorFilter.h"

namespace zavodurez {

namespace {

// An empty item counts as matching; the first item that fails rejects the record.
bool passesAll(const std::vector<IFilterItemPtr>& items, const IDataPtr& data) {
    for (const IFilterItemPtr& item : items)
        if (item && !item->match(data)) return false;
    return true;
}

}  // namespace

VectorFilter& VectorFilter::filter(const std::vector<IFilterItemPtr>& items) {
    if (items.empty()) return *this;
    std::vector<IDataPtr> kept;
    kept.reserve(m_datas.size());
    for (const IDataPtr& d : m_datas)
        if (passesAll(items, d)) kept.push_back(d);
    m_datas.swap(kept);
    return *this;
}

MapFilter& MapFilter::filter(const std::vector<IFilterItemPtr>& items) {
    if (items.empty()) return *this;
    std::map<std::string, IDataPtr> kept;
    for (const auto& entry : m_datas)
        if (passesAll(items, entry.second)) kept.insert(kept.end(), entry);
    m_datas.swap(kept);
    return *this;
}

}  // namespace zavodurez
