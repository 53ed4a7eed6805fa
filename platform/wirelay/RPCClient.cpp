/*
 * Runs the client end of a connection: connecting, reconnecting, keep-alive checks, and matching
 * answers to calls by sequence number. RPCClient is a thin front that posts connection control to
 * the strand of a shared ClientCore, while requests are written straight from the calling thread.
 * A call is listed in m_pending before it is sent, and whoever removes a request from that map
 * under m_callMutex is the one who tells its handler. Synchronous calls wait on the same emit path
 * and try to read their answer on the waiting thread. The core outlives its RPCClient until the
 * posted close has run.
 */
#include "wirelay/RPCClient.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/format.hpp>
#include <boost/make_shared.hpp>

#include "toolbox/LogCenter.h"
#include "toolbox/YVError.h"
#include "wirelay/AddressText.h"
#include "wirelay/FramedChannel.h"
#include "wirelay/WireFrame.h"

namespace net {
namespace detail {

namespace {
using Clock = std::chrono::steady_clock;

bson::BSONObj wireError(int id, const std::string& msg) { return utils::YVError::makeErrorBson(id, msg); }

// Bound of a synchronous wait: the layer's own time-outs end it first; this covers a
// stopped I/O service. 0 = unbounded.
int syncBound(const RPCClientConfig& c) {
    // For example, a request time-out of 30 and a connect time-out of 10 give 30 + 10 + 1 = 41
    // seconds; a negative connect time-out counts as 0.
    if (c.requestTimeoutSecond <= 0) return 0;
    return c.requestTimeoutSecond + std::max(c.timeoutSecond, 0) + 1;
}

}  // namespace

// State of one client. Everything below runs on m_strand except the members marked atomic
// or guarded by a mutex. Requests are written by the calling thread (no hand-off to the
// strand); their answers and errors are handled on the strand.
class ClientCore : public boost::enable_shared_from_this<ClientCore> {
public:
    // An attempt goes from IDLE through CONNECTING to CONNECTED, and a failure or loss leads back
    // to IDLE. CLOSED is final: endConnection() keeps it, and later connect requests are turned
    // away.
    enum State { IDLE, CONNECTING, CONNECTED, CLOSED };

    // One call waiting for its answer. A request uses handler and leaves the map with its answer;
    // a subscription uses shared and stays listed after each answer until the connection ends.
    struct Pending {
        RPCResultFunc handler;  // of a request
        // Of a subscription: shared, so that each answer takes it without copying the handler.
        boost::shared_ptr<const RPCResultFunc> shared;
        bool subscribe = false;
        bool timed = false;  // a request with a time-out
        // Set only when timed is true, as is name.
        Clock::time_point deadline;
        std::string name;  // of a timed request, for the time-out's texts
    };

    ClientCore(boost::asio::io_context& io, const std::string& host, unsigned short port)
        : m_io(io),
          m_strand(boost::make_shared<boost::asio::io_context::strand>(io)),
          m_resolver(io),
          m_connectTimer(io),
          m_reconnectTimer(io),
          m_keepAliveTimer(io),
          m_sweepTimer(io),
          m_strHost(host),
          m_nPort(port) {}

    boost::asio::io_context& m_io;
    // Shared with each channel, so socket completions and the state below are serialised together.
    StrandPtr m_strand;
    boost::asio::ip::tcp::resolver m_resolver;
    boost::asio::steady_timer m_connectTimer, m_reconnectTimer, m_keepAliveTimer;
    boost::asio::steady_timer m_sweepTimer;  // one for every request time-out

    mutable std::mutex m_infoMutex;  // guards the three below
    RPCClientConfig m_config;
    std::string m_strHost;
    unsigned short m_nPort;
    std::string m_strLocal;

    std::atomic<bool> m_bConnected{false};
    // Atomic copies of config values, so that emitting a request does not have to take
    // m_infoMutex.
    std::atomic<int> m_nRequestTimeout{RPCClientConfig().requestTimeoutSecond};  // of m_config, read per request
    std::atomic<int> m_nSyncBound{syncBound(RPCClientConfig())};  // of m_config: a synchronous wait's bound
    // Set on the closing thread at once, ahead of the close posted to the strand, so that requests
    // made in between are already turned away.
    std::atomic<bool> m_bClosing{false};  // close() asked: no request goes out any more
    // One counter for requests, subscriptions, the hello and pings, so a reply's number matches at
    // most one pending call.
    std::atomic<long long> m_nextSeq{1};

    std::mutex m_callMutex;  // guards the six below
    boost::shared_ptr<FramedChannel> m_callChannel;  // where requests go; null when not connected
    std::map<long long, Pending> m_pending;
    bool m_bSweepArmed = false;
    std::size_t m_nTimed = 0;  // pending requests with a time-out
    bool m_bNotified = false;  // a notification handler is set
    bool m_bPingOut = false;   // a keep-alive check waits for its answer

