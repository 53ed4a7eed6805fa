#include "luakit/LuaStateGate.h"

#include <exception>
#include <new>
#include <utility>

#include <boost/format.hpp>
#include <boost/make_shared.hpp>

#include "toolbox/LogCenter.h"

namespace luakit {

namespace {

// Registry key of the userdata that holds the state's gate.
char g_gateKey;

struct GateHolder {
    LuaStateGatePtr gate;
};

int destroyHolder(lua_State* L) {
    static_cast<GateHolder*>(lua_touserdata(L, 1))->~GateHolder();
    return 0;
}

lua_State* mainThread(lua_State* L) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_MAINTHREAD);
    lua_State* main = lua_tothread(L, -1);
    lua_pop(L, 1);
    return main ? main : L;
}

}  // namespace

LuaStateGate::LuaStateGate(lua_State* L) : m_state(L) {}

LuaStateGatePtr LuaStateGate::find(lua_State* L) {
    if (!L) return LuaStateGatePtr();
    lua_pushlightuserdata(L, &g_gateKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    LuaStateGatePtr gate;
    if (lua_isuserdata(L, -1)) gate = static_cast<GateHolder*>(lua_touserdata(L, -1))->gate;
    lua_pop(L, 1);
    return gate;
}

LuaStateGatePtr LuaStateGate::of(lua_State* L) {
    if (!L) return LuaStateGatePtr();
    LuaStateGatePtr gate = find(L);
    if (gate) return gate;
    gate = boost::make_shared<LuaStateGate>(mainThread(L));
    lua_pushlightuserdata(L, &g_gateKey);
    void* memory = lua_newuserdata(L, sizeof(GateHolder));
    new (memory) GateHolder{gate};
    lua_newtable(L);
    lua_pushcfunction(L, destroyHolder);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    return gate;
}

void LuaStateGate::setExecutor(Executor executor) {
    std::shared_ptr<const Executor> shared;
    if (executor) shared = std::make_shared<const Executor>(std::move(executor));
    std::lock_guard<std::mutex> lock(m_mutex);
    m_executor = std::move(shared);
}

void LuaStateGate::warnFailed(const char* what) {
    if (what)
        YV_LOG_WARN(boost::format("%1%, %2%") % "luakit::LuaStateGate::run" % what);
    else
        YV_LOG_WARN(boost::format("%1%, exception") % "luakit::LuaStateGate::run");
}

void LuaStateGate::enter() {
    std::unique_lock<std::mutex> lock(m_mutex);
    const std::thread::id me = std::this_thread::get_id();
    ++m_sleepers;
    m_free.wait(lock, [&] { return m_depth == 0 || m_owner == me; });
    --m_sleepers;
    m_owner = me;
    ++m_depth;
}

void LuaStateGate::leave() {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_depth > 1) {
        --m_depth;
        return;
    }
    if (m_closing && m_state) {
        // Still counted inside while the state closes: nothing else enters meanwhile.
        LuaStateGatePtr keep = shared_from_this();
        lock.unlock();
        shut();
        lock.lock();
    }
    m_depth = 0;
    // The work that waited: back to the executor, or run here one at a time. Work is dropped
    // outside the lock: its callbacks release their references through this gate.
    while (!m_waiting.empty() && m_state) {
        if (m_executor) {
            std::deque<Work> waiting;
            waiting.swap(m_waiting);
            std::shared_ptr<const Executor> executor = m_executor;
            m_owner = std::thread::id();
            const bool wake = m_sleepers > 0;
            lock.unlock();
            if (wake) m_free.notify_all();
            LuaStateGatePtr self = shared_from_this();
            for (Work& w : waiting) (*executor)([self, w = std::move(w)]() mutable { self->runOrQueue(std::move(w)); });
            return;
        }
        Work next = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_depth = 1;
        lock.unlock();
        runSafely(next);
        next = nullptr;
        lock.lock();
        if (m_closing && m_state) {
            lock.unlock();
            shut();
            lock.lock();
        }
        m_depth = 0;
    }
    m_owner = std::thread::id();
    const bool wake = m_sleepers > 0;
    lock.unlock();
    if (wake) m_free.notify_all();
}

LuaStateGate::Scope::Scope(LuaStateGate& gate) : m_gate(gate) { m_gate.enter(); }
LuaStateGate::Scope::~Scope() { m_gate.leave(); }

void LuaStateGate::shut() {
    lua_State* L = nullptr;
    std::deque<Work> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        L = m_state;
        // Work that the closing itself starts (handles collected by lua_close) is dropped.
        m_state = nullptr;
        m_closing = false;
        dropped.swap(m_waiting);
    }
    dropped.clear();
    if (L) lua_close(L);
}

void LuaStateGate::close() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_state) return;
        if (m_depth > 0 && m_owner == std::this_thread::get_id()) {
            m_closing = true;
            return;
        }
    }
    enter();
    shut();
    leave();
}

void LuaStateGate::closeWhenFree() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_state) return;
        if (m_depth > 0) {
            m_closing = true;
            return;
        }
    }
    close();
}

bool LuaStateGate::isOpen() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state != nullptr;
}

lua_State* LuaStateGate::state() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state;
}

void closeState(lua_State* L) {
    if (!L) return;
    LuaStateGatePtr gate = LuaStateGate::find(L);
    if (gate)
        gate->close();
    else
        lua_close(L);
}

}  // namespace luakit
