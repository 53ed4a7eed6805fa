#pragma once
// A record as one of its classes, or null. A record of exactly that class is told by its type
// alone, without the class-tree search of a dynamic cast: the hot roads ask this of every
// holding they walk, and nearly all are of the class asked for.
#include <typeinfo>

#include <boost/shared_ptr.hpp>

namespace zavodurez {

template <class T, class R>
const T* recordAs(const R* record) {
    if (record && typeid(*record) == typeid(T)) return static_cast<const T*>(record);
    return dynamic_cast<const T*>(record);
}

template <class T, class R>
boost::shared_ptr<T> recordAs(const boost::shared_ptr<R>& record) {
    if (record && typeid(*record) == typeid(T)) return boost::static_pointer_cast<T>(record);
    return boost::dynamic_pointer_cast<T>(record);
}

}  // namespace zavodurez