    // Under m_callMutex: tells the channel how many frames may come that its strand reads
    // (none: a caller reading its answer leaves the channel's watch as it is).
    void tellAwaitedLocked() {
        // With two calls pending, a notification handler set and a ping out, this gives 2 + 1 + 1
        // = 4. Call it after each change to one of the three while connected, or the channel works
        // with an old count.
        if (m_callChannel)
            m_callChannel->setAwaited(static_cast<int>(m_pending.size()) + (m_bNotified ? 1 : 0) + (m_bPingOut ? 1 : 0));
    }

    // From here on the fields belong to the strand and have no lock; other threads must post to
    // reach them.
    State m_state = IDLE;
    bool m_bAutoReconnect = false;
    unsigned m_nAttempt = 0;  // tells late completions of an older attempt apart
    boost::shared_ptr<FramedChannel> m_channel;
    // Keyed by the sequence number returned to the subscriber. Entries survive a successful
    // connect and are dropped when the connection or attempt ends.
    std::map<long long, RPCResultFunc> m_connectSubs;
    RPCNotificationFunc m_notify;
    bson::BSONObj m_refusal;  // the server's reason, between its refusal and the close

    RPCClientConfig config() const {
        std::lock_guard<std::mutex> lock(m_infoMutex);
        return m_config;
    }

    // Never runs fn inside the caller, even on the strand, so a handler that calls back into the
    // client does not re-enter the function that called it.
    void post(boost::function<void()> fn) { boost::asio::post(*m_strand, std::move(fn)); }

    // Runs a user handler; an exception is logged, never let out into the I/O loop.
    static void call(const RPCResultFunc& h, const bson::BSONObj& result, const bson::BSONObj& error) {
        // An empty handler is allowed and means that nobody wants the outcome.
        if (!h) return;
        try {
            h(result, error, 0);
        } catch (const std::exception& e) {
            YV_LOG_ERROR(boost::format("wirelay: result handler failed: %1%") % e.what());
        } catch (...) {
            YV_LOG_ERROR(boost::format("wirelay: result handler failed"));
        }
    }

    // Strand only. The handler hears of success with two empty documents, now or when the attempt
    // succeeds, and of the end with an error. That error also ends the subscription, so a caller
    // who wants to follow later connections must subscribe again.
    void subscribeConnect(long long id, const RPCResultFunc& h) {
        if (m_state == CLOSED) {
            call(h, bson::BSONObj(), wireError(WIRE_ERR_CLOSED, "client closed"));
            return;
        }
        m_connectSubs[id] = h;
        // Asking for a connection also asks to keep it; disconnect() and close() turn this off
        // again.
        m_bAutoReconnect = true;
        if (m_state == CONNECTED)
            call(h, bson::BSONObj(), bson::BSONObj());
        else if (m_state == IDLE)
            startConnect();
    }

    void requestConnect() {
        if (m_state == CLOSED) return;
        m_bAutoReconnect = true;
        if (m_state == IDLE) startConnect();
    }

    // Starts one attempt: resolve, connect, handshake, then onConnected(). Callers make sure that
    // the state is IDLE. Each completion checks the attempt number and the state first, because it
    // may already be queued when the attempt is given up.
    void startConnect() {
        // A waiting reconnect would otherwise remain armed beside an attempt started by hand.
        m_reconnectTimer.cancel();
        // config() takes m_infoMutex itself, and the mutex is not recursive, so this stays outside
        // the locked block below.
        const RPCClientConfig cfg = config();
        std::string host;
        unsigned short port;
        {
            std::lock_guard<std::mutex> lock(m_infoMutex);
            host = m_strHost;
            port = m_nPort;
        }
        // State and number are set before anything can fail: failAttempt() ignores a call that
        // does not match them, and the subscribers would not be told.
        m_state = CONNECTING;
        const unsigned attempt = ++m_nAttempt;
        boost::shared_ptr<boost::asio::ssl::context> tls;
        if (cfg.isUseSSL) {
            boost::system::error_code ec;
            tls = newTlsContext(boost::asio::ssl::context::tls_client, ec);
            if (!ec) tls->load_verify_file(cfg.sslCaPath, ec);
            if (ec) {
                // No channel exists yet at this point, which is why failAttempt() and
                // endConnection() test m_channel for null.
                failAttempt(attempt, "cannot load CA file " + cfg.sslCaPath + ": " + ec.message());
                return;
            }
        }
        m_channel = boost::make_shared<FramedChannel>(m_io, m_strand, tls, cfg.maxFrameBytes, cfg.maxSendQueueBytes);
        m_channel->setCallerWrites(true);
        m_channel->setCallerReads(true);
        if (tls) m_channel->setVerifyHost(host);
        auto self = shared_from_this();
        // One timer covers resolving, connecting and the handshake together; with 0 or less the
        // attempt has no limit of its own.
        if (cfg.timeoutSecond > 0) {
            m_connectTimer.expires_after(std::chrono::seconds(cfg.timeoutSecond));
            m_connectTimer.async_wait(boost::asio::bind_executor(*m_strand, [self, attempt](const boost::system::error_code& ec) {
                // A cancelled wait brings an error code and is ignored. One that expired just
                // before the cancel still arrives without an error, and the check in failAttempt()
                // then drops it.
                if (!ec) self->failAttempt(attempt, "connect time-out");
            }));
        }
        m_resolver.async_resolve(
            host, std::to_string(port),
            boost::asio::bind_executor(*m_strand, [self, attempt](const boost::system::error_code& ec,
                                                                  boost::asio::ip::tcp::resolver::results_type results) {
                if (attempt != self->m_nAttempt || self->m_state != CONNECTING) return;
                if (ec) {
                    self->failAttempt(attempt, "cannot resolve: " + ec.message());
                    return;
                }
                // Captured by the connect completion, so the socket outlives a reset of m_channel
                // while the operation is in progress.
                auto channel = self->m_channel;
                boost::asio::async_connect(
                    channel->socket(), results,
                    boost::asio::bind_executor(*self->m_strand, [self, attempt, channel](const boost::system::error_code& e,
                                                                                        const boost::asio::ip::tcp::endpoint&) {
                        if (attempt != self->m_nAttempt || self->m_state != CONNECTING) return;
                        if (e) {
                            self->failAttempt(attempt, "connect failed: " + e.message());
                            return;
                        }
                        channel->handshake(false, [self, attempt](const boost::system::error_code& he) {
                            if (attempt != self->m_nAttempt || self->m_state != CONNECTING) return;
                            if (he)
                                self->failAttempt(attempt, "TLS handshake failed: " + he.message());
                            else
                                self->onConnected();
                        });
                    }));
            }));
    }

