#pragma once
// The data surface of every script state: the record classes' base (IData and its lists), the
// account stores, the data centre, record filters, subscription handles, getPrice, the table
// "data" (subQuote, subIData) and the market trading-status constants.
//
// A store's lock reaches scripts as a scope only: CAccountData_Lock(store, fn, ...) runs fn
// under the store's lock on the calling thread and releases it when fn returns or raises, so
// no lock is ever left to the collector. Deliveries of "data" subscriptions enter the state
// through its gate: on the owner's executor (its strand), never beside the owner.
#include "Dealcore/DealcoreExport.h"
#include "Dealcore/base/scriptbridge/LuaHeaders.h"

namespace zavodurez {

// Registers into the global scope of L (opened, luabind::open run). Always true.
DEALCORE_EXPORT bool initData(lua_State* L);

}  // namespace zavodurez
