#pragma once
// Internal: one framed socket (plain TCP or TLS) with its read buffer and write queue.
// Every socket operation and every callback runs on the strand given at construction,
// except, where callers write (setCallerWrites), a send from another thread onto a plain
// socket with nothing queued, written there under the send mutex; send() and close() may be
// called from any thread. The callbacks
// are dropped at close, so holders of the channel never form a cycle with it.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/io_context_strand.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/function.hpp>

#include "wirelay/NetPackage.h"

namespace net {
namespace detail {

typedef boost::shared_ptr<boost::asio::io_context::strand> StrandPtr;

// A frame encoded once and sent to many connections that differ only in its first
// `headBytes` (at most MAX_HEAD_BYTES: where the sequence number sits). Each connection takes
// those bytes by value; the rest is one buffer shared by all, made at the first send that
// needs it. Whoever changes `bytes` beyond the head resets `tail`.
struct FanOutFrame {
    static constexpr std::size_t MAX_HEAD_BYTES = 24;
    std::string bytes;
    std::size_t headBytes = 0;
    SharedFrame tail;  // bytes[headBytes, end), or null
};

// Memory that send queues hold, counted against a bound (0: none); one for each channel and
// one shared by every connection of a server. Any thread.
struct SendBudget {
    explicit SendBudget(std::size_t bound = 0) : limit(bound) {}
    std::atomic<std::size_t> used{0};
    std::size_t limit;
    // Takes `n`; false (nothing taken) when that would pass the bound; `now` is what the
    // budget would have held.
    bool take(std::size_t n, std::size_t& now) {
        now = used.fetch_add(n) + n;
        if (limit == 0 || now <= limit) return true;
        used.fetch_sub(n);
        return false;
    }
};

// While one lives on a thread, the sends made there are gathered: frames for channels whose
// strand runs on this thread are written when it ends, frames for accepted connections of
// other threads handed over then (a client's requests are never held back). Frames read at
// once and the sends they cause (answers, pushes to many subscribers) go out in few writes.
// Scopes nest; the outermost ends the gathering.
class SendBatch {
public:
    SendBatch();
    ~SendBatch();
    SendBatch(const SendBatch&) = delete;
    SendBatch& operator=(const SendBatch&) = delete;
    // The same as a scope's life, for callers that cannot hold this header's class.
    static void enter();
    static void leave();
    // Whether this thread gathers now.
    static bool active();
    // Sends what this thread gathered so far (before it waits for anything: a synchronous
    // call from a handler must not hold back what it sent before).
    static void flushGathered();
};

// The I/O service the calling thread alone runs (the engine's connection threads), else null:
// a synchronous call there could never see its answer.
boost::asio::io_context*& soleServiceOfThisThread();

// TLS context of one side with the protocols below TLS 1.2 switched off.
boost::shared_ptr<boost::asio::ssl::context> newTlsContext(boost::asio::ssl::context::method method,
                                                           boost::system::error_code& ec);

class ReadyWatch;

class FramedChannel : public boost::enable_shared_from_this<FramedChannel> {
    friend class SendBatch;
    friend class ReadyWatch;

public:
    typedef boost::function<void(const NetPackagePtr&)> PackageFunc;
    typedef boost::function<void(const std::string&)> CloseFunc;
    typedef boost::function<void(const boost::system::error_code&)> ReadyFunc;

    // ssl: null for plain TCP; else the context of the TLS side. maxSendQueue: bytes that may
    // wait to be sent (0: no bound); a send past it closes the channel.
    // A frame queued is counted as memory (its bytes and its bookkeeping) against that bound
    // and against `total` (a server's budget of all its connections; may be null); the memory
    // is given back as soon as the frame is written or dropped.
    FramedChannel(boost::asio::io_context& io, const StrandPtr& strand,
                  const boost::shared_ptr<boost::asio::ssl::context>& ssl, std::size_t maxFrame,
                  std::size_t maxSendQueue = DEFAULT_MAX_SEND_QUEUE_BYTES,
                  const std::shared_ptr<SendBudget>& total = std::shared_ptr<SendBudget>());
    ~FramedChannel();

