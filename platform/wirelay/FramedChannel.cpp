#include "wirelay/FramedChannel.h"

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_map>

#include <boost/make_shared.hpp>

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/format.hpp>

#include "toolbox/LogCenter.h"
#include "wirelay/BusyPoll.h"
#include "wirelay/WireFrame.h"

namespace net {
namespace detail {

namespace {
constexpr std::size_t READ_CHUNK = 64 * 1024;
// A read of a channel bound to small frames asks for a few of them.
constexpr std::size_t SMALL_READS_PER_FRAME = 4;
// How long a caller waits for the strand to let go of the socket before its answer comes
// through the strand instead.
constexpr auto CALLER_TAKE_WAIT = std::chrono::microseconds(50);
// How long a caller waits on the socket before it looks whether its answer came another way.
constexpr int CALLER_WAIT_SLICE_MS = 20;
// Buffers one scatter write takes at most (the I/O library's own limit).
constexpr std::size_t MAX_WRITE_BUFFERS = 64;

std::string endpointText(const boost::asio::ip::tcp::endpoint& ep) {
    return ep.address().to_string() + ":" + std::to_string(ep.port());
}

// Bytes of frames copied together into one buffer of a write (fewer, larger buffers).
constexpr std::size_t GATHER_BYTES = 64 * 1024;
constexpr std::size_t SMALL_FRAME_BYTES = 2048;
// Frames of the first size a stream of them from another thread makes room for at once.
constexpr std::size_t HAND_GATHER_START = 32;
// Memory given up by a cut peer from which the allocator's free pages go back to the system:
// it would otherwise keep them for the process's later allocations (a daemon stays at its
// peak after a flood of slow readers).
constexpr std::size_t GIVE_BACK_BYTES = 1 << 20;
void giveBackFreed(std::size_t bytes) {
    if (bytes >= GIVE_BACK_BYTES) malloc_trim(0);
}
// Vectors of held frames a thread keeps for its next batches.
constexpr std::size_t MAX_SPARE_HOLDS = 256;
constexpr std::size_t MAX_SPARE_FRAMES = 256;
constexpr std::size_t MAX_SPARE_TEXT_BYTES = 8 * 1024;

// The SendBatch of this thread: its depth and the channels it holds back.
struct BatchState {
    // The memory and bytes of held frames are counted once per hand-over, not per frame:
    // the counters are shared with the thread that writes them.
    struct Held {
        boost::shared_ptr<FramedChannel> channel;
        std::vector<FramedChannel::OutFrame> frames;
        std::size_t cost = 0;   // memory of the frames, not yet taken from the budgets
        std::size_t bytes = 0;  // their bytes, not yet counted as queued
        // Small frames held are copied together here, and go as one frame (a stream of
        // pushes shares no buffer with other threads, and is written at once).
        std::string gathered;
        void closeGathered() {
            if (gathered.empty()) return;
            FramedChannel::OutFrame f;
            f.shared = std::make_shared<const std::string>(std::move(gathered));
            frames.push_back(std::move(f));
            gathered = std::string();
        }
    };
    int depth = 0;
    std::vector<boost::shared_ptr<FramedChannel>> writes;  // on a strand running here
    std::vector<Held> held;  // frames for channels of other threads, handed over at the end
    std::size_t hint = 0;    // where the next channel is looked for first (pushes go in turns)

    // The hold of the channel where it is the one expected next (pushes to many in turns), else null.
    Held* nextHeld(const FramedChannel& c) {
        if (hint < held.size() && held[hint].channel.get() == &c) return &held[hint++];
        return nullptr;
    }
    Held& holdFor(FramedChannel& c) {
        if (Held* h = nextHeld(c)) return *h;
        for (std::size_t i = 0; i < held.size(); ++i)
            if (held[i].channel.get() == &c) {
                hint = i + 1;
                return held[i];
            }
        held.push_back(Held{c.shared_from_this(), {}, 0, 0, std::string()});
        hint = held.size();
        if (!spare.empty()) {
            held.back().frames.swap(spare.back());
            spare.pop_back();
        }
        if (!spareTexts.empty()) {
            held.back().gathered.swap(spareTexts.back());
            spareTexts.pop_back();
        }
        return held.back();
    }
    // Keeps the emptied vector and text of a hold handed over for the next batches.
    void keepSpares(Held& h) {
        h.frames.clear();
        if (spare.size() < MAX_SPARE_HOLDS && h.frames.capacity() <= MAX_SPARE_FRAMES) spare.push_back(std::move(h.frames));
        h.gathered.clear();
        if (spareTexts.size() < MAX_SPARE_HOLDS && h.gathered.capacity() <= MAX_SPARE_TEXT_BYTES)
            spareTexts.push_back(std::move(h.gathered));
    }
    // Memory held for all channels sharing a total budget (a server's), not yet taken from it,
    // and what the budget held when this batch first looked (every connection's thread changes
    // that counter: it is not read again for each frame).
    struct TotalHeld {
        const SendBudget* budget;
        std::size_t held;
        std::size_t seen;
    };
    TotalHeld& heldAgainst(const SendBudget* total) {
        for (auto& t : totals)
            if (t.budget == total) return t;
        totals.push_back(TotalHeld{total, 0, total->used.load()});
        return totals.back();
    }
    std::vector<TotalHeld> totals;
    // Emptied vectors of frames and texts kept for the next batches of this thread.
    std::vector<std::vector<FramedChannel::OutFrame>> spare;
    std::vector<std::string> spareTexts;
};
__attribute__((tls_model("initial-exec"))) thread_local BatchState t_batch;
// A write's small frames copied together (writes are synchronous, one thread at a time).
thread_local std::unique_ptr<char[]> t_gather;
}  // namespace

SendBatch::SendBatch() { enter(); }

SendBatch::~SendBatch() { leave(); }

void SendBatch::enter() { ++t_batch.depth; }

void SendBatch::leave() {
    if (--t_batch.depth == 0) flushGathered();
}

void SendBatch::flushGathered() {
    // Taken out first: a write that closes a channel may run handlers that send again.
    std::vector<boost::shared_ptr<FramedChannel>> writes;
    std::vector<BatchState::Held> held;
    writes.swap(t_batch.writes);
    held.swap(t_batch.held);
    t_batch.hint = 0;
    t_batch.totals.clear();
    // Other threads start on theirs while this one writes.
    for (auto& h : held) {
        h.channel->handOver(h.frames, h.gathered, h.cost, h.bytes);
        t_batch.keepSpares(h);
    }
    held.clear();
    for (const auto& c : writes) {
        // A strand entered by a dispatch inside the batch has been left since: its write is
        // posted to it.
        if (!c->m_strand->running_in_this_thread()) {
            boost::asio::post(*c->m_strand, [c]() {
                c->m_bInBatch = false;
                if (!c->m_bWriting) c->doWrite();
            });
            continue;
        }
        c->m_bInBatch = false;
        if (!c->m_bWriting) c->doWrite();
    }
    writes.clear();
    // The capacity is kept for the next batch of this thread.
    if (t_batch.writes.empty()) t_batch.writes.swap(writes);
}

bool SendBatch::active() { return t_batch.depth > 0; }

boost::asio::io_context*& soleServiceOfThisThread() {
    static thread_local boost::asio::io_context* service = nullptr;
    return service;
}

boost::shared_ptr<boost::asio::ssl::context> newTlsContext(boost::asio::ssl::context::method method,
                                                           boost::system::error_code& ec) {
    namespace ssl = boost::asio::ssl;
    auto ctx = boost::make_shared<ssl::context>(method);
    ctx->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                         ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1,
                     ec);
    return ctx;
}

// One epoll set, edge-triggered, for the plain channels of an I/O service. The service's
// reactor waits for the set, and the sockets it reports are read on their strands: the wait is
// queued again once per wake-up, whatever the number of sockets ready. Any thread.
class ReadyWatch : public boost::enable_shared_from_this<ReadyWatch> {
public:
    // Counts a plain channel in on the service (`counted`: the count, which it leaves when it
    // ends); the service's watch where another one reads there already (made at the first
    // such call), else null (also where no set can be made).
    static boost::shared_ptr<ReadyWatch> of(boost::asio::io_context& io, std::shared_ptr<std::atomic<int>>& counted);

