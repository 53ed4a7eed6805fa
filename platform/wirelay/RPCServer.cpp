#include "wirelay/RPCServer.h"

#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <shared_mutex>

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/format.hpp>
#include <boost/make_shared.hpp>

#include "toolbox/LogCenter.h"
#include "toolbox/YVError.h"
#include "wirelay/FramedChannel.h"
#include "wirelay/RefusalLog.h"
#include "wirelay/WireFrame.h"

namespace net {
namespace detail {

namespace {
constexpr int ACCEPT_RETRY_MS = 100;
constexpr int SERVER_HANDSHAKE_SECONDS = 10;

// A thrown document that holds nothing still has to read as an error on the other end.
bson::BSONObj nonEmptyError(const bson::BSONObj& err) {
    if (!isEmptyDoc(err)) return err.getOwned();
    return utils::YVError::makeErrorBson(WIRE_ERR_HANDLER, "handler failed");
}
}  // namespace

// Accepting side of a server; lives in a shared pointer so pending accepts can hold it.
// The acceptor runs on its own strand; connections on theirs. The processor pointer is
// cleared (under its mutex) when the RPCServer goes away.
class ServerCore : public boost::enable_shared_from_this<ServerCore> {
public:
    ServerCore(boost::asio::io_context& io, RPCRequestProcessor* processor)
        : m_io(io), m_acceptStrand(io), m_acceptor(io), m_retryTimer(io), m_processor(processor) {}

    boost::asio::io_context& m_io;
    boost::asio::io_context::strand m_acceptStrand;
    boost::asio::ip::tcp::acceptor m_acceptor;
    boost::asio::steady_timer m_retryTimer;
    std::size_t m_nMaxFrame = DEFAULT_MAX_FRAME_BYTES;
    std::size_t m_nMaxSendQueue = DEFAULT_MAX_SEND_QUEUE_BYTES;
    std::size_t m_nMaxConnections = DEFAULT_MAX_CONNECTIONS;
    std::size_t m_nMaxUnadmitted = DEFAULT_MAX_UNADMITTED;
    int m_nHelloSeconds = DEFAULT_HELLO_SECONDS;
    // Shared by the connections; replaced (atomically) by setTotalSendQueueBound.
    std::shared_ptr<SendBudget> m_totalBudget = std::make_shared<SendBudget>(DEFAULT_MAX_TOTAL_SEND_QUEUE_BYTES);
    int m_nPartialFrameSeconds = DEFAULT_PARTIAL_FRAME_SECONDS;
    std::string m_strPeerSecret;  // empty: every peer is admitted at once
    std::vector<boost::asio::io_context*> m_connServices;  // empty: m_io
    std::size_t m_nNextService = 0;  // accept strand
    boost::shared_ptr<boost::asio::ssl::context> m_ssl;
    std::shared_ptr<RefusalLog> m_refusals;  // made once the address is bound
    std::atomic<bool> m_bStarted{false};
    std::atomic<bool> m_bStopped{false};

    // Held shared while a handler runs, exclusively by detach(): once the RPCServer is gone
    // no handler is running or will start.
    std::shared_mutex m_procMutex;
    RPCRequestProcessor* m_processor;

    // Every open connection; the admitted ones and those waiting to present the secret are
    // counted apart, so that the waiting ones never take an admitted one's place.
    mutable std::mutex m_connMutex;
    std::set<NetConnectionPtr> m_conns;
    std::size_t m_nAdmittedCount = 0;
    std::size_t m_nWaitingCount = 0;
    std::deque<boost::weak_ptr<NetConnection>> m_waiting;  // waiting ones, oldest first (and stale entries)

    void detach() {
        std::unique_lock<std::shared_mutex> lock(m_procMutex);
        m_processor = nullptr;
    }