    boost::asio::ip::tcp::socket& socket() { return m_socket; }
    boost::asio::io_context::strand& strand() { return *m_strand; }
    bool isTls() const { return static_cast<bool>(m_tls); }
    // Host name checked against the server certificate (client side only).
    void setVerifyHost(const std::string& host);

    // On the strand, once the socket is connected / accepted: runs the TLS handshake when
    // needed, then calls ready (error on a failed handshake, the channel then closed).
    void handshake(bool serverSide, const ReadyFunc& ready);
    // On the strand: starts reading; each decoded package goes to onPackage, the end of
    // the channel (once) to onClose. With readArrived, on a plain socket, what has arrived
    // already is read and handled before it returns.
    void startReading(const PackageFunc& onPackage, const CloseFunc& onClose, bool readArrived = false);

    // Any thread: queues the package; false when closed, when it cannot be encoded or is
    // above the frame limit, and when it would take the send queue past its bound (the
    // channel is then closed: its peer does not read).
    bool send(const NetPackagePtr& pkg);
    // The same for a frame already encoded (shared, not copied).
    bool sendFrame(const SharedFrame& frame);
    // The same for a frame encoded once for many connections (see FanOutFrame).
    bool sendFanOut(FanOutFrame& frame);
    // Before startReading: a send from another thread onto a plain socket with nothing queued
    // is written by the calling thread (a request's round trip gets no hand-off); else it
    // waits for one post, which takes every frame sent meanwhile (a stream of pushes goes out
    // in few writes).
    void setCallerWrites(bool on) { m_bCallerWrites = on; }
    // Before startReading: on a plain socket, a thread waiting for an answer may read it
    // itself (readOnCaller), saving the hand-off from the strand. Once a caller has asked for
    // it, the socket leaves the I/O service's reactor: the strand watches it through an epoll
    // set of the channel's own, armed for one event at a time and not for reading while a
    // caller reads (its answer wakes no other thread).
    void setCallerReads(bool on) { m_bCallerReads = on; }
    // Any thread but the strand: reads the socket here until a package for which `mine`
    // says true comes (returned), the deadline passes, the channel ends, or another reader
    // holds the socket past a short wait (null then: the package comes through the strand as
    // usual). Every other package read meanwhile goes to the strand, in order. `waiting` says whether the
    // package is still to come: another reader may have taken it before this thread got the
    // socket and handed it to the strand, so the wait on the socket looks again every 20 ms.
    NetPackagePtr readOnCaller(const boost::function<bool(const NetPackage&)>& mine,
                               const boost::function<bool()>& waiting,
                               std::chrono::steady_clock::time_point deadline);
    // Any thread, where callers read: while a hold lasts (they count), the strand's watch
    // does not wait for reading; a caller that will read its answer takes one before it
    // sends, so the answer wakes no other thread.
    void holdReadWatch();
    void releaseReadWatch();
    // Any thread, where callers read: how many frames may come that no caller reads (answers
    // to requests, pushes, notifications; the client counts them). While none, the strand's
    // watch waits for a hang-up alone, so a caller's hold and its end change nothing in the
    // kernel; a frame that comes unasked is read by the next caller or at the hang-up.
    // Unless told, frames may come at any time.
    void setAwaited(int frames);
    // Bytes handed to send() and not yet written to the socket.
    std::size_t queuedBytes() const { return m_nQueuedBytes.load(); }
    // Memory the frames queued on this channel hold.
    std::size_t queuedMemory() const { return m_ownBudget.used.load(); }
    // On the strand: the largest frame read from now on (the bound given at construction at most).
    void setMaxFrameBytes(std::size_t bytes) { m_nMaxFrame = std::min(bytes, m_nMaxFrameGiven); }
    void restoreMaxFrameBytes() { m_nMaxFrame = m_nMaxFrameGiven; }
    // On the strand: a bad or stalled frame is told to `faults` (given the reason, before the
    // channel closes) instead of the channel's own log line; empty: logged here. A server
    // gathers those of the peers it has not admitted.
    typedef boost::function<void(const std::string&)> FaultFunc;
    void setFaultFunc(const FaultFunc& faults) { m_onFault = faults; }
    // On the strand, before startReading: closes the channel when a frame begun stays
    // incomplete, or no frame at all is complete, for `seconds` (0: never).
    void setPartialFrameTimeout(int seconds) { m_nPartialSeconds = seconds; }
    // On the strand: sends the package, then closes with the reason (the package is the
    // last thing the peer reads).
    void sendAndClose(const NetPackagePtr& pkg, const std::string& reason);

