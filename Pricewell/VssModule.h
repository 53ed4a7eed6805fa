#pragma once
// The base of the quote server's data-source modules: one kind of market-data source of one
// platform, made and driven by its module manager (CVssManager). It gives each module two
// event loops (the main loop runs on the thread that calls start, the worker loop on a thread
// of its own), the trade-time windows of its markets with the holiday dates and the test
// isTradingTime, counters per (meta id, code), the subscription of whole markets and the
// forwarding of mirror requests to its mirror manager.
//
// Trade times: section [tradetime], keys "<market>_start" and "<market>_end", each a list of
// HHMMSS values split at blanks and commas (ASCII or full-width); the i-th start pairs with
// the i-th end. No key at all: the defaults of kDefaultTradeTimes. Holidays: the file named by
// [holiday] holidayfile, one YYYYMMDD a line.
//
// Threads: onInit runs before the module threads start; the trade times and holidays are only
// read afterwards. stop() ends start's main loop and wakes sleepers of sleepUnlessStopped;
// shutdown() (after the manager has joined the module threads) ends the worker loop.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "Pricewell/CTPConnInfo.h"
#include "recstore/records/CPriceData.h"
#include "toolbox/Bson.h"
#include "wirelay/WireDefs.h"

namespace utils {
class Configuration;
}
namespace se {
class DataCenter;
}

namespace mdquoter {

class CVssManager;

// What a module's whole-market mirrors take: the mirror manager of its markets.
class IMirrorMgr {
public:
    virtual ~IMirrorMgr() = default;
    virtual void setMarkets(const std::vector<std::string>& markets) = 0;
    virtual void createMirrors() = 0;
    virtual void start() = 0;
    virtual void onMarketInit(const std::string& market, const boost::shared_ptr<utils::Configuration>& config) = 0;
    virtual void subscribe(const std::string& market, long long seq, const net::NetConnectionPtr& conn,
                           int compression) = 0;
    virtual void unsubscribe(long long seq, const net::NetConnectionPtr& conn) = 0;
    virtual void onRealQuote(const std::string& exchange, const std::string& code,
                             const zavodurez::CPriceDataPtr& quote) = 0;
};
typedef boost::shared_ptr<IMirrorMgr> IMirrorMgrPtr;
// Makes a module's mirror manager; none installed: a module has no mirrors.
typedef boost::function<IMirrorMgrPtr()> MirrorMgrFactory;
void setMirrorMgrFactory(const MirrorMgrFactory& factory);

class IVssModule {
public:
    virtual ~IVssModule() = default;
    virtual bool onInit() = 0;
    virtual void reserved1() = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual std::string getName() const = 0;
    virtual void checkIsInTimeInterval() = 0;

    boost::weak_ptr<CVssManager> m_manager;
    boost::shared_ptr<utils::Configuration> m_config;
    std::string m_logger;  // the log4cxx logger's name
};

class VssModule : public IVssModule {
public:
    enum { WINDOW_STARTS = 0, WINDOW_ENDS = 1 };
    // Meta id of a whole-market subscription.
    static constexpr int kMetaWholeMarket = 1001;
    // Section of the holiday file and of the trade times.
    static const char* const kHolidaySection;
    static const char* const kTradeTimeSection;

    explicit VssModule(const std::string& name);
    ~VssModule() override;

    void setManager(const boost::shared_ptr<CVssManager>& manager) { m_manager = manager; }
    void setConfig(const boost::shared_ptr<utils::Configuration>& config) { m_config = config; }
    void setLogger(const std::string& logger) { m_logger = logger; }
    // The data centre of instrument lists (the process's one unless set).
    void setDataCenter(const boost::shared_ptr<se::DataCenter>& center) { m_center = center; }

    bool onInit() override;
    void reserved1() override {}
    void start() override;
    void stop() override;
    std::string getName() const override { return m_strName; }
    void checkIsInTimeInterval() override {}

    virtual void reload(const std::vector<CTPConnInfo>& infos);
    virtual bson::BSONObj subscribe(const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn);
    virtual bson::BSONObj unsubscribe(const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn);
    virtual void setPlatformId(int id) { m_nPlatformId = id; }
    virtual void initMirror();
    virtual void onMarketInit(const std::string& market);
    virtual void subscribeQuoteMirror(long long seq, const net::NetConnectionPtr& conn, const std::string& market,
                                      int compression);
    virtual void unsubscribeQuoteMirror(long long seq, const net::NetConnectionPtr& conn);
    virtual void startVde() {}
    virtual void reloadVde(const std::vector<CTPConnInfo>&) {}
    virtual void reserved17() {}
    // After stop and the end of the module threads: ends the worker loop and joins its thread.
    virtual void shutdown();

    void getTradeTimeList();
    bool isTradingTime(const std::string& market, const std::string& date, const std::string& time) const;
    long long countSubscription(int metaId, const std::string& code);
    void subscribeMarkets();
    void subscribeMarket(const std::string& market);
    static const std::string& tradeTimeSeparators();

    int platformId() const { return m_nPlatformId; }
    bool vdeStarted() const { return m_bVdeStarted.load(); }
    const std::map<std::string, std::map<int, std::vector<int64_t>>>& tradeTimes() const { return m_tradeTimes; }

protected:
    boost::shared_ptr<se::DataCenter> dataCenter() const;
    // Sleeps up to `seconds`; false once stop() was called.
    bool sleepUnlessStopped(int seconds);
    bool stopping() const { return m_bStopping.load(); }
    IMirrorMgrPtr mirrorMgr() const;

    std::set<std::string> m_holidays;
    std::string m_strName;
    std::atomic<bool> m_bVdeStarted{false};
    std::map<int, std::map<std::string, long long>> m_sequenceCounters;
    std::string m_strSection;
    boost::asio::io_context m_mainLoop;
    std::shared_ptr<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> m_mainWork;
    boost::asio::io_context m_workerLoop;
    std::shared_ptr<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> m_workerWork;
    std::shared_ptr<std::thread> m_workerThread;
    std::atomic<int> m_nPlatformId{0};
    std::vector<std::string> m_markets;
    IMirrorMgrPtr m_mirrorMgr;  // under m_mirrorMutex
    mutable std::mutex m_mirrorMutex;
    std::string m_strHolidayFile;
    std::map<std::string, std::map<int, std::vector<int64_t>>> m_tradeTimes;

private:
    void loadDefaultTradeTimes();

    boost::shared_ptr<se::DataCenter> m_center;
    std::atomic<bool> m_bStopping{false};
    std::mutex m_stopMutex;
    std::condition_variable m_stopCv;
};
typedef boost::shared_ptr<VssModule> VssModulePtr;

}  // namespace mdquoter