    void doAccept() {
        if (m_bStopped) return;
        boost::asio::io_context& io =
            m_connServices.empty() ? m_io : *m_connServices[m_nNextService++ % m_connServices.size()];
        auto strand = boost::make_shared<boost::asio::io_context::strand>(io);
        auto channel = boost::make_shared<FramedChannel>(io, strand, m_ssl, m_nMaxFrame, m_nMaxSendQueue,
                                                        std::atomic_load(&m_totalBudget));
        auto self = shared_from_this();
        m_acceptor.async_accept(channel->socket(),
                                boost::asio::bind_executor(m_acceptStrand, [self, channel](const boost::system::error_code& ec) {
                                    self->onAccept(ec, channel);
                                }));
    }

    void onAccept(const boost::system::error_code& ec, const boost::shared_ptr<FramedChannel>& channel) {
        if (m_bStopped || ec == boost::asio::error::operation_aborted) return;
        if (ec) {
            // Out of descriptors and the like: wait a little instead of spinning.
            YV_LOG_WARN(boost::format("wirelay: accept failed: %1%") % ec.message());
            auto self = shared_from_this();
            m_retryTimer.expires_after(std::chrono::milliseconds(ACCEPT_RETRY_MS));
            m_retryTimer.async_wait(boost::asio::bind_executor(m_acceptStrand, [self](const boost::system::error_code& e) {
                if (!e) self->doAccept();
            }));
            return;
        }
        boost::weak_ptr<ServerCore> weak = shared_from_this();
        boost::asio::post(channel->strand(), [weak, channel]() {
            auto timer = boost::make_shared<boost::asio::steady_timer>(channel->strand().context());
            if (channel->isTls()) {
                timer->expires_after(std::chrono::seconds(SERVER_HANDSHAKE_SECONDS));
                timer->async_wait(boost::asio::bind_executor(channel->strand(), [channel](const boost::system::error_code& e) {
                    if (!e) channel->closeNow("TLS handshake time-out");
                }));
            }
            channel->handshake(true, [weak, channel, timer](const boost::system::error_code& e) {
                timer->cancel();
                auto core = weak.lock();
                if (e) {
                    if (core) core->m_refusals->note(true, channel->peerAddress(), "TLS handshake failed: " + e.message());
                    return;
                }
                if (core) core->onReady(channel);
            });
        });
        doAccept();
    }

    // On the connection's strand.
    void onReady(const boost::shared_ptr<FramedChannel>& channel) {
        if (m_bStopped) {
            channel->closeNow("server stopped");
            return;
        }
        auto conn = boost::make_shared<NetConnection>(channel);
        const bool asksSecret = !m_strPeerSecret.empty();
        if (!asksSecret) {
            std::string why;
            {
                std::lock_guard<std::mutex> lock(m_connMutex);
                why = takeAdmittedPlaceLocked(conn);
            }
            if (!why.empty()) {
                m_refusals->note(false, channel->peerAddress(), why);
                refuse(channel, why);
                return;
            }
        }
        channel->setPartialFrameTimeout(m_nPartialFrameSeconds);
        if (!asksSecret) {
            admit(conn);
        } else {
            // Until the secret: a hello-sized frame at most, and what ends a stranger is logged
            // among the refusals.
            channel->setMaxFrameBytes(HELLO_MAX_FRAME_BYTES);
            boost::weak_ptr<ServerCore> weakCore = shared_from_this();
            const std::string peer = channel->peerAddress();
            channel->setFaultFunc([weakCore, peer](const std::string& why) {
                if (auto core = weakCore.lock()) core->m_refusals->note(true, peer, why);
            });
        }
        boost::weak_ptr<ServerCore> weak = shared_from_this();
        boost::weak_ptr<NetConnection> weakConn = conn;
        // Reads what has come already: a peer with the secret presents it at once, so on a
        // busy server it is mostly admitted here, without waiting among the strangers.
        channel->startReading(
            [weak, weakConn](const NetPackagePtr& pkg) {
                auto core = weak.lock();
                auto c = weakConn.lock();
                if (core && c) core->onPackage(c, pkg);
            },
            [weak, weakConn](const std::string& reason) {
                auto core = weak.lock();
                auto c = weakConn.lock();
                if (core && c) core->onClosed(c, reason);
            },
            true);
        if (!asksSecret || conn->isAdmitted() || !channel->isOpen()) return;
        NetConnectionPtr evicted;
        {
            std::lock_guard<std::mutex> lock(m_connMutex);
            takeWaitingPlaceLocked(conn, evicted);
        }
        if (evicted) {
            m_refusals->note(true, evicted->peerAddress(),
                             "its place among the " + std::to_string(m_nMaxUnadmitted) +
                                 " waiting for the peer secret was taken by a newer one");
            evicted->m_channel->close("its place among the waiting connections was taken");
        }
        armHelloDeadline(conn);
    }

