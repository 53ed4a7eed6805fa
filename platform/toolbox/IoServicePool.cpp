/*
 * Spreads clients over a fixed set of asio loops, each run by its own thread. The holder counts
 * that complete() lowers steer the next get(). stop() takes effect once and runs leftover handlers
 * on the calling thread.
 */
#include "toolbox/IoServicePool.h"

#include <algorithm>

namespace utils {

io_service_pool& io_service_pool::instance() {
    static io_service_pool pool;
    return pool;
}

// Zero loops still makes one, so get() can rely on m_loops.front().
io_service_pool::io_service_pool(std::size_t loops) {
    for (std::size_t i = 0; i < std::max<std::size_t>(loops, 1); ++i) {
        std::unique_ptr<Loop> loop(new Loop);
        loop->io.reset(new boost::asio::io_context);
        // Without the guard run() would return as soon as no work is queued.
        loop->guard.reset(
            new boost::asio::executor_work_guard<boost::asio::io_context::executor_type>(loop->io->get_executor()));
        boost::shared_ptr<boost::asio::io_context> io = loop->io;
        loop->thread = std::thread([io] { io->run(); });
        m_loops.push_back(std::move(loop));
    }
}

io_service_pool::~io_service_pool() { stop(); }

boost::shared_ptr<boost::asio::io_context> io_service_pool::get() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Ties go to the earliest loop: counts 1,0 pick the second, 1,1 the first.
    Loop* best = m_loops.front().get();
    for (const auto& l : m_loops)
        if (l->holders < best->holders) best = l.get();
    ++best->holders;
    return best->io;
}

void io_service_pool::complete(const boost::shared_ptr<boost::asio::io_context>& io) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& l : m_loops)
        if (l->io == io && l->holders > 0) --l->holders;
}

void io_service_pool::stop() {
    std::vector<std::unique_ptr<Loop>>* loops;
    {
        // Released before the joins, so a handler still running can call complete() without
        // deadlock.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_bStopped) return;
        m_bStopped = true;
        loops = &m_loops;
    }
    for (auto& l : *loops) {
        l->guard.reset();
        l->io->stop();
    }
    for (auto& l : *loops) {
        if (!l->thread.joinable() || l->thread.get_id() == std::this_thread::get_id()) continue;
        l->thread.join();
        // Work posted but not run (a pool's last closes of its clients) holds clients that
        // hold this loop: run it here, or loop and clients keep each other alive for good.
        l->io->restart();
        // Runs only handlers that are ready, without waiting; a stopped context needs the restart
        // first.
        l->io->poll();
    }
}

}  // namespace utils
