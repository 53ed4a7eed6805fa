#pragma once
// FilterItem<T>: matches records whose field (by field id) equals a value of type T
// (std::string, int or bool). Immutable after construction; any thread.
#include <string>

#include "Dealcore/base/data/filters/IFilterItem.h"
#include "Dealcore/base/data/filters/VectorFilter.h"

namespace zavodurez {

template <class T>
class FilterItem : public IFilterItem {
public:
    FilterItem(int field, const T& value) : m_nField(field), m_value(value) {}

    bool match(IDataPtr data) override {
        if (!data) return false;
        T read = T();
        return data->getData(m_nField, read) && read == m_value;
    }

    VectorFilter& filter(VectorFilter& vf) override { return vf.filterField(m_nField, m_value); }

private:
    int m_nField;
    T m_value;
};

typedef FilterItem<std::string> StringFilterItem;
typedef FilterItem<int> IntFilterItem;
typedef FilterItem<bool> BoolFilterItem;

}  // namespace zavodurez