    // Strand only, once per successful attempt. The order matters: reading starts, the hello is
    // queued, requests are let through, and only then are the flag set and the subscribers told.
    void onConnected() {
        m_connectTimer.cancel();
        m_state = CONNECTED;
        {
            std::lock_guard<std::mutex> lock(m_infoMutex);
            m_strLocal = m_channel->localAddress();
        }
        m_refusal = bson::BSONObj();
        // The channel keeps these callbacks and the core keeps the channel; a shared pointer here
        // would make a cycle and neither would be freed.
        boost::weak_ptr<ClientCore> weak = shared_from_this();
        const unsigned attempt = m_nAttempt;
        m_channel->startReading(
            [weak](const NetPackagePtr& pkg) {
                if (auto c = weak.lock()) c->onPackage(pkg);
            },
            [weak, attempt](const std::string& reason) {
                if (auto c = weak.lock()) c->onLost(attempt, reason);
            });
        const std::string secret = config().peerSecret;
        if (!secret.empty()) {
            // Goes out before anything a subscriber sends on hearing of the connection.
            auto hello = boost::make_shared<NetPackage>(m_nextSeq++, PACKAGE_HELLO);
            hello->setBody(BSON(HELLO_SECRET << secret));
            m_channel->send(hello);
        }
        {
            std::lock_guard<std::mutex> lock(m_callMutex);
            // From here emit() on other threads finds the channel. Doing this after the hello
            // keeps requests from overtaking the secret.
            m_callChannel = m_channel;
            // A ping left unanswered on the previous connection must not count as an awaited frame
            // on this one.
            m_bPingOut = false;
            tellAwaitedLocked();
        }
        // Only once calls are taken: a caller that sees the connection must be able to use it.
        m_bConnected = true;
        armKeepAlive();
        // Works on a copy, so the loop does not depend on m_connectSubs staying unchanged while
        // user code runs; the entries themselves remain for the report of the connection's end.
        std::map<long long, RPCResultFunc> subs = m_connectSubs;
        for (const auto& s : subs) {
            if (m_state != CONNECTED) break;
            call(s.second, bson::BSONObj(), bson::BSONObj());
        }
    }

    void failAttempt(unsigned attempt, const std::string& reason) {
        // The first failure of an attempt wins. endConnection() leaves CONNECTING, so a time-out
        // and a connect error arriving together are reported once.
        if (attempt != m_nAttempt || m_state != CONNECTING) return;
        YV_LOG_DEBUG(boost::format("wirelay: connecting to %1% failed: %2%") % remoteAddress() % reason);
        m_resolver.cancel();
        if (m_channel) m_channel->closeNow(reason);
        endConnection(wireError(WIRE_ERR_CONNECT_FAILED, reason), WIRE_ERR_CONNECT_FAILED);
    }

    // Reports from a channel that has been replaced or deliberately dropped carry an old attempt
    // number and are ignored here.
    void onLost(unsigned attempt, const std::string& reason) {
        if (attempt != m_nAttempt || m_state != CONNECTED) return;
        YV_LOG_INFO(boost::format("wirelay: connection to %1% lost: %2%") % remoteAddress() % reason);
        if (!isEmptyDoc(m_refusal)) {
            bson::BSONObj refusal;
            // Swapping also empties m_refusal, so the reason is used for this loss only.
            refusal.swap(m_refusal);
            endConnection(refusal, WIRE_ERR_REFUSED);
            return;
        }
        endConnection(wireError(WIRE_ERR_CONNECTION_LOST, "connection lost: " + reason), WIRE_ERR_CONNECTION_LOST);
    }

