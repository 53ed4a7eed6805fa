#pragma once
// Ready script states, built ahead of need on the dispatcher strand so that a task logic takes
// one instead of building it on its own thread. After start the pool holds kFillTarget states
// and builds one replacement for each state handed out. A state is built outside the pool's
// lock, so a request never waits for a build. Any thread.
#include <atomic>
#include <cstddef>
#include <deque>

#include <boost/asio/io_context_strand.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>

#include "Dealcore/DealcoreExport.h"
#include "Dealcore/base/scriptbridge/LuaHeaders.h"

namespace zavodurez {

class DEALCORE_EXPORT LuaStatePool : public boost::enable_shared_from_this<LuaStatePool> {
public:
    static constexpr size_t kFillTarget = 10;

    static boost::shared_ptr<LuaStatePool> instance();
    // Closes the states it still holds.
    ~LuaStatePool();

    // Starts the fill on the dispatcher strand once; later calls do nothing.
    void start();
    bool isStarted() const { return m_bStarted.load(); }
    // A ready state, which then belongs to the caller; null when none is ready. Each state
    // handed out is replaced by one refill on the strand.
    lua_State* getState();
    // States ready now.
    size_t size() const;

protected:
    void create();
    void doStart();

private:
    LuaStatePool();
    void append(lua_State* L);

    mutable boost::mutex m_mutex;
    std::deque<lua_State*> m_states;
    boost::shared_ptr<boost::asio::io_context::strand> m_strand;
    std::atomic<bool> m_bStarted;
};

}  // namespace zavodurez
