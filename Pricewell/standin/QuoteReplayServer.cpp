/*
 * Answers quote-service calls on the loopback address from a list of quote lines and pushes those
 * lines to subscribers. The constructor derives the contract lists and a lookup by market and
 * code, then routes each function name to handle(). Subscriptions made there land in m_subs, which
 * pushLine() reads to find receivers; burst() walks the lines in turn, driven by the replay thread
 * or by a standinBurst call. m_mutex guards the subscriptions, their counters, the replay position
 * and the stop flag. start() begins the replay, and stop() ends it before the server goes.
 */
#include "Pricewell/standin/QuoteReplayServer.h"

#include <fstream>

#include <boost/bind/bind.hpp>

#include "Pricewell/DataSourceManager.h"
#include "Pricewell/MarketCodes.h"
#include "recstore/records/CPriceData.h"
#include "toolbox/Clock.h"
#include "toolbox/DateTime.h"
#include "toolbox/DecimalText.h"
#include "toolbox/StringUtil.h"

namespace pricewell {

namespace {
const int kFields = 7;
const int kTradeDays = 5;
const int kLoggedIn = 3;
const int kLoginRefused = 1;
const int64_t kMsPerSecond = 1000;
const int64_t kDaySplit = 1000000;
const double kTick = 0.01;
// Each name here needs its branch in handle(); a name without one would be answered with an empty
// object.
const char* const kFunctions[] = {"login", "requestByCount", "requestByDaily", "subscribeStatus", "subscribeByCount",
                                  "unsubscribe", "standinStats", "standinNotify", "standinBurst", "onError"};

std::string keyOf(const std::string& market, const std::string& code) { return utils::zwStockKey(market, code); }

// The newest trading days up to today (weekdays), each as the millisecond of its midnight.
std::vector<int64_t> tradeDays() {
    std::vector<int64_t> days;
    int64_t sec = utils::currentSeconds();
    for (int back = 0; static_cast<int>(days.size()) < kTradeDays; ++back) {
        int64_t s = sec - back * utils::kSecondsPerDay;
        int64_t dayStart = utils::d8_datetimeToSecond(utils::d8_secondToDate(s), 0);
        // Adding the zone offset turns local midnight into a whole day number since 1970-01-01, a
        // Thursday, hence the 4. Sunday is 0 and Saturday 6: day number 2 gives (2 + 4) % 7 = 6
        // and is skipped.
        int weekday = static_cast<int>(((dayStart + utils::kExchangeZoneSeconds) / utils::kSecondsPerDay + 4) % 7);
        if (weekday == 0 || weekday == 6) continue;
        // The walk goes backwards, so inserting at the front leaves the oldest day first. On a
        // Monday the result is Tuesday to Friday of last week, then that Monday.
        days.insert(days.begin(), dayStart * kMsPerSecond);
    }
    return days;
}
}  // namespace

// Quotes are appended to what the vector holds, and those before a bad line stay in it on failure.
bool readQuoteFile(const std::string& path, std::vector<ReplayQuote>& quotes, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    // Skipped lines are counted too, so the number in an error matches the file.
    for (int number = 1; std::getline(in, line); ++number) {
        line = utils::trim(line);
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f = utils::splitString(line, ",");
        ReplayQuote q;
        int volume = 0;
        // The field count is tested first; the short-circuit keeps f[3] to f[6] from being read on
        // a shorter line.
        if (f.size() != kFields || !utils::parseDecimalDouble(utils::trim(f[3]), q.preClose) ||
            !utils::parseDecimalDouble(utils::trim(f[4]), q.last) || !utils::parseDecimalInt(utils::trim(f[5]), volume) ||
            !utils::parseDecimalDouble(utils::trim(f[6]), q.turnover)) {
            error = path + ":" + std::to_string(number) + ": not market,code,name,preClose,last,volume,turnover";
            return false;
        }
        q.market = utils::trim(f[0]);
        q.code = utils::trim(f[1]);
        q.name = utils::trim(f[2]);
        q.volume = volume;
        quotes.push_back(q);
    }
    return true;
}

QuoteReplayServer::QuoteReplayServer(const std::vector<ReplayQuote>& quotes, unsigned short port, int intervalMs)
    : m_quotes(quotes),
      m_nPort(port),
      m_nIntervalMs(intervalMs),
      m_work(new boost::asio::executor_work_guard<boost::asio::io_context::executor_type>(m_io.get_executor())) {
    for (std::size_t i = 0; i < m_quotes.size(); ++i) {
        const ReplayQuote& q = m_quotes[i];
        const std::string key = keyOf(q.market, q.code);
        // Only the first line of a contract enters the lookup and the list. Further lines of it
        // are still replayed, but the push sent on subscribing and the list's name and previous
        // close come from the first.
        if (m_latest.count(key)) continue;
        m_latest[key] = i;
        se::RPCStockCodeInfo info;
        info.code = info.exchangeCode = q.code;
        info.name = q.name;
        info.preClose = q.preClose;
        info.priceTick = kTick;
        m_lists[q.market].push_back(info);
    }
    net::RPCFuncTable table;
    for (const char* name : kFunctions) {
        std::string n = name;
        // The name is captured as a string by value, so every handler keeps its own copy after the
        // loop ends.
        table[n] = [this, n](const bson::BSONObj& p, long long seq, const net::NetConnectionPtr& c) {
            return handle(n, p, seq, c);
        };
    }
    m_server.reset(new net::RPCServer(m_io, "127.0.0.1", m_nPort, false, table));
    m_ioThread = std::thread([this] { m_io.run(); });
}

QuoteReplayServer::~QuoteReplayServer() { stop(); }

// Set these before start(), since handle() reads them while serving logins. An empty user lets
// every login through.
void QuoteReplayServer::setCredentials(const std::string& user, const std::string& password) {
    m_user = user;
    m_password = password;
}

void QuoteReplayServer::start() {
    m_server->start(true);
    // With no positive interval or no quotes there is no replay thread; pushes then come only from
    // subscribing and standinBurst.
    if (m_nIntervalMs > 0 && !m_quotes.empty()) m_replay = std::thread([this] { replayLoop(); });
}

void QuoteReplayServer::stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the mutex so that replayLoop() cannot test the flag, miss the notification and
        // then sleep a full interval.
        m_bStop = true;
    }
    m_cv.notify_all();
    // The replay thread is joined before the server stops, because it sends on the server's
    // connections.
    if (m_replay.joinable()) m_replay.join();
    if (m_server) m_server->stop();
    m_work.reset();
    m_io.stop();
    if (m_ioThread.joinable()) m_ioThread.join();
}

