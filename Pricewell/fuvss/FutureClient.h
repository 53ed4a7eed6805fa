#pragma once
// One connection of the futures source to a market-data front: it owns one API object, logs
// in with the broker, investor and password of its connection, keeps a counted set of the
// codes it was asked for (they survive reconnections and are sent again after every login,
// one a call, 5 ms apart), and hands every depth record to its module.
//
// Threads: start, stop, subscribe and unsubscribe run on the module's main loop; the
// callbacks on the API object's thread. m_mutex guards the code map and the API pointer; it is
// never held while the API object is released (whose thread may be waiting for it).
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "Pricewell/CTPConnInfo.h"
#include "Pricewell/futuresbase/FrontKit.h"
#include "mdapi/MdApi.h"

namespace utils {
class Configuration;
}

namespace mdquoter {
namespace fuvss {

class FutureVss;
typedef boost::shared_ptr<CThostFtdcDepthMarketDataField> DepthRecordPtr;

// The legs of a combination code "<prefix> <leg1>&<leg2>" (no blank: the prefix is empty).
void splitCombination(const std::string& code, std::string& leg1, std::string& leg2);

class FutureClient : public CThostFtdcMdSpi, public boost::enable_shared_from_this<FutureClient> {
public:
    typedef boost::function<void(const DepthRecordPtr&)> DataCallback;
    // The directory under which flow directories and the lock file live.
    static const char* const kDefaultUserData;

    FutureClient(const std::string& logger, const boost::shared_ptr<utils::Configuration>& config);
    ~FutureClient() override;

    void setDataCallback(const DataCallback& callback) { m_callback = callback; }
    void init(const CTPConnInfo& connection, FutureVss* module);
    void setPlatformId(int id) { m_nPlatformId.store(id); }

    void start();
    void stop();
    void subscribe(const std::vector<std::string>& codes);
    void unsubscribe(const std::vector<std::string>& codes);

    bool started() const { return m_bStarted.load(); }
    bool loggedIn() const { return m_bLoggedIn.load(); }
    int subscriptionCount(const std::string& code) const;
    const CTPConnInfo& connection() const { return m_connection; }

    void OnFrontConnected() override;
    void OnFrontDisconnected(int reason) override;
    void OnHeartBeatWarning(int seconds) override;
    void OnRspUserLogin(MdUserLoginReply* reply, CThostFtdcRspInfoField* info, int requestId, bool last) override;
    void OnRspError(CThostFtdcRspInfoField* info, int requestId, bool last) override;
    void OnRspSubMarketData(CThostFtdcSpecificInstrumentField* instrument, CThostFtdcRspInfoField* info, int requestId,
                            bool last) override;
    void OnRspUnSubMarketData(CThostFtdcSpecificInstrumentField* instrument, CThostFtdcRspInfoField* info,
                              int requestId, bool last) override;
    void OnRtnDepthMarketData(CThostFtdcDepthMarketDataField* record) override;

private:
    struct NoExtra {};
    typedef futures::CodeCounts<NoExtra> Codes;

    // False when no API object could be made (the client stays stopped and is started again).
    bool createApi();
    void subscribeArbitrage(const std::string& code);
    void subscribeOne(const std::string& code);
    // Under m_mutex.
    void SubscribeMarketData(const std::string& code);
    // Sends every code of the map, one a call, 5 ms apart.
    void subscribeCached();
    std::vector<std::string> expand(const std::vector<std::string>& codes) const;
    void warnBoth(const std::string& text);

    boost::shared_ptr<utils::Configuration> m_config;
    std::string m_logger;
    CThostFtdcMdApi* m_api = nullptr;
    Codes m_subscriptions;
    int m_nFrontIndex = -1;
    DataCallback m_callback;
    FutureVss* m_module = nullptr;
    CTPConnInfo m_connection;
    std::atomic<bool> m_bStarted{false};
    std::atomic<bool> m_bLoggedIn{false};
    int m_nArbitrage = 0;
    std::atomic<int> m_nPlatformId{0};
    mutable std::mutex m_mutex;
};
typedef boost::shared_ptr<FutureClient> FutureClientPtr;

}  // namespace fuvss
}  // namespace mdquoter
