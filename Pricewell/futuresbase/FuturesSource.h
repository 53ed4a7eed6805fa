#pragma once
// The base of the two futures sources: one client per configured connection, started and
// stopped by daily time windows, and the last-data cache of depth records by code. A source
// supplies its clients (makeClient), its record checks and its replies; this base holds the
// connection list and client pool, the window checker, the client notices and status, and
// the cache step that keeps the newest record of each code.
//
// Client is the source's market-data client: start(), stop(), loggedIn(), connection().
// Record is its vendor's depth record (the fields TradingDay, UpdateTime, UpdateMillisec).
//
// Settings: [validTimeInterval] startTime, endTime ("|"-separated HHMMSS), repeatedTime (5),
// sleepTime (60 s).
//
// Threads: the main loop runs the client operations and the reloads, the worker loop the
// accepted records and the client notices. The cache lock guards the cache and the trade
// date; the client lock the client and connection lists; the flag lock the in-window and
// started flags.
#include <atomic>
#include <cstdint>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <boost/asio/post.hpp>
#include <boost/format.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/locks.hpp>
#include <boost/thread/shared_mutex.hpp>

#include "Pricewell/VssManager.h"
#include "Pricewell/VssModule.h"
#include "Pricewell/futuresbase/FuturesQuotes.h"
#include "toolbox/Clock.h"
#include "toolbox/Configuration.h"
#include "toolbox/DateTime.h"
#include "toolbox/DecimalText.h"
#include "toolbox/LogCenter.h"
#include "toolbox/StringUtil.h"

namespace mdquoter {
namespace futures {

// What became of a record offered to the cache.
enum class CacheVerdict { STORED, OLDER, REPEATED };

template <class Client, class Record>
class FuturesSource : public VssModule, public FuturesMeta {
public:
    typedef boost::shared_ptr<Client> ClientPtr;

    // `allDownLine`: the WARN line when the last logged-in client drops.
    FuturesSource(const std::string& name, const char* allDownLine) : VssModule(name), m_allDownLine(allDownLine) {
        m_strSection = "fuvss";
    }

    bool onInit() override {
        readWindows();
        VssModule::onInit();
        // A start before the checker's first pass already knows the window.
        std::lock_guard<std::mutex> lock(m_flagMutex);
        m_bInWindow = isInTimeInterval();
        return true;
    }

    void checkIsInTimeInterval() override {
        do {
            checkPass();
        } while (sleepUnlessStopped(m_sleepTime));
    }

    void startVde() override {
        {
            std::lock_guard<std::mutex> lock(m_flagMutex);
            m_bStarted = true;
            if (!m_bInWindow) return;
        }
        for (const ClientPtr& c : clients()) {
            YV_STDLOG(m_logger.c_str(), utils::LOG_LEVEL_DEBUG, "%s : about to start.", c->connection().name.c_str());
            boost::asio::post(m_mainLoop, [c] { c->start(); });
        }
    }

    void reloadVde(const std::vector<CTPConnInfo>& infos) override {
        boost::asio::post(m_mainLoop, [this, infos] { do_reloadAllVde(infos); });
    }

    void shutdown() override {
        // The main loop's thread has ended: what was posted to it (stops of replaced clients)
        // runs here.
        m_mainLoop.restart();
        m_mainLoop.poll();
        for (const ClientPtr& c : clients()) c->stop();
        {
            std::lock_guard<std::mutex> lock(m_clientMutex);
            m_vssClientPool.clear();
        }
        afterClientsStopped();
        VssModule::shutdown();
    }

    void do_reloadAllVde(const std::vector<CTPConnInfo>& infos) {
        YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_DEBUG, boost::format("start reload vde"));
        beforeReload();
        for (const ClientPtr& c : clients()) boost::asio::post(m_mainLoop, [c] { c->stop(); });
        {
            std::lock_guard<std::mutex> lock(m_clientMutex);
            m_vssClientPool.clear();
            m_connections.clear();
        }
        if (!infos.empty() && !infos.front().addrs.empty()) {
            {
                std::lock_guard<std::mutex> lock(m_clientMutex);
                m_connections = infos;
            }
            createClients();
            startVde();
            afterReload();
        } else {
            std::lock_guard<std::mutex> lock(m_flagMutex);
            m_bStarted = false;
        }
    }