    // Under m_connMutex: a place among the admitted connections; the refusal text when full.
    std::string takeAdmittedPlaceLocked(const NetConnectionPtr& conn) {
        if (m_nMaxConnections > 0 && m_nAdmittedCount >= m_nMaxConnections)
            return "the server has " + std::to_string(m_nAdmittedCount) + " connections open, its limit";
        m_conns.insert(conn);
        ++m_nAdmittedCount;
        conn->m_bAdmitted = true;
        return std::string();
    }
    // Under m_connMutex: a place among the connections waiting to present the secret. When
    // they are all taken the one that has waited longest gives its place up (it is closed):
    // a peer with the secret presents it at once, so idle strangers never keep one out.
    void takeWaitingPlaceLocked(const NetConnectionPtr& conn, NetConnectionPtr& evicted) {
        auto stale = [this](const boost::weak_ptr<NetConnection>& w) {
            NetConnectionPtr c = w.lock();
            return !c || c->isAdmitted() || m_conns.count(c) == 0;
        };
        while (!m_waiting.empty() && stale(m_waiting.front())) m_waiting.pop_front();
        if (m_nMaxUnadmitted > 0 && m_nWaitingCount >= m_nMaxUnadmitted) {
            while (!m_waiting.empty() && !evicted) {
                NetConnectionPtr oldest = m_waiting.front().lock();
                m_waiting.pop_front();
                if (oldest && !oldest->isAdmitted() && m_conns.erase(oldest)) evicted = oldest;
            }
            if (evicted) {
                --m_nWaitingCount;
                evicted->m_bWaiting = false;
            }
        }
        m_conns.insert(conn);
        m_waiting.push_back(conn);
        ++m_nWaitingCount;
        conn->m_bWaiting = true;
    }

    // On the strand: a peer that has not presented the secret in time is closed.
    void armHelloDeadline(const NetConnectionPtr& conn) {
        if (m_nHelloSeconds <= 0) return;
        auto timer = boost::make_shared<boost::asio::steady_timer>(conn->m_channel->strand().context());
        timer->expires_after(std::chrono::seconds(m_nHelloSeconds));
        boost::weak_ptr<NetConnection> weak = conn;
        const int seconds = m_nHelloSeconds;
        boost::weak_ptr<ServerCore> weakCore = shared_from_this();
        timer->async_wait(boost::asio::bind_executor(
            conn->m_channel->strand(), [weakCore, weak, timer, seconds](const boost::system::error_code& ec) {
                auto c = weak.lock();
                if (ec || !c || c->isAdmitted() || !c->isOpen()) return;
                const std::string why = "no peer secret within " + std::to_string(seconds) + " s";
                if (auto core = weakCore.lock()) core->m_refusals->note(true, c->peerAddress(), why);
                c->m_channel->closeNow(why);
            }));
    }

    // On the channel's strand: tells the peer why, then closes.
    static void refuse(const boost::shared_ptr<FramedChannel>& channel, const std::string& why) {
        auto pkg = boost::make_shared<NetPackage>(0, PACKAGE_REFUSED);
        pkg->setBody(utils::YVError::makeErrorBson(WIRE_ERR_REFUSED, "connection refused: " + why));
        channel->sendAndClose(pkg, "refused: " + why);
    }

