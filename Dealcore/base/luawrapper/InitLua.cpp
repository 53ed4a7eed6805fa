/*
 * Builds a Lua state step by step: standard libraries, luabind's own tables, then the record
 * classes that rely on them.
 */
#include "Dealcore/base/luawrapper/InitLua.h"

#include "Dealcore/base/luawrapper/LuaRecordBindings.h"

namespace zavodurez {

lua_State* initLua() {
    lua_State* L = luaL_newstate();
    if (!L) return nullptr;
    luaL_openlibs(L);
    luabind::open(L);
    bindCategoryRecords(L);
    return L;
}

}  // namespace zavodurez
