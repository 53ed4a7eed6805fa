#pragma once
// One connection of the second futures source to a market-data front. It owns one API object
// and its (exchange, code) extension, logs in with the connection's broker, investor and
// password, keeps a counted map of the codes it was asked for (with the market each came
// with; it survives restarts and is sent again after every login, in batches of 20) and hands
// every depth record to its module.
//
// A connection that has not logged in within the connection timeout (30 s; [v8tfuvss]
// connect_timeout_ms) is restarted, and so is one after every drop and every error answer: a
// restart releases the API object and makes a new one on the next front address.
//
// Threads: start, stop, subscribe, unsubscribe, the timer and the restarts run on the event
// loop given at construction (the module's main loop); the callbacks on the API object's
// thread, which posts its restarts to the loop. m_mutex guards the code map and the API and
// extension pointers; it is never held while an API object's callbacks are registered or
// unregistered (its callbacks take it under the object's own lock). API objects
// are released on threads of their own; waitForReleases() waits for them.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "Pricewell/CTPConnInfo.h"
#include "Pricewell/futuresbase/FrontKit.h"
#include "mdapi/KingstarMdApi.h"

namespace utils {
class Configuration;
}

namespace mdquoter {
namespace v8tfuvss {

class V8tFutureVss;
typedef boost::shared_ptr<KingstarAPI::CThostFtdcDepthMarketDataField> KsDepthRecordPtr;
// (market, code)
typedef std::pair<std::string, std::string> MarketCode;

class V8tFutureClient : public KingstarAPI::CThostFtdcMdSpi,
                        public KingstarAPI::CKSVocMdSpi,
                        public boost::enable_shared_from_this<V8tFutureClient> {
public:
    typedef boost::function<void(const KsDepthRecordPtr&)> DataCallback;
    static const char* const kDefaultUserData;
    static constexpr int kConnectTimeoutMs = 30000;
    // Records of one extension call.
    static constexpr std::size_t kBatch = 20;

    V8tFutureClient(boost::asio::io_context& loop, const std::string& logger,
                    const boost::shared_ptr<utils::Configuration>& config);
    ~V8tFutureClient() override;

    void setDataCallback(const DataCallback& callback) { m_callback = callback; }
    // Set-up by the module, before start.
    void setConnection(const CTPConnInfo& connection) { m_connection = connection; }
    void setModule(V8tFutureVss* module) { m_module = module; }
    void clearSubscriptions();

    void start();
    void stop();
    void subscribe(const std::vector<MarketCode>& pairs);
    void unsubscribe(const std::vector<MarketCode>& pairs);

    bool started() const { return m_bStarted.load(); }
    bool loggedIn() const { return m_bLoggedIn.load(); }
    int subscriptionCount(const std::string& code) const;
    std::string subscriptionMarket(const std::string& code) const;
    const CTPConnInfo& connection() const { return m_connection; }
    // Restarts so far (timeouts, drops, error answers).
    int restarts() const { return m_nRestarts.load(); }
    // A connection timer is running (its wait not yet ended or cancelled and handled).
    bool timerPending() const { return m_nPendingWaits.load() > 0; }
    // Until every API object stopped so far is released.
    static void waitForReleases();

    void OnFrontConnected() override;
    void OnFrontDisconnected(int reason) override;
    void OnHeartBeatWarning(int seconds) override;
    void OnRspUserLogin(KingstarAPI::MdUserLoginReply* reply, KingstarAPI::CThostFtdcRspInfoField* info, int requestId,
                        bool last) override;
    void OnRspError(KingstarAPI::CThostFtdcRspInfoField* info, int requestId, bool last) override;
    void OnRspSubMarketData(KingstarAPI::CThostFtdcSpecificInstrumentField* instrument,
                            KingstarAPI::CThostFtdcRspInfoField* info, int requestId, bool last) override;
    void OnRspUnSubMarketData(KingstarAPI::CThostFtdcSpecificInstrumentField* instrument,
                              KingstarAPI::CThostFtdcRspInfoField* info, int requestId, bool last) override;
    void OnRtnDepthMarketData(KingstarAPI::CThostFtdcDepthMarketDataField* record) override;
    void OnRspSubKSMarketData(KingstarAPI::CKSSpecificInstrumentField* instrument,
                              KingstarAPI::CThostFtdcRspInfoField* info, int requestId, bool last) override;
    void OnRspUnSubKSMarketData(KingstarAPI::CKSSpecificInstrumentField* instrument,
                                KingstarAPI::CThostFtdcRspInfoField* info, int requestId, bool last) override;

private:
    // Each vendor code with the market it first came with.
    typedef futures::CodeCounts<std::string> Codes;
    bool createApi();
    void onTimer(const boost::system::error_code& ec);
    // On the loop, unless the API object that asked for it was replaced meanwhile.
    void postRestart(const char* who);
    void restart(const char* who);
    // Under m_mutex.
    void SubscribeKSMarketData(const std::vector<MarketCode>& pairs);
    void subscribeCached();
    void logSubAnswer(const char* callback, const char* what, const char* code, KingstarAPI::CThostFtdcRspInfoField* info,
                      bool haveInstrument);

    boost::shared_ptr<utils::Configuration> m_config;
    std::string m_logger;
    KingstarAPI::CThostFtdcMdApi* m_api = nullptr;
    KingstarAPI::CKSVocMdApi* m_extension = nullptr;
    Codes m_subscriptions;
    boost::asio::io_context& m_loop;
    boost::asio::steady_timer m_timer;
    int m_nFrontIndex = -1;
    DataCallback m_callback;
    V8tFutureVss* m_module = nullptr;
    CTPConnInfo m_connection;
    std::atomic<bool> m_bStarted{false};
    std::atomic<bool> m_bLoggedIn{false};
    int m_nTimeoutMs = kConnectTimeoutMs;
    // Which API object is the current one, and which one logged in last.
    std::atomic<uint64_t> m_nGeneration{0};
    std::atomic<uint64_t> m_nLoginGeneration{0};
    std::atomic<int> m_nRestarts{0};
    std::atomic<int> m_nPendingWaits{0};
    mutable std::mutex m_mutex;
};
typedef boost::shared_ptr<V8tFutureClient> V8tFutureClientPtr;

}  // namespace v8tfuvss
}  // namespace mdquoter
