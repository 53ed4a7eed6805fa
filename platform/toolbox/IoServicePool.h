#pragma once
// io_service_pool: the process's shared I/O loops for clients that want a loop of their own
// without a thread each. get() hands out the loop with the fewest holders; complete() gives
// one back. Each loop runs on a thread of the pool until stop() (also at process exit).
// Thread-safe.
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/shared_ptr.hpp>

namespace utils {

class io_service_pool {
public:
    static constexpr std::size_t kDefaultLoops = 2;

    // The process-wide pool.
    static io_service_pool& instance();

    explicit io_service_pool(std::size_t loops = kDefaultLoops);
    ~io_service_pool();
    io_service_pool(const io_service_pool&) = delete;
    io_service_pool& operator=(const io_service_pool&) = delete;

    boost::shared_ptr<boost::asio::io_context> get();
    void complete(const boost::shared_ptr<boost::asio::io_context>& io);
    // Ends every loop and joins its thread; work posted afterwards does not run.
    void stop();

private:
    struct Loop {
        boost::shared_ptr<boost::asio::io_context> io;
        std::unique_ptr<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> guard;
        std::thread thread;
        std::size_t holders = 0;
    };
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Loop>> m_loops;
    bool m_bStopped = false;
};

}  // namespace utils