    // Common end of a connection or an attempt: every waiting call is told once.
    void endConnection(const bson::BSONObj& connectError, int callErrorId) {
        m_connectTimer.cancel();
        m_keepAliveTimer.cancel();
        m_bConnected = false;
        {
            std::lock_guard<std::mutex> lock(m_infoMutex);
            m_strLocal.clear();
        }
        std::map<long long, Pending> pending;
        {
            // The channel is withdrawn and the calls are taken under one lock. A concurrent emit()
            // has either listed its call, which is then told below, or finds no channel and
            // reports "not connected" itself.
            std::lock_guard<std::mutex> lock(m_callMutex);
            m_callChannel.reset();
            pending.swap(m_pending);
            m_nTimed = 0;
        }
        // The cancelled wait still completes and runs armSweep(), which clears m_bSweepArmed or
        // arms again for newer requests.
        m_sweepTimer.cancel();
        if (m_channel) m_channel->closeNow("connection ended");
        m_channel.reset();
        // The state is settled before handlers run, so what they see is the ended connection.
        if (m_state != CLOSED) m_state = IDLE;
        std::map<long long, RPCResultFunc> subs;
        // Emptied before the calls: a handler that subscribes again is posted and goes into a
        // fresh map, where this loop cannot drop it.
        subs.swap(m_connectSubs);
        const bson::BSONObj callError = callErrorId == WIRE_ERR_CONNECT_FAILED || callErrorId == WIRE_ERR_REFUSED
                                            ? connectError
                                            : wireError(callErrorId, connectError["error_msg"].str());
        // Called without a lock held, since a handler may emit a new request, which takes
        // m_callMutex.
        for (auto& p : pending) call(p.second.shared ? *p.second.shared : p.second.handler, bson::BSONObj(), callError);
        for (const auto& s : subs) call(s.second, bson::BSONObj(), connectError);
        scheduleReconnect();
    }

    void scheduleReconnect() {
        const int secs = config().reconnectSecond;
        // The state test also stops this after close(), where endConnection() leaves CLOSED in
        // place.
        if (m_state != IDLE || !m_bAutoReconnect || secs <= 0) return;
        boost::weak_ptr<ClientCore> weak = shared_from_this();
        m_reconnectTimer.expires_after(std::chrono::seconds(secs));
        m_reconnectTimer.async_wait(boost::asio::bind_executor(*m_strand, [weak](const boost::system::error_code& ec) {
            auto c = weak.lock();
            // Checked again on expiry: a caller may have started an attempt, or asked to
            // disconnect, after the wait was armed.
            if (!ec && c && c->m_state == IDLE && c->m_bAutoReconnect) c->startConnect();
        }));
    }

    // One check per interval, rearmed by its own completion. With 10 seconds and a last frame at
    // second 5, the check at 10 sees 5 idle and does nothing, the one at 20 sees 15 and pings, and
    // the one at 30 sees 25, at least 2 * 10, and closes. Any received frame that updates
    // lastReceived() counts, not just the answer to the ping.
    void armKeepAlive() {
        const int secs = config().keepAliveCheckSecond;
        if (secs <= 0 || m_state != CONNECTED) return;
        boost::weak_ptr<ClientCore> weak = shared_from_this();
        const unsigned attempt = m_nAttempt;
        m_keepAliveTimer.expires_after(std::chrono::seconds(secs));
        m_keepAliveTimer.async_wait(boost::asio::bind_executor(*m_strand, [weak, attempt, secs](const boost::system::error_code& ec) {
            auto c = weak.lock();
            if (ec || !c || attempt != c->m_nAttempt || c->m_state != CONNECTED) return;
            const auto idle = Clock::now() - c->m_channel->lastReceived();
            if (idle >= std::chrono::seconds(2 * secs)) {
                c->m_channel->closeNow("no answer to the keep-alive check");
                return;
            }
            if (idle >= std::chrono::seconds(secs)) {
                {
                    std::lock_guard<std::mutex> lock(c->m_callMutex);
                    // Set before the ping is sent, so the channel already counts the answer as
                    // awaited when it arrives.
                    c->m_bPingOut = true;
                    c->tellAwaitedLocked();
                }
                c->m_channel->send(boost::make_shared<NetPackage>(c->m_nextSeq++, PACKAGE_PING));
            }
            c->armKeepAlive();
        }));
    }

