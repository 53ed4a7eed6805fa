/*
 * Starts the quote server, serves its clients and takes it down again. The start connects to the
 * upstream proxies, has the data centre load its lists, waits until nothing is missing and only
 * then opens the port. Client calls arrive through a function table: list requests are answered
 * from the data centre's cache or forwarded upstream, subscriptions and reloads go to the
 * subscription manager. The server, manager and data centre are shared by all handlers, so the
 * order of set-up and shutdown matters.
 */
#include "Pricewell/QuoterApp.h"

#include <cstdio>
#include <iostream>

#include <boost/asio/post.hpp>
#include <boost/bind/bind.hpp>

#include "Pricewell/ConnectWatch.h"
#include "Pricewell/DataSourceManager.h"
#include "Pricewell/LogText.h"
#include "Pricewell/LuaConfig.h"
#include "Pricewell/MarketCodes.h"
#include "daemonclient/CDaemonClient.h"
#include "toolbox/Clock.h"
#include "toolbox/Configuration.h"
#include "toolbox/DateTime.h"
#include "toolbox/LogCenter.h"
#include "toolbox/StringUtil.h"
#include "wirelay/RPCClient.h"
#include "wirelay/RPCEngine.h"
#include "wirelay/RPCServer.h"

namespace pricewell {

namespace {
// The default upstream; init gives up without it, while the backup below may be missing.
const char* const kProxy = "proxy";
const char* const kProxyBackup = "proxy_backup";
const char* const kAddrFile = "../userdata/addr.xml";
const char* const kAppDataPath = "../userdata";
const char* const kServerTag = "pricewell";
const char* const kStockListStatus = "stockListStatus";
const char* const kRefreshTradeDateList = "refreshTradeDateList";
const int kDaemonOn = 1;
const int64_t kMsPerSecond = 1000;
// (logger, appender) of the three log files that [log] "roll_date" dates.
const std::pair<const char*, const char*> kDatedLogs[] = {{"pricewell", "fa"}, {"RIRezOver", "fa1"}, {"YVDbgFile", "fa2"}};

// A document with one null member, for a notification that has nothing to say beyond its name.
bson::BSONObj nullDocument() {
    bson::BSONObjBuilder b;
    b.appendNull("");
    return b.obj();
}
}  // namespace

QuoterApp::QuoterApp(net::RPCEngine* engine, const se::DataCenterPtr& center) : m_engine(engine), m_center(center) {}

// init also stops the manager on its ways out, so stop has to bear being called a second time.
QuoterApp::~QuoterApp() {
    if (m_manager) m_manager->stop();
}

// Runs the whole life of the server: it returns only after the engine has ended or the start was
// given up. Each part is set up before the one that calls it, so the steps cannot be reordered
// freely.
void QuoterApp::init(const boost::shared_ptr<utils::Configuration>& config, LuaConfig* lua) {
    m_config = config;
    m_engine->init(config);
    // Available once the engine is initialised; onConnected posts its work here.
    m_strand = m_engine->getDisPatcherStrand();
    if (config->readInt("log", "roll_date", 0) != 0) datedLogFiles();
    m_server = m_engine->createRPCServer(config->read("server", "tag"));
    m_manager.reset(new MdQuoterManager(config, m_server, m_center, m_engine->getIOService()));
    // The factory must be in place before the next call, which makes the modules with it.
    m_manager->setVssFactory(m_vssFactory);
    m_manager->init(lua);

    boost::shared_ptr<se::DataHelper> helper(new se::DataHelper);
    net::RPCClientPtr proxy = m_engine->createClient(kProxy);
    net::RPCClientPtr backup = m_engine->createClient(kProxyBackup);
    // Without the default proxy there is nothing to load lists from, so the manager made above is
    // stopped and the port stays closed.
    if (!proxy) {
        YV_LOG_ERROR(boost::format("no default proxy connection"));
        m_engine->writeLogFormat("initlialize", utils::LLV_ERROR, "配置文件中没有默认的proxy地址，程序将主动退出");
        m_manager->stop();
        return;
    }
    // The notification functions hold the manager by shared pointer, so a push that comes late
    // still finds it alive.
    MdQuoterManagerPtr manager = m_manager;
    auto bindNotifications = [&](const net::RPCClientPtr& client) {
        // Taken now and carried along, so the log can tell which of the two servers sent a push.
        const std::string address = client->remoteAddress();
        client->setNotificationFunc([manager, address](const std::string& name, const bson::BSONObj& params) {
            manager->onNotification(name, params, address);
        });
        helper->addClient(address, client);
    };
    // Bound before the data centre starts asking, so a market status pushed during loading already
    // reaches the manager.
    bindNotifications(proxy);
    m_center->setUseLocalData(config->readInt("app", "uselocaldata", 0));
    m_center->setRPCClient(proxy);
    if (backup) {
        bindNotifications(backup);
        m_center->setBackupClient(backup);
    }
    m_center->setConfig(config);
    m_qs.reset(new se::QSDataImp(helper, config));
    m_qs->setMarketQuoterCacheMode(false);
    m_qs->initLRUCache(config);
    m_center->setQsPtr(m_qs);
    // Registered before m_center->init so that a refresh during loading is not missed. It holds a
    // bare pointer to this object, which must therefore outlive the centre's callbacks.
    m_center->registerInitCallback(boost::bind(&QuoterApp::onInitCallback, this, boost::placeholders::_1,
                                               boost::placeholders::_2));
    m_center->setAppDataPath(kAppDataPath);
    // A failure in here is logged and does not end the start: the wait below goes on and asks
    // again for what is missing.
    try {
        m_center->init(true);
        se::DataCenterPtr center = m_center;
        for (const net::RPCClientPtr& c : {proxy, backup}) {
            // The backup may be null and is still in the list.
            if (!c) continue;
            const std::string address = c->remoteAddress();
            // Every connection made is told: the lists are asked for again after a loss.
            m_connectWatches.push_back(ConnectWatch::start(c, m_engine->getIOService(),
                [center, address](const bson::BSONObj& r, const bson::BSONObj& e, int) {
                    // Holds the centre rather than this object, so the watch does not depend on
                    // the application's life.
                    center->onConnected(r, e, address);
                }));
        }
    } catch (...) {
        YV_LOG_ERROR(boost::format("exception in init trade date list and stock code list"));
        m_engine->writeLogFormat("initlialize", utils::LLV_ERROR, "初始化交易日列表和合约列表时出现未知异常");
    }
    // False means the engine was stopped during the wait, not that time ran out.
    if (!waitForDataCenter()) {
        m_manager->stop();
        return;
    }
    // Connections and mirrors start only now, because they work with the lists that were just
    // waited for.
    m_manager->postInit();

    const bool daemon = config->readInt("app", "daemon", 0) == kDaemonOn;
    if (daemon) {
        zavodurez::CDaemonClient* dc = zavodurez::CDaemonClient::instance();
        dc->init(kAddrFile);
        dc->start();
        if (dc->waitConnected())
            YV_LOG_INFO(boost::format("Connected Daemon"));
        else
            YV_LOG_ERROR(boost::format("Wait for daemon to start timeout, quit."));
    }
    // Set before the server starts, so the first client finds every function in place.
    m_server->setFuncTable(registerFuncTable());
    m_server->start(true);
    m_bServing = true;
    if (daemon) {
        // Registered only now that it serves: the daemon hands this address out from here on.
        const std::string address = m_server->listenAddress() + ":" + std::to_string(m_server->port());
        zavodurez::CDaemonClient::instance()->emit_registerServer(kServerTag, address, Daemon::SuccessCallback());
    }
    const std::string listening = m_server->listenAddress() + ":" + std::to_string(m_server->port());
    YV_LOG_INFO(boost::format("************server started*************, listening on %1%") % listening);
    m_engine->writeLogFormat("initlialize", utils::LLV_INFO, "程序初始化完毕，开始监听端口");
    std::cout << "**************server started************\nlistening on " << listening << "\n" << std::flush;
    // Blocks here for as long as the server runs; the lines below are the shutdown.
    m_engine->join();
    m_bServing = false;
    // The table's entries hold a bare pointer to the manager, so they are taken away before it is
    // stopped.
    m_server->setFuncTable(net::RPCFuncTable());
    m_manager->stop();
}

void QuoterApp::datedLogFiles() {
    char suffix[16];
    // Padded to eight digits, which fits the buffer with its closing zero.
    std::snprintf(suffix, sizeof suffix, "%08d", utils::d8_secondToDate(utils::currentSeconds()));
    // Old dated files go before today's date is taken on.
    for (const auto& pair : kDatedLogs) utils::removeOldAppendedFiles(pair.first, pair.second, suffix);
    for (const auto& pair : kDatedLogs) utils::appendLogFileName(pair.first, pair.second, suffix);
}

// Looks once a second whether the data centre still lacks something. There is no time limit: it
// ends with true when nothing is missing or with false when the engine stops. The first look comes
// before the first sleep, so a centre that is ready costs no delay.
bool QuoterApp::waitForDataCenter() {
    double lastReport = utils::clockMSec();
    for (;;) {
        std::string waiting = m_center->waitingFor();
        if (waiting.empty()) return true;
        // The clock counts milliseconds and the interval is in seconds, hence the factor. Counting
        // starts on entry, so the first report comes after one full interval.
        if (utils::clockMSec() - lastReport >= kWaitReportSeconds * kMsPerSecond) {
            lastReport = utils::clockMSec();
            YV_LOG_INFO(boost::format("start-up waits for %1%") % waiting);
            // Asks again with each report, since an earlier request may have been lost with its
            // connection.
            m_center->requestMissing();
        }
        utils::sleep(1.0);
        if (!m_engine->isRunning()) return false;
    }
}

// Maps each call name to its handler. The entries hold bare pointers to this object and to the
// manager, so m_manager must exist before and the table must be cleared before either goes.
net::RPCFuncTable QuoterApp::registerFuncTable() {
    using boost::placeholders::_1;
    using boost::placeholders::_2;
    using boost::placeholders::_3;
    net::RPCFuncTable t;
    MdQuoterManager* m = m_manager.get();
    t[net::FUNC_ON_ERROR] = boost::bind(&QuoterApp::onError, this, _1, _2, _3);
    t[net::FUNC_ON_CONNECTED] = boost::bind(&QuoterApp::onConnected, this, _1, _2, _3);
    t["login"] = boost::bind(&QuoterApp::login, this, _1, _2, _3);
    t["requestByCount"] = boost::bind(&QuoterApp::requestByCount, this, _1, _2, _3);
    t["unRequest"] = boost::bind(&QuoterApp::unRequest, this, _1, _2, _3);
    t["requestByDaily"] = boost::bind(&QuoterApp::requestByDaily, this, _1, _2, _3);
    t["requestTradedatelist"] = boost::bind(&QuoterApp::requestTradedatelist, this, _1, _2, _3);
    // From here on the calls go directly to the manager, without passing through this class.
    t["subscribeByCount"] = boost::bind(&MdQuoterManager::subscribe, m, _1, _2, _3, true);
    t["unsubscribe"] = boost::bind(&MdQuoterManager::unsubscribe, m, _1, _2, _3, true);
    t["subscribeStatus"] = boost::bind(&MdQuoterManager::subscribeStatus, m, _1, _2, _3);
    t["subscribeQuotesMirror"] = boost::bind(&MdQuoterManager::subscribeQuoteMirror, m, _1, _2, _3);
    t["unsubscribeQuotesMirror"] = boost::bind(&MdQuoterManager::unsubscribeQuoteMirror, m, _1, _2, _3);
    t["reloadConfig"] = boost::bind(&MdQuoterManager::reloadConfig, m, _1, _2, _3);
    t["reload"] = boost::bind(&MdQuoterManager::reload, m, _1, _2, _3);
    return t;
}

bson::BSONObj QuoterApp::onError(const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn) {
    YV_LOG_WARN(boost::format("client disconnect, msg = %1%, conn = %2%") % logText(params) % conn->peerAddress());
    m_manager->onConnectionError(seq, conn);
    return bson::BSONObj();
}

// Answers at once and sends the market statuses later from the strand. The posted work holds the
// manager and the connection, so both still exist when it runs.
bson::BSONObj QuoterApp::onConnected(const bson::BSONObj&, long long, const net::NetConnectionPtr& conn) {
    YV_LOG_INFO(boost::format("client connect, conn = %1%") % conn->peerAddress());
    MdQuoterManagerPtr manager = m_manager;
    boost::asio::post(*m_strand, [manager, conn] { manager->onConnected(conn); });
    return bson::BSONObj();
}

// The client sends the digest of the password, never compared with the plain one: the configured
// password is digested here first. An empty configured user refuses everyone. The result is 0 on
// success, otherwise kLoginRefused.
bson::BSONObj QuoterApp::login(const bson::BSONObj& params, long long, const net::NetConnectionPtr& conn) {
    YV_LOG_INFO(boost::format("receive login, param = %1%, conn = %2%") % logText(params) % conn->peerAddress());
    const std::string user = m_config->read("login", "user");
    const std::string digest = loginPasswordDigest(m_config->read("login", "password"));
    const bool ok = !user.empty() && stringField(params, "user") == user &&
                    net::sameSecret(stringField(params, "pass"), digest);
    // Whole seconds times 1000: the client gets milliseconds, in steps of a second.
    const long long time = utils::currentSeconds() * kMsPerSecond;
    return BSON("result" << (ok ? 0 : kLoginRefused) << "time" << time);
}

// Sent right after a list, with 1 when the centre's getFromNet() is true and 0 when not.
void QuoterApp::sendStockListStatus(const net::NetConnectionPtr& conn) {
    net::RPCServer::sendNotification(BSON("status" << (m_center->getFromNet() ? 1 : 0)), kStockListStatus, conn, 0);
}

// Passes a request to the upstream and returns without waiting. The callback later sends the reply
// under the client's own seq, followed by the list status. logLine has to hold exactly two places,
// the peer and the size, because boost::format throws on a mismatch.
void QuoterApp::forwardUpstream(const std::string& name, const bson::BSONObj& params, long long seq,
                                const net::NetConnectionPtr& conn, const char* logLine) {
    net::RPCClientPtr client = m_center->getRPCClient();
    if (!client) return;
    // The callback holds the centre and not this object, as the reply may come at any later time.
    se::DataCenterPtr center = m_center;
    std::string line = logLine;
    client->emitRequest(name, params, [center, seq, conn, line](const bson::BSONObj& r, const bson::BSONObj&, int) {
        YV_LOG_DEBUG(boost::format(line) % conn->peerAddress() % r.objsize());
        net::RPCServer::sendData(r, seq, conn);
        net::RPCServer::sendNotification(BSON("status" << (center->getFromNet() ? 1 : 0)), kStockListStatus, conn, 0);
    });
}

// Serves two requests under one name: with "traderDate" the client wants the trade date list,
// without it a series, which is the manager's work. Answers go out through sendData, so the
// returned document stays empty.
bson::BSONObj QuoterApp::requestByCount(const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn) {
    if (!params.hasField("traderDate")) {
        m_manager->requestByCount(params, seq, conn);
        return bson::BSONObj();
    }
    YV_LOG_INFO(boost::format("[init]%1%: %2%, %3%") % "pricewell::QuoterApp::requestByCount" % logText(params) %
                conn->peerAddress());
    const std::string market = stringField(params, "market");
    bson::BSONObj list = m_center->getTraderDateListFromCache(market);
    // Nothing in the cache for this market: the upstream is asked and its reply goes straight to
    // the client.
    if (net::isEmptyDoc(list)) return requestTradedatelist(params, seq, conn);
    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_DEBUG, "[init]send trade date list to %s, market = %s, obj size = %d",
              conn->peerAddress().c_str(), market.c_str(), list.objsize());
    net::RPCServer::sendData(list, seq, conn);
    sendStockListStatus(conn);
    return bson::BSONObj();
}

