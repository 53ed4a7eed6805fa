#pragma once
// VectorFilter: narrows the caller's vector of records, in place, to the records whose fields
// hold given values. Works through a reference: the vector must outlive the filter, and no
// other thread may change it while a filter runs. No lock, no copies of records.
#include <string>
#include <vector>

#include "Dealcore/DealcoreExport.h"
#include "Dealcore/base/data/filters/IFilterItem.h"

namespace zavodurez {

class DEALCORE_EXPORT VectorFilter {
public:
    explicit VectorFilter(std::vector<IDataPtr>& datas) : m_datas(datas) {}

    // Keeps the records that no item rejects, in their order; an empty item pointer matches
    // everything. An empty item list changes nothing.
    VectorFilter& filter(const std::vector<IFilterItemPtr>& items);

    // Keep the records whose field equals the value exactly (doubles too); empty record
    // pointers are always dropped.
    VectorFilter& filterBool(int field, const bool& value) { return filterField(field, value); }
    VectorFilter& filterInt(int field, const int& value) { return filterField(field, value); }
    VectorFilter& filterDouble(int field, const double& value) { return filterField(field, value); }
    VectorFilter& filterString(int field, const std::string& value) { return filterField(field, value); }

    template <class T>
    VectorFilter& filterField(int field, const T& value) {
        std::vector<IDataPtr> kept;
        kept.reserve(m_datas.size());
        for (const IDataPtr& d : m_datas) {
            if (!d) continue;
            T read = T();
            if (d->getData(field, read) && read == value) kept.push_back(d);
        }
        m_datas.swap(kept);
        return *this;
    }

    std::vector<IDataPtr>& datas() { return m_datas; }

private:
    std::vector<IDataPtr>& m_datas;
};

}  // namespace zavodurez
