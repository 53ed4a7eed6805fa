/*
 * Keeps the upstream clients by address under m_mutex and the timing of their quotes under a
 * separate lock inside the shared Watch; no method holds both. noteQuote stamps a market's last
 * quote, and watchLoop, on its own thread, compares those stamps with the no-data period. Both
 * clear started before they tell the callback, so a further event needs another startTimer. The
 * setters that take an address ignore one that addClient has not added.
 */
#include "feedline/DataHelper.h"

#include <algorithm>

#include "toolbox/Clock.h"
#include "wirelay/RPCClient.h"

namespace se {

namespace {
// The watch looks this often at most, and at least once a no-data period.
const int64_t kWatchTickMs = 200;
const int64_t kMsPerSecond = 1000;
}  // namespace

// The thread object is swapped out so that the join runs without the watch lock: watchLoop has to
// take that lock again to see end and leave, and a join under it would hang.
DataHelper::~DataHelper() {
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(m_watch->mutex);
        m_watch->end = true;
        thread.swap(m_watchThread);
    }
    m_watch->wake.notify_all();
    if (thread.joinable()) {
        // Ended from its own handler: the thread holds the watch and ends by itself.
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();
        else
            thread.join();
    }
    clearClient();
}

void DataHelper::addClient(const std::string& address, const net::RPCClientPtr& client) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // An address added again keeps its place in m_order, which holds each key of m_clients exactly
    // once; changeClient and removeClient rely on that.
    if (!m_clients.count(address)) m_order.push_back(address);
    Entry& e = m_clients[address];
    if (e.client && e.client != client) e.client->close();
    e.client = client;
    // A replaced client has to prove itself again: until updateClientStatus reports it usable,
    // takeOver refuses it, while changeClient may still pick it.
    e.status = STATUS_UNKNOWN;
    if (m_current.empty()) m_current = address;
}

net::RPCClientPtr DataHelper::getClient() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_clients.find(m_current);
    return it == m_clients.end() ? net::RPCClientPtr() : it->second.client;
}

net::RPCClientPtr DataHelper::getClient(const std::string& address) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_clients.find(address);
    return it == m_clients.end() ? net::RPCClientPtr() : it->second.client;
}

void DataHelper::clearClient() {
    // The clients are moved out under the lock and closed after it, so a close that leads back
    // into this set does not meet a mutex its own thread holds.
    std::map<std::string, Entry> gone;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        gone.swap(m_clients);
        m_order.clear();
        m_current.clear();
    }
    for (auto& kv : gone)
        if (kv.second.client) kv.second.client->close();
}

void DataHelper::removeClient(const std::string& address) {
    net::RPCClientPtr gone;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_clients.find(address);
        if (it == m_clients.end()) return;
        gone = it->second.client;
        m_clients.erase(it);
        m_order.erase(std::find(m_order.begin(), m_order.end(), address));
        // The successor is the earliest added address that is left, whatever its status: with A,
        // B, C and B current, removing B makes A current.
        if (m_current == address) m_current = m_order.empty() ? std::string() : m_order.front();
    }
    if (gone) gone->close();
}

void DataHelper::addSeq(const std::string& address, long long id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_clients.find(address);
    if (it != m_clients.end()) it->second.seq = id;
}

std::string DataHelper::getKey() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_current;
}

void DataHelper::updateClientStatus(const std::string& address, int status) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_clients.find(address);
    // Found with find, not operator[], so that a late report about a removed address does not
    // create an entry without a client.
    if (it != m_clients.end()) it->second.status = status;
}

int DataHelper::clientStatus(const std::string& address) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_clients.find(address);
    return it == m_clients.end() ? STATUS_UNKNOWN : it->second.status;
}

void DataHelper::setServerTime(const std::string& address, int64_t time) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_clients.find(address);
    if (it != m_clients.end()) it->second.serverTime = time;
}

int64_t DataHelper::serverTime(const std::string& address) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_clients.find(address);
    // 0 stands both for an unknown address and for one whose time was never set.
    return it == m_clients.end() ? 0 : it->second.serverTime;
}

bool DataHelper::changeClient() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_order.size() < 2) return false;
    auto at = std::find(m_order.begin(), m_order.end(), m_current);
    std::size_t start = at == m_order.end() ? 0 : static_cast<std::size_t>(at - m_order.begin());
    // Walks the ring once, starting after the current client and leaving it out. With A, B, C and
    // C current, start is 2, so step 1 looks at (2 + 1) % 3 = 0, A, and step 2 at B. When both are
    // unusable the current one stays.
    for (std::size_t step = 1; step < m_order.size(); ++step) {
        const std::string& candidate = m_order[(start + step) % m_order.size()];
        if (m_clients[candidate].status != STATUS_UNUSABLE) {
            m_current = candidate;
            return true;
        }
    }
    return false;
}

