#pragma once
// The process's RPC engine: its configuration, one I/O service run by a pool of worker
// threads, the dispatcher strand, the servers and clients it made, the traffic counters.
// Connections (accepted by its servers, made by its clients) are spread over io_threads
// I/O services of one thread each: a connection's reads, handlers and answers stay on one
// thread, with no hand-off between pool threads per event.
// init/stop/join are called by the host's main thread; the getters from any thread.
//
// Configuration (INI text, see config/rpc_engine.ini), section "app":
//   io_threads (4; also the number of connection threads), busy_poll_micros (50: how long a
//   connection thread polls before it sleeps, 0: never; see BusyPoll.h), listen_address ("127.0.0.1"),
//   listen_port (0), max_frame_bytes (16 MiB, also its limit),
//   max_send_queue_bytes (64 MiB, 0: no bound), max_connections (512, 0: no bound),
//   partial_frame_seconds (30, 0: no limit),
//   ssl_cert, ssl_key (server TLS when both set); a section named by a server tag may
//   override address / port / ssl_cert / ssl_key. A client section holds "address"
//   ("host:port") and the RPCClientConfig keys by their field names.
//
// What the wire layer throws: utils::YVError where a server cannot be set up (a bad listen
// address or port, nothing to bind, unloadable TLS files: RPCServer's constructor, setSsl,
// createRPCServer); the error document (bson::BSONObj) from the synchronous client calls
// (the peer's error, a time-out, a call on the client's own thread). Asynchronous calls give
// errors to their handlers. A server handler may throw a bson::BSONObj, a YVError or any
// exception: the caller gets it as an error answer. Exceptions of user handlers and
// notifications are logged, never let into the I/O loop; postAndWait passes fn's exception on.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/io_context_strand.hpp>
#include <boost/function.hpp>

#include "wirelay/CTrafficWatch.h"
#include "wirelay/RPCClient.h"
#include "wirelay/RPCServer.h"

namespace utils {
class Configuration;
}

namespace net {

class RPCEngine {
public:
    RPCEngine();
    ~RPCEngine();
    RPCEngine(const RPCEngine&) = delete;
    RPCEngine& operator=(const RPCEngine&) = delete;

    static RPCEngine* instance();

    // Reads the configuration and starts the worker threads (io_threads of 0 starts none:
    // the caller then runs the I/O service, e.g. runUntilIdle). A second init while
    // running only replaces the configuration.
    void init(const std::string& configText);
    void init(const boost::shared_ptr<utils::Configuration>& config);
    // Never null (an empty configuration before init).
    boost::shared_ptr<utils::Configuration> config() const;

    boost::asio::io_context& getIOService() { return *m_io; }
    // The strand on which posted work runs one item at a time, in the order posted.
    boost::shared_ptr<boost::asio::io_context::strand> getDisPatcherStrand() { return m_strand; }

    // Server bound from the configuration for this tag; throws utils::YVError when the
    // address cannot be bound.
    RPCServerPtr createRPCServer(const std::string& tag);
    // Client of a configured section; empty when there is no such section or no address.
    RPCClientPtr createClient(const std::string& section);

    // Blocks until stop() (from another thread) has stopped the engine.
    void join();
    // Stops the servers and clients it made, the I/O service and every thread it started;
    // idempotent. After stop, init may start the engine again.
    void stop();
    bool isRunning() const;

    // The engine's own log; written whatever the log centre's switch says.
    // Levels: 2 info, 3 warn, 4 error, anything else debug.
    void writeLogFormat(const std::string& module, int level, const std::string& text);
    CTrafficWatch* trafficWatch() { return &m_traffic; }

    // Test helpers. runUntilIdle runs ready handlers on the calling thread until none is
    // left (only without worker threads); returns the number run. postAndWait posts fn on
    // the dispatcher strand and returns once it has run (runs the I/O service itself when
    // the engine has no threads).
    std::size_t runUntilIdle();
    void postAndWait(const boost::function<void()>& fn);

private:
    void startThreads(int count);

    mutable std::mutex m_mutex;
    boost::shared_ptr<utils::Configuration> m_config;
    struct AloneIO;
    // Before m_io: destroyed after it, as handlers left in m_io may hold their sockets.
    std::vector<std::unique_ptr<AloneIO>> m_aloneIOs;
    std::vector<boost::asio::io_context*> m_connIOs;  // the connection services of this run
    std::size_t m_nNextConnIO = 0;
    std::unique_ptr<boost::asio::io_context> m_io;
    boost::shared_ptr<boost::asio::io_context::strand> m_strand;
    std::unique_ptr<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> m_work;
    std::vector<std::thread> m_threads;
    std::vector<RPCServerPtr> m_servers;
    std::vector<boost::weak_ptr<RPCClient>> m_clients;
    bool m_bRunning = false;
    std::mutex m_joinMutex;
    std::condition_variable m_joinCv;
    CTrafficWatch m_traffic;
};

}  // namespace net