    ReadyWatch(boost::asio::io_context& io, int set) : m_set(io, set) {}

    // The socket joins the set (its bytes already there are reported too); its key, or 0.
    std::uint64_t add(int fd, const boost::shared_ptr<FramedChannel>& channel) {
        std::lock_guard<std::mutex> lock(m_mutex);
        const std::uint64_t key = m_nNext++;
        epoll_event ev{};
        ev.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET;
        ev.data.u64 = key;
        if (::epoll_ctl(m_set.native_handle(), EPOLL_CTL_ADD, fd, &ev) != 0) return 0;
        m_channels.emplace(key, channel);
        if (!m_bArmed) armLocked();
        return key;
    }
    // Before the socket closes or leaves: no report for it follows.
    void remove(int fd, std::uint64_t key) {
        std::lock_guard<std::mutex> lock(m_mutex);
        epoll_event ev{};
        ::epoll_ctl(m_set.native_handle(), EPOLL_CTL_DEL, fd, &ev);
        m_channels.erase(key);
        // The last one gone: the wait ends, and with it the watch, unless another joins first.
        if (m_channels.empty() && m_bArmed) {
            boost::system::error_code ec;
            m_set.cancel(ec);
        }
    }

private:
    static constexpr int EVENTS_PER_LOOK = 64;
    static constexpr int LOOKS_PER_WAKE = 8;

    void armLocked() {
        m_bArmed = true;
        auto self = shared_from_this();
        m_set.async_wait(boost::asio::posix::stream_descriptor::wait_read,
                         [self](const boost::system::error_code& ec) { self->onReady(ec); });
    }
    void onReady(const boost::system::error_code& ec) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bArmed = false;
            if (m_channels.empty()) return;
            if (ec && ec != boost::asio::error::operation_aborted) {
                YV_LOG_WARN(boost::format("wirelay: the wait for readable sockets failed: %1%") % ec.message());
                return;
            }
        }
        lookAll();
        // Armed after the reads, so that answers go out first: arming looks at the set, so
        // what came meanwhile fires the wait at once.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_bArmed && !m_channels.empty()) armLocked();
    }
    // Where several sockets were ready, more are likely to be by the time they are read: they
    // are taken at once, without a round through the reactor, for a few looks.
    void lookAll() {
        int n = look();
        for (int i = 1; n > 1 && i < LOOKS_PER_WAKE; ++i) n = look();
    }
    // The sockets reported now, each read on its strand; how many.
    int look() {
        epoll_event events[EVENTS_PER_LOOK];
        int n;
        do {
            n = ::epoll_wait(m_set.native_handle(), events, EVENTS_PER_LOOK, 0);
        } while (n < 0 && errno == EINTR);
        if (n <= 0) return 0;
        boost::shared_ptr<FramedChannel> channels[EVENTS_PER_LOOK];
        {
            // One lock for the look: the channels are taken first, then read on their strands.
            std::lock_guard<std::mutex> lock(m_mutex);
            for (int i = 0; i < n; ++i) {
                auto it = m_channels.find(events[i].data.u64);
                if (it != m_channels.end()) channels[i] = it->second.lock();
            }
        }
        for (int i = 0; i < n; ++i) {
            if (!channels[i]) continue;
            const std::uint32_t what = events[i].events;
            auto& channel = channels[i];
            boost::asio::dispatch(*channel->m_strand, [channel, what]() { channel->readReady(what); });
            channel.reset();
        }
        return n;
    }

    boost::asio::posix::stream_descriptor m_set;
    std::mutex m_mutex;  // guards the three below and the waits on m_set
    std::unordered_map<std::uint64_t, boost::weak_ptr<FramedChannel>> m_channels;
    std::uint64_t m_nNext = 1;
    bool m_bArmed = false;  // a wait on the set is queued
};

namespace {
// Keeps the ReadyWatch of an I/O service while any channel uses it.
class ReadyWatchHolder : public boost::asio::execution_context::service {
public:
    static boost::asio::execution_context::id id;
    explicit ReadyWatchHolder(boost::asio::execution_context& owner) : boost::asio::execution_context::service(owner) {}
    std::mutex mutex;
    boost::weak_ptr<ReadyWatch> watch;
    // Plain channels reading on the service (on either road); each holds it until it ends.
    std::shared_ptr<std::atomic<int>> plain = std::make_shared<std::atomic<int>>(0);

private:
    void shutdown() override {}
};
boost::asio::execution_context::id ReadyWatchHolder::id;
}  // namespace

boost::shared_ptr<ReadyWatch> ReadyWatch::of(boost::asio::io_context& io, std::shared_ptr<std::atomic<int>>& counted) {
    auto& holder = boost::asio::use_service<ReadyWatchHolder>(io);
    std::lock_guard<std::mutex> lock(holder.mutex);
    counted = holder.plain;
    // A lone connection reads through the library: a wake-up of the set (its look and its
    // re-arm) costs more than the library's read that finds nothing, unless it serves several.
    if (counted->fetch_add(1) == 0) return boost::shared_ptr<ReadyWatch>();
    if (auto watch = holder.watch.lock()) return watch;
    const int set = ::epoll_create1(EPOLL_CLOEXEC);
    if (set < 0) return boost::shared_ptr<ReadyWatch>();
    auto watch = boost::make_shared<ReadyWatch>(io, set);
    holder.watch = watch;
    return watch;
}

FramedChannel::FramedChannel(boost::asio::io_context& io, const StrandPtr& strand,
                             const boost::shared_ptr<boost::asio::ssl::context>& ssl, std::size_t maxFrame,
                             std::size_t maxSendQueue, const std::shared_ptr<SendBudget>& total)
    : m_ownBudget(maxSendQueue),
      m_totalBudget(total),
      m_strand(strand),
      m_sslContext(ssl),
      m_socket(io),
      m_nMaxFrame(effectiveFrameBound(maxFrame)),
      m_nMaxFrameGiven(m_nMaxFrame),
      m_lastRecv(std::chrono::steady_clock::now().time_since_epoch().count()) {
    if (ssl) m_tls.reset(new boost::asio::ssl::stream<boost::asio::ip::tcp::socket&>(m_socket, *ssl));
}

FramedChannel::~FramedChannel() {
    leaveReadyWatch();
    boost::system::error_code ec;
    m_socket.close(ec);
    if (m_nOwnFd >= 0) ::close(m_nOwnFd);
}

void FramedChannel::setVerifyHost(const std::string& host) {
    if (!m_tls) return;
    m_tls->set_verify_mode(boost::asio::ssl::verify_peer);
    m_tls->set_verify_callback(boost::asio::ssl::host_name_verification(host));
}

void FramedChannel::captureAddresses() {
    boost::system::error_code ec1, ec2;
    auto remote = m_socket.remote_endpoint(ec1);
    auto local = m_socket.local_endpoint(ec2);
    std::lock_guard<std::mutex> lock(m_addrMutex);
    if (!ec1) {
        m_strPeer = endpointText(remote);
        m_strRemoteHost = remote.address().to_string();
    }
    if (!ec2) m_strLocal = endpointText(local);
}