bool DataHelper::takeOver(const std::string& address) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto cur = m_clients.find(m_current);
    auto next = m_clients.find(address);
    // The newcomer must be marked usable; unknown is not enough. The current client gives way only
    // when it is marked unusable or is no longer in the set, so a working or untested one is not
    // displaced.
    if (next == m_clients.end() || next->second.status != STATUS_USABLE) return false;
    if (cur != m_clients.end() && cur->second.status != STATUS_UNUSABLE) return false;
    m_current = address;
    return true;
}

std::vector<std::string> DataHelper::addresses() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_order;
}

void DataHelper::registerCallback(const WatchFunc& func) {
    std::lock_guard<std::mutex> lock(m_watch->mutex);
    m_watch->func = func;
}

void DataHelper::startTimer() {
    std::lock_guard<std::mutex> lock(m_watch->mutex);
    m_watch->started = true;
    // A market's period starts again: what happened while the watch was off is not counted.
    const auto now = std::chrono::steady_clock::now();
    // Only the time is reset, not the count: a market that stays silent over two watches of 30
    // seconds is told with count 1, then with count 2.
    for (auto& kv : m_watch->markets) kv.second.last = now;
    // The thread is made once, by the first start, and later starts only wake it. It captures the
    // shared Watch and not this, so it may run on after the set is gone.
    if (!m_watchThread.joinable() && !m_watch->end) {
        std::shared_ptr<Watch> watch = m_watch;
        m_watchThread = std::thread([watch] { watchLoop(watch); });
    }
    m_watch->wake.notify_all();
}

bool DataHelper::timerStarted() const {
    std::lock_guard<std::mutex> lock(m_watch->mutex);
    return m_watch->started;
}

void DataHelper::setWatchPeriods(int64_t noDataMs, int64_t slowMs) {
    std::lock_guard<std::mutex> lock(m_watch->mutex);
    // A period of zero or less keeps the old one, whereas a slow bound of zero or less turns slow
    // events off.
    if (noDataMs > 0) m_watch->noDataMs = noDataMs;
    m_watch->slowMs = slowMs > 0 ? slowMs : 0;
    m_watch->wake.notify_all();
}

void DataHelper::noteQuote(const std::string& market, int64_t quoteTimeMs) {
    WatchFunc told;
    int64_t lag = 0;
    {
        std::lock_guard<std::mutex> lock(m_watch->mutex);
        Watch::Market& w = m_watch->markets[market];
        // Stamped even while the watch is stopped, and before the returns below, so that any quote
        // ends the market's run of silent periods.
        w.last = std::chrono::steady_clock::now();
        w.count = 0;
        if (!m_watch->started || m_watch->slowMs == 0 || quoteTimeMs <= 0) return;
        lag = utils::currentMilliseconds() - quoteTimeMs;
        // A lag equal to the bound is not yet slow. With a bound of 5000 ms, a quote 7300 ms old
        // stops the watch and is told as 7 seconds, on the thread that called noteQuote.
        if (lag <= m_watch->slowMs) return;
        m_watch->started = false;
        told = m_watch->func;
    }
    if (told) told(EVENT_TOO_SLOW, market, 1, static_cast<int>(lag / kMsPerSecond));
}

void DataHelper::watchLoop(const std::shared_ptr<Watch>& watch) {
    std::unique_lock<std::mutex> lock(watch->mutex);
    while (!watch->end) {
        // A short no-data period shortens the wait as well: 50 ms gives looks every 50 ms instead
        // of every 200. An early wake does no harm, because silence is measured from the stamps
        // and not from the number of looks.
        watch->wake.wait_for(lock, std::chrono::milliseconds(std::min(kWatchTickMs, watch->noDataMs)));
        if (watch->end || !watch->started) continue;
        const auto now = std::chrono::steady_clock::now();
        for (auto& kv : watch->markets) {
            Watch::Market& w = kv.second;
            if (now - w.last < std::chrono::milliseconds(watch->noDataMs)) continue;
            ++w.count;
            // The next silent period is counted from here, so one long silence raises the count
            // once per period and not once per look.
            w.last = now;
            watch->started = false;
            // Handler, market and numbers are copied while the lock is held; during the call other
            // threads may change the handler, the periods and the table.
            const WatchFunc told = watch->func;
            const std::string market = kv.first;
            const int count = w.count;
            const int seconds = static_cast<int>(watch->noDataMs / kMsPerSecond);
            lock.unlock();
            if (told) told(EVENT_NO_DATA, market, count, seconds);
            lock.lock();
            break;  // the table may have changed meanwhile; the next look goes on
        }
    }
}

}  // namespace se
