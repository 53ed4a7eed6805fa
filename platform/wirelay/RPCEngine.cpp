/*
 * Turns configuration text into running I/O services and hands out servers and clients bound to
 * them. init starts a pool of threads on the shared service, plus as many services with one thread
 * each; createRPCServer and createClient then read the current configuration and attach what they
 * make to those services. stop takes the lists over, closes what they hold, joins the threads,
 * drains leftover handlers and wakes join. One mutex guards the configuration, the lists and the
 * running flag, while a second serves the wait in join.
 */
#include "wirelay/RPCEngine.h"

#include <future>

#include <boost/asio/post.hpp>
#include <boost/format.hpp>
#include <boost/make_shared.hpp>

#include "toolbox/Configuration.h"
#include "toolbox/LogCenter.h"
#include "toolbox/YVError.h"
#include "wirelay/AddressText.h"
#include "wirelay/BusyPoll.h"
#include "wirelay/FramedChannel.h"

namespace net {

namespace {
const char* const APP = "app";
const char* const ENGINE_LOGGER = "RPCEngine";
constexpr int DEFAULT_IO_THREADS = 4;
constexpr int DRAIN_ROUNDS = 100;
const char* const DEFAULT_LISTEN = "127.0.0.1";

bool readBool(const utils::Configuration& c, const std::string& section, const std::string& key, bool def) {
    if (!c.hasKey(section, key)) return def;
    const std::string v = c.read(section, key);
    if (v == "true" || v == "TRUE" || v == "True") return true;
    if (v == "false" || v == "FALSE" || v == "False") return false;
    return c.readInt(section, key, def ? 1 : 0) != 0;
}

// A byte count of [app]; a negative one counts as 0 (no bound where 0 means that).
std::size_t readBytes(const utils::Configuration& c, const std::string& key, std::size_t def) {
    // The default passes through int and must fit it: 64 MiB is 67108864, well under 2147483647.
    const int v = c.readInt(APP, key, static_cast<int>(def));
    return v < 0 ? 0 : static_cast<std::size_t>(v);
}

// Text of the tag's section when it has the key, else of [app] under the app key.
std::string readServerKey(const utils::Configuration& c, const std::string& tag, const std::string& key,
                          const std::string& appKey) {
    if (!tag.empty() && c.hasKey(tag, key)) return c.read(tag, key);
    return c.read(APP, appKey);
}
}  // namespace

// An I/O service with a thread of its own, for clients configured with isUsedAloneIO.
struct RPCEngine::AloneIO {
    boost::asio::io_context io;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work{io.get_executor()};
    std::thread thread;

    // The thread starts in the initializer list and uses io at once, so io and work must stay
    // declared before it. work keeps the idle service from running out of work.
    AloneIO()
        : thread([this]() {
              detail::soleServiceOfThisThread() = &io;
              detail::runWithBusyPoll(io);
          }) {}
    // Queued behind the work posted so far, so the clients' closes run before the service
    // stops. A strand busy at the time of the post queues its next handler behind the stop,
    // so what is left is run here, a bounded number of rounds.
    void finish() {
        work.reset();
        boost::asio::post(io, [this]() { io.stop(); });
        if (thread.joinable()) thread.join();
        // A stopped io_context runs nothing until restarted, so without this poll would return 0
        // at once. The thread is joined by now, so the leftovers run on the caller's thread.
        io.restart();
        for (int round = 0; round < DRAIN_ROUNDS && io.poll() > 0; ++round) {
        }
        io.stop();
    }
    ~AloneIO() {
        work.reset();
        io.stop();
        if (thread.joinable()) thread.join();
    }
};

RPCEngine::RPCEngine()
    : m_config(boost::make_shared<utils::Configuration>()),
      m_io(new boost::asio::io_context()),
      m_strand(boost::make_shared<boost::asio::io_context::strand>(*m_io)) {}

// A std::thread destroyed while still joinable ends the process, so the pool has to be joined
// first.
RPCEngine::~RPCEngine() { stop(); }

RPCEngine* RPCEngine::instance() { return utils::CSingletonT<RPCEngine>::instance(); }

void RPCEngine::init(const std::string& configText) { init(boost::make_shared<utils::Configuration>(configText, true)); }

void RPCEngine::init(const boost::shared_ptr<utils::Configuration>& config) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_config = config ? config : boost::make_shared<utils::Configuration>();
    if (m_bRunning) return;
    if (m_io->stopped()) m_io->restart();
    // Must exist before the threads start: run() returns as soon as a service has no work, and the
    // pool would end at once.
    m_work.reset(new boost::asio::executor_work_guard<boost::asio::io_context::executor_type>(m_io->get_executor()));
    m_bRunning = true;
    const int threads = m_config->readInt(APP, "io_threads", DEFAULT_IO_THREADS);
    detail::setBusyPollMicros(m_config->readInt(APP, "busy_poll_micros", detail::BUSY_POLL_MICROS_DEFAULT));
    startThreads(threads);
    m_connIOs.clear();
    // With io_threads 4 this makes four more threads beside the pool's four; with 0 m_connIOs
    // stays empty and connections use m_io.
    for (int i = 0; i < threads; ++i) {
        m_aloneIOs.emplace_back(new AloneIO());
        // The pointer stays good when the vector grows, as each AloneIO sits on the heap and only
        // its unique_ptr moves.
        m_connIOs.push_back(&m_aloneIOs.back()->io);
    }
}