std::string FramedChannel::peerAddress() const {
    std::lock_guard<std::mutex> lock(m_addrMutex);
    return m_strPeer;
}
std::string FramedChannel::remoteHost() const {
    std::lock_guard<std::mutex> lock(m_addrMutex);
    return m_strRemoteHost;
}
std::string FramedChannel::localAddress() const {
    std::lock_guard<std::mutex> lock(m_addrMutex);
    return m_strLocal;
}

void FramedChannel::handshake(bool serverSide, const ReadyFunc& ready) {
    captureAddresses();
    // Small frames go out at once; the system's keep-alive ends connections to vanished peers.
    boost::system::error_code optEc;
    m_socket.set_option(boost::asio::ip::tcp::no_delay(true), optEc);
    m_socket.set_option(boost::asio::socket_base::keep_alive(true), optEc);
    boost::system::error_code nbEc;
    m_socket.non_blocking(true, nbEc);
    m_directWrites = !nbEc;
    if (!m_tls) {
        ready(boost::system::error_code());
        return;
    }
    auto self = shared_from_this();
    m_tls->async_handshake(serverSide ? boost::asio::ssl::stream_base::server : boost::asio::ssl::stream_base::client,
                           boost::asio::bind_executor(*m_strand, [self, ready](const boost::system::error_code& ec) {
                               if (ec) self->closeNow("TLS handshake failed: " + ec.message());
                               ready(ec);
                           }));
}

void FramedChannel::startReading(const PackageFunc& onPackage, const CloseFunc& onClose, bool readArrived) {
    if (m_bClosed) {
        if (onClose) onClose("closed before start");
        return;
    }
    m_onPackage = onPackage;
    m_onClose = onClose;
    noteReceived();
    m_partialSince = lastReceived();
    if (m_nPartialSeconds > 0) armPartialFrameCheck();
    if (readArrived && !m_tls && m_directWrites) {
        const std::size_t chunk = readChunk();
        if (m_in.size() < m_nInLen + chunk) m_in.resize(m_nInLen + chunk);
        const ssize_t n = ::recv(m_socket.native_handle(), m_in.data() + m_nInLen, chunk, MSG_DONTWAIT);
        if (n == 0) {
            closeNow("peer closed");
            return;
        }
        if (n > 0) {
            m_nInLen += static_cast<std::size_t>(n);
            SendBatch batch;
            consumeFrames();
        }
        // A failure shows again at the read below.
    }
    if (!m_tls && m_directWrites && !m_bClosed) {
        auto watch = ReadyWatch::of(m_strand->context(), m_plainCount);
        if (watch) m_nReadyKey = watch->add(m_socket.native_handle(), shared_from_this());
        if (m_nReadyKey != 0) {
            m_readyWatch = watch;
            // Out of the library's reactor as well (a write of its own in progress is let end
            // there): each arrival then wakes one watcher, not two.
            if (!m_bWriting) {
                std::lock_guard<std::mutex> lock(m_handOverMutex);
                boost::system::error_code ec;
                const int fd = m_socket.release(ec);
                if (!ec) {
                    std::lock_guard<std::mutex> watchLock(m_watchMutex);
                    m_nOwnFd = fd;
                }
            }
            return;  // bytes already there are reported by the set as the socket joins it
        }
    }
    doRead();
}

ssize_t FramedChannel::receive(int fd, std::size_t chunk, int flags, std::size_t& room) {
    if (m_in.size() < m_nInLen + chunk) m_in.resize(m_nInLen + chunk);
    room = m_in.size() - m_nInLen;
    ssize_t n;
    do {
        n = ::recv(fd, m_in.data() + m_nInLen, room, flags);
    } while (n < 0 && errno == EINTR);
    return n;
}

std::size_t FramedChannel::readChunk() const { return std::min(READ_CHUNK, SMALL_READS_PER_FRAME * m_nMaxFrame); }

void FramedChannel::closeForFault(const std::string& why, bool onStrand) {
    if (m_onFault)
        m_onFault(why);
    else
        YV_LOG_WARN(boost::format("wirelay: closing connection %1%: %2%") % peerAddress() % why);
    if (onStrand)
        closeNow(why);
    else
        close(why);
}

void FramedChannel::armPartialFrameCheck() {
    if (m_bClosed) return;
    if (!m_partialTimer) m_partialTimer.reset(new boost::asio::steady_timer(m_socket.get_executor()));
    const auto limit = std::chrono::seconds(m_nPartialSeconds);
    const auto now = std::chrono::steady_clock::now();
    auto deadline = m_partialSince + limit;
    if (deadline <= now) deadline = now + limit;  // nothing pending: look again later
    m_partialTimer->expires_at(deadline);
    boost::weak_ptr<FramedChannel> weak = shared_from_this();
    m_partialTimer->async_wait(boost::asio::bind_executor(*m_strand, [weak, limit](const boost::system::error_code& ec) {
        auto self = weak.lock();
        if (ec || !self || self->m_bClosed) return;
        const bool waiting = self->m_nInLen > 0 || !self->m_bFrameCompleted;
        if (waiting && std::chrono::steady_clock::now() - self->m_partialSince >= limit) {
            const std::string why = std::string(self->m_bFrameCompleted ? "a frame begun was not completed in time"
                                                                         : "no complete frame in time") +
                                    " (" + std::to_string(self->m_nPartialSeconds) + " s)";
            self->closeForFault(why, true);
            return;
        }
        self->armPartialFrameCheck();
    }));
}

void FramedChannel::sendAndClose(const NetPackagePtr& pkg, const std::string& reason) {
    if (m_bClosed) return;
    auto frame = std::make_shared<const std::string>(pkg->encode());
    m_nQueuedBytes.fetch_add(frame->size());
    m_strCloseAfterWrite = reason;
    OutFrame f = byReference(nullptr, 0, frame);
    const std::size_t cost = frameCost(frame->size());
    // The last word to a peer is sent whatever the bounds say.
    m_ownBudget.used.fetch_add(cost);
    if (m_totalBudget) m_totalBudget->used.fetch_add(cost);
    f.charge = Charge(&m_ownBudget, m_totalBudget.get(), cost);
    queueFrame(std::move(f));
}

void FramedChannel::doRead() {
    if (m_bClosed) return;
    const std::size_t chunk = readChunk();
    if (m_in.size() < m_nInLen + chunk) m_in.resize(m_nInLen + chunk);
    auto self = shared_from_this();
    auto handler = boost::asio::bind_executor(
        *m_strand, [self](const boost::system::error_code& ec, std::size_t n) { self->onRead(ec, n); });
    auto buf = boost::asio::buffer(m_in.data() + m_nInLen, m_in.size() - m_nInLen);
    if (m_tls)
        m_tls->async_read_some(buf, handler);
    else
        m_socket.async_read_some(buf, handler);
}

void FramedChannel::onRead(const boost::system::error_code& ec, std::size_t n) {
    if (m_bClosed) return;
    if (ec) {
        closeNow(ec == boost::asio::error::eof ? std::string("peer closed") : "read failed: " + ec.message());
        return;
    }
    takeRead(n);
    if (switchToCallerReads()) return;
    doRead();
}

void FramedChannel::takeRead(std::size_t n) {
    const bool wasEmpty = m_nInLen == 0;
    m_nInLen += n;
    noteReceived();
    if (wasEmpty) m_partialSince = lastReceived();
    SendBatch batch;
    consumeFrames();
}

