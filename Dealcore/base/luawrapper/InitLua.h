#pragma once
// The one factory of the trading service's Lua states. Each call builds a new, independent
// state; the caller owns it and closes it with lua_close. Any thread; the state it returns is
// used by one thread at a time (its owner's lock).
#include "Dealcore/DealcoreExport.h"
#include "Dealcore/base/luawrapper/LuaHeaders.h"

namespace zavodurez {

// A new state with the standard libraries, the binder and the bindings registered so far (the
// category records); null when the interpreter cannot make a state.
DEALCORE_EXPORT lua_State* initLua();

}  // namespace zavodurez
