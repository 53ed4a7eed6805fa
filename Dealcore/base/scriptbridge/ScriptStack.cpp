/*
 * Checks and converts Lua arguments, and turns a refused or throwing body into an error message on
 * the stack. A body tests the count, then checks and reads the arguments by position, filling the
 * one error string that run owns. That string is gone before run's caller raises the Lua error, so
 * the jump skips no destructor of it.
 */
#include "Dealcore/base/scriptbridge/ScriptStack.h"

#include <exception>

#include <boost/format.hpp>

#include "Dealcore/base/data/rules/DoubleCompare.h"

namespace zavodurez {
namespace scriptstack {

namespace {

const char* typeName(int luaType) {
    switch (luaType) {
        case LUA_TNUMBER: return "LUA_TNUMBER";
        case LUA_TSTRING: return "LUA_TSTRING";
        case LUA_TFUNCTION: return "LUA_TFUNCTION";
        case LUA_TUSERDATA: return "LUA_TUSERDATA";
        case LUA_TBOOLEAN: return "LUA_TBOOLEAN";
        default: return lua_typename(nullptr, luaType);
    }
}

}  // namespace

bool checkCount(lua_State* L, int minimum, std::string& error) {
    if (lua_gettop(L) >= minimum) return true;
    error = (boost::format("param num is not right, must %d") % minimum).str();
    return false;
}

bool checkType(lua_State* L, int position, int luaType, std::string& error) {
    if (lua_type(L, position) == luaType) return true;
    error = (boost::format("param %d must be %s") % position % typeName(luaType)).str();
    return false;
}

int toInt(lua_State* L, int position) { return saturateToInt32(lua_tonumber(L, position), 0); }

std::string toText(lua_State* L, int position) {
    size_t len = 0;
    // The explicit length keeps zero bytes inside the script's string; a value that is neither
    // string nor number gives null and so an empty text.
    const char* text = lua_tolstring(L, position, &len);
    return text ? std::string(text, len) : std::string();
}

bool readQuoteKey(lua_State* L, int& platform, std::string& market, std::string& code, std::string& error) {
    if (!checkType(L, 1, LUA_TNUMBER, error)) return false;
    platform = toInt(L, 1);
    if (!checkType(L, 2, LUA_TSTRING, error)) return false;
    market = toText(L, 2);
    if (!checkType(L, 3, LUA_TSTRING, error)) return false;
    code = toText(L, 3);
    return true;
}

bool run(lua_State* L, Body body) {
    std::string error;
    bool ok = false;
    try {
        ok = body(L, error);
    } catch (const luabind::cast_failed& e) {
        // This handler must stay ahead of the std::exception one: cast_failed derives from that
        // class and would lose its text.
        error = e.what();
    } catch (const std::exception&) {
        error = "unknown error";
    } catch (...) {
        error = "unknown error";
    }
    if (ok) return true;
    // Level 1 is the caller of the C function, so the script's position comes first and lua_concat
    // joins both strings into one.
    luaL_where(L, 1);
    lua_pushlstring(L, error.data(), error.size());
    lua_concat(L, 2);
    return false;
}

}  // namespace scriptstack
}  // namespace zavodurez
