/*
 * Keeps a script function and its extra values alive in the Lua registry and calls them under a
 * protected call that logs failures. Construction, appendParam, pushParams and call touch the
 * state directly and must run inside it, while deliveries and the release of references pass
 * through the state's gate. A call needs the function at the bottom, then the extra values, then
 * the delivered ones.
 */
#include "luakit/LuaCallback.h"

#include <exception>

#include <boost/format.hpp>

#include "toolbox/Clock.h"
#include "toolbox/LogCenter.h"

namespace luakit {

namespace {

const int64_t kWarningIntervalMs = 1000;

// Message handler: the error with the traceback of where it was raised.
int tracebackHandler(lua_State* L) {
    const char* message = lua_tostring(L, 1);
    // Level 1 leaves this handler out of the trace. It has to be taken here: once lua_pcall
    // returns, the failed frames are gone.
    luaL_traceback(L, L, message ? message : "(error object is not a string)", 1);
    return 1;
}

}  // namespace

std::string valueText(lua_State* L, int index) {
    size_t len = 0;
    // lua_isstring accepts numbers, and lua_tolstring then turns the number on the stack into a
    // string in place. The length keeps embedded zero bytes.
    const char* text = lua_isstring(L, index) ? lua_tolstring(L, index, &len) : nullptr;
    return text ? std::string(text, len) : std::string();
}

LuaCallback::LuaCallback(lua_State* L, int index, const std::string& logName)
    : m_gate(LuaStateGate::of(L)), m_logName(logName) {
    // luaL_ref pops what it stores, so a copy is pushed and the caller's stack stays as it was.
    lua_pushvalue(L, index);
    m_function = luaL_ref(L, LUA_REGISTRYINDEX);
    m_params.reserve(10);
}

LuaCallback::~LuaCallback() {
    // Released inside the state, whenever it is free; nothing to release once it is closed.
    std::vector<int> refs(m_params);
    refs.push_back(m_function);
    // The release may run after this object is gone, so the lambda carries copies of the gate and
    // the references and does not touch `this`.
    LuaStateGatePtr gate = m_gate;
    gate->runOrQueue([gate, refs] {
        lua_State* L = gate->state();
        if (!L) return;
        for (int ref : refs) luaL_unref(L, LUA_REGISTRYINDEX, ref);
    });
}

void LuaCallback::appendParam(lua_State* L, int index) {
    lua_pushvalue(L, index);
    // A nil gets LUA_REFNIL, which reads back as nil and is ignored on release, so it still holds
    // its place among the arguments.
    m_params.push_back(luaL_ref(L, LUA_REGISTRYINDEX));
}

void LuaCallback::pushParams(lua_State* L) const {
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_function);
    for (int ref : m_params) lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
}

bool LuaCallback::warnNow() {
    const int64_t now = utils::currentMilliseconds();
    // After a warning at 5000 ms, 5400 is held back and 6000 passes. A clock set back to 4000
    // passes as well; otherwise warnings would stay silent until it caught up.
    if (m_warned && now - m_lastWarningMs < kWarningIntervalMs && now >= m_lastWarningMs) return false;
    m_warned = true;
    m_lastWarningMs = now;
    return true;
}

void LuaCallback::call(lua_State* L, int n) {
    const int args = static_cast<int>(m_params.size()) + n;
    // With two extra values and n = 1, args is 3; if the top is 4, the function is in slot 1. The
    // handler is inserted there, the function moves to 2, and the final settop(0) clears whatever
    // remains.
    const int base = lua_gettop(L) - args;  // the function's slot
    lua_pushcfunction(L, tracebackHandler);
    lua_insert(L, base);
    if (lua_pcall(L, args, 0, base) != LUA_OK) {
        const std::string text = valueText(L, -1);
        if (warnNow() && utils::logOn(utils::LOGGER_STD, utils::LOG_LEVEL_WARN))
            utils::writeLog(utils::LOGGER_STD, utils::LOG_LEVEL_WARN,
                            utils::formatText(boost::format("%1%, %2%") % m_logName % text));
    }
    lua_settop(L, base - 1);
}

void LuaCallback::run(const Pusher& push) {
    lua_State* L = getState();
    if (!L) return;
    // Remembered so that a push that throws halfway leaves no stray values on the stack.
    const int top = lua_gettop(L);
    if (!lua_checkstack(L, static_cast<int>(m_params.size()) + 8)) return;
    try {
        pushParams(L);
        const int n = push ? push(L) : 0;
        call(L, n);
    } catch (const std::exception& e) {
        // A value the binder cannot present (its class unregistered): this delivery is lost.
        if (warnNow()) YV_LOG_WARN(boost::format("%1%, %2%") % m_logName % e.what());
    }
    lua_settop(L, top);
}

void LuaCallback::deliver(const Pusher& push) {
    LuaCallbackPtr self = shared_from_this();
    m_gate->post([self, push] { self->run(push); });
}

void LuaCallback::deliverHere(const Pusher& push) {
    LuaCallbackPtr self = shared_from_this();
    m_gate->runOrQueue([self, push] { self->run(push); });
}

}  // namespace luakit