    // On the strand: the connection (with its place taken) may call and be told (its "onConnected").
    void admit(const NetConnectionPtr& conn) { callEvent(FUNC_ON_CONNECTED, conn); }

    // On the strand: the first package where a secret is asked for.
    void checkHello(const NetConnectionPtr& conn, const NetPackagePtr& pkg) {
        bson::BSONElement secret = pkg->body()[HELLO_SECRET];
        std::string why;
        if (pkg->kind() != PACKAGE_HELLO || secret.type() != bson::String)
            why = "no peer secret presented";
        else if (!sameSecret(secret.String(), m_strPeerSecret))
            why = "wrong peer secret";
        if (why.empty()) {
            {
                std::lock_guard<std::mutex> lock(m_connMutex);
                // Read at once by onReady, the hello finds no waiting place taken.
                if (conn->m_bWaiting) {
                    if (m_conns.count(conn) == 0) return;  // closed meanwhile
                    --m_nWaitingCount;
                    m_conns.erase(conn);
                    conn->m_bWaiting = false;
                }
                why = takeAdmittedPlaceLocked(conn);
            }
            if (why.empty()) {
                conn->m_channel->restoreMaxFrameBytes();
                conn->m_channel->setFaultFunc(FramedChannel::FaultFunc());
                admit(conn);
                return;
            }
        }
        m_refusals->note(false, conn->peerAddress(), why);
        refuse(conn->m_channel, why);
    }

    void onClosed(const NetConnectionPtr& conn, const std::string& reason) {
        {
            std::lock_guard<std::mutex> lock(m_connMutex);
            if (!m_conns.erase(conn)) return;
            --(conn->m_bAdmitted ? m_nAdmittedCount : m_nWaitingCount);
            conn->m_bWaiting = false;
        }
        YV_LOG_DEBUG(boost::format("wirelay: connection %1% closed: %2%") % conn->peerAddress() % reason);
        // A peer never admitted was never reported connected.
        if (conn->m_bAdmitted) callEvent(FUNC_ON_ERROR, conn);
    }

    void callEvent(const char* name, const NetConnectionPtr& conn) {
        std::shared_lock<std::shared_mutex> lock(m_procMutex);
        RPCFunc f = m_processor ? m_processor->findFunc(name) : RPCFunc();
        if (!f) return;
        try {
            f(bson::BSONObj(), 0, conn);
        } catch (...) {
            YV_LOG_WARN(boost::format("wirelay: %1% handler failed for %2%") % name % conn->peerAddress());
        }
    }

    void onPackage(const NetConnectionPtr& conn, const NetPackagePtr& pkg) {
        if (!conn->m_bAdmitted) {
            checkHello(conn, pkg);
            return;
        }
        switch (pkg->kind()) {
            case PACKAGE_PING: {
                auto pong = boost::make_shared<NetPackage>(pkg->seq(), PACKAGE_PONG);
                conn->sendPackage(pong);
                return;
            }
            case PACKAGE_REQUEST:
            case PACKAGE_SUBSCRIBE:
                break;
            default:
                YV_LOG_DEBUG(boost::format("wirelay: package of kind %1% from %2% ignored") % pkg->kind() %
                             conn->peerAddress());
                return;
        }
        conn->m_nMode = pkg->mode();
        std::shared_lock<std::shared_mutex> lock(m_procMutex);
        if (!m_processor) return;  // the server is going away
        RPCFunc f = m_processor->findFunc(pkg->name());
        if (!f) {
            RPCServer::sendData(utils::YVError::makeErrorBson(WIRE_ERR_NO_FUNCTION, "no such function: " + pkg->name()),
                                pkg->seq(), conn, ANSWER_ERROR);
            return;
        }
        try {
            bson::BSONObj answer = f(pkg->body(), pkg->seq(), conn);
            if (!isEmptyDoc(answer)) RPCServer::sendData(answer, pkg->seq(), conn, ANSWER_OK);
        } catch (const bson::BSONObj& err) {
            RPCServer::sendData(nonEmptyError(err), pkg->seq(), conn, ANSWER_ERROR);
        } catch (const utils::YVError& err) {
            RPCServer::sendData(nonEmptyError(err.toBson()), pkg->seq(), conn, ANSWER_ERROR);
        } catch (const std::exception& e) {
            RPCServer::sendData(utils::YVError::makeErrorBson(WIRE_ERR_HANDLER, e.what()), pkg->seq(), conn,
                                ANSWER_ERROR);
        } catch (...) {
            RPCServer::sendData(utils::YVError::makeErrorBson(WIRE_ERR_HANDLER, "handler failed"), pkg->seq(), conn,
                                ANSWER_ERROR);
        }
    }

