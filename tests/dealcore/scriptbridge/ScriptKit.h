#pragma once
// Script states of the scripting tests: a state from the factory, closed at the end, and a
// runner of Lua chunks whose assertions come back as the error text.
#include <string>

#include "Dealcore/base/scriptbridge/InitLua.h"
#include "luakit/LuaStateGate.h"

namespace zavodurez {
namespace scripttest {

// "" when the chunk ran to its end; otherwise its error message.
inline std::string runChunk(lua_State* L, const std::string& code) {
    if (luaL_loadstring(L, code.c_str()) == LUA_OK && lua_pcall(L, 0, 0, 0) == LUA_OK) return "";
    const char* text = lua_tostring(L, -1);
    std::string error = text ? text : "(error value without text)";
    lua_pop(L, 1);
    return error;
}

class ScriptState {
public:
    ScriptState() : m_state(initLua()) {}
    ~ScriptState() { luakit::closeState(m_state); }
    ScriptState(const ScriptState&) = delete;
    ScriptState& operator=(const ScriptState&) = delete;

    lua_State* get() const { return m_state; }
    std::string run(const std::string& code) const { return runChunk(m_state, code); }

private:
    lua_State* m_state;
};

}  // namespace scripttest
}  // namespace zavodurez
