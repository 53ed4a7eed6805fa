/*
 * Keeps a queue of prebuilt Lua states. start posts the first fill to the dispatcher strand,
 * getState pops a state and posts a refill there, and m_mutex guards the queue.
 */
#include "Dealcore/base/scriptbridge/LuaStatePool.h"

#include <boost/asio/post.hpp>
#include <boost/bind/bind.hpp>

#include "Dealcore/base/scriptbridge/InitLua.h"
#include "luakit/LuaStateGate.h"
#include "wirelay/RPCEngine.h"

namespace zavodurez {

boost::shared_ptr<LuaStatePool> LuaStatePool::instance() {
    static boost::shared_ptr<LuaStatePool> s_pool(new LuaStatePool());
    return s_pool;
}

LuaStatePool::LuaStatePool() : m_bStarted(false) {}

LuaStatePool::~LuaStatePool() {
    for (lua_State* L : m_states) luakit::closeState(L);
}

void LuaStatePool::start() {
    boost::mutex::scoped_lock lock(m_mutex);
    if (m_bStarted.load()) return;
    // Set before the first state can be appended, so getState may dereference m_strand whenever it
    // finds the queue non-empty.
    m_strand = net::RPCEngine::instance()->getDisPatcherStrand();
    m_bStarted.store(true);
    boost::asio::post(*m_strand, boost::bind(&LuaStatePool::doStart, shared_from_this()));
}

lua_State* LuaStatePool::getState() {
    boost::mutex::scoped_lock lock(m_mutex);
    if (m_states.empty()) return nullptr;
    lua_State* L = m_states.front();
    m_states.pop_front();
    boost::asio::post(*m_strand, boost::bind(&LuaStatePool::create, shared_from_this()));
    return L;
}

size_t LuaStatePool::size() const {
    boost::mutex::scoped_lock lock(m_mutex);
    return m_states.size();
}

void LuaStatePool::append(lua_State* L) {
    boost::mutex::scoped_lock lock(m_mutex);
    m_states.push_back(L);
}

// initLua finishes before append takes the lock, so callers of getState wait only for the push.
void LuaStatePool::create() { append(initLua()); }

void LuaStatePool::doStart() {
    // The count is read again after each build: requests served meanwhile are made good too.
    while (size() < kFillTarget) create();
}

}  // namespace zavodurez
