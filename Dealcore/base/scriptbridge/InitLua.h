#pragma once
// The one factory of the trading service's Lua states. Each call builds a new, independent
// state with the standard libraries, the binder and every binding unit in a fixed order; the
// caller owns it and closes it with luakit::closeState (lua_close when it never handed the
// state to a delivery). Any thread; the state it returns is used by one thread at a time.
#include "Dealcore/DealcoreExport.h"
#include "Dealcore/base/scriptbridge/LuaHeaders.h"

namespace zavodurez {

// Null when the interpreter cannot make a state (no binding unit runs then).
DEALCORE_EXPORT lua_State* initLua();

// The message handler of the binder's protected calls: logs the traceback ("%s, %s" at warn)
// and leaves the error value as it is. initLua installs it, once per process.
int luabindErrorHandler(lua_State* L);

}  // namespace zavodurez
