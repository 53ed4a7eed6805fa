#pragma once
// The quote server's application: the start-up sequence from the parsed configuration to
// serving (engine, server, subscription manager, upstream clients bound to the data centre,
// the wait for the data centre, the daemon, the function table), and the application's own
// remote functions (connection events, "login", the trading-day and instrument lists).
//
// Configuration read here: [log] "roll_date"; [server] "tag"; [app] "uselocaldata", "daemon"; the client
// sections "proxy" and "proxy_backup"; [login] "user" and "password" (clear, or its 40-digit
// SHA-1 digest), the credentials a client's "login" is checked against (none configured:
// every login is refused).
#include <atomic>
#include <memory>
#include <vector>
#include <string>

#include <boost/asio/io_context_strand.hpp>
#include <boost/shared_ptr.hpp>

#include "Pricewell/IVssManager.h"
#include "Pricewell/MdQuoterManager.h"
#include "feedline/DataCenter.h"
#include "wirelay/WireDefs.h"

namespace utils {
class Configuration;
}
namespace net {
class RPCEngine;
}

namespace pricewell {

class LuaConfig;

class QuoterApp {
public:
    // Seconds between the lines that say what the start-up still waits for.
    static constexpr int kWaitReportSeconds = 5;
    // Result of a refused "login".
    static constexpr int kLoginRefused = 1;

    QuoterApp(net::RPCEngine* engine, const se::DataCenterPtr& center);
    ~QuoterApp();

    void setVssFactory(const VssManagerFactory& factory) { m_vssFactory = factory; }
    // The start-up sequence; returns once the engine has stopped, or at once without a
    // "proxy" client.
    void init(const boost::shared_ptr<utils::Configuration>& config, LuaConfig* lua);

    net::RPCFuncTable registerFuncTable();

    bson::BSONObj onError(const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn);
    bson::BSONObj onConnected(const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn);
    bson::BSONObj login(const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn);
    bson::BSONObj requestByCount(const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn);
    bson::BSONObj unRequest(const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn);
    bson::BSONObj requestByDaily(const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn);
    bson::BSONObj requestTradedatelist(const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn);
    void onInitCallback(int code, const std::string& message);

    MdQuoterManagerPtr manager() const { return m_manager; }
    // True from the moment the server accepts calls until the run ends.
    bool serving() const { return m_bServing.load(); }
    net::RPCServerPtr server() const { return m_server; }

private:
    void forwardUpstream(const std::string& name, const bson::BSONObj& params, long long seq,
                         const net::NetConnectionPtr& conn, const char* logText);
    void sendStockListStatus(const net::NetConnectionPtr& conn);
    // False when the engine was stopped meanwhile.
    bool waitForDataCenter();
    // [log] "roll_date": today's date in the names of the three log files.
    void datedLogFiles();

    net::RPCEngine* m_engine;
    se::DataCenterPtr m_center;
    boost::shared_ptr<utils::Configuration> m_config;
    net::RPCServerPtr m_server;
    MdQuoterManagerPtr m_manager;
    boost::shared_ptr<boost::asio::io_context::strand> m_strand;
    VssManagerFactory m_vssFactory;
    se::QSDataImpPtr m_qs;
    std::atomic<bool> m_bServing{false};
    // The connections of the two upstream clients, told to the data centre.
    std::vector<std::shared_ptr<class ConnectWatch>> m_connectWatches;
};

// The program: splits the command line at every single blank and starts as it says; always 0.
int quoterMain(const std::string& commandLine);

}  // namespace pricewell