bool FramedChannel::switchToCallerReads() {
    // A caller asked to read answers itself: from now on the strand reads by readiness, on a
    // watch of its own (a write of the reactor's in progress is let end first).
    if (!m_bReadyWanted || m_bReadyWaits || m_bWriting || m_bClosed || !watchOnOwn()) return false;
    m_bReadyWaits = true;
    readOnStrand();
    return true;
}

void FramedChannel::leaveReadyWatch() {
    if (m_plainCount) {
        m_plainCount->fetch_sub(1);
        m_plainCount.reset();
    }
    if (!m_readyWatch) return;
    m_readyWatch->remove(m_nOwnFd >= 0 ? m_nOwnFd : m_socket.native_handle(), m_nReadyKey);
    m_readyWatch.reset();
}

void FramedChannel::readReady(std::uint32_t events) {
    const std::uint32_t ends = EPOLLRDHUP | EPOLLHUP | EPOLLERR;
    if (m_bWriteWaitsRoom && (events & (EPOLLOUT | ends))) {
        m_bWriteWaitsRoom = false;
        m_bWriting = false;
        doWrite();
    }
    // Once the set said the peer closed or failed, reads go on until the socket says so.
    if (events & ends) m_bPeerDone = true;
    // Room alone (0: the rest of an earlier wake-up).
    if (events != 0 && !(events & (EPOLLIN | ends))) return;
    // Reads in a row before the rest waits behind the service's other work (a flood from one
    // peer does not starve the others).
    constexpr int READS_PER_WAKE = 4;
    for (int reads = 0; reads < READS_PER_WAKE; ++reads) {
        if (m_bClosed || m_bReadyWaits) return;
        std::size_t room;
        const ssize_t n = receive(m_nOwnFd >= 0 ? m_nOwnFd : m_socket.native_handle(), readChunk(), MSG_DONTWAIT, room);
        if (n == 0) {
            closeNow("peer closed");
            return;
        }
        if (n < 0) {
            // Woken for bytes an earlier read took.
            if (errno != EAGAIN && errno != EWOULDBLOCK) closeNow(std::string("read failed: ") + std::strerror(errno));
            return;
        }
        takeRead(static_cast<std::size_t>(n));
        if (m_bClosed || switchToCallerReads()) return;
        // A short read took all there was: what comes later is reported again.
        if (static_cast<std::size_t>(n) < room && !m_bPeerDone) return;
    }
    auto self = shared_from_this();
    boost::asio::post(*m_strand, [self]() { self->readReady(0); });
}

bool FramedChannel::watchOnOwn() {
    if (m_tls || !m_directWrites) return false;
    const int set = ::epoll_create1(EPOLL_CLOEXEC);
    if (set < 0) return false;
    std::unique_ptr<boost::asio::posix::stream_descriptor> watch(
        new boost::asio::posix::stream_descriptor(m_socket.get_executor(), set));
    boost::system::error_code ec;
    // Callers write on the socket under the first mutex, and arm the watch under the second.
    std::lock_guard<std::mutex> lock(m_handOverMutex);
    leaveReadyWatch();
    const int fd = m_nOwnFd >= 0 ? m_nOwnFd : m_socket.release(ec);
    if (ec) return false;
    // A caller then waits for its answer in the read itself (no poll before it): the socket
    // blocks, with a time limit per read, and every other call on it says not to block.
    const int flags = ::fcntl(fd, F_GETFL);
    const timeval slice{0, CALLER_WAIT_SLICE_MS * 1000};
    if (flags >= 0 && ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &slice, sizeof slice) == 0 &&
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0)
        m_bOwnBlocks = true;
    std::lock_guard<std::mutex> watchLock(m_watchMutex);
    m_nOwnFd = fd;
    m_watch = std::move(watch);
    return true;
}

void FramedChannel::armWatchLocked() {
    if (m_bClosed || !m_watch || m_nOwnFd < 0) return;
    const std::uint32_t out = m_bWatchWrite ? static_cast<std::uint32_t>(EPOLLOUT) : 0u;
    const bool armedReads = m_bWatchArmed && (m_nArmedEvents & EPOLLIN) != 0;
    std::uint32_t want;
    if (m_nCallerHolds > 0) {
        // A caller reads: nothing armed for reading. A hang-up watch armed before stays (the
        // answer cannot fire it); once reported it is not armed again until the caller lets go,
        // which sees the hang-up itself.
        want = (m_bWatchArmed ? static_cast<std::uint32_t>(EPOLLRDHUP) : 0u) | out;
    } else if (m_nAwaited > 0 || armedReads) {
        // Reading stays armed where nothing is awaited any more: an unasked frame is read now.
        want = static_cast<std::uint32_t>(EPOLLIN | EPOLLRDHUP) | out;
    } else {
        want = static_cast<std::uint32_t>(EPOLLRDHUP) | out;
    }
    // Nothing wanted and nothing armed (its one event reported): left so.
    if (want == 0 && !m_bWatchArmed) return;
    if (!m_bWatchPending) {
        // Queued whenever anything is armed, and before the set is armed: the wake-up of the
        // set is heard once, so the event it brings is never missed (also where a wake-up
        // found nothing and the arming stays as it was).
        m_bWatchPending = true;
        auto self = shared_from_this();
        m_watch->async_wait(boost::asio::posix::stream_descriptor::wait_read,
                            boost::asio::bind_executor(*m_strand, [self](const boost::system::error_code& ec) {
                                self->onWatch(ec);
                            }));
    }
    if (m_bWatchArmed && m_nArmedEvents == want) return;
    epoll_event ev{};
    ev.events = want | EPOLLONESHOT;
    ev.data.fd = m_nOwnFd;
    // Armed one-shot: the kernel looks at the socket now, so bytes already there fire at once;
    // with nothing wanted, only a hang-up or an error can fire, once.
    if (::epoll_ctl(m_watch->native_handle(), m_bInWatchSet ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, m_nOwnFd, &ev) == 0) {
        m_bInWatchSet = true;
        m_bWatchArmed = true;
        m_nArmedEvents = want;
    }
}

void FramedChannel::onWatch(const boost::system::error_code& ec) {
    std::uint32_t events = 0;
    bool writeWaited = false;
    {
        std::lock_guard<std::mutex> lock(m_watchMutex);
        m_bWatchPending = false;
        if (ec || m_bClosed) return;
        epoll_event ev{};
        if (::epoll_wait(m_watch->native_handle(), &ev, 1, 0) == 1) {
            events = ev.events;
            m_bWatchArmed = false;  // one-shot: reported, so disarmed
        }
        const bool broken = (events & (EPOLLERR | EPOLLHUP)) != 0;
        if ((events & EPOLLOUT) || broken) {
            writeWaited = m_bWatchWrite;
            m_bWatchWrite = false;
        }
    }
    if (writeWaited) {
        m_bWriting = false;
        doWrite();
        if (m_bClosed) return;
    }
    if (events & (EPOLLIN | EPOLLRDHUP | EPOLLERR | EPOLLHUP)) {
        readOnStrand();
        return;
    }
    // Woken for nothing (a caller took the socket meanwhile): armed again.
    std::lock_guard<std::mutex> lock(m_watchMutex);
    armWatchLocked();
}

void FramedChannel::holdReadWatch() {
    std::lock_guard<std::mutex> lock(m_watchMutex);
    ++m_nCallerHolds;
    armWatchLocked();
}

void FramedChannel::releaseReadWatch() {
    std::lock_guard<std::mutex> lock(m_watchMutex);
    --m_nCallerHolds;
    armWatchLocked();
}