    void stop() {
        if (m_bStopped.exchange(true)) return;
        if (m_refusals) m_refusals->flush();
        auto self = shared_from_this();
        boost::asio::post(m_acceptStrand, [self]() {
            boost::system::error_code ec;
            self->m_acceptor.close(ec);
            self->m_retryTimer.cancel();
        });
        std::set<NetConnectionPtr> conns;
        {
            std::lock_guard<std::mutex> lock(m_connMutex);
            conns = m_conns;
        }
        for (const auto& c : conns) c->close();
    }
};

}  // namespace detail

RPCServer::RPCServer(boost::asio::io_context& io, const std::string& listenIp, unsigned short& port,
                     bool allowOtherPort, const RPCFuncTable& table)
    : m_core(boost::make_shared<detail::ServerCore>(io, this)), m_strListenIp(listenIp.empty() ? "127.0.0.1" : listenIp) {
    setFuncTable(table);
    namespace ip = boost::asio::ip;
    boost::system::error_code ec;
    ip::address addr = ip::make_address(m_strListenIp, ec);
    if (ec) throw utils::YVError(-1, "bad listen address " + m_strListenIp);
    auto tryBind = [&](unsigned short p) {
        boost::system::error_code e;
        auto& acc = m_core->m_acceptor;
        if (acc.is_open()) acc.close(e);
        ip::tcp::endpoint ep(addr, p);
        acc.open(ep.protocol(), e);
        if (!e) acc.set_option(ip::tcp::acceptor::reuse_address(true), e);
        if (!e) acc.bind(ep, e);
        if (!e) acc.listen(boost::asio::socket_base::max_listen_connections, e);
        return e;
    };
    ec = tryBind(port);
    if (ec && port != 0 && allowOtherPort) {
        YV_LOG_WARN(boost::format("wirelay: port %1% unavailable (%2%), taking a free one") % port % ec.message());
        ec = tryBind(0);
    }
    if (ec) throw utils::YVError(-1, "cannot listen on " + m_strListenIp + ":" + std::to_string(port) + ": " + ec.message());
    m_nPort = m_core->m_acceptor.local_endpoint().port();
    port = m_nPort;
    m_core->m_refusals = std::make_shared<detail::RefusalLog>(io, m_strListenIp + ":" + std::to_string(m_nPort));
}

RPCServer::~RPCServer() {
    m_core->detach();
    m_core->stop();
}

void RPCServer::setSsl(const std::string& certFile, const std::string& keyFile) {
    namespace ssl = boost::asio::ssl;
    boost::system::error_code ec;
    auto ctx = detail::newTlsContext(ssl::context::tls_server, ec);
    if (!ec) ctx->use_certificate_chain_file(certFile, ec);
    if (!ec) ctx->use_private_key_file(keyFile, ssl::context::pem, ec);
    if (ec) throw utils::YVError(-1, "cannot load server certificate " + certFile + ": " + ec.message());
    m_core->m_ssl = ctx;
}

void RPCServer::setMaxFrameBytes(std::size_t bytes) {
    if (bytes > MAX_FRAME_BYTES_LIMIT)
        YV_LOG_WARN(boost::format("wirelay: frame bound %1% above the limit, %2% taken") % bytes % MAX_FRAME_BYTES_LIMIT);
    m_core->m_nMaxFrame = effectiveFrameBound(bytes);
}

void RPCServer::setSendQueueBound(std::size_t bytes) { m_core->m_nMaxSendQueue = bytes; }

void RPCServer::setMaxConnections(std::size_t count) { m_core->m_nMaxConnections = count; }

void RPCServer::setMaxUnadmitted(std::size_t count) { m_core->m_nMaxUnadmitted = count; }

void RPCServer::setHelloTimeout(int seconds) { m_core->m_nHelloSeconds = seconds < 0 ? 0 : seconds; }

void RPCServer::setTotalSendQueueBound(std::size_t bytes) {
    // Connections accepted before keep counting against the budget they were given.
    std::atomic_store(&m_core->m_totalBudget, std::make_shared<detail::SendBudget>(bytes));
}

std::size_t RPCServer::refusedConnections() const { return static_cast<std::size_t>(m_core->m_refusals->total()); }

std::size_t RPCServer::queuedMemory() const { return std::atomic_load(&m_core->m_totalBudget)->used.load(); }

void RPCServer::setPeerSecret(const std::string& secret) { m_core->m_strPeerSecret = secret; }

void RPCServer::setConnectionServices(const std::vector<boost::asio::io_context*>& services) {
    m_core->m_connServices = services;
}

void RPCServer::setPartialFrameTimeout(int seconds) { m_core->m_nPartialFrameSeconds = seconds < 0 ? 0 : seconds; }

bool RPCServer::start(bool) {
    if (m_core->m_bStopped) return false;
    if (m_core->m_bStarted.exchange(true)) return true;
    auto core = m_core;
    boost::asio::post(core->m_acceptStrand, [core]() { core->doAccept(); });
    return true;
}

void RPCServer::stop() { m_core->stop(); }

namespace {

// The last frame this thread encoded for sendData / sendNotification. A push to many
// subscribers is one sendData call per subscription, each with its own sequence number: the
// frame is encoded for the first and shared by the others, only that number their own.
class LastFrame {
public:
    // The frame of `doc` as the reply (status) or the notification (name) in this mode,
    // under `seq`; nullptr when it cannot be encoded (logged). Valid until the next call.
    detail::FanOutFrame* reply(long long seq, int mode, int status, const bson::BSONObj& doc) {
        if (!holds(PACKAGE_REPLY, mode, status, doc) && !encode(PACKAGE_REPLY, mode, status, std::string(), doc))
            return nullptr;
        return withSeq(seq);
    }
    detail::FanOutFrame* notification(int mode, const std::string& name, const bson::BSONObj& doc) {
        if ((!holds(PACKAGE_NOTIFICATION, mode, 0, doc) || m_name != name) &&
            !encode(PACKAGE_NOTIFICATION, mode, 0, name, doc))
            return nullptr;
        return withSeq(0);
    }
    // Large frames are not kept past the send.
    void release() {
        if (m_frame.bytes.size() <= KEPT_FRAME_BYTES) return;
        m_nKind = 0;
        m_frame = detail::FanOutFrame();
        m_name.clear();
    }

private:
    static constexpr std::size_t KEPT_FRAME_BYTES = 64 * 1024;

