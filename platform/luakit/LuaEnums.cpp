/*
 * Publishes the record library's enumeration texts and record type ids as Lua globals. Both
 * functions read them from the TypeManager when called, so a state keeps the values as they were
 * at that moment.
 */
#include "luakit/LuaEnums.h"

#include <string>

#include "recstore/EnumTexts.h"
#include "recstore/TypeManager.h"

namespace luakit {

namespace {

// "zavodurez::EOperationType" -> "EOperationType".
std::string shortName(const std::string& name) {
    // Cuts at the last "::", so nested scopes go too; a name without one is returned whole.
    const size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

}  // namespace

bool init_Enums(lua_State* L) {
    zavodurez::TypeManager* types = zavodurez::TypeManager::instance();
    for (const std::string& name : zavodurez::enumTableNames()) {
        lua_newtable(L);
        for (const zavodurez::EnumItem& item : types->getEnumItems(name)) {
            // The text for every trader type when a value has several.
            lua_rawgeti(L, -1, item.m_nValue);
            // An item with mask 0 overwrites what is there, a masked one fills only an empty slot.
            // Thus the general text wins in either order, and among masked texts the first stays.
            const bool taken = !lua_isnil(L, -1);
            lua_pop(L, 1);
            if (taken && item.m_nTraderMask != 0) continue;
            lua_pushlstring(L, item.m_strName.data(), item.m_strName.size());
            lua_rawseti(L, -2, item.m_nValue);
        }
        lua_setglobal(L, shortName(name).c_str());
    }
    return true;
}

bool init_ExtraEnums(lua_State* L) {
    for (const zavodurez::StructDes* des : zavodurez::TypeManager::instance()->getStructDesList()) {
        lua_pushinteger(L, des->m_nId);
        // The prefix keeps the id apart from the class itself, which is registered under its bare
        // name.
        lua_setglobal(L, ("ZW_" + shortName(des->m_strName)).c_str());
    }
    return true;
}

}  // namespace luakit