    // Any thread: closes with the reason given to onClose.
    void close(const std::string& reason);
    // On the strand: the same, at once.
    void closeNow(const std::string& reason);

    bool isOpen() const { return !m_bClosed.load(); }
    // Time the last bytes arrived (strand only).
    std::chrono::steady_clock::time_point lastReceived() const {
        return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(m_lastRecv.load()));
    }

    std::string peerAddress() const;
    std::string remoteHost() const;
    std::string localAddress() const;

    // A queued frame and how much of it is already written: its first bytes (where it differs
    // from its copies on other connections) by value, the rest shared.
    // Memory a queued frame holds, given back to both budgets when the frame goes.
    class Charge {
    public:
        Charge() = default;
        Charge(SendBudget* own, SendBudget* total, std::size_t n) : m_own(own), m_total(total), m_n(n) {}
        Charge(Charge&& o) noexcept : m_own(o.m_own), m_total(o.m_total), m_n(o.m_n) { o.m_n = 0; }
        Charge& operator=(Charge&& o) noexcept {
            if (this != &o) {
                release();
                m_own = o.m_own;
                m_total = o.m_total;
                m_n = o.m_n;
                o.m_n = 0;
            }
            return *this;
        }
        ~Charge() { release(); }
        // The memory counted, left counted: its new holder gives it back.
        std::size_t disown() {
            const std::size_t n = m_n;
            m_n = 0;
            return n;
        }

