#pragma once
// Script states of the scripting tests: a state from the factory, closed at the end, and a
// runner of Lua chunks whose assertions come back as the error text.
#include <string>

#include <boost/make_shared.hpp>

#include "Dealcore/base/scriptbridge/InitLua.h"
#include "kit/gateway/ScriptedGateway.h"
#include "luakit/LuaStateGate.h"
#include "recstore/records/CPriceData.h"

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

// `count` quotes of SH 600000 (last price 10, 11, ...) delivered by the gateway on this thread.
inline void deliverQuotes(testkit::ScriptedGateway& gateway, int count) {
    for (int i = 0; i < count; ++i) {
        auto quote = boost::make_shared<CPriceData>();
        quote->m_strExchangeID = "SH";
        quote->m_strInstrumentID = "600000";
        quote->m_dLastPrice = 10 + i;
        gateway.deliver(quote);
    }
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