void RPCEngine::startThreads(int count) {
    for (int i = 0; i < count; ++i) m_threads.emplace_back([this]() { m_io->run(); });
}

boost::shared_ptr<utils::Configuration> RPCEngine::config() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A copy of the shared pointer: a caller keeps the configuration it got even when init
    // replaces it.
    return m_config;
}

RPCServerPtr RPCEngine::createRPCServer(const std::string& tag) {
    auto cfg = config();
    std::string ip = readServerKey(*cfg, tag, "address", "listen_address");
    if (ip.empty()) ip = DEFAULT_LISTEN;
    const std::string portText = readServerKey(*cfg, tag, "port", "listen_port");
    unsigned short p = 0;
    if (!portText.empty() && !detail::parsePort(portText, p, true))
        throw utils::YVError(-1, "bad listen port " + portText);
    // p goes in by reference and comes back as the port really bound, which the log line below
    // shows. It can differ from the configured one, as the last argument lets a free port replace
    // an unavailable one.
    auto server = boost::make_shared<RPCServer>(*m_io, ip, p, true);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // These settings are read without a lock when a connection is accepted, so they are made
        // here, before the caller can start the server.
        server->setConnectionServices(m_connIOs);
    }
    server->setMaxFrameBytes(readBytes(*cfg, "max_frame_bytes", DEFAULT_MAX_FRAME_BYTES));
    server->setSendQueueBound(readBytes(*cfg, "max_send_queue_bytes", DEFAULT_MAX_SEND_QUEUE_BYTES));
    server->setMaxConnections(readBytes(*cfg, "max_connections", DEFAULT_MAX_CONNECTIONS));
    server->setPartialFrameTimeout(cfg->readInt(APP, "partial_frame_seconds", DEFAULT_PARTIAL_FRAME_SECONDS));
    const std::string cert = readServerKey(*cfg, tag, "ssl_cert", "ssl_cert");
    const std::string key = readServerKey(*cfg, tag, "ssl_key", "ssl_key");
    if (!cert.empty() && !key.empty()) server->setSsl(cert, key);
    writeLogFormat("initlialize", 2, (boost::format("RPC server %1% listening on %2%:%3%") % tag % ip % p).str());
    std::lock_guard<std::mutex> lock(m_mutex);
    m_servers.push_back(server);
    return server;
}

RPCClientPtr RPCEngine::createClient(const std::string& section) {
    auto cfg = config();
    if (section.empty() || !cfg->hasSection(section)) return RPCClientPtr();
    RPCClientConfig cc;
    cc.address = cfg->read(section, "address");
    cc.tagTemplate = cfg->read(section, "tagTemplate");
    cc.isGetdAddressFromNameServer = readBool(*cfg, section, "isGetdAddressFromNameServer", cc.isGetdAddressFromNameServer);
    cc.isUsedAloneIO = readBool(*cfg, section, "isUsedAloneIO", cc.isUsedAloneIO);
    cc.timeoutSecond = cfg->readInt(section, "timeoutSecond", cc.timeoutSecond);
    cc.keepAliveCheckSecond = cfg->readInt(section, "keepAliveCheckSecond", cc.keepAliveCheckSecond);
    cc.reconnectSecond = cfg->readInt(section, "reconnectSecond", cc.reconnectSecond);
    cc.requestTimeoutSecond = cfg->readInt(section, "requestTimeoutSecond", cc.requestTimeoutSecond);
    cc.isUseSSL = readBool(*cfg, section, "isUseSSL", cc.isUseSSL);
    cc.sslCaPath = cfg->read(section, "sslCaPath");
    cc.maxFrameBytes = readBytes(*cfg, "max_frame_bytes", DEFAULT_MAX_FRAME_BYTES);
    cc.maxSendQueueBytes = readBytes(*cfg, "max_send_queue_bytes", DEFAULT_MAX_SEND_QUEUE_BYTES);

    std::string host;
    unsigned short port = 0;
    // Checked before a service is picked, so an unusable address never starts a thread.
    if (!detail::splitHostPort(cc.address, host, port)) {
        YV_LOG_WARN(boost::format("wirelay: client section [%1%] has no usable address \"%2%\"") % section % cc.address);
        return RPCClientPtr();
    }
    boost::asio::io_context* io = m_io.get();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (cc.isUsedAloneIO) {
            m_aloneIOs.emplace_back(new AloneIO());
            io = &m_aloneIOs.back()->io;
        } else if (!m_connIOs.empty()) {
            // Round robin: with four services, the first four such clients get 0 to 3 and the
            // fifth gets 0 again.
            io = m_connIOs[m_nNextConnIO++ % m_connIOs.size()];
        }
    }
    auto client = boost::make_shared<RPCClient>(*io, host, port);
    client->setConfig(cc);
    std::lock_guard<std::mutex> lock(m_mutex);
    // Held weakly: the caller owns the client, and stop skips those already gone.
    m_clients.push_back(client);
    return client;
}

