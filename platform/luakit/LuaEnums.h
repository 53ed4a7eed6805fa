#pragma once
// The record library's enumerations for Lua.
//   init_Enums: each display table of the record library (TypeManager's enumeration tables) as
//               a global table by its short name: EOperationType[0] == "开多".
//   init_ExtraEnums: the type id of every record class as ZW_<class> (ZW_COrderDetail == 542).
#include "luakit/LuaHeaders.h"

namespace luakit {

bool init_Enums(lua_State* L);
bool init_ExtraEnums(lua_State* L);

}  // namespace luakit
