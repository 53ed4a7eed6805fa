#pragma once
// Typed views of an account store's records: every record of one type id cast to its record
// class. Records of another class are left out. Each call takes the store's lock for its
// read; callers that need a view consistent with later reads hold CAccountData::Lock.
#include <map>
#include <string>
#include <vector>

#include <boost/pointer_cast.hpp>
#include <boost/shared_ptr.hpp>

#include "Dealcore/base/data/store/AccountData.h"

namespace zavodurez {

// The type id under which a store files records of class T.
template <class T>
int storedTypeId() {
    return T::STORE_ID;
}

// Every record of the type id as T, in the store's key order; out is replaced.
template <class T>
void getTypedVector(const boost::shared_ptr<CAccountData>& accountData, int typeId,
                    std::vector<boost::shared_ptr<T>>& out) {
    out.clear();
    if (!accountData) return;
    const std::vector<IDataPtr> records = accountData->getVector(typeId);
    for (size_t i = 0; i < records.size(); ++i) {
        boost::shared_ptr<T> typed = boost::dynamic_pointer_cast<T>(records[i]);
        if (typed) out.push_back(typed);
    }
}
template <class T>
void getTypedVector(const boost::shared_ptr<CAccountData>& accountData, std::vector<boost::shared_ptr<T>>& out) {
    getTypedVector(accountData, storedTypeId<T>(), out);
}

// Every record of T's type by key; out is replaced.
template <class T>
void getTypedMap(const boost::shared_ptr<CAccountData>& accountData, std::map<std::string, boost::shared_ptr<T>>& out) {
    out.clear();
    if (!accountData) return;
    const CAccountData::RecordMap records = accountData->getMapData(storedTypeId<T>());
    for (CAccountData::RecordMap::const_iterator it = records.begin(); it != records.end(); ++it) {
        boost::shared_ptr<T> typed = boost::dynamic_pointer_cast<T>(it->second);
        if (typed) out[it->first] = typed;
    }
}

}  // namespace zavodurez
