#pragma once
// The quote data centre: the trading-day and instrument lists of the configured markets, as
// the upstream quote service answers them, the code maps of those lists and the markets'
// status. The lists are asked for whenever an upstream client connects (onConnected) and
// again by requestMissing; the centre is ready once every market has both lists.
// Thread-safe: one mutex; callbacks are called without it.
//
// Configuration: [datacenter] "markets" (list separated by ",", default "SH,SZ").
//
// Local data (setUseLocalData non-zero): every list the upstream answers is kept under the
// application data path ("quotelists/<market>.dates.bson", ".stocks.bson"), and init serves
// the kept lists until the upstream answers (getFromNet stays false until then), so that a
// restart without an upstream is ready.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "feedline/QuoteLists.h"
#include "feedline/QSDataImp.h"
#include "toolbox/Bson.h"
#include "wirelay/WireDefs.h"

namespace utils {
class Configuration;
}

namespace se {

class DataCenter {
public:
    // Event code of the init callback: the trading-day lists were refreshed.
    static constexpr int EVENT_TRADE_DATES_REFRESHED = 7;
    // Kind of the market re-initialisation callback when it is done.
    static constexpr int MARKET_REINIT_DONE = 2;
    typedef boost::function<void(int code, const std::string& message)> InitFunc;
    typedef boost::function<void(int kind, const std::string& text)> MarketInitFunc;

    DataCenter() = default;

    void setUseLocalData(int flag);
    void setRPCClient(const net::RPCClientPtr& client);
    void setBackupClient(const net::RPCClientPtr& client);
    void setConfig(const boost::shared_ptr<utils::Configuration>& config);
    void setQsPtr(const QSDataImpPtr& qs);
    void registerInitCallback(const InitFunc& func);
    void setAppDataPath(const std::string& path);
    std::string appDataPath() const;
    // Takes the markets from the configuration; the lists come with the first connection.
    void init(bool loadLists);
    // "connect" result of an upstream client: connected (empty error) asks it for the lists.
    void onConnected(const bson::BSONObj& result, const bson::BSONObj& error, const std::string& address);
    // Asks the connected upstream again for every list still missing.
    void requestMissing();
    bool isAllReady() const;
    // What readiness still waits for, in words ("" when ready).
    std::string waitingFor() const;
    bool getFromNet() const;
    net::RPCClientPtr getRPCClient() const;
    std::vector<std::string> markets() const;

    // The cached list documents; empty documents when not cached.
    bson::BSONObj getTraderDateListFromCache(const std::string& market) const;
    bson::BSONObj getStockListFromCache(const std::string& market) const;
    std::vector<int64_t> getTraderDateList(const std::string& market) const;
    void getStockListByMarket(const std::string& market, std::map<std::string, RPCStockCodeInfo>& out) const;

    // In-house code of an exchange code (unchanged when the lists do not map it), and back.
    std::string getStockCodeInVobl(const std::string& market, const std::string& code) const;
    std::string getStockCodeInExchange(const std::string& market, const std::string& code) const;
    std::string getMarketCodeFromStockCode(const std::string& code) const;
    // A default record (prices unset) for an instrument it does not list.
    RPCStockCodeInfo getStockCodeInfo(const std::string& market, const std::string& code) const;
    int getMultiply(const std::string& market, const std::string& code) const;

    int64_t getLatestTradeDate(const std::string& market) const;
    int64_t getSecondLatestTradeDate(const std::string& market) const;
    int getMarketStatus(const std::string& market) const;
    std::map<std::string, std::pair<int64_t, int>> getMarketStatus() const;
    // Stores the market's status and date, asks for its lists again and calls back
    // MARKET_REINIT_DONE once both have come (at once when no upstream is connected).
    bool handleTradeDateChange(const std::string& market, const MarketInitFunc& callback, int status, int64_t date);

    // Test and stand-in access: sets a market's lists as if the upstream had answered them.
    void setLists(const std::string& market, const bson::BSONObj& dates, const bson::BSONObj& stocks);

private:
    struct Market {
        bson::BSONObj dates, stocks;
        std::vector<int64_t> dateList;
        std::map<std::string, RPCStockCodeInfo> stockTable;
        std::map<std::string, std::string> byExchangeCode;
        int64_t statusDate = 0;
        int status = 0;
        std::vector<MarketInitFunc> waiting;  // re-initialisations waiting for the lists
        bool datesAsked = false, stocksAsked = false;
    };
    void ask(const net::RPCClientPtr& client, const std::string& market, bool dates);
    // Under m_mutex: "" when the market names no file of its own.
    std::string localListPath(const std::string& market, bool dates) const;
    bson::BSONObj readLocalList(const std::string& market, bool dates) const;
    void keepLocalList(const std::string& market, bool dates, const bson::BSONObj& list) const;
    static void fillDates(Market& mk, const bson::BSONObj& dates);
    static void fillStocks(Market& mk, const bson::BSONObj& stocks);
    void onList(const std::string& market, bool dates, const bson::BSONObj& result, const bson::BSONObj& error);
    net::RPCClientPtr clientOf(const std::string& address) const;

    mutable std::mutex m_mutex;
    boost::shared_ptr<utils::Configuration> m_config;
    net::RPCClientPtr m_client, m_backup;
    QSDataImpPtr m_qs;
    InitFunc m_init;
    std::string m_appDataPath;
    int m_nUseLocal = 0;
    bool m_bInit = false;
    bool m_bFromNet = false;
    std::vector<std::string> m_marketOrder;
    std::map<std::string, Market> m_markets;
    std::string m_connectedAddress;
};
typedef boost::shared_ptr<DataCenter> DataCenterPtr;

// The process's data centre.
DataCenterPtr getDataCenterInstance();

}  // namespace se
