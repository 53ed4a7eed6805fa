#pragma once
// A script function held for later deliveries, with the extra values the script gave after it.
// The function and values are kept by registry reference in the state's main thread; every
// entry into the state (a delivery, the release of the references) goes through the state's
// gate, so a delivery from a gateway or host thread never runs beside the state's owner.
#include <cstdint>
#include <string>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "luakit/LuaHeaders.h"
#include "luakit/LuaStateGate.h"

namespace luakit {

class LuaCallback : public boost::enable_shared_from_this<LuaCallback> {
public:
    // Pushes the delivered values onto the state; returns how many.
    typedef boost::function<int(lua_State*)> Pusher;

    // Takes the function at `index` of L's stack. `logName` opens the warning of a failed call.
    LuaCallback(lua_State* L, int index, const std::string& logName = "luakit::LuaCallback::call");
    virtual ~LuaCallback();
    LuaCallback(const LuaCallback&) = delete;
    LuaCallback& operator=(const LuaCallback&) = delete;

    // Appends the value at `index` (nil included) to the extra values.
    void appendParam(lua_State* L, int index);
    size_t paramCount() const { return m_params.size(); }

    // The state's main thread; null once the state is closed.
    lua_State* getState() const { return m_gate->state(); }
    // Pushes the function, then the extra values in order.
    void pushParams(lua_State* L) const;
    // Calls the function pushed by pushParams with its extra values and `n` more values above
    // them, in protected mode; results are dropped. A failure is logged (one warning a second
    // at most for this callback) and the stack is put back. Inside the state only.
    void call(lua_State* L, int n);

    // A delivery: through the gate (the owner's executor), then pushParams, the pushed values
    // and call. The callback lives until the delivery has run.
    void deliver(const Pusher& push);
    // The same, now when the state is free (the caller is on the owner's thread).
    void deliverHere(const Pusher& push);

    const LuaStateGatePtr& gate() const { return m_gate; }

private:
    void run(const Pusher& push);
    bool warnNow();

    LuaStateGatePtr m_gate;
    std::string m_logName;
    int m_function;
    std::vector<int> m_params;
    int64_t m_lastWarningMs = 0;
    bool m_warned = false;
};

typedef boost::shared_ptr<LuaCallback> LuaCallbackPtr;

// Text of the value at `index`: its string form, "" for a value that is neither string nor number.
std::string valueText(lua_State* L, int index);

}  // namespace luakit