    private:
        void release() {
            if (m_n == 0) return;
            if (m_own) m_own->used.fetch_sub(m_n);
            if (m_total) m_total->used.fetch_sub(m_n);
            m_n = 0;
        }
        SendBudget* m_own = nullptr;
        SendBudget* m_total = nullptr;
        std::size_t m_n = 0;
    };
    struct OutFrame {
        Charge charge;
        char head[FanOutFrame::MAX_HEAD_BYTES];
        std::size_t headLen = 0;
        SharedFrame shared;
        std::size_t offset = 0;
        std::size_t size() const { return headLen + shared->size() - offset; }
        // Appends the buffers of the bytes not yet written (two at most).
        void addBuffers(std::vector<boost::asio::const_buffer>& out) const;
        // Copies the bytes not yet written to dst (size() of them).
        void copyTo(char* dst) const;
    };
    // Any thread: frames a SendBatch held back for this channel, in order, then the small ones
    // it copied together after them (`gathered`, left empty with its room kept), handed over
    // at once, with the memory they hold (`cost`, checked against the bounds as they were
    // held) and their bytes.
    void handOver(std::vector<OutFrame>& frames, std::string& gathered, std::size_t cost, std::size_t bytes);

private:
    void captureAddresses();
    void doRead();
    void onRead(const boost::system::error_code& ec, std::size_t n);
    // Plain sockets are watched by the service's ReadyWatch (m_readyWatch), which calls this
    // on the strand with what the set reported: reads until one comes short, or, once the
    // peer closed or failed, until the socket says so. No read finds nothing, where the
    // library's own road looks once more before each wait.
    void readReady(std::uint32_t events);
    // Strand or the destructor: the socket leaves the ReadyWatch, the channel its service's count.
    void leaveReadyWatch();
    // Strand: after a read, a caller's wish to read its answers itself is met where it can be.
    bool switchToCallerReads();
    // Bytes one read asks for: a channel bound to small frames (a stranger's hello) takes
    // little memory.
    std::size_t readChunk() const;
    // One recv on `fd` after m_in's bytes, into at least `chunk` of room (`room` gets it all),
    // retried when a signal cuts it; the bytes are left for the caller to take. errno as recv's.
    ssize_t receive(int fd, std::size_t chunk, int flags, std::size_t& room);
    // A bad or stalled frame: told, then closed.
    void closeForFault(const std::string& why, bool onStrand);
    void consumeFrames();
    // Decodes the complete frames of m_in, each to `each`, keeping the rest; false when a bad
    // frame closed the channel (closed at once on the strand, else posted).
    bool decodeBuffered(const boost::function<void(const NetPackagePtr&)>& each, bool onStrand);
    void noteReceived();
    // Strand: n bytes were read into m_in; its complete frames are handled (their sends gathered).
    void takeRead(std::size_t n);
    // Strand, where callers read: takes what the socket holds (after the packages a caller
    // read), then waits for readability again.
    void readOnStrand();
    void deliverCallerRead();
    // Strand: takes the socket out of the reactor into the channel's own watch; false (nothing
    // changed) where that cannot be made.
    bool watchOnOwn();
    // Under m_watchMutex: the own watch waits for what the strand needs now (readability unless
    // a caller reads, writability while a write waits), or leaves the socket out of its set.
    void armWatchLocked();
    void onWatch(const boost::system::error_code& ec);
    // A caller that found the strand reading: waits a little for the socket; whether it got it.
    bool takeReadFromStrand();
    // The strand: lets go of the socket, waking a caller that waits for it.
    void letReadGo();
    // A caller's wait for the socket to be readable (true); false past the deadline, once
    // `waiting` says false, or on a failure (then set).
    static bool waitReadable(int fd, std::chrono::steady_clock::time_point deadline,
                             const boost::function<bool()>& waiting, std::string& failure);
    // data[0, len) is the frame: queued with its first headLen bytes by value and the rest
    // from `tail` (made from data when null).
    bool enqueue(const char* data, std::size_t len, std::size_t headLen, SharedFrame& tail);
    static OutFrame byReference(const char* head, std::size_t headLen, const SharedFrame& tail);
    // Memory a queued frame of `len` bytes holds.
    static std::size_t frameCost(std::size_t len) {
        // The frame's bytes, its queue entry, its write buffers and the shared tail's allocation.
        return len + sizeof(OutFrame) + 2 * sizeof(boost::asio::const_buffer) + 2 * sizeof(std::string);
    }
    // A send past a bound (this connection's, or the server's total): logs and closes the
    // connection once; false.
    bool refuseOverBound(bool total, std::size_t held);
    // Strand: queues the frame and writes, or, inside a SendBatch, leaves the write to its end.
    void queueFrame(OutFrame frame, bool gather = false);
    void doWrite();
    // Any thread: the strand takes what was handed over and writes.
    void postWrite();
    // One write of the buffers on the socket (`offered` bytes); the bytes it took, or all of
    // them with the reason in `failure` when the write failed (they go with the channel).
    std::size_t writeSome(const std::vector<boost::asio::const_buffer>& buffers, std::size_t offered,
                          std::string& failure);
    // Strand: writes what the socket takes of the queue at once; true when nothing is left
    // queued (or the write failed).
    bool writeNow(std::string& failure);
    // Any thread, under m_handOverMutex, with nothing queued or written elsewhere: writes what
    // the socket takes at once of the frames, then of `text`, leaving the frames not written
    // whole in `frames`; the bytes of `text` written (all of it on a failure, given in
    // `failure`, the frames then dropped).
    std::size_t writeHereLocked(std::vector<OutFrame>& frames, const std::string& text, std::string& failure);
    // Strand, under m_handOverMutex: moves the frames other threads handed over into the
    // write queue.
    void takeHandedOverLocked();
    // Under m_handOverMutex: m_handGathered becomes the last frame of m_handedOver.
    void closeHandGatheredLocked();
    void armPartialFrameCheck();

