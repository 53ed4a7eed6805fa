#pragma once
// One Lua state is entered by one thread at a time. The gate of a state is its owner's door:
// the owner enters with a Scope (waiting while a delivery runs); deliveries from other threads
// are handed to the owner's executor (its strand) and, when the state is in use elsewhere,
// wait in the gate until it is free. A thread already inside the state enters again at once
// (a record published synchronously by the script's own call). After close() nothing enters.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <boost/enable_shared_from_this.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "luakit/LuaHeaders.h"

namespace luakit {

class LuaStateGate : public boost::enable_shared_from_this<LuaStateGate> {
public:
    typedef boost::function<void()> Work;
    typedef boost::function<void(const Work&)> Executor;

    // The gate of the state, made and recorded in the state on first use. Any thread that
    // may use the state (its owner) calls it.
    static boost::shared_ptr<LuaStateGate> of(lua_State* L);
    // The recorded gate, empty when the state has none.
    static boost::shared_ptr<LuaStateGate> find(lua_State* L);

    // Where deliveries run; empty: on the delivering thread, one at a time.
    void setExecutor(const Executor& executor);

    // A delivery: to the executor, then into the state when it is free.
    void post(const Work& work);
    // Into the state now when it is free (or this thread is inside it); otherwise it waits
    // its turn. Dropped once the state is closed.
    void runOrQueue(const Work& work);

    // The owner's entry; blocks while another thread is inside.
    class Scope {
    public:
        explicit Scope(LuaStateGate& gate);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        LuaStateGate& m_gate;
    };

    // Closes the state under the gate (waiting for a delivery in progress); later work is dropped.
    // Called from inside the state (a script's own call ends its owner), the state is closed
    // when that outermost entry leaves.
    void close();
    // The same without waiting: while any thread is inside, the state is closed as it leaves.
    void closeWhenFree();
    bool isOpen() const;
    // The main thread of the state; null after close.
    lua_State* state() const;

    explicit LuaStateGate(lua_State* L);

private:
    void enter();
    void leave();
    // Closes the state; the caller is inside it.
    void shut();

    mutable std::mutex m_mutex;
    std::condition_variable m_free;
    lua_State* m_state;
    Executor m_executor;
    std::thread::id m_owner;
    int m_depth = 0;
    bool m_closing = false;
    std::deque<Work> m_waiting;
};

typedef boost::shared_ptr<LuaStateGate> LuaStateGatePtr;

// Closes a state through its gate when it has one, else directly. Null does nothing.
void closeState(lua_State* L);

}  // namespace luakit
