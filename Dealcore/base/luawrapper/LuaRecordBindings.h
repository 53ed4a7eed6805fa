#pragma once
// Lua classes of the record types that scripts receive from the trading service. Each unit
// registers into the global scope of one state; call it once per state, after luabind::open.
#include "Dealcore/base/luawrapper/LuaHeaders.h"

namespace zavodurez {

// "CCategoryInfo" with its members as read-write properties; records cross as shared owners
// and an empty pointer crosses as nil.
bool bindCategoryRecords(lua_State* L);

}  // namespace zavodurez