void FramedChannel::setAwaited(int frames) {
    std::lock_guard<std::mutex> lock(m_watchMutex);
    m_nAwaited = frames;
    armWatchLocked();
}

void FramedChannel::noteReceived() { m_lastRecv = std::chrono::steady_clock::now().time_since_epoch().count(); }

bool FramedChannel::decodeBuffered(const boost::function<void(const NetPackagePtr&)>& each, bool onStrand) {
    std::size_t off = 0;
    NetPackagePtr pkg;
    while (!m_bClosed && off < m_nInLen) {
        // A package no handler kept takes the next frame (no allocation per push).
        if (!pkg || pkg.use_count() != 1) pkg = boost::make_shared<NetPackage>();
        DecodeResult r = WireFrame::decode(m_in.data() + off, m_nInLen - off, m_nMaxFrame, *pkg);
        if (r.status == DECODE_NEED_MORE) break;
        if (r.status != DECODE_OK) {
            closeForFault(r.error, onStrand);
            return false;
        }
        off += r.consumed;
        each(pkg);
    }
    if (m_bClosed) return false;
    if (off > 0) {
        std::memmove(m_in.data(), m_in.data() + off, m_nInLen - off);
        m_nInLen -= off;
    }
    // Shrink a buffer left large by one big frame.
    if (m_nInLen < READ_CHUNK && m_in.size() > 4 * READ_CHUNK) {
        m_in.resize(2 * READ_CHUNK);
        m_in.shrink_to_fit();
    }
    return true;
}

void FramedChannel::consumeFrames() {
    decodeBuffered(
        [this](const NetPackagePtr& pkg) {
            m_bFrameCompleted = true;
            // What remains begins a new frame now.
            m_partialSince = lastReceived();
            if (m_onPackage) m_onPackage(pkg);
        },
        true);
}

void FramedChannel::readOnStrand() {
    if (m_bClosed) return;
    if (m_bReadBusy.exchange(true)) {
        // A caller reads: the watch for reading comes back as it lets go.
        std::lock_guard<std::mutex> lock(m_watchMutex);
        armWatchLocked();
        return;
    }
    deliverCallerRead();  // what a caller read came before
    std::string failure;
    const int fd = m_nOwnFd;
    while (!m_bClosed) {
        std::size_t room;
        const ssize_t n = receive(fd, READ_CHUNK, MSG_DONTWAIT, room);
        if (n > 0) {
            takeRead(static_cast<std::size_t>(n));
            // A short read took all there was; the wait armed next fires at once when
            // bytes are left.
            if (static_cast<std::size_t>(n) < room) break;
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        failure = n == 0 ? std::string("peer closed") : std::string("read failed: ") + std::strerror(errno);
        break;
    }
    letReadGo();
    if (!failure.empty()) {
        closeNow(failure);
        return;
    }
    std::lock_guard<std::mutex> lock(m_watchMutex);
    armWatchLocked();
}

void FramedChannel::deliverCallerRead() {
    std::vector<NetPackagePtr> got;
    {
        std::lock_guard<std::mutex> lock(m_callerQueueMutex);
        got.swap(m_callerQueue);
    }
    if (got.empty()) return;
    SendBatch batch;
    for (const auto& pkg : got) {
        if (m_bClosed) break;
        if (m_onPackage) m_onPackage(pkg);
    }
}

NetPackagePtr FramedChannel::readOnCaller(const boost::function<bool(const NetPackage&)>& mine,
                                          const boost::function<bool()>& waiting,
                                          std::chrono::steady_clock::time_point deadline) {
    if (!m_bCallerReads || m_tls || !m_directWrites || m_bClosed) return NetPackagePtr();
    if (!m_bReadyWaits) {
        m_bReadyWanted = true;  // this answer still comes through the strand
        return NetPackagePtr();
    }
    // The socket is not closed while this thread reads it (a close shuts it down first,
    // which ends the wait below).
    std::unique_lock<std::mutex> hold(m_callerReadMutex);
    if (m_bReadBusy.exchange(true) && !takeReadFromStrand()) return NetPackagePtr();
    // Taken by the strand before this thread got the socket: nothing to wait for here.
    if (m_bClosed || !waiting()) {
        m_bReadBusy = false;
        return NetPackagePtr();
    }
    holdReadWatch();
    NetPackagePtr found;
    const int fd = m_nOwnFd;
    auto each = [&](const NetPackagePtr& pkg) {
        if (!found && mine(*pkg)) {
            found = pkg;
            return;
        }
        // Others go to the strand at once (a push must not wait for this answer).
        bool post;
        {
            std::lock_guard<std::mutex> lock(m_callerQueueMutex);
            post = m_callerQueue.empty();
            m_callerQueue.push_back(pkg);
        }
        if (post) {
            auto self = shared_from_this();
            boost::asio::post(*m_strand, [self]() { self->deliverCallerRead(); });
        }
    };
    std::string failure;
    const bool blocks = m_bOwnBlocks;
    // Just sent: the answer cannot be there yet. Where spinning is on it is polled for a
    // while; then the read itself waits where the socket blocks (a slice at a time, so that
    // the deadline and an answer taken another way are seen), else a poll does.
    bool first = true;
    while (!found && decodeBuffered(each, false) && !found) {
        if (first) {
            first = false;
            pollfd p{fd, POLLIN, 0};
            const bool ready = busyPoll([&p] { return ::poll(&p, 1, 0) != 0; });
            if (!ready && !blocks && !waitReadable(fd, deadline, waiting, failure)) break;
        }
        std::size_t room;
        const ssize_t n = receive(fd, READ_CHUNK, blocks ? 0 : MSG_DONTWAIT, room);
        if (n > 0) {
            m_nInLen += static_cast<std::size_t>(n);
            noteReceived();
            continue;
        }
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            failure = n == 0 ? std::string("peer closed") : std::string("read failed: ") + std::strerror(errno);
            break;
        }
        if (blocks) {
            // A slice passed with nothing.
            if ((deadline != std::chrono::steady_clock::time_point::max() && std::chrono::steady_clock::now() >= deadline) ||
                !waiting())
                break;
            continue;
        }
        if (!waitReadable(fd, deadline, waiting, failure)) break;
    }
    m_bReadBusy = false;
    // Bytes left in the socket (pushes after the answer) fire the strand's watch as it is armed.
    releaseReadWatch();
    hold.unlock();
    if (!failure.empty()) close(failure);
    return found;
}

bool FramedChannel::takeReadFromStrand() {
    // Most often the strand only reads what has just come (a push): a short wait for it beats
    // handing this answer over through the strand. Asleep, not yielding in a loop.
    const auto giveUp = std::chrono::steady_clock::now() + CALLER_TAKE_WAIT;
    std::unique_lock<std::mutex> lock(m_readFreeMutex);
    ++m_nReadWaiters;
    bool got = false;
    while (!(got = !m_bReadBusy.exchange(true)))
        if (m_readFree.wait_until(lock, giveUp) == std::cv_status::timeout) {
            got = !m_bReadBusy.exchange(true);
            break;
        }
    --m_nReadWaiters;
    return got;
}

void FramedChannel::letReadGo() {
    m_bReadBusy = false;
    // A caller that counted itself in before this looks at the flag under the mutex, or is
    // woken here.
    if (m_nReadWaiters.load() > 0) {
        std::lock_guard<std::mutex> lock(m_readFreeMutex);
        m_readFree.notify_all();
    }
}

