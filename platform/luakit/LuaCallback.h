#pragma once
// A script function held for later deliveries, with the extra values the script gave after it.
// The function and values are kept by registry reference in the state's main thread; every
// entry into the state (a delivery, the release of the references) goes through the state's
// gate, so a delivery from a gateway or host thread never runs beside the state's owner.
#include <cstdint>
#include <exception>
#include <new>
#include <string>
#include <typeinfo>
#include <utility>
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
    // and call. The callback lives until the delivery has run. `push` is any callable of
    // Pusher's form, kept as it is so that a delivery allocates once.
    template <class Push>
    void deliver(Push push) {
        m_gate->post([self = shared_from_this(), push = std::move(push)] { self->run(push); });
    }
    // The same, now when the state is free (the caller is on the owner's thread).
    template <class Push>
    void deliverHere(Push push) {
        m_gate->runOrQueue([self = shared_from_this(), push = std::move(push)] { self->run(push); });
    }

    const LuaStateGatePtr& gate() const { return m_gate; }

private:
    static int pushValues(const Pusher& push, lua_State* L) { return push ? push(L) : 0; }
    template <class Push>
    static int pushValues(const Push& push, lua_State* L) {
        return push(L);
    }
    template <class Push>
    void run(const Push& push) {
        lua_State* L = m_gate->stateInside();
        if (!L) return;
        const int top = lua_gettop(L);
        if (!lua_checkstack(L, static_cast<int>(m_params.size()) + 8)) return;
        try {
            pushParams(L);
            call(L, pushValues(push, L));
        } catch (const std::exception& e) {
            // A value the binder cannot present (its class unregistered): this delivery is lost.
            warnLost(e.what());
        }
        lua_settop(L, top);
    }
    void warnLost(const char* what);
    bool warnNow();

    LuaStateGatePtr m_gate;
    std::string m_logName;
    int m_function;
    std::vector<int> m_params;
    int64_t m_lastWarningMs = 0;
    bool m_warned = false;
};

typedef boost::shared_ptr<LuaCallback> LuaCallbackPtr;

namespace detail {
// A record of exactly the class T: its instance made from T's registered class straight. The
// binder's own road looks the dynamic type up in a map first, which is most of the cost of a
// delivery's push; a derived object (or an unregistered class) takes that road.
template <class T>
bool pushExactInstance(lua_State* L, boost::shared_ptr<T>& value) {
    namespace lb = luabind::detail;
    if (typeid(*value) != typeid(T)) return false;
    lua_rawgetp(L, LUA_REGISTRYINDEX, &lb::class_map_tag);
    const lb::class_map& classes = *static_cast<const lb::class_map*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    lb::class_rep* cls = classes.get(lb::registered_class<T>::id);
    if (!cls) return false;
    typedef lb::pointer_holder<boost::shared_ptr<T> > Holder;
    void* const naked = static_cast<void*>(value.get());
    lb::object_rep* instance = lb::push_new_instance(L, cls);
    void* storage = instance->allocate(sizeof(Holder));
    instance->set_instance(new (storage) Holder(std::move(value), lb::registered_class<T>::id, naked));
    return true;
}
}  // namespace detail

// A shared object onto L's stack as its most-derived registered class, nil when empty: by the
// binder's converter, with no registry reference on the way. Returns 1.
template <class T>
int pushShared(lua_State* L, const boost::shared_ptr<T>& value) {
    if (!value) {
        lua_pushnil(L);
        return 1;
    }
    boost::shared_ptr<T> held(value);
    if (!detail::pushExactInstance(L, held)) luabind::push(L, held);
    return 1;
}

// Text of the value at `index`: its string form, "" for a value that is neither string nor number.
std::string valueText(lua_State* L, int index);

}  // namespace luakit