    // The document is the frame's last field (a notification) or the last field of its body
    // (a reply): compared in place, so a document with the same bytes counts as the same.
    bool holds(int kind, int mode, int status, const bson::BSONObj& doc) const {
        if (m_nKind != kind || m_nMode != mode || m_nStatus != status) return false;
        const std::size_t size = static_cast<std::size_t>(doc.objsize());
        const std::size_t tail = kind == PACKAGE_REPLY ? 2 : 1;  // terminators after the document
        const std::string& bytes = m_frame.bytes;
        return m_nDocSize == size && std::memcmp(bytes.data() + bytes.size() - tail - size, doc.objdata(), size) == 0;
    }
    bool encode(int kind, int mode, int status, const std::string& name, const bson::BSONObj& doc) {
        m_nKind = 0;
        m_frame.tail.reset();
        try {
            if (kind == PACKAGE_REPLY)
                WireFrame::encodeReplyTo(m_frame.bytes, 0, mode, status, doc);
            else
                WireFrame::encodeTo(m_frame.bytes, 0, kind, name, mode, doc);
        } catch (const std::exception& e) {
            YV_LOG_WARN(boost::format("wirelay: %1% not sent: %2%") % (name.empty() ? std::string("answer") : name) %
                        e.what());
            return false;
        }
        m_frame.headBytes = WireFrame::SEQ_END_BYTES;
        m_nKind = kind;
        m_nMode = mode;
        m_nStatus = status;
        m_nDocSize = static_cast<std::size_t>(doc.objsize());
        m_name = name;
        return true;
    }
    detail::FanOutFrame* withSeq(long long seq) {
        WireFrame::setSeq(m_frame.bytes, seq);
        return &m_frame;
    }

