#pragma once
// One Lua state is entered by one thread at a time. The gate of a state is its owner's door:
// the owner enters with a Scope (waiting while a delivery runs); deliveries from other threads
// are handed to the owner's executor (its strand) and, when the state is in use elsewhere,
// wait in the gate until it is free. A thread already inside the state enters again at once
// (a record published synchronously by the script's own call). After close() nothing enters.
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include "luakit/LuaHeaders.h"

namespace luakit {

class LuaStateGate : public boost::enable_shared_from_this<LuaStateGate> {
public:
    typedef std::function<void()> Work;
    typedef std::function<void(Work)> Executor;

    // The gate of the state, made and recorded in the state on first use. Any thread that
    // may use the state (its owner) calls it.
    static boost::shared_ptr<LuaStateGate> of(lua_State* L);
    // The recorded gate, empty when the state has none.
    static boost::shared_ptr<LuaStateGate> find(lua_State* L);

    // Where deliveries run; empty: on the delivering thread, one at a time.
    void setExecutor(Executor executor);

    // A delivery: to the executor, then into the state when it is free. Any callable; it is
    // wrapped once, for the executor, and again only when it has to wait its turn.
    template <class F>
    void post(F&& work);
    // Into the state now when it is free (or this thread is inside it); otherwise it waits
    // its turn. Dropped once the state is closed.
    template <class F>
    void runOrQueue(F&& work);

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
    // The same for a caller inside the state, which nothing can close meanwhile: no lock.
    lua_State* stateInside() const { return m_state; }

    explicit LuaStateGate(lua_State* L);

private:
    template <class F>
    static void runSafely(F& work);
    static void warnFailed(const char* what);
    void enter();
    void leave();
    // Closes the state; the caller is inside it.
    void shut();

    mutable std::mutex m_mutex;
    std::condition_variable m_free;
    lua_State* m_state;
    // Shared, so that a delivery reads it without copying the executor.
    std::shared_ptr<const Executor> m_executor;
    std::thread::id m_owner;
    int m_depth = 0;
    int m_sleepers = 0;  // owners waiting in enter(): leave() wakes them only when there are some
    bool m_closing = false;
    std::deque<Work> m_waiting;
};

typedef boost::shared_ptr<LuaStateGate> LuaStateGatePtr;

template <class F>
void LuaStateGate::runSafely(F& work) {
    try {
        work();
    } catch (const std::exception& e) {
        warnFailed(e.what());
    } catch (...) {
        warnFailed(nullptr);
    }
}

template <class F>
void LuaStateGate::post(F&& work) {
    std::shared_ptr<const Executor> executor;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_state) return;
        executor = m_executor;
    }
    if (!executor) {
        runOrQueue(std::forward<F>(work));
        return;
    }
    (*executor)([self = shared_from_this(), work = std::forward<F>(work)]() mutable { self->runOrQueue(std::move(work)); });
}

template <class F>
void LuaStateGate::runOrQueue(F&& work) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_state) return;
        const std::thread::id me = std::this_thread::get_id();
        if (m_depth > 0 && m_owner != me) {
            m_waiting.emplace_back(std::forward<F>(work));
            return;
        }
        m_owner = me;
        ++m_depth;
    }
    runSafely(work);
    leave();
}

// Closes a state through its gate when it has one, else directly. Null does nothing.
void closeState(lua_State* L);

}  // namespace luakit
