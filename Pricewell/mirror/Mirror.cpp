/*
 * Keeps an image of one market's quotes and sends it to subscribers: a full snapshot first, then
 * periodic increments. One worker thread runs m_io and owns the image, m_stored, and the changes
 * waiting in m_changes; the entry points post tasks to it instead of locking. The subscriber lists
 * are also touched by callers' threads and are guarded by m_subscriberLock. The mirror counts as
 * complete when m_nResponseCount reaches m_nStockCount; until then subscriptions wait in m_pending
 * and the periodic send is skipped. init has to come before start, which queues the first entries
 * and launches the worker.
 */
#include "Pricewell/mirror/Mirror.h"

#include <algorithm>
#include <future>
#include <type_traits>

#include <boost/asio/post.hpp>
#include <boost/format.hpp>

#include "Pricewell/mirror/MirrorRecords.h"
#include "toolbox/LogCenter.h"
#include "wirelay/NetConnection.h"
#include "wirelay/RPCServer.h"

namespace quoter {

namespace {

#define MIRROR_LOG(level, fmtExpr) YV_LOG(::utils::LOGGER_STD, (level), fmtExpr)

std::string peerOf(const net::NetConnectionPtr& conn) { return conn ? conn->peerAddress() : std::string(); }

// Adds seq unless it is there already, so that one take removes it completely.
void append(std::vector<long long>& list, long long seq) {
    if (std::find(list.begin(), list.end(), seq) == list.end()) list.push_back(seq);
}

// Removes seq and tells whether it was there; the callers base their next step on that answer.
bool take(std::vector<long long>& list, long long seq) {
    auto it = std::find(list.begin(), list.end(), seq);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

}  // namespace

// The work guard keeps run() from returning while no task is queued.
CMirror::CMirror(const se::DataCenterPtr& center)
    : m_center(center), m_guard(boost::asio::make_work_guard(m_io)), m_timer(m_io) {}

// The worker has to be joined before the members go: destroying a joinable std::thread ends the
// process.
CMirror::~CMirror() { stop(); }

// Writes the list without a lock, so it has to run before the worker starts. Without a data center
// the list stays empty and both counts are 0.
void CMirror::init(const std::string& market) {
    m_strMarket = market;
    std::map<std::string, se::RPCStockCodeInfo> list;
    if (m_center) m_center->getStockListByMarket(market, list);
    m_stockList.clear();
    m_stockList.insert(list.begin(), list.end());
    m_nStockCount = static_cast<int>(m_stockList.size());
    m_nResponseCount = 0;
}

void CMirror::start() {
    for (const auto& kv : m_stockList) {
        // The tasks posted here stay queued until the thread below runs, so m_knownCodes and the
        // timer are set up while no worker touches them.
        m_knownCodes.insert(kv.first);
        onInitQuote(kv.first, kv.second.priceTick, bson::BSONObj());
    }
    armTimer();
    m_worker = std::thread([this] { m_io.run(); });
}

void CMirror::stop() {
    // The exchange lets one caller through, so the destructor may follow an explicit stop.
    if (m_bStopped.exchange(true)) return;
    boost::asio::post(m_io, [this] { m_timer.cancel(); });
    m_guard.reset();
    // Tasks that have not begun are dropped, and the join waits for the one that is running. The
    // worker itself must not call stop, since a thread cannot join itself.
    m_io.stop();
    if (m_worker.joinable()) m_worker.join();
}

void CMirror::post(std::function<void()> fn) {
    // After the stop, new tasks are dropped silently.
    if (m_bStopped) return;
    boost::asio::post(m_io, std::move(fn));
}

// Blocks until the worker has run fn, which is why the task may capture locals by reference. It
// needs a running worker and a caller on another thread: on the worker it would wait for a task
// that the same thread has to run.
void CMirror::runOnWorker(const std::function<void()>& fn) {
    std::promise<void> done;
    post([&] {
        fn();
        done.set_value();
    });
    done.get_future().wait();
}

// Sends the waiting changes without waiting for the timer. The counts are tested on the worker, in
// order with the tasks queued before.
void CMirror::sendNow() {
    runOnWorker([this] {
        if (m_nResponseCount >= m_nStockCount) do_sendMirrorData();
    });
}

std::size_t CMirror::subscriberCount() const {
    std::lock_guard<std::mutex> lock(m_subscriberLock);
    std::size_t n = 0;
    // Counts subscriptions, not connections: one connection with three sequence numbers adds 3.
    for (const auto& kv : m_subscribers) n += kv.second.size();
    return n;
}

// ---- entries ----

void CMirror::onInitQuote(const std::string& code, double priceTick, const bson::BSONObj&) {
    post([this, code, priceTick] { do_onInitQuote(code, priceTick); });
}

void CMirror::onRealQuote(const std::string& code, const zavodurez::CPriceDataPtr& quote) {
    // A null quote is dropped here, because the task dereferences the pointer; the task's copy
    // keeps the quote alive until then.
    if (!quote) return;
    post([this, code, quote] { do_onRealQuote(code, *quote); });
}

void CMirror::onRealQuote(const std::string& code, const QuoterAllDataPtr& quote) {
    if (!quote) return;
    post([this, code, quote] { do_onRealQuote(code, *quote); });
}

void CMirror::do_onInitQuote(const std::string& code, double priceTick) {
    // A repeated code resets its entry but is not counted again, so the response count is not
    // driven past the stock count by repeats.
    if (m_stored.count(code))
        MIRROR_LOG(utils::LOG_LEVEL_INFO, boost::format("[mirror] stockcode repeat, %s") % code);
    else
        ++m_nResponseCount;
    // The previous close comes from the stock list; a code that is not in it starts with
    // kUnsetPrice.
    const auto info = m_stockList.find(code);
    const double preClose = info == m_stockList.end() ? kUnsetPrice : info->second.preClose;
    m_stored[code] = initialEntry(preClose, priceTick);
    if (m_nResponseCount == m_nStockCount) {
        MIRROR_LOG(utils::LOG_LEVEL_INFO, boost::format("init market:%1% is all ready") % m_strMarket);
        becomeReady();
    }
}

// Markets with numeric codes take the id from the code itself, the others the position in
// m_stored, starting at 0. A position can change when the list does, so the ids are assigned anew
// each time the mirror becomes ready.
void CMirror::assignIds() {
    const bool numeric = hasNumericCodes(m_strMarket);
    int position = 0;
    for (auto& kv : m_stored) {
        kv.second.m_nId = numeric ? leadingCodeNumber(kv.first) : position++;
        MIRROR_LOG(utils::LOG_LEVEL_TRACE, boost::format("stockcode: %s, id: %d") % kv.first % kv.second.m_nId);
    }
    // A change waiting to be sent carries the id it will be sent under.
    for (auto& kv : m_changes) {
        const auto stored = m_stored.find(kv.first);
        if (stored != m_stored.end()) kv.second.m_nId = stored->second.m_nId;
    }
}

// The order matters: ids are set before any snapshot is built, and the existing subscribers get
// their new snapshot before the pending ones join the list. The other way round, a pending one
// would get two.
void CMirror::becomeReady() {
    assignIds();
    m_bReady = true;
    if (m_bListChanged) {
        m_bListChanged = false;
        resendSnapshots();
    }
    processPending();
}

// Turns a quote into a waiting change; m_stored keeps the old values until commitChanges. Quotes
// that come before the mirror is ready or for a code without an entry are dropped. A later quote
// of the same code replaces the earlier one, so a period sends just the last.
template <class Quote>
void CMirror::do_onRealQuote(const std::string& code, const Quote& quote) {
    if (!m_bReady) {
        if (std::is_same<Quote, zavodurez::CPriceData>::value)
            MIRROR_LOG(utils::LOG_LEVEL_DEBUG,
                       boost::format("[mirror]  %1%  do_onRealQuote:  m_bReady is false") % m_strMarket);
        return;
    }
    const auto stored = m_stored.find(code);
    if (stored == m_stored.end()) return;
    QuoterInfo entry;
    const double tick = stored->second.m_dPriceTick;
    // The converters take different quote types, so the branch that does not apply must not be
    // compiled; a plain if would not build.
    if constexpr (std::is_same<Quote, zavodurez::CPriceData>::value)
        fromPriceData(entry, quote, tick);
    else
        fromQuoterAllData(quote, tick, entry);
    // The entry is new and has no id yet; id and tick are carried over from the stored one.
    entry.m_nId = stored->second.m_nId;
    entry.m_dPriceTick = tick;
    m_changes[code] = entry;
}

// ---- re-initialisation ----

void CMirror::postReInit(const std::string& market, const boost::shared_ptr<utils::Configuration>&) {
    post([this, market] { reInit(market); });
}

// Runs on the worker. Clearing the ready flag makes incoming quotes drop, and the zero count makes
// new subscriptions wait until the list is settled.
void CMirror::reInit(const std::string& market) {
    MIRROR_LOG(utils::LOG_LEVEL_INFO, boost::format("--[CMirror::reInit]-- reinitialization:%1%") % market);
    m_bReady = false;
    m_nResponseCount = 0;
    // The market stays the one it was made for (the manager routes by it); callers' threads read it.
    const auto old = m_stockList;
    std::map<std::string, se::RPCStockCodeInfo> list;
    if (m_center) m_center->getStockListByMarket(market, list);
    m_stockList.clear();
    m_stockList.insert(list.begin(), list.end());

    // Sizes alone would miss an exchange of codes: from A, B to A, C both are 2, and the loop
    // finds that B is gone. A list that merely grew shows in the size.
    bool changed = old.size() != m_stockList.size();
    for (const auto& kv : old) {
        if (m_stockList.count(kv.first)) continue;
        m_stored.erase(kv.first);
        // A change of an instrument that left would bring it back at the next send.
        m_changes.erase(kv.first);
        // Forgetting the code makes it count as new if it is listed again later.
        m_knownCodes.erase(kv.first);
        changed = true;
    }
    if (!changed) {
        MIRROR_LOG(utils::LOG_LEVEL_INFO, boost::format("--[CMirror::reInit]-- market %1% no new stock ") % market);
        // Nothing has to be initialised, so the count is restored by hand, and the subscriptions
        // that queued up meanwhile are served.
        m_nResponseCount = m_nStockCount.load();
        m_bReady = true;
        processPending();
        return;
    }
    MIRROR_LOG(utils::LOG_LEVEL_INFO, boost::format("--[CMirror::reInit]-- after reinitialization: stock list has changed"));
    // Tells becomeReady to send existing subscribers a fresh snapshot, since ids and instruments
    // may differ from those they hold.
    m_bListChanged = true;
    m_nStockCount = static_cast<int>(m_stockList.size());
    // Known codes keep their entry and are counted at once; new ones are counted when their posted
    // task runs. From A, B, C to A, B, D the count is 2 of 3 here, and the task for D completes it
    // and calls becomeReady.
    for (const auto& kv : m_stockList) {
        if (m_knownCodes.count(kv.first)) {
            ++m_nResponseCount;
            continue;
        }
        m_knownCodes.insert(kv.first);
        MIRROR_LOG(utils::LOG_LEVEL_INFO,
                   boost::format("--[CMirror::reInit]-- market %1% new stock:%2%") % market % kv.first);
        onInitQuote(kv.first, kv.second.priceTick, bson::BSONObj());
    }
    // When codes were only removed, no task follows that could complete the count, so it is done
    // here.
    if (m_nResponseCount == m_nStockCount) becomeReady();
}

// ---- subscriptions ----

void CMirror::subscribe(long long seq, const net::NetConnectionPtr& conn, int type) {
    std::lock_guard<std::mutex> lock(m_subscriberLock);
    // Test and insertion share the lock that processPending takes once the count is full. A
    // request that saw the mirror incomplete is thus in m_pending before the swap and is not lost.
    if (m_nResponseCount < m_nStockCount) {
        m_pending.push_back({seq, conn, type});
        return;
    }
    post([this, seq, conn, type] { do_subscribe(seq, conn, type); });
}

void CMirror::processPending() {
    std::vector<Pending> pending;
    {
        std::lock_guard<std::mutex> lock(m_subscriberLock);
        // The list is swapped out first because do_subscribe takes the same lock, and a std::mutex
        // must not be locked twice by one thread.
        pending.swap(m_pending);
    }
    for (const Pending& p : pending) do_subscribe(p.seq, p.conn, p.type);
}

// Registers the subscription, then sends the snapshot. Increments are sent by the same worker, so
// none can go out between the two. The snapshot leaves out the changes still waiting, and the next
// increment brings them.
void CMirror::do_subscribe(long long seq, const net::NetConnectionPtr& conn, int type) {
    MIRROR_LOG(utils::LOG_LEVEL_INFO,
               boost::format("%1% request compress type = %2%") % "quoter::CMirror::do_subscribe" % type);
    {
        std::lock_guard<std::mutex> lock(m_subscriberLock);
        std::vector<long long>& cancelled = m_cancelled[conn];
        std::vector<long long>& list = m_subscribers[conn];
        std::map<long long, int>& types = m_types[conn];
        // The unsubscribe has overtaken this request: its mark is used up and nothing is sent.
        if (take(cancelled, seq)) return;
        if (std::find(list.begin(), list.end(), seq) == list.end()) {
            list.push_back(seq);
            types[seq] = type;
        }
        MIRROR_LOG(utils::LOG_LEVEL_DEBUG, boost::format("[mirror]sub: %1%, market:%2%, seq: %3%, totalsize: %4%") %
                                               peerOf(conn) % m_strMarket % seq % list.size());
    }
    if (!sendSnapshot(seq, conn, type)) {
        // Increments without the image they run from would mislead the client.
        std::lock_guard<std::mutex> lock(m_subscriberLock);
        auto it = m_subscribers.find(conn);
        if (it != m_subscribers.end()) take(it->second, seq);
    }
}

// Reads m_stored without a lock and so belongs on the worker. False means that the compression
// failed and nothing was sent.
bool CMirror::sendSnapshot(long long seq, const net::NetConnectionPtr& conn, int type) {
    bson::BSONObj envelope;
    if (!compress(type, buildSnapshot(), envelope)) {
        MIRROR_LOG(utils::LOG_LEVEL_ERROR, boost::format("[mirror] snapshot not compressed, market:%1%, compresstype: %2%") %
                                               m_strMarket % type);
        return false;
    }
    MIRROR_LOG(utils::LOG_LEVEL_DEBUG,
               boost::format("%1% sendAllData to client: %2%, market:%3%, new datasize:%4%, compresstype: %5%") %
                   "quoter::CMirror::do_subscribe" % peerOf(conn) % m_strMarket % envelope.objsize() %
                   compressionName(type));
    net::RPCServer::sendData(envelope, seq, conn, net::ANSWER_OK, 0);
    return true;
}

void CMirror::resendSnapshots() {
    // The targets are copied under the lock and served after it is released, so callers' threads
    // do not wait for the compression.
    std::vector<Pending> all;
    {
        std::lock_guard<std::mutex> lock(m_subscriberLock);
        for (const auto& kv : m_subscribers)
            for (long long seq : kv.second) all.push_back({seq, kv.first, typeOfLocked(kv.first, seq)});
    }
    for (const Pending& p : all) sendSnapshot(p.seq, p.conn, p.type);
}

// The caller has to hold m_subscriberLock. A subscription without a recorded type counts as zlib.
int CMirror::typeOfLocked(const net::NetConnectionPtr& conn, long long seq) const {
    const auto types = m_types.find(conn);
    if (types == m_types.end()) return MIRROR_ZLIB;
    const auto t = types->second.find(seq);
    return t == types->second.end() ? MIRROR_ZLIB : t->second;
}

void CMirror::unsubscribe(long long seq, const net::NetConnectionPtr& conn) {
    std::lock_guard<std::mutex> lock(m_subscriberLock);
    auto it = m_subscribers.find(conn);
    if (it == m_subscribers.end()) return;
    MIRROR_LOG(utils::LOG_LEVEL_DEBUG,
               boost::format("[mirror], unsub: %1%, market:%2%, seq: %3%") % peerOf(conn) % m_strMarket % seq);
    // A seq that is not listed may belong to a subscribe still queued, so it is noted for
    // do_subscribe to cancel.
    if (!take(it->second, seq)) append(m_cancelled[conn], seq);
}

void CMirror::removeConnection(const net::NetConnectionPtr& conn) {
    // do_sendMirrorData holds this lock while it sends, so the removal waits for a running round
    // and the next one no longer sees the connection.
    std::lock_guard<std::mutex> lock(m_subscriberLock);
    m_subscribers.erase(conn);
    m_types.erase(conn);
}

// ---- the periodic send ----

void CMirror::armTimer() {
    m_timer.expires_after(std::chrono::milliseconds(kPeriodMs));
    m_timer.async_wait([this](const boost::system::error_code& e) { sendMirrorData(e); });
}

void CMirror::sendMirrorData(const boost::system::error_code& error) {
    // A cancelled wait arrives with an error; returning here without arming again ends the cycle.
    if (error || m_bStopped) return;
    if (m_nResponseCount >= m_nStockCount)
        post([this] { do_sendMirrorData(); });
    else
        MIRROR_LOG(utils::LOG_LEVEL_WARN, boost::format("[mirror] mirror data is not ready, stock count: %1%, response count: %2%") %
                                              m_nStockCount.load() % m_nResponseCount.load());
    armTimer();
}

// Builds the increment once and compresses it once for each type in use, however many subscribers
// there are. The lock is held to the end, so the lists are the same in both passes.
void CMirror::do_sendMirrorData() {
    if (m_changes.empty()) return;
    std::lock_guard<std::mutex> lock(m_subscriberLock);
    bool wanted[3] = {false, false, false};  // by compression type
    for (const auto& kv : m_subscribers) {
        for (long long seq : kv.second) {
            const int type = typeOfLocked(kv.first, seq);
            if (type == MIRROR_ZLIB || type == MIRROR_LZMA) wanted[type] = true;
        }
    }
    bson::BSONObj envelopes[3];
    // Without subscribers nothing is built, but the changes still go into the stored image, so
    // that later snapshots show them.
    if (wanted[MIRROR_ZLIB] || wanted[MIRROR_LZMA]) {
        // Has to come before commitChanges: the increment is built from the changes and the image
        // as it was before them.
        const bson::BSONObj doc = buildIncrement();
        for (int type : {MIRROR_LZMA, MIRROR_ZLIB}) {
            // Both types are compressed before anything is committed or sent, so a failure in one
            // leaves the subscribers of both at the same state.
            if (!wanted[type] || compress(type, doc, envelopes[type])) continue;
            // Sent nothing and kept the changes: the next period carries them against the
            // state the subscribers still have.
            if (!m_bFailureLogged)
                MIRROR_LOG(utils::LOG_LEVEL_ERROR, boost::format("[mirror] inc data not compressed, market = %1%, compresstype: %2%") %
                                                       m_strMarket % compressionName(type));
            // A lasting failure is logged once; the flag is cleared by the next round that
            // succeeds.
            m_bFailureLogged = true;
            return;
        }
    }
    m_bFailureLogged = false;
    commitChanges();
    int count = 0;
    for (const auto& kv : m_subscribers) {
        for (long long seq : kv.second) {
            const int type = typeOfLocked(kv.first, seq);
            if (type != MIRROR_ZLIB && type != MIRROR_LZMA) continue;
            net::RPCServer::sendData(envelopes[type], seq, kv.first, net::ANSWER_OK, 0);
            ++count;
        }
    }
    MIRROR_LOG(utils::LOG_LEVEL_INFO, boost::format("[mirror] send inc data, market = %1%, zlibsize = %2%, lzmasize = %3%, count = %4%") %
                                          m_strMarket % envelopes[MIRROR_ZLIB].objsize() % envelopes[MIRROR_LZMA].objsize() % count);
}

void CMirror::commitChanges() {
    // A quote without a time keeps 0: another instrument's time would be a false one.
    for (auto& kv : m_changes) m_stored[kv.first] = kv.second;
    m_changes.clear();
}

// These three read the worker's data without a lock. The quoter:: prefix is needed because the
// member of the same name hides the free function.
bson::BSONObj CMirror::buildSnapshot() const { return quoter::buildSnapshot(m_stored, m_strMarket); }
bson::BSONObj CMirror::buildIncrement() const { return quoter::buildIncrement(m_changes, m_stored); }
bson::BSONObj CMirror::buildStockList() const { return quoter::buildStockList(m_stored, m_strMarket); }

}  // namespace quoter