    void createClients() {
        m_nStatus.store(STATUS_NONE);
        std::vector<CTPConnInfo> connections;
        {
            std::lock_guard<std::mutex> lock(m_clientMutex);
            connections = m_connections;
        }
        std::vector<ClientPtr> pool;
        for (const CTPConnInfo& info : connections) pool.push_back(makeClient(info));
        std::lock_guard<std::mutex> lock(m_clientMutex);
        m_vssClientPool = pool;
    }

    void onClientLogin(const CTPConnInfo&) {
        boost::asio::post(m_workerLoop, [this] { updateStatus(STATUS_LOGGED_IN); });
    }

    void onClientDisconnected(const CTPConnInfo&) {
        boost::asio::post(m_workerLoop, [this] {
            for (const ClientPtr& c : clients())
                if (c->loggedIn()) return;
            updateStatus(STATUS_NONE);
            YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_WARN, boost::format("%1%") % m_allDownLine);
        });
    }

    bool isInTimeInterval() const {
        const int now = static_cast<int>(utils::secondsToTime(utils::currentSeconds()) % kTimeOfDay);
        if (m_vecStartTime.empty() || m_vecStartTime.size() != m_vecEndTime.size()) return true;
        for (std::size_t i = 0; i < m_vecStartTime.size(); ++i)
            if (m_vecStartTime[i] <= now && now <= m_vecEndTime[i]) return true;
        return false;
    }

    // One pass of the time checker (the loop sleeps sleepTime between two).
    void checkPass() {
        bool inWindow = false, started = false;
        {
            std::lock_guard<std::mutex> lock(m_flagMutex);
            m_bInWindow = inWindow = isInTimeInterval();
            started = m_bStarted;
        }
        YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, boost::format("InTimeInterval: %1%") % (inWindow ? "true" : "false"));
        if (started && inWindow) {
            if (m_nStartsMade < m_repeatedTimes) {
                YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_INFO,
                       boost::format("vss: %1%. func:%2% : startVde from checker. m_vssClientPool.size():%3%") % m_strName %
                           "checkPass" % clients().size());
                startVde();
                ++m_nStartsMade;
                m_nStopsMade = 0;
            }
        } else if (!inWindow && m_nStopsMade < m_repeatedTimes) {
            for (const ClientPtr& c : clients()) {
                YV_STDLOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, "%s : stop from checker.", c->connection().name.c_str());
                boost::asio::post(m_mainLoop, [c] { c->stop(); });
            }
            ++m_nStopsMade;
            m_nStartsMade = 0;
        }
    }

    int status() const { return m_nStatus.load(); }
    int tradeDate() const {
        boost::shared_lock<boost::shared_mutex> lock(m_cacheLock);
        return m_nTradeDate;
    }
    std::vector<ClientPtr> clients() const {
        std::lock_guard<std::mutex> lock(m_clientMutex);
        return m_vssClientPool;
    }
    bool cached(const std::string& code) const {
        boost::shared_lock<boost::shared_mutex> lock(m_cacheLock);
        return m_cache.count(code) > 0;
    }
    const std::vector<int>& startTimes() const { return m_vecStartTime; }
    const std::vector<int>& endTimes() const { return m_vecEndTime; }
    // Runs what was posted to the worker or main loop before the call (tests).
    void drainWorker() { drain(m_workerLoop); }
    void drainMain() { drain(m_mainLoop); }