    // Ahead of the queues: the frames give their memory back to it as they go.
    SendBudget m_ownBudget;
    std::shared_ptr<SendBudget> m_totalBudget;
    StrandPtr m_strand;
    boost::shared_ptr<boost::asio::ssl::context> m_sslContext;  // outlives the stream using it
    boost::asio::ip::tcp::socket m_socket;
    std::unique_ptr<boost::asio::ssl::stream<boost::asio::ip::tcp::socket&>> m_tls;
    std::size_t m_nMaxFrame;
    std::size_t m_nMaxFrameGiven;
    std::atomic<std::size_t> m_nQueuedBytes{0};
    std::vector<char> m_in;
    std::size_t m_nInLen = 0;
    std::deque<OutFrame> m_out;       // queued, not yet handed to the socket
    std::vector<OutFrame> m_inflight;  // frames of the write in progress
    std::vector<boost::asio::const_buffer> m_outBuffers;
    bool m_bWriting = false;
    bool m_bInBatch = false;
    bool m_directWrites = false;  // plain socket in non-blocking mode
    boost::shared_ptr<ReadyWatch> m_readyWatch;  // set while the socket is in it (strand)
    std::uint64_t m_nReadyKey = 0;               // the socket's entry there
    bool m_bPeerDone = false;                    // the set reported the peer's close (strand)
    std::shared_ptr<std::atomic<int>> m_plainCount;  // the service's count of plain readers, while in it
    bool m_bWriteWaitsRoom = false;              // the rest of a write waits for the set's report
    bool m_bCallerWrites = false;
    bool m_bCallerReads = false;
    std::atomic<bool> m_bReadyWaits{false};  // the strand reads by readiness (callers may read)
    std::atomic<bool> m_bReadyWanted{false};  // a caller asked for it: the strand switches at its next read
    // Taken by whoever reads the socket into m_in (the strand or one caller) where callers read.
    std::atomic<bool> m_bReadBusy{false};
    // Where a caller waits for the strand to let go of it.
    std::mutex m_readFreeMutex;
    std::condition_variable m_readFree;
    std::atomic<int> m_nReadWaiters{0};
    // Out of the reactor (where callers read): the socket's descriptor, owned (set and closed on
    // the strand under m_handOverMutex and m_watchMutex, set before m_bReadyWaits), and the
    // channel's own epoll set of it.
    int m_nOwnFd = -1;
    bool m_bOwnBlocks = false;  // m_nOwnFd blocks (reads time out in slices): other calls say MSG_DONTWAIT
    std::unique_ptr<boost::asio::posix::stream_descriptor> m_watch;
    std::mutex m_watchMutex;  // guards m_watch's waits and close, and the seven below
    bool m_bWatchPending = false;  // a wait on m_watch is queued
    bool m_bWatchWrite = false;    // the rest of a write waits for room
    int m_nCallerHolds = 0;        // callers read or are about to: not watched for reading
    int m_nAwaited = 1;            // frames that may come for the strand (setAwaited)
    bool m_bInWatchSet = false;
    bool m_bWatchArmed = false;        // armed in the set and not yet reported
    std::uint32_t m_nArmedEvents = 0;  // what it was armed for
    std::mutex m_callerReadMutex;  // held by a reading caller: the socket is not closed under it
    std::mutex m_callerQueueMutex;
    std::vector<NetPackagePtr> m_callerQueue;  // read by a caller for the strand, in order
    // Guards the six below; held by another thread through its write on the socket, and
    // while the socket is closed.
    std::mutex m_handOverMutex;
    std::vector<OutFrame> m_handedOver;  // sent from other threads, not yet on the strand
    // Small frames sent from other threads after m_handedOver, copied together (a feed's
    // stream of pushes becomes one buffer and one write), and the memory counted for them.
    std::string m_handGathered;
    std::size_t m_nHandGatheredCost = 0;
    bool m_bHandOverPosted = false;
    bool m_bStrandBusy = false;  // the strand holds frames or writes: no other thread writes
    std::vector<boost::asio::const_buffer> m_outBuffersDirect;  // a direct write (under the mutex)
    std::atomic<bool> m_bOverBound{false};  // the send queue went past its bound: closing
    FaultFunc m_onFault;  // strand
    std::atomic<bool> m_bClosed{false};
    PackageFunc m_onPackage;
    CloseFunc m_onClose;
    std::atomic<std::chrono::steady_clock::rep> m_lastRecv;  // time the last bytes arrived
    int m_nPartialSeconds = 0;
    bool m_bFrameCompleted = false;
    std::chrono::steady_clock::time_point m_partialSince;  // start of the frame not yet complete
    std::unique_ptr<boost::asio::steady_timer> m_partialTimer;
    std::string m_strCloseAfterWrite;  // reason of sendAndClose, once the queue is written
    mutable std::mutex m_addrMutex;
    std::string m_strPeer, m_strRemoteHost, m_strLocal;
};

}  // namespace detail
}  // namespace net