// Fills in what a quote line lacks from its two prices. With preClose 10 and last 10.5, the open
// is 10, the high 10.5, the low 10, the bid 10.49 and the ask 10.51.
bson::BSONObj QuoteReplayServer::pushOf(const ReplayQuote& q, long long nowMs) {
    zavodurez::CPriceData d;
    int64_t t = utils::millisecondsToTime(nowMs);
    // The digits above the lowest six are the day and the lowest six the time of day; a time part
    // of 093015 comes out of the remainder as 93015.
    d.m_strTradingDay = std::to_string(t / kDaySplit);
    d.m_strUpdateTime = utils::getStrTimeByTime(t % kDaySplit);
    d.m_nUpdateMillisec = static_cast<int>(nowMs % kMsPerSecond);
    d.m_strExchangeID = marketToExchange(q.market);
    d.m_strInstrumentID = q.code;
    d.m_strInstrumentName = q.name;
    d.m_dLastPrice = q.last;
    d.m_dClosePrice = q.last;
    d.m_dPreClosePrice = q.preClose;
    d.m_dOpenPrice = q.preClose;
    d.m_dHighestPrice = std::max(q.last, q.preClose);
    d.m_dLowestPrice = std::min(q.last, q.preClose);
    d.m_nVolume = static_cast<int>(q.volume);
    d.m_dTurnover = q.turnover;
    d.m_dBidPrice1 = q.last - kTick;
    d.m_dAskPrice1 = q.last + kTick;
    bson::BSONObjBuilder b;
    bson::BSONObjBuilder data(b.subobjStart("data"));
    d.appendElementsWithNoTypeIdWithBson(data);
    data.done();
    return b.obj();
}