bool FramedChannel::waitReadable(int fd, std::chrono::steady_clock::time_point deadline,
                                 const boost::function<bool()>& waiting, std::string& failure) {
    pollfd p{fd, POLLIN, 0};
    for (;;) {
        int ms = CALLER_WAIT_SLICE_MS;
        if (deadline != std::chrono::steady_clock::time_point::max()) {
            const auto left = deadline - std::chrono::steady_clock::now();
            if (left <= std::chrono::steady_clock::duration::zero()) return false;
            ms = std::min(ms, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(left).count()) + 1);
        }
        const int r = ::poll(&p, 1, ms);
        if (r > 0) return true;
        if (r < 0 && errno != EINTR) {
            failure = std::string("read failed: ") + std::strerror(errno);
            return false;
        }
        // Its answer was read by another thread and went to the strand: nothing comes here.
        if (!waiting()) return false;
    }
}

bool FramedChannel::send(const NetPackagePtr& pkg) {
    if (!pkg || m_bClosed) return false;
    std::string frame;
    try {
        frame = pkg->encode();
    } catch (const std::exception& e) {
        YV_LOG_WARN(boost::format("wirelay: package %1% to %2% not sent: %3%") % pkg->name() % peerAddress() % e.what());
        return false;
    }
    // No peer could decode it.
    if (frame.size() > MAX_FRAME_BYTES_LIMIT) {
        YV_LOG_WARN(boost::format("wirelay: package %1% of %2% bytes to %3% not sent: above the frame limit of %4%") %
                    pkg->name() % frame.size() % peerAddress() % MAX_FRAME_BYTES_LIMIT);
        return false;
    }
    return sendFrame(std::make_shared<const std::string>(std::move(frame)));
}

bool FramedChannel::sendFrame(const SharedFrame& frame) {
    if (!frame) return false;
    SharedFrame tail = frame;
    return enqueue(frame->data(), frame->size(), 0, tail);
}

bool FramedChannel::sendFanOut(FanOutFrame& frame) {
    return enqueue(frame.bytes.data(), frame.bytes.size(), std::min(frame.headBytes, FanOutFrame::MAX_HEAD_BYTES),
                   frame.tail);
}

void FramedChannel::OutFrame::addBuffers(std::vector<boost::asio::const_buffer>& out) const {
    if (offset < headLen) {
        out.push_back(boost::asio::buffer(head + offset, headLen - offset));
        out.push_back(boost::asio::buffer(*shared));
        return;
    }
    out.push_back(boost::asio::buffer(shared->data() + (offset - headLen), shared->size() - (offset - headLen)));
}

void FramedChannel::OutFrame::copyTo(char* dst) const {
    if (offset < headLen) {
        std::memcpy(dst, head + offset, headLen - offset);
        dst += headLen - offset;
        std::memcpy(dst, shared->data(), shared->size());
        return;
    }
    std::memcpy(dst, shared->data() + (offset - headLen), shared->size() - (offset - headLen));
}

FramedChannel::OutFrame FramedChannel::byReference(const char* head, std::size_t headLen, const SharedFrame& tail) {
    OutFrame f;
    f.shared = tail;
    if (headLen > 0) std::memcpy(f.head, head, headLen);
    f.headLen = headLen;
    return f;
}

bool FramedChannel::enqueue(const char* data, std::size_t len, std::size_t headLen, SharedFrame& tail) {
    if (m_bClosed) return false;
    if (len > MAX_FRAME_BYTES_LIMIT) {
        YV_LOG_WARN(boost::format("wirelay: frame of %1% bytes to %2% not sent: above the frame limit of %3%") % len %
                    peerAddress() % MAX_FRAME_BYTES_LIMIT);
        return false;
    }
    // Counted as the memory it holds here, against this connection's bound and the server's.
    const std::size_t cost = frameCost(len);
    if (headLen > len) headLen = len;
    BatchState& batch = t_batch;
    const bool batched = batch.depth > 0 && !m_bCallerWrites;
    // A channel this batch holds frames for already was not on this thread's strand when it
    // began to: the rest join them (the strand is not looked at again for every push).
    BatchState::Held* joined = batched ? batch.nextHeld(*this) : nullptr;
    const bool onStrand = !joined && m_strand->running_in_this_thread();
    // Other threads inside a SendBatch: held until its end, then handed over together; what
    // they hold counts against the bounds at once, and is taken from them at the hand-over.
    if (joined || (!onStrand && batched)) {
        BatchState::Held& h = joined ? *joined : batch.holdFor(*this);
        if (len <= SMALL_FRAME_BYTES && h.gathered.size() + len > GATHER_BYTES) {
            // A full write's worth goes now: the batch's memory stays bounded and the peer
            // starts reading.
            if (m_totalBudget) {
                BatchState::TotalHeld& t = batch.heldAgainst(m_totalBudget.get());
                t.held -= h.cost;
                t.seen += h.cost;  // taken from the budget now
            }
            handOver(h.frames, h.gathered, h.cost, h.bytes);
            h.frames.clear();
            h.gathered.clear();
            h.cost = 0;
            h.bytes = 0;
        }
        const std::size_t own = m_ownBudget.used.load() + h.cost + cost;
        if (m_ownBudget.limit != 0 && own > m_ownBudget.limit) return refuseOverBound(false, own);
        if (m_totalBudget) {
            BatchState::TotalHeld& t = batch.heldAgainst(m_totalBudget.get());
            const std::size_t limit = m_totalBudget->limit;
            if (limit != 0 && t.seen + t.held + cost > limit) {
                // Looked at again before a refusal: others may have given memory back since.
                t.seen = m_totalBudget->used.load();
                const std::size_t total = t.seen + t.held + cost;
                if (total > limit) return refuseOverBound(true, total);
            }
            t.held += cost;
        }
        h.cost += cost;
        h.bytes += len;
        if (len <= SMALL_FRAME_BYTES) {
            if (h.gathered.empty()) h.gathered.reserve(std::min(GATHER_BYTES, 64 * len));
            h.gathered.append(data, len);
            return true;
        }
        h.closeGathered();
        if (!tail) tail = std::make_shared<const std::string>(data + headLen, len - headLen);
        h.frames.push_back(byReference(data, headLen, tail));
        return true;
    }
    std::size_t held = 0;
    if (!m_ownBudget.take(cost, held)) return refuseOverBound(false, held);
    if (m_totalBudget && !m_totalBudget->take(cost, held)) {
        m_ownBudget.used.fetch_sub(cost);
        return refuseOverBound(true, held);
    }
    Charge charge(&m_ownBudget, m_totalBudget.get(), cost);
    m_nQueuedBytes.fetch_add(len);
    if (!tail) tail = std::make_shared<const std::string>(data + headLen, len - headLen);
    OutFrame f = byReference(data, headLen, tail);
    f.charge = std::move(charge);
    // On the strand already (an answer from a handler, a pong): no hand-off.
    if (onStrand) {
        queueFrame(std::move(f), batch.depth > 0);
        return true;
    }
    // Other threads: where callers write, on a plain socket with nothing waiting before it,
    // the frame is written here and now; the rest waits for one post, which takes every frame
    // handed over until it runs.
    std::string failure;
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(m_handOverMutex);
        if (m_bClosed) {
            m_nQueuedBytes.fetch_sub(len);
            return false;
        }
        bool rest = true;
        if (m_bCallerWrites && !m_tls && m_directWrites && !m_bStrandBusy && m_handedOver.empty() &&
            m_handGathered.empty()) {
            m_outBuffersDirect.clear();
            f.addBuffers(m_outBuffersDirect);
            const std::size_t n = writeSome(m_outBuffersDirect, len, failure);
            if (n == len || !failure.empty())
                rest = false;
            else
                f.offset = n;
        }
        if (rest) {
            if (f.offset == 0 && len <= SMALL_FRAME_BYTES) {
                // Joins what waits for the strand: copied, its memory counted with the rest.
                if (m_handGathered.size() + len > GATHER_BYTES) closeHandGatheredLocked();
                if (m_handGathered.empty()) m_handGathered.reserve(std::min(GATHER_BYTES, HAND_GATHER_START * len));
                const std::size_t at = m_handGathered.size();
                m_handGathered.resize(at + len);
                f.copyTo(&m_handGathered[at]);
                m_nHandGatheredCost += f.charge.disown();
            } else {
                closeHandGatheredLocked();
                m_handedOver.push_back(std::move(f));
            }
            post = !m_bHandOverPosted;
            m_bHandOverPosted = true;
        }
    }
    if (!failure.empty()) close(failure);
    // Not held back by a SendBatch: the caller may wait for the answer before it ends.
    if (post) postWrite();
    return true;
}

