#pragma once
// IFilterItem: a predicate on one record, used to narrow record containers in place.
// Stateless apart from what a concrete item holds; any thread, no lock.
#include <boost/shared_ptr.hpp>

#include "recstore/IData.h"

namespace zavodurez {

class VectorFilter;

class IFilterItem {
public:
    // False for an empty record.
    virtual bool match(IDataPtr data) = 0;
    // Narrows the filter's vector to the records this item matches; returns the filter.
    virtual VectorFilter& filter(VectorFilter& vf) = 0;

protected:
    // Items are owned through pointers to their concrete type.
    ~IFilterItem() = default;
};

typedef boost::shared_ptr<IFilterItem> IFilterItemPtr;

}  // namespace zavodurez