protected:
    struct CacheEntry {
        Record record;
        int64_t timestamp;
    };

    virtual ClientPtr makeClient(const CTPConnInfo& info) = 0;
    // Around a reload: before its clients are stopped, after its new ones are started.
    virtual void beforeReload() {}
    virtual void afterReload() {}
    // In shutdown, once every client is stopped and the pool is empty.
    virtual void afterClientsStopped() {}

    // The record's time in milliseconds, of its trading day (today without one) at `hhmmss`;
    // from `nightFrom` on a record carries the next trading day and goes back a calendar day.
    static int64_t recordTime(const Record& r, int64_t hhmmss, int64_t nightFrom, int& day) {
        day = 0;
        if (r.TradingDay[0] == '\0' || !utils::parseDecimalInt(fieldText(r.TradingDay), day))
            day = utils::secondsToDate(utils::currentSeconds());
        int64_t ts = utils::timeToMilliseconds(day, static_cast<int>(hhmmss)) + r.UpdateMillisec;
        if (hhmmss >= nightFrom) ts -= kMsPerDay;
        return ts;
    }

    // Under the exclusive cache lock: moves the trade date forward to `day`, then files `r` as
    // the newest record of `code` unless the cached one is later (OLDER). A record as old as
    // the cached one is what sameTime(cached) says. `cachedTime` is the cached record's time.
    template <class SameTime>
    CacheVerdict storeNewest(const std::string& code, const Record& r, int day, int64_t ts, SameTime sameTime,
                             int64_t& cachedTime) {
        boost::unique_lock<boost::shared_mutex> lock(m_cacheLock);
        if (m_nTradeDate == 0) m_nTradeDate = day;
        if (day > m_nTradeDate) {
            YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, boost::format("date Changed %1%, %2%") % m_nTradeDate % day);
            m_nTradeDate = day;
        }
        auto it = m_cache.find(code);
        if (it != m_cache.end()) {
            cachedTime = it->second.timestamp;
            if (ts < cachedTime) return CacheVerdict::OLDER;
            if (ts == cachedTime) {
                const CacheVerdict v = sameTime(it->second.record);
                if (v != CacheVerdict::STORED) return v;
            }
        }
        m_cache[code] = CacheEntry{r, ts};
        YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_DEBUG, boost::format("insert into cache, %1%, %2%") % code % ts);
        return CacheVerdict::STORED;
    }

    void sendReply(const bson::BSONObj& reply, long long seq, const net::NetConnectionPtr& conn) {
        if (boost::shared_ptr<CVssManager> m = m_manager.lock()) m->sendReply(reply, seq, conn);
    }

    void updateStatus(int status) {
        m_nStatus.store(status);
        if (boost::shared_ptr<CVssManager> m = m_manager.lock()) m->updateStatus(status);
    }

    std::vector<CTPConnInfo> m_connections;
    std::vector<ClientPtr> m_vssClientPool;
    mutable std::mutex m_clientMutex;
    std::map<std::string, CacheEntry> m_cache;
    mutable boost::shared_mutex m_cacheLock;
    int m_nTradeDate = 0;
    std::atomic<int> m_nStatus{STATUS_NONE};

private:
    static constexpr int64_t kTimeOfDay = 1000000;
    static constexpr const char* kIntervalSection = "validTimeInterval";
    // The windows without a configured one: 00:00:00-02:40:00, 08:50:00-16:00:00, 20:50:00-23:59:59.
    static constexpr int kDefaultStarts[] = {0, 85000, 205000};
    static constexpr int kDefaultEnds[] = {24000, 160000, 235959};
    static constexpr int64_t kMsPerDay = utils::kSecondsPerDay * 1000;

    void readWindows() {
        const utils::Configuration empty;
        const utils::Configuration& c = m_config ? *m_config : empty;
        m_repeatedTimes = c.readInt(kIntervalSection, "repeatedTime", 5);
        m_sleepTime = c.readInt(kIntervalSection, "sleepTime", 60);
        m_vecStartTime.clear();
        m_vecEndTime.clear();
        const std::string startText = c.read(kIntervalSection, "startTime");
        const std::string endText = c.read(kIntervalSection, "endTime");
        const std::vector<std::string> starts = utils::splitString(startText, "|");
        const std::vector<std::string> ends = utils::splitString(endText, "|");
        for (std::size_t i = 0; i < starts.size(); ++i) {
            int s = 0, e = 0;
            if (!utils::parseDecimalInt(starts[i], s)) continue;
            m_vecStartTime.push_back(s);
            if (i < ends.size() && utils::parseDecimalInt(ends[i], e)) m_vecEndTime.push_back(e);
        }
        if (m_vecStartTime.empty()) {
            m_vecStartTime.assign(std::begin(kDefaultStarts), std::end(kDefaultStarts));
            m_vecEndTime.assign(std::begin(kDefaultEnds), std::end(kDefaultEnds));
        }
        YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_INFO,
               boost::format("startTime: %1%. endTime: %2%. m_repeatedTimes: %3%. m_sleepTime: %4%. "
                             "m_vecStartTime.size(): %5%") %
                   startText % endText % m_repeatedTimes % m_sleepTime % m_vecStartTime.size());
    }

    static void drain(boost::asio::io_context& loop) {
        std::promise<void> done;
        boost::asio::post(loop, [&done] { done.set_value(); });
        done.get_future().wait();
    }

    const char* m_allDownLine;
    bool m_bInWindow = false;
    bool m_bStarted = false;
    mutable std::mutex m_flagMutex;
    std::vector<int> m_vecStartTime;
    std::vector<int> m_vecEndTime;
    int m_repeatedTimes = 5;
    int m_sleepTime = 60;
    int m_nStartsMade = 0, m_nStopsMade = 0;
};

}  // namespace futures
}  // namespace mdquoter