bool FramedChannel::refuseOverBound(bool total, std::size_t held) {
    if (m_bOverBound.exchange(true)) return false;
    if (!total) {
        YV_LOG_WARN(boost::format("wirelay: closing connection %1%: %2% bytes of memory wait to be sent, above "
                                  "the bound of %3% (the peer does not read)") %
                    peerAddress() % held % m_ownBudget.limit);
        close("send queue above its bound");
    } else {
        YV_LOG_WARN(boost::format("wirelay: closing connection %1%: the send queues of the server would hold %2% "
                                  "bytes of memory, above their total bound of %3% (this peer holds %4%)") %
                    peerAddress() % held % m_totalBudget->limit % m_ownBudget.used.load());
        close("send queues above their total bound");
    }
    return false;
}

void FramedChannel::handOver(std::vector<OutFrame>& frames, std::string& gathered, std::size_t cost,
                             std::size_t bytes) {
    if (frames.empty() && gathered.empty()) return;
    m_nQueuedBytes.fetch_add(bytes);
    bool post = false;
    std::string failure;
    {
        std::lock_guard<std::mutex> lock(m_handOverMutex);
        if (m_bClosed) {
            m_nQueuedBytes.fetch_sub(bytes);
            gathered.clear();
            return;
        }
        closeHandGatheredLocked();
        // Nothing waits before them: what the socket takes is written by this thread where it
        // is no connection thread (a feed thread's batch reaches each subscriber in one write,
        // waking no I/O thread); a connection thread leaves the writes to the connections' own
        // threads, which write them side by side.
        std::size_t textWritten = 0;
        if (!m_tls && m_directWrites && !m_bStrandBusy && m_handedOver.empty() && !soleServiceOfThisThread())
            textWritten = writeHereLocked(frames, gathered, failure);
        if (failure.empty() && textWritten < gathered.size()) {
            OutFrame f;
            if (textWritten == 0)
                f.shared = std::make_shared<const std::string>(std::move(gathered));
            else
                f.shared = std::make_shared<const std::string>(gathered, textWritten);
            frames.push_back(std::move(f));
        }
        if (!frames.empty()) {
            // One charge for all: the memory goes back once the last of them is written or dropped.
            m_ownBudget.used.fetch_add(cost);
            if (m_totalBudget) m_totalBudget->used.fetch_add(cost);
            frames.back().charge = Charge(&m_ownBudget, m_totalBudget.get(), cost);
            if (m_handedOver.empty())
                m_handedOver.swap(frames);
            else
                for (auto& f : frames) m_handedOver.push_back(std::move(f));
            post = !m_bHandOverPosted;
            m_bHandOverPosted = true;
        }
    }
    gathered.clear();
    if (!failure.empty()) close(failure);
    if (post) postWrite();
}

std::size_t FramedChannel::writeHereLocked(std::vector<OutFrame>& frames, const std::string& text,
                                           std::string& failure) {
    m_outBuffersDirect.clear();
    std::size_t offered = 0, count = 0;
    for (const auto& f : frames) {
        if (m_outBuffersDirect.size() + 3 > MAX_WRITE_BUFFERS) break;
        f.addBuffers(m_outBuffersDirect);
        offered += f.size();
        ++count;
    }
    const bool withText = count == frames.size() && !text.empty();
    if (withText) {
        m_outBuffersDirect.push_back(boost::asio::buffer(text));
        offered += text.size();
    }
    std::size_t n = writeSome(m_outBuffersDirect, offered, failure);
    m_outBuffersDirect.clear();
    if (!failure.empty()) {
        // The channel closes: what was not offered goes with it.
        for (std::size_t i = count; i < frames.size(); ++i) m_nQueuedBytes.fetch_sub(frames[i].size());
        if (!withText) m_nQueuedBytes.fetch_sub(text.size());
        frames.clear();
        return text.size();
    }
    std::size_t written = 0;
    while (written < count && n >= frames[written].size()) n -= frames[written++].size();
    std::size_t textWritten = 0;
    if (written < frames.size())
        frames[written].offset += n;
    else if (withText)
        textWritten = n;
    frames.erase(frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(written));
    return textWritten;
}

void FramedChannel::postWrite() {
    auto self = shared_from_this();
    boost::asio::post(*m_strand, [self]() {
        if (!self->m_bWriting) self->doWrite();
    });
}

void FramedChannel::closeHandGatheredLocked() {
    if (m_handGathered.empty()) return;
    OutFrame f;
    f.shared = std::make_shared<const std::string>(std::move(m_handGathered));
    f.charge = Charge(&m_ownBudget, m_totalBudget.get(), m_nHandGatheredCost);
    m_nHandGatheredCost = 0;
    m_handGathered = std::string();
    m_handedOver.push_back(std::move(f));
}

void FramedChannel::takeHandedOverLocked() {
    m_bHandOverPosted = false;
    closeHandGatheredLocked();
    for (OutFrame& f : m_handedOver) {
        if (m_bClosed)
            m_nQueuedBytes.fetch_sub(f.size());
        else
            m_out.push_back(std::move(f));
    }
    m_handedOver.clear();
}