    // Any thread: the request is written by the caller; its answer, or any error, comes on
    // the strand.
    void emit(long long seq, const std::string& name, const bson::BSONObj& params, const RPCResultFunc& h,
              bool subscribe, NetPackageAlloc* alloc) {
        NetPackagePtr pkg = alloc->makeRequest(seq, subscribe ? PACKAGE_SUBSCRIBE : PACKAGE_REQUEST, 0);
        pkg->setName(name);
        pkg->setBody(params);
        // Subscriptions never time out here, since they have no single answer to wait for.
        const int secs = subscribe ? 0 : m_nRequestTimeout.load();
        boost::shared_ptr<const RPCResultFunc> sharedHandler;
        // Copied before the lock is taken, which keeps this allocation out of the locked section.
        if (subscribe) sharedHandler = boost::make_shared<const RPCResultFunc>(h);
        boost::shared_ptr<FramedChannel> channel;
        bool arm = false;
        if (!m_bClosing) {
            std::lock_guard<std::mutex> lock(m_callMutex);
            // The local copy keeps the channel alive for the send below, even if the connection
            // ends meanwhile.
            channel = m_callChannel;
            if (channel) {
                // Listed before it is written: the answer cannot come first.
                Pending& p = m_pending[seq];
                if (subscribe)
                    p.shared = sharedHandler;
                else
                    p.handler = h;
                p.subscribe = subscribe;
                if (secs > 0) {
                    p.timed = true;
                    p.name = name;
                    p.deadline = Clock::now() + std::chrono::seconds(secs);
                    ++m_nTimed;
                    // Only the request that finds the sweep unarmed arms it. Setting the flag
                    // under the same lock keeps two threads from both doing so.
                    arm = !m_bSweepArmed;
                    m_bSweepArmed = true;
                }
                tellAwaitedLocked();
            }
        }
        auto self = shared_from_this();
        if (!channel) {
            // Posted, so this error does not reach the handler before emit() has returned and the
            // caller knows the call's number.
            post([self, h]() {
                const bool closed = self->m_state == CLOSED || self->m_bClosing;
                call(h, bson::BSONObj(),
                     wireError(closed ? WIRE_ERR_CLOSED : WIRE_ERR_NOT_CONNECTED, closed ? "client closed" : "not connected"));
            });
            return;
        }
        // Runs at once when already on the strand, otherwise is queued; either way the timer is
        // touched on the strand only.
        if (arm) boost::asio::dispatch(*m_strand, [self]() { self->armSweep(); });
        if (channel->send(pkg)) return;
        // Not sent: told once, unless the end of the connection has told it already.
        RPCResultFunc handler;
        // The connection may have ended between listing and sending. endConnection() has then
        // taken the entry, this returns false, and the handler is not told twice.
        if (takePending(seq, handler)) {
            post([handler, name]() { call(handler, bson::BSONObj(), wireError(WIRE_ERR_NOT_SENT, "request not sent: " + name)); });
        }
    }

    // Removes a pending call; false when it is no longer there.
    bool takePending(long long seq, RPCResultFunc& handler) {
        std::lock_guard<std::mutex> lock(m_callMutex);
        auto it = m_pending.find(seq);
        if (it == m_pending.end()) return false;
        takeAt(it, handler);
        return true;
    }

    // Under m_callMutex: removes the pending call, handing its handler out.
    void takeAt(std::map<long long, Pending>::iterator it, RPCResultFunc& handler) {
        // A subscription's handler is copied because onReply() may be running the shared one
        // outside the lock; a request's handler has no other user and can be swapped out.
        if (it->second.shared)
            handler = *it->second.shared;
        else
            handler.swap(it->second.handler);
        // m_nTimed must follow the timed entries exactly: armSweep() skips its search when it is
        // 0.
        if (it->second.timed) --m_nTimed;
        m_pending.erase(it);
        tellAwaitedLocked();
    }

    // Strand: the time-out timer waits for the earliest deadline of the requests waiting;
    // it stays unarmed while none has a time-out.
    void armSweep() {
        Clock::time_point earliest = Clock::time_point::max();
        {
            std::lock_guard<std::mutex> lock(m_callMutex);
            if (m_nTimed > 0)
                for (const auto& p : m_pending)
                    if (p.second.timed && p.second.deadline < earliest) earliest = p.second.deadline;
            // max() stands for no deadline found. Clearing the flag under the lock lets the next
            // timed request arm the timer again.
            m_bSweepArmed = earliest != Clock::time_point::max();
            if (!m_bSweepArmed) return;
        }
        boost::weak_ptr<ClientCore> weak = shared_from_this();
        m_sweepTimer.expires_at(earliest);
        m_sweepTimer.async_wait(boost::asio::bind_executor(*m_strand, [weak](const boost::system::error_code& ec) {
            auto c = weak.lock();
            if (!c) return;
            // Cancelled (the connection ended): armed again for requests made since.
            if (!ec) c->expireRequests();
            c->armSweep();
        }));
    }

    // Strand only. Takes overdue requests out under the lock and tells them after releasing it,
    // because their handlers may emit again. A reply that comes later finds no entry and is
    // dropped by onReply().
    void expireRequests() {
        std::vector<std::pair<long long, Pending>> expired;
        const auto now = Clock::now();
        {
            std::lock_guard<std::mutex> lock(m_callMutex);
            for (auto it = m_pending.begin(); it != m_pending.end();) {
                // Subscriptions are not timed and are passed over. A deadline equal to now counts
                // as overdue.
                if (!it->second.timed || it->second.deadline > now) {
                    ++it;
                    continue;
                }
                expired.emplace_back(it->first, std::move(it->second));
                --m_nTimed;
                it = m_pending.erase(it);
            }
            tellAwaitedLocked();
        }
        for (const auto& e : expired) {
            YV_LOG_WARN(boost::format("wirelay: request %1% (seq %2%) to %3% timed out") % e.second.name % e.first %
                        remoteAddress());
            call(e.second.handler, bson::BSONObj(), wireError(WIRE_ERR_TIMEOUT, "request time out: " + e.second.name));
        }
    }

