#pragma once
// The record subscription table of the stores: the toolbox's SubTable keyed by (type id,
// record key).
#include <boost/function.hpp>

#include "Dealcore/base/data/store/IDataKey.h"
#include "recstore/IData.h"
#include "toolbox/SubTable.h"

namespace zavodurez {

using utils::SubTable;
typedef SubTable<IDataKey, IDataPtr> IDataSubTable;
typedef IDataSubTable::SubRequest SubRequest;
typedef IDataSubTable::SubRequestPtr SubRequestPtr;
typedef boost::function<void(const IDataPtr&)> IDataCallback;

}  // namespace zavodurez