bson::BSONObj QuoterApp::unRequest(const bson::BSONObj& params, long long, const net::NetConnectionPtr&) {
    // A series request runs to its end: nothing is cancelled.
    quoter::TSMetaInfo meta;
    if (params["meta"].type() == bson::Object) meta.bsonValueFromObj(params["meta"].embeddedObject());
    return bson::BSONObj();
}

// The stock list of one market, from the cache if it is there, otherwise from the upstream. On
// both ways the client gets the list first and the list status after it.
bson::BSONObj QuoterApp::requestByDaily(const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn) {
    YV_LOG_INFO(boost::format("[init]%1% : %2%, %3%") % "pricewell::QuoterApp::requestByDaily" % logText(params) %
                conn->peerAddress());
    const std::string market = stringField(params, "market");
    bson::BSONObj list = m_center->getStockListFromCache(market);
    if (net::isEmptyDoc(list)) {
        forwardUpstream("requestByDaily", params, seq, conn, "[init]send stock list to %1%, obj size = %2%");
        return bson::BSONObj();
    }
    YV_LOG_DEBUG(boost::format("[init]send stock list to %1%, market = %2%, obj size = %3%") % conn->peerAddress() %
                 market % list.objsize());
    net::RPCServer::sendData(list, seq, conn);
    sendStockListStatus(conn);
    return bson::BSONObj();
}

// Skips the cache. The upstream is asked under the name "requestByCount", not the client's own
// call name, with the parameters unchanged. It is also the fallback of requestByCount when its
// cache is empty.
bson::BSONObj QuoterApp::requestTradedatelist(const bson::BSONObj& params, long long seq,
                                              const net::NetConnectionPtr& conn) {
    forwardUpstream("requestByCount", params, seq, conn, "[init]send trade date list to %1%, obj size = %2%");
    return bson::BSONObj();
}

// Passes on only the refresh of the trade dates. The notification carries no list, so a client
// that wants the new dates has to request them.
void QuoterApp::onInitCallback(int code, const std::string& message) {
    if (code != se::DataCenter::EVENT_TRADE_DATES_REFRESHED) return;
    YV_LOG_INFO(boost::format("send refreshTradeDateList notifacation to clients, msg = %1%") % message);
    if (m_server) m_server->sendNotification(nullDocument(), kRefreshTradeDateList);
}

}  // namespace pricewell