    // Strand only. Ends the connection or the running attempt and stops reconnecting, but leaves
    // the client usable, unlike close(). The handler gets success even when there was nothing to
    // end.
    void disconnect(const RPCResultFunc& h) {
        m_bAutoReconnect = false;
        m_reconnectTimer.cancel();
        if (m_state == CONNECTED || m_state == CONNECTING) {
            ++m_nAttempt;  // late completions of the attempt are void
            endConnection(wireError(WIRE_ERR_CONNECTION_LOST, "disconnected"), WIRE_ERR_CONNECTION_LOST);
        }
        call(h, BSON("success" << true), bson::BSONObj());
    }

    void onPackage(const NetPackagePtr& pkg) {
        switch (pkg->kind()) {
            case PACKAGE_REPLY:
                onReply(pkg);
                break;
            case PACKAGE_NOTIFICATION:
                if (m_notify) {
                    try {
                        m_notify(pkg->name(), pkg->body());
                    } catch (...) {
                        YV_LOG_ERROR(boost::format("wirelay: notification handler failed for %1%") % pkg->name());
                    }
                }
                break;
            case PACKAGE_REFUSED:
                // Kept until onLost() reports it in place of the plain "connection lost" error.
                m_refusal = pkg->body().getOwned();
                YV_LOG_WARN(boost::format("wirelay: %1% refused the connection: %2%") % remoteAddress() %
                            m_refusal["error_msg"].str());
                m_channel->closeNow("refused by the server");
                break;
            case PACKAGE_PONG: {
                std::lock_guard<std::mutex> lock(m_callMutex);
                m_bPingOut = false;
                tellAwaitedLocked();
                break;
            }
            default:
                break;  // only the arrival time matters
        }
    }

    void onReply(const NetPackagePtr& pkg) {
        RPCResultFunc taken;
        boost::shared_ptr<const RPCResultFunc> shared;
        {
            std::lock_guard<std::mutex> lock(m_callMutex);
            // The entry may already be gone through a time-out or a caller that read its own
            // answer.
            auto it = m_pending.find(pkg->seq());
            if (it == m_pending.end()) return;  // timed out or unknown
            // A subscription is left listed for its next answer, and only the shared pointer is
            // taken; a request is removed here.
            if (it->second.subscribe)
                shared = it->second.shared;
            else
                takeAt(it, taken);
        }
        // Outside the lock, so the handler can emit further requests.
        answer(shared ? *shared : taken, *pkg);
    }

    // Any thread, after emitting request seq: its answer is read and handled on this thread
    // where the socket is free for it (no hand-off from the strand); else it comes as usual.
    void answerHere(long long seq) {
        boost::shared_ptr<FramedChannel> channel;
        Clock::time_point deadline = Clock::time_point::max();
        {
            std::lock_guard<std::mutex> lock(m_callMutex);
            auto it = m_pending.find(seq);
            // Nothing to read for: the request was answered, failed, or was never listed, as with
            // a disconnect or when not connected.
            if (!m_callChannel || it == m_pending.end()) return;
            channel = m_callChannel;
            // Past its time-out the strand tells the request.
            if (it->second.timed) deadline = it->second.deadline;
        }
        RPCResultFunc handler;
        bool taken = false;
        const NetPackagePtr reply = channel->readOnCaller(
            [&, seq](const NetPackage& p) {
                if (p.kind() != PACKAGE_REPLY || p.seq() != seq) return false;
                // Taken before the caller lets the socket go: where nothing else is awaited,
                // the channel's watch stays as it is.
                taken = takePending(seq, handler);
                return true;
            },
            [this, seq]() {
                // Lets the read be given up once the request has been settled elsewhere.
                std::lock_guard<std::mutex> lock(m_callMutex);
                return m_pending.count(seq) > 0;
            },
            deadline);
        if (reply && taken) answer(handler, *reply);
    }

    // Any thread, before a request whose answer this thread will read: the channel it goes
    // to, its watch for reading held (null when not connected).
    boost::shared_ptr<FramedChannel> holdReadWatch() {
        boost::shared_ptr<FramedChannel> channel;
        {
            std::lock_guard<std::mutex> lock(m_callMutex);
            channel = m_callChannel;
        }
        if (channel) channel->holdReadWatch();
        return channel;
    }