// Plain requests are answered by the returned object. The two subscribe calls send their data
// through sendData() under the request's seq and return an empty object, and later pushes reuse
// that seq.
bson::BSONObj QuoteReplayServer::handle(const std::string& name, const bson::BSONObj& params, long long seq,
                                        const net::NetConnectionPtr& conn) {
    if (name == "onError") {
        dropConnection(conn);
        return bson::BSONObj();
    }
    if (name == "login") {
        bool ok = m_user.empty() || (stringField(params, "user") == m_user &&
                                     stringField(params, "pass") == loginPasswordDigest(m_password));
        return BSON("result" << (ok ? 0 : kLoginRefused) << "time" << static_cast<long long>(utils::currentMilliseconds()));
    }
    const std::string market = exchangeToMarket(stringField(params, "market"));
    if (name == "requestByCount") {
        if (!params.hasField("traderDate")) return bson::BSONObj();
        return se::makeTradeDateList(market, tradeDays());
    }
    if (name == "requestByDaily") {
        auto it = m_lists.find(market);
        // An unknown market gets an empty list, not an error.
        return se::makeStockList(market, it == m_lists.end() ? std::vector<se::RPCStockCodeInfo>() : it->second);
    }
    if (name == "subscribeStatus") {
        net::RPCServer::sendData(BSON("status" << kLoggedIn), seq, conn);
        return bson::BSONObj();
    }
    if (name == "subscribeByCount") {
        const std::string key = keyOf(market, stringField(params, "stock"));
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Entries are not merged: a connection subscribing twice to one code gets each push
            // twice, once per seq. A code without a quote line is registered too, but gets no
            // first push.
            m_subs[key].push_back(Subscription{conn, seq});
            ++m_nSubscribes;
        }
        auto latest = m_latest.find(key);
        if (latest != m_latest.end())
            net::RPCServer::sendData(pushOf(m_quotes[latest->second], utils::currentMilliseconds()), seq, conn);
        return bson::BSONObj();
    }
    if (name == "unsubscribe") {
        // This is the seq of the subscription to end, not of the present request. Both it and the
        // connection must match, so one client cannot end another's subscription.
        long long target = intField(params, "seq", -1);
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& kv : m_subs) {
            for (auto it = kv.second.begin(); it != kv.second.end(); ++it) {
                if (it->conn == conn && it->seq == target) {
                    kv.second.erase(it);
                    ++m_nUnsubscribes;
                    return bson::BSONObj();
                }
            }
        }
        return bson::BSONObj();
    }
    if (name == "standinStats") {
        std::lock_guard<std::mutex> lock(m_mutex);
        long long active = 0;
        // Counted from the lists, so dropped connections lower it without raising the unsubscribe
        // count: after 3 subscribes, 1 unsubscribe and 1 entry dropped with its connection, active
        // is 1.
        for (const auto& kv : m_subs) active += static_cast<long long>(kv.second.size());
        return BSON("active" << active << "subscribes" << m_nSubscribes << "unsubscribes" << m_nUnsubscribes);
    }
    if (name == "standinNotify") {
        bson::BSONObj inner = params["params"].type() == bson::Object ? params["params"].embeddedObject() : bson::BSONObj();
        // embeddedObject() only points into the request's buffer; getOwned() gives the
        // notification its own copy.
        m_server->sendNotification(inner.getOwned(), stringField(params, "name"));
        return BSON("sent" << true);
    }
    if (name == "standinBurst") {
        burst(intField(params, "count", 0));
        return BSON("sent" << true);
    }
    return bson::BSONObj();
}

void QuoteReplayServer::dropConnection(const net::NetConnectionPtr& conn) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& kv : m_subs) {
        auto& v = kv.second;
        // erase() returns the next valid iterator, so the loop advances by itself only past
        // entries it keeps. Emptied lists stay in the map, which is why pushLine() also tests for
        // an empty one.
        for (auto it = v.begin(); it != v.end();) it = it->conn == conn ? v.erase(it) : it + 1;
    }
}

void QuoteReplayServer::pushLine(std::size_t line) {
    const ReplayQuote& q = m_quotes[line];
    std::vector<Subscription> to;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_subs.find(keyOf(q.market, q.code));
        if (it == m_subs.end() || it->second.empty()) return;
        // Sending from a copy keeps the mutex free during the sends. A subscription ended in
        // between may therefore still get this push.
        to = it->second;
    }
    bson::BSONObj doc = pushOf(q, utils::currentMilliseconds());
    for (const Subscription& s : to) net::RPCServer::sendData(doc, s.seq, s.conn);
}

void QuoteReplayServer::burst(long long count) {
    // Also keeps the modulo below from dividing by zero.
    if (m_quotes.empty()) return;
    // Held for the whole burst, so the replay thread and a standinBurst call cannot mix their
    // lines. It is taken before m_mutex; keep that order.
    std::lock_guard<std::mutex> push(m_pushMutex);
    for (long long i = 0; i < count; ++i) {
        std::size_t line;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            line = m_nNext;
            // The position carries over between bursts: with 3 lines and position 0, a count of 5
            // pushes 0, 1, 2, 0, 1 and leaves 2.
            m_nNext = (m_nNext + 1) % m_quotes.size();
        }
        pushLine(line);
    }
}

void QuoteReplayServer::replayLoop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_bStop) {
        // The wait restarts after each push, so the period is the interval plus the time the push
        // takes.
        m_cv.wait_for(lock, std::chrono::milliseconds(m_nIntervalMs), [this] { return m_bStop; });
        if (m_bStop) break;
        // burst() locks m_mutex itself, and a std::mutex cannot be locked twice by one thread, so
        // it must be released here.
        lock.unlock();
        burst(1);
        lock.lock();
    }
}

}  // namespace pricewell
