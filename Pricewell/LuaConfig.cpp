#include "Pricewell/LuaConfig.h"

#include <lua.hpp>

#include "toolbox/LogCenter.h"

namespace pricewell {

namespace {
std::string errorText(lua_State* L) {
    const char* msg = lua_tostring(L, -1);
    std::string text = msg ? msg : "unknown error";
    lua_pop(L, 1);
    return text;
}
}  // namespace

LuaConfig::~LuaConfig() {
    if (m_state) lua_close(m_state);
}

bool LuaConfig::init(const std::string& file) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_state) lua_close(m_state);
    m_state = luaL_newstate();
    m_file = file;
    if (!m_state) return false;
    luaL_openlibs(m_state);
    if (luaL_loadfile(m_state, file.c_str()) != LUA_OK || lua_pcall(m_state, 0, 0, 0) != LUA_OK) {
        YV_LOG_ERROR(boost::format("configuration script %1% not loaded: %2%") % file % errorText(m_state));
        return false;
    }
    return true;
}

std::string LuaConfig::getConfig(const std::string& function, const std::string& param) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_state) return std::string();
    lua_State* L = m_state;
    lua_getglobal(L, function.c_str());
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        YV_LOG_ERROR(boost::format("configuration script %1% has no function %2%") % m_file % function);
        return std::string();
    }
    int args = 0;
    if (!param.empty()) {
        lua_pushlstring(L, param.data(), param.size());
        args = 1;
    }
    if (lua_pcall(L, args, 1, 0) != LUA_OK) {
        YV_LOG_ERROR(boost::format("configuration function %1% failed: %2%") % function % errorText(L));
        return std::string();
    }
    std::string text;
    if (lua_type(L, -1) == LUA_TSTRING) {
        size_t len = 0;
        const char* s = lua_tolstring(L, -1, &len);
        text.assign(s, len);
    } else {
        YV_LOG_ERROR(boost::format("configuration function %1% returned no text") % function);
    }
    lua_pop(L, 1);
    return text;
}

}  // namespace pricewell