    // Splits a reply into the handler's two documents: with ANSWER_OK the params become the
    // result, with another status they become the error. An empty error would look like success to
    // the handler, so a WIRE_ERR_HANDLER document stands in for it.
    static void answer(const RPCResultFunc& h, const NetPackage& pkg) {
        int status = 0;
        bson::BSONObj params;
        if (!WireFrame::replyParts(pkg.body(), status, params)) {
            call(h, bson::BSONObj(), wireError(WIRE_ERR_BAD_REPLY, "reply without status and params"));
            return;
        }
        if (status == ANSWER_OK)
            call(h, params, bson::BSONObj());
        else
            call(h, bson::BSONObj(), params.isEmpty() ? wireError(WIRE_ERR_HANDLER, "error answer") : params);
    }

    // silent: drop the handlers without calling them (the owner is going away).
    void close(bool silent) {
        if (m_state == CLOSED) return;
        m_bAutoReconnect = false;
        m_reconnectTimer.cancel();
        m_resolver.cancel();
        // Makes completions of the current attempt void; CLOSED is set before endConnection() so
        // that no reconnect is scheduled.
        ++m_nAttempt;
        m_state = CLOSED;
        if (silent) {
            {
                std::lock_guard<std::mutex> lock(m_callMutex);
                // With the maps emptied first, endConnection() finds nobody to tell and just tears
                // the connection down.
                m_pending.clear();
                m_nTimed = 0;
            }
            m_connectSubs.clear();
            m_notify.clear();
        }
        endConnection(wireError(WIRE_ERR_CLOSED, "client closed"), WIRE_ERR_CLOSED);
        m_notify.clear();
        std::lock_guard<std::mutex> lock(m_callMutex);
        m_bNotified = false;
    }

    std::string remoteAddress() const {
        std::lock_guard<std::mutex> lock(m_infoMutex);
        return m_strHost + ":" + std::to_string(m_nPort);
    }
};

}  // namespace detail

using detail::ClientCore;

RPCClient::RPCClient(boost::asio::io_context& io, const std::string& host, unsigned short port)
    : m_core(boost::make_shared<ClientCore>(io, host, port)), m_strHost(host), m_nPort(port) {}

RPCClient::~RPCClient() {
    // The posted close holds its own reference, so the core lives until it has run even though
    // this object is gone.
    auto core = m_core;
    core->m_bClosing = true;
    core->post([core]() { core->close(true); });
}

// Address and connection settings apply from the next attempt; an open connection is left alone.
// The request time-out applies to requests emitted afterwards.
void RPCClient::setConfig(const RPCClientConfig& config) {
    std::lock_guard<std::mutex> lock(m_core->m_infoMutex);
    m_core->m_config = config;
    m_core->m_nRequestTimeout = config.requestTimeoutSecond;
    m_core->m_nSyncBound = detail::syncBound(config);
    std::string host;
    unsigned short port = 0;
    // An empty address, or one that cannot be split, leaves the current host and port in place.
    if (!config.address.empty() && detail::splitHostPort(config.address, host, port)) {
        m_core->m_strHost = host;
        m_core->m_nPort = port;
    }
}

RPCClientConfig RPCClient::config() const { return m_core->config(); }

void RPCClient::setNotificationFunc(const RPCNotificationFunc& func) {
    auto core = m_core;
    core->post([core, func]() {
        if (core->m_state == ClientCore::CLOSED) return;
        core->m_notify = func;
        std::lock_guard<std::mutex> lock(core->m_callMutex);
        // Set together with the handler on the strand, so the channel expects pushes only while
        // someone listens for them.
        core->m_bNotified = static_cast<bool>(func);
        core->tellAwaitedLocked();
    });
}

long long RPCClient::emitSubscribe(const std::string& name, const bson::BSONObj& params, const RPCResultFunc& handler) {
    return emitSubscribeByAlloc(name, params, NetPackageAlloc::defaultInstance(), handler, 0);
}

long long RPCClient::emitRequest(const std::string& name, const bson::BSONObj& params, const RPCResultFunc& handler,
                                 int flag) {
    return emitRequestByAlloc(name, params, NetPackageAlloc::defaultInstance(), handler, flag);
}

long long RPCClient::emitRequestByAlloc(const std::string& method, const bson::BSONObj& params, NetPackageAlloc* alloc,
                                        const RPCResultFunc& handler, int) {
    auto core = m_core;
    const long long seq = core->m_nextSeq++;
    // Handled locally and not sent to the peer; the number returned is used up all the same.
    if (method == FUNC_DISCONNECT) {
        core->post([core, handler]() { core->disconnect(handler); });
        return seq;
    }
    if (!alloc) alloc = NetPackageAlloc::defaultInstance();
    core->emit(seq, method, params, handler, false, alloc);
    return seq;
}

long long RPCClient::emitSubscribeByAlloc(const std::string& method, const bson::BSONObj& params,
                                          NetPackageAlloc* alloc, const RPCResultFunc& handler, int) {
    auto core = m_core;
    const long long seq = core->m_nextSeq++;
    // Also local: the handler is listed for connection events instead of going out as a
    // subscription.
    if (method == FUNC_CONNECT) {
        core->post([core, seq, handler]() { core->subscribeConnect(seq, handler); });
        return seq;
    }
    if (!alloc) alloc = NetPackageAlloc::defaultInstance();
    core->emit(seq, method, params, handler, true, alloc);
    return seq;
}

namespace {
// Waits for the first call of a handler; the answer is returned, an error thrown.
class SyncWait {
public:
    // The state is shared with the handler, so an answer arriving after wait() has timed out still
    // finds it alive.
    SyncWait() : m_state(std::make_shared<State>()) {}