std::size_t FramedChannel::writeSome(const std::vector<boost::asio::const_buffer>& buffers, std::size_t offered,
                                     std::string& failure) {
    boost::system::error_code ec;
    std::size_t n = 0;
    // Either the socket the channel owns or the library's, which is in non-blocking mode.
    const int fd = m_nOwnFd >= 0 ? m_nOwnFd : m_socket.native_handle();
    ssize_t sent;
    if (buffers.size() == 1) {
        // One buffer (an answer, a gathered batch): no message header to copy in.
        do {
            sent = ::send(fd, buffers[0].data(), buffers[0].size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        } while (sent < 0 && errno == EINTR);
    } else {
        iovec iov[MAX_WRITE_BUFFERS];
        msghdr msg{};
        msg.msg_iov = iov;
        for (const auto& b : buffers) {
            if (msg.msg_iovlen == MAX_WRITE_BUFFERS) break;
            iov[msg.msg_iovlen].iov_base = const_cast<void*>(b.data());
            iov[msg.msg_iovlen].iov_len = b.size();
            ++msg.msg_iovlen;
        }
        do {
            sent = ::sendmsg(fd, &msg, MSG_NOSIGNAL | MSG_DONTWAIT);
        } while (sent < 0 && errno == EINTR);
    }
    if (sent >= 0)
        n = static_cast<std::size_t>(sent);
    else
        ec = boost::system::error_code(errno, boost::asio::error::get_system_category());
    if (ec == boost::asio::error::would_block || ec == boost::asio::error::try_again) {
        n = 0;
    } else if (ec) {
        failure = "write failed: " + ec.message();
        n = offered;  // goes with the channel
    }
    m_nQueuedBytes.fetch_sub(n);
    return n;
}

bool FramedChannel::writeNow(std::string& failure) {
    if (!t_gather) t_gather.reset(new char[GATHER_BYTES]);
    char* const gather = t_gather.get();
    while (!m_out.empty()) {
        m_outBuffers.clear();
        // Small frames are copied together into one buffer (a stream of pushes goes out in few
        // large writes); large ones are written from where they are.
        std::size_t offered = 0, gathered = 0, segment = 0;
        for (auto it = m_out.begin(); it != m_out.end() && m_outBuffers.size() + 3 <= MAX_WRITE_BUFFERS; ++it) {
            const std::size_t size = it->size();
            if (size <= SMALL_FRAME_BYTES) {
                if (gathered + size > GATHER_BYTES) break;
                it->copyTo(gather + gathered);
                gathered += size;
            } else {
                if (gathered > segment) m_outBuffers.push_back(boost::asio::buffer(gather + segment, gathered - segment));
                segment = gathered;
                it->addBuffers(m_outBuffers);
            }
            offered += size;
        }
        if (gathered > segment) m_outBuffers.push_back(boost::asio::buffer(gather + segment, gathered - segment));
        std::size_t n = writeSome(m_outBuffers, offered, failure);
        m_outBuffers.clear();
        if (!failure.empty()) {
            std::deque<OutFrame>().swap(m_out);
            return true;
        }
        const bool all = n == offered;
        while (n > 0) {
            OutFrame& front = m_out.front();
            if (n < front.size()) {
                front.offset += n;
                break;
            }
            n -= front.size();
            m_out.pop_front();
        }
        if (!all) break;  // the socket takes no more now
    }
    return m_out.empty();
}

void FramedChannel::queueFrame(OutFrame frame, bool gather) {
    {
        // Frames handed over before this one go first, and no other thread writes while the
        // strand holds frames.
        std::lock_guard<std::mutex> lock(m_handOverMutex);
        takeHandedOverLocked();
        if (!m_bClosed) m_bStrandBusy = true;
    }
    if (m_bClosed) {
        m_nQueuedBytes.fetch_sub(frame.size());
        return;
    }
    m_out.push_back(std::move(frame));
    if (gather) {
        if (!m_bInBatch) t_batch.writes.push_back(shared_from_this());
        m_bInBatch = true;
        return;
    }
    if (!m_bWriting) doWrite();
}

void FramedChannel::doWrite() {
    std::string failure;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_handOverMutex);
            takeHandedOverLocked();
            m_bStrandBusy = !m_bClosed && !m_out.empty();
            if (!m_bStrandBusy || m_tls || !m_directWrites) break;
        }
        // Plain TCP: what the socket takes now is written on this thread (no other thread
        // writes while the strand holds frames, and senders need not wait for the lock
        // meanwhile); only the rest waits for the socket to drain (a completion on the pool).
        if (!writeNow(failure) || !failure.empty()) break;
    }
    if (!failure.empty()) {
        m_bWriting = false;
        closeNow(failure);
        return;
    }
    if (m_bClosed || m_out.empty()) {
        m_bWriting = false;
        if (!m_bClosed && !m_strCloseAfterWrite.empty()) closeNow(m_strCloseAfterWrite);
        return;
    }
    m_bWriting = true;
    if (m_nOwnFd >= 0 && m_readyWatch) {
        // The set reports the room (its edge comes once the socket has some again).
        m_bWriteWaitsRoom = true;
        return;
    }
    if (m_nOwnFd >= 0) {
        // Out of the reactor: the rest waits for room on the channel's own watch.
        std::lock_guard<std::mutex> lock(m_watchMutex);
        m_bWatchWrite = true;
        armWatchLocked();
        return;
    }
    // Everything queued so far goes out in one write.
    m_inflight.clear();
    m_outBuffers.clear();
    while (!m_out.empty()) {
        m_inflight.push_back(std::move(m_out.front()));
        m_out.pop_front();
    }
    for (const auto& f : m_inflight) f.addBuffers(m_outBuffers);
    auto self = shared_from_this();
    auto handler = boost::asio::bind_executor(*m_strand, [self](const boost::system::error_code& ec, std::size_t) {
        std::size_t written = 0;
        for (const auto& f : self->m_inflight) written += f.size();
        self->m_nQueuedBytes.fetch_sub(written);
        if (self->m_bClosed || ec) {
            // A cut peer gives its memory back now, not when the connection object goes.
            if (!self->m_bClosed) self->closeNow("write failed: " + ec.message());
            std::vector<OutFrame>().swap(self->m_inflight);
            std::vector<boost::asio::const_buffer>().swap(self->m_outBuffers);
            giveBackFreed(written);
            return;
        }
        self->m_inflight.clear();
        self->m_outBuffers.clear();
        self->doWrite();
    });
    if (m_tls)
        boost::asio::async_write(*m_tls, m_outBuffers, handler);
    else
        boost::asio::async_write(m_socket, m_outBuffers, handler);
}

void FramedChannel::close(const std::string& reason) {
    if (m_bClosed) return;
    auto self = shared_from_this();
    boost::asio::post(*m_strand, [self, reason]() { self->closeNow(reason); });
}

void FramedChannel::closeNow(const std::string& reason) {
    if (m_bClosed.exchange(true)) return;
    // The close callback may drop the holder's last reference (no read of the library's
    // holds one while the socket is watched by the ReadyWatch).
    auto self = shared_from_this();
    leaveReadyWatch();
    std::size_t dropped = 0;
    for (const auto& f : m_out) dropped += f.size();
    {
        // Ends a caller's wait on the socket, which is then closed once that caller lets go.
        std::lock_guard<std::mutex> lock(m_handOverMutex);
        boost::system::error_code ec;
        if (m_nOwnFd >= 0)
            ::shutdown(m_nOwnFd, SHUT_RDWR);
        else
            m_socket.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ec);
    }
    std::unique_lock<std::mutex> reader(m_callerReadMutex, std::defer_lock);
    if (m_bCallerReads) reader.lock();
    {
        // No other thread is writing on the socket meanwhile.
        std::lock_guard<std::mutex> lock(m_handOverMutex);
        boost::system::error_code ec;
        m_socket.close(ec);
        if (m_nOwnFd >= 0) {
            // Callers arm the watch from their threads: the number is not reused under them.
            std::lock_guard<std::mutex> watch(m_watchMutex);
            ::close(m_nOwnFd);
            m_nOwnFd = -1;
        }
        closeHandGatheredLocked();
        for (const auto& f : m_handedOver) dropped += f.size();
        std::vector<OutFrame>().swap(m_handedOver);
        m_bStrandBusy = false;
    }
    if (reader.owns_lock()) reader.unlock();
    {
        std::lock_guard<std::mutex> lock(m_watchMutex);
        if (m_watch) {
            boost::system::error_code ec;
            m_watch->close(ec);  // its wait ends aborted
        }
        m_bInWatchSet = false;
        m_bWatchArmed = false;
    }
    m_nQueuedBytes.fetch_sub(dropped);
    std::deque<OutFrame>().swap(m_out);  // the memory goes now, not with the channel
    giveBackFreed(dropped);
    if (m_partialTimer) m_partialTimer->cancel();
    m_onFault.clear();
    PackageFunc pkgFunc;
    pkgFunc.swap(m_onPackage);
    CloseFunc closeFunc;
    closeFunc.swap(m_onClose);
    if (closeFunc) closeFunc(reason);
    // The package callback may be the caller of this close: destroy it later.
    if (pkgFunc) boost::asio::post(*m_strand, [pkgFunc]() {});
}

}  // namespace detail
}  // namespace net