void RPCEngine::join() {
    std::unique_lock<std::mutex> lock(m_joinMutex);
    // Returns at once when the engine is not running. The predicate takes m_mutex while
    // m_joinMutex is held, so no code may take them in the opposite order.
    m_joinCv.wait(lock, [this]() {
        std::lock_guard<std::mutex> l(m_mutex);
        return !m_bRunning;
    });
}

void RPCEngine::stop() {
    std::vector<std::thread> threads;
    std::vector<RPCServerPtr> servers;
    std::vector<boost::weak_ptr<RPCClient>> clients;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Taken out under the lock and handled after it: a pool handler that needs m_mutex, for
        // example through config(), could otherwise never finish and be joined. A repeated stop
        // finds these lists empty.
        threads.swap(m_threads);
        servers.swap(m_servers);
        clients.swap(m_clients);
        m_work.reset();
    }
    for (auto& s : servers) s->stop();
    for (auto& w : clients)
        if (auto c = w.lock()) c->close();
    m_io->stop();
    bool onOwnThread = false;
    for (auto& t : threads) {
        if (t.get_id() == std::this_thread::get_id()) {
            onOwnThread = true;
            t.detach();  // stop() called from a handler: that thread ends when it returns
        } else if (t.joinable()) {
            t.join();
        }
    }
    // On a pool thread the drain is skipped: run() is still active further up this stack, and
    // restart() must not be called before it returns.
    if (!onOwnThread) {
        // Let the closes posted above run (peers see the sockets end, pending calls are
        // told); a bounded number of rounds, then the service stays stopped.
        m_io->restart();
        for (int round = 0; round < DRAIN_ROUNDS && m_io->poll() > 0; ++round) {
        }
        m_io->stop();
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& a : m_aloneIOs) a->finish();
        m_connIOs.clear();
        // Cleared only after the joins and drains above, so that join cannot return before them.
        m_bRunning = false;
    }
    // Taking the mutex closes the gap between join's check of the flag and its wait; a notify
    // falling in between would be lost.
    std::lock_guard<std::mutex> lock(m_joinMutex);
    m_joinCv.notify_all();
}

bool RPCEngine::isRunning() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bRunning;
}

void RPCEngine::writeLogFormat(const std::string& module, int level, const std::string& text) {
    int lv = utils::LOG_LEVEL_DEBUG;
    if (level == 2) lv = utils::LOG_LEVEL_INFO;
    else if (level == 3) lv = utils::LOG_LEVEL_WARN;
    else if (level == 4) lv = utils::LOG_LEVEL_ERROR;
    if (!utils::loggerEnabled(ENGINE_LOGGER, lv)) return;
    utils::writeLog(ENGINE_LOGGER, lv, "[" + module + "] " + text);
}

std::size_t RPCEngine::runUntilIdle() {
    if (m_io->stopped()) m_io->restart();
    std::size_t total = 0;
    for (;;) {
        std::size_t n = m_io->poll();
        if (n == 0) break;
        total += n;
    }
    return total;
}

// Not to be called from work on the dispatcher strand while pool threads run: fn would queue
// behind the caller that waits for it.
void RPCEngine::postAndWait(const boost::function<void()>& fn) {
    auto done = std::make_shared<std::promise<void>>();
    auto fut = done->get_future();
    boost::asio::post(*m_strand, [fn, done]() {
        try {
            fn();
            done->set_value();
        } catch (...) {
            done->set_exception(std::current_exception());
        }
    });
    bool threads;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        threads = !m_threads.empty();
    }
    if (!threads) {
        if (m_io->stopped()) m_io->restart();
        // No pool thread will run fn, so the caller does, one handler at a time; handlers queued
        // earlier may run first.
        while (fut.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            if (m_io->run_one() == 0) break;
        }
    }
    fut.get();
}

}  // namespace net