    RPCResultFunc handler() {
        auto st = m_state;
        return [st](const bson::BSONObj& result, const bson::BSONObj& error, int) {
            {
                std::lock_guard<std::mutex> lock(st->mutex);
                // Only the first call counts. Later answers of a subscription also arrive here and
                // are ignored.
                if (st->done) return;
                st->done = true;
                st->result = result.getOwned();
                st->error = error.getOwned();
            }
            st->cv.notify_all();  // the waiter does not wake into a held lock
        };
    }

    bson::BSONObj wait(int seconds) {
        std::unique_lock<std::mutex> lock(m_state->mutex);
        // Tested before sleeping as well, so an answer that came before wait() is not missed.
        auto done = [this] { return m_state->done; };
        if (seconds > 0) {
            if (!m_state->cv.wait_for(lock, std::chrono::seconds(seconds), done))
                throw utils::YVError::makeErrorBson(WIRE_ERR_TIMEOUT, "no answer");
        } else {
            m_state->cv.wait(lock, done);
        }
        // Errors are thrown as a bson::BSONObj, so callers must catch that type rather than
        // std::exception.
        if (!isEmptyDoc(m_state->error)) throw m_state->error;
        return m_state->result;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable cv;
        bool done = false;
        bson::BSONObj result, error;
    };
    std::shared_ptr<State> m_state;
};

// Emits through `emitWith` (given the waiting handler; it returns the call's id) and waits
// for the first call. A request's answer is read on this thread where it can be.
template <class Emit>
bson::BSONObj waitForFirst(const boost::shared_ptr<detail::ClientCore>& core, const Emit& emitWith, bool request) {
    // Blocking here would hold up the very work that brings the answer, so the call is refused
    // before anything is sent.
    if (core->m_strand->running_in_this_thread() || detail::soleServiceOfThisThread() == &core->m_io)
        throw utils::YVError::makeErrorBson(WIRE_ERR_HANDLER, "synchronous call on the client's own thread");
    SyncWait w;
    // Held from before the request goes out: its answer, read here, wakes no I/O thread.
    struct WatchHold {
        boost::shared_ptr<detail::FramedChannel> channel;
        void release() {
            if (channel) channel->releaseReadWatch();
            channel.reset();
        }
        // Covers the path where emitting or reading throws; after an explicit release() the
        // pointer is null and nothing is released twice.
        ~WatchHold() { release(); }
    } hold;
    // Requests only: answerHere() removes the entry it answers, which would end a subscription at
    // its first answer.
    if (request) hold.channel = core->holdReadWatch();
    const long long seq = emitWith(w.handler());
    // A handler's call: what it sent before goes out now, not once it has returned.
    if (detail::SendBatch::active()) detail::SendBatch::flushGathered();
    if (request) core->answerHere(seq);
    // Let go before waiting, because an answer not read here has to be read by the strand.
    hold.release();
    return w.wait(core->m_nSyncBound.load());
}
}  // namespace

bson::BSONObj RPCClient::requestByAlloc(const std::string& method, const bson::BSONObj& params, NetPackageAlloc* alloc,
                                        int flag) {
    return waitForFirst(
        m_core, [&](const RPCResultFunc& h) { return emitRequestByAlloc(method, params, alloc, h, flag); }, true);
}

// Returns the first answer, or for FUNC_CONNECT an empty document once connected. The subscription
// itself stays in place, but its later answers are dropped by the waiting handler.
bson::BSONObj RPCClient::subscribeByAlloc(const std::string& method, const bson::BSONObj& params, NetPackageAlloc* alloc,
                                          int flag) {
    return waitForFirst(
        m_core, [&](const RPCResultFunc& h) { return emitSubscribeByAlloc(method, params, alloc, h, flag); }, false);
}

std::string RPCClient::remoteAddress() const { return m_core->remoteAddress(); }

std::string RPCClient::localAddress() const {
    std::lock_guard<std::mutex> lock(m_core->m_infoMutex);
    // Empty while not connected, since endConnection() clears it.
    return m_core->m_strLocal;
}

bool RPCClient::isConnected() const { return m_core->m_bConnected; }

void RPCClient::connect() {
    auto core = m_core;
    core->post([core]() { core->requestConnect(); });
}

void RPCClient::close() {
    auto core = m_core;
    // Set before posting, so requests emitted after this call fail with "client closed" even if
    // the strand is still busy. Unlike the destructor, this close tells the waiting handlers.
    core->m_bClosing = true;
    core->post([core]() { core->close(false); });
}

}  // namespace net