    int m_nKind = 0;  // 0: nothing held
    int m_nMode = 0;
    int m_nStatus = 0;
    std::size_t m_nDocSize = 0;
    std::string m_name;
    detail::FanOutFrame m_frame;
};

__attribute__((tls_model("initial-exec"))) thread_local LastFrame t_lastFrame;

}  // namespace

bool RPCServer::sendData(const bson::BSONObj& doc, long long seq, const NetConnectionPtr& conn, int status, int) {
    if (!conn || !conn->isOpen()) return false;
    detail::FanOutFrame* frame = t_lastFrame.reply(seq, conn->mode(), status, doc);
    const bool sent = frame && conn->channel().sendFanOut(*frame);
    t_lastFrame.release();
    if (sent) return true;
    // The caller must not wait for an answer that cannot be sent.
    if (!conn->isOpen()) return false;
    auto pkg = boost::make_shared<NetPackage>(seq, PACKAGE_REPLY, conn->mode());
    pkg->setReply(ANSWER_ERROR, utils::YVError::makeErrorBson(WIRE_ERR_NOT_SENT, "answer not sent: above the frame limit"));
    conn->sendPackage(pkg);
    return false;
}

bool RPCServer::sendNotification(const bson::BSONObj& doc, const std::string& name, const NetConnectionPtr& conn,
                                 int) {
    if (!conn || !conn->isOpen()) return false;
    detail::FanOutFrame* frame = t_lastFrame.notification(conn->mode(), name, doc);
    const bool sent = frame && conn->channel().sendFanOut(*frame);
    t_lastFrame.release();
    return sent;
}

void RPCServer::sendNotification(const bson::BSONObj& doc, const std::string& name) {
    // Encoded once for each connection mode; every connection of that mode queues the same buffer.
    std::map<int, detail::SharedFrame> frames;
    for (const auto& c : connections()) {
        if (!c->isOpen()) continue;
        detail::SharedFrame& frame = frames[c->mode()];
        if (!frame) {
            NetPackage pkg(0, PACKAGE_NOTIFICATION, c->mode());
            pkg.setName(name);
            pkg.setBody(doc);
            try {
                frame = std::make_shared<const std::string>(pkg.encode());
            } catch (const std::exception& e) {
                YV_LOG_WARN(boost::format("wirelay: notification %1% not sent: %2%") % name % e.what());
                return;
            }
        }
        c->sendFrame(frame);
    }
}

RPCServer::PushBatch::PushBatch() { detail::SendBatch::enter(); }

RPCServer::PushBatch::~PushBatch() { detail::SendBatch::leave(); }

std::vector<NetConnectionPtr> RPCServer::connections() const {
    std::lock_guard<std::mutex> lock(m_core->m_connMutex);
    std::vector<NetConnectionPtr> admitted;
    admitted.reserve(m_core->m_conns.size());
    for (const auto& c : m_core->m_conns)
        if (c->isAdmitted()) admitted.push_back(c);
    return admitted;
}

}  // namespace net
