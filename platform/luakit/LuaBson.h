#pragma once
// BSON documents for Lua: "BSONObj" (read by field name, its JSON text) and "BSONObjBuilder"
// (append fields, then obj()), with bsonFromJson(text). Documents cross by value.
#include "luakit/LuaHeaders.h"

namespace luakit {

// Registers into the global scope of L; once per state, after luabind::open. Always true.
bool init_Bson(lua_State* L);

}  // namespace luakit
