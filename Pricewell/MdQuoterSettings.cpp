// The settings side of the subscription manager: the platforms it serves, "reloadConfig",
// "reload", the upstream's market-status notifications and the status sent to new clients.
#include <cstdlib>

#include <boost/asio/post.hpp>

#include "Pricewell/LogText.h"
#include "Pricewell/LuaConfig.h"
#include "Pricewell/MarketCodes.h"
#include "Pricewell/MdQuoterManager.h"
#include "recstore/records/CTPConnInfo.h"
#include "toolbox/Configuration.h"
#include "toolbox/DecimalText.h"
#include "toolbox/LogCenter.h"
#include "toolbox/StringUtil.h"
#include "toolbox/YVError.h"
#include "wirelay/RPCEngine.h"
#include "wirelay/RPCServer.h"

namespace pricewell {

namespace {
// Section of the configuration that holds the server's own switches, read by init, postInit and
// onMarketInit.
const char* const kApp = "app";
const char* const kLocalHost = "127.0.0.1";
// Lua function that init asks for a module's configuration, with the platform's text as argument.
const char* const kModuleConfigFunction = "getSfitMdquoterConfig";
// Used both ways: the upstream event that onNotification acts on and the name under which
// onConnected tells a new client.
const char* const kMarketStatus = "onMarketStatus";
const char* const kSuccess = "success";
// The answers are texts, not numbers: a caller compares "success" with "0" or "1".
const char* const kRefused = "0";
const char* const kDone = "1";
// Market status the data centre does not re-initialise for.
const int kStatusNoReinit = 2;
// Statuses a new client is told of at once.
const int kStatusesToNewClients[] = {4, 5, 6};
const std::vector<std::string> kStockMarkets = {"SH", "SZ"};
const std::vector<std::string> kFuturesMarkets = {"SF", "DF", "ZF", "IF"};

net::RPCEngine* engine() { return net::RPCEngine::instance(); }

// A double is refused even when it is whole, so 1111.0 sent for an integer member counts as wrong.
bool isIntegerElement(const bson::BSONElement& e) { return e.type() == bson::NumberInt || e.type() == bson::NumberLong; }

// A connection entry of "reload" whose members are of their kinds; a wrong one is an error of
// the caller, not an entry without addresses (which would drop every upstream client).
void checkConnectionInfo(const bson::BSONElement& e, int index) {
    // The position goes into each message, so the caller of a list with several entries learns
    // which one failed, counted from 0.
    const std::string where = "reload: infos[" + std::to_string(index) + "] ";
    if (e.type() != bson::Object) throw utils::YVError(-1, where + "is not a document");
    bson::BSONObj o = e.embeddedObject();
    // Only a member that is present can be of the wrong kind; a missing one passes and keeps its
    // default in readConnectionInfo.
    for (const char* k : {"type", "pid"})
        if (o.hasField(k) && !isIntegerElement(o[k])) throw utils::YVError(-1, where + k + " is not an integer");
    for (const char* k : {"name", "name_zh", "brokerId", "investorId", "password"})
        if (o.hasField(k) && o[k].type() != bson::String) throw utils::YVError(-1, where + k + " is not a text");
    // A missing address list is accepted, but one sent as null is present and fails the next test.
    if (!o.hasField("addrs")) return;
    if (o["addrs"].type() != bson::Array) throw utils::YVError(-1, where + "addrs is not a list");
    for (bson::BSONObjIterator it(o["addrs"].embeddedObject()); it.more();)
        if (it.next().type() != bson::String) throw utils::YVError(-1, where + "addrs holds a value that is not a text");
}

// Turns one checked entry into a connection. Each integer is read with the value the new
// ConnectionInfo already holds as fallback, so a missing member leaves the default in place.
// reload runs checkConnectionInfo over the entries first.
quoter::ConnectionInfo readConnectionInfo(const bson::BSONObj& o) {
    quoter::ConnectionInfo info;
    info.type = static_cast<int>(intField(o, "type", info.type));
    info.platformId = static_cast<int>(intField(o, "pid", info.platformId));
    readStringField(info.name, o, "name");
    readStringField(info.nameZh, o, "name_zh");
    readStringField(info.brokerId, o, "brokerId");
    readStringField(info.investorId, o, "investorId");
    readStringField(info.password, o, "password");
    bson::BSONElement addrs = o["addrs"];
    // A missing "addrs" gives an element that is not an array, which leaves the address list
    // empty.
    if (addrs.type() == bson::Array) {
        for (bson::BSONObjIterator it(addrs.embeddedObject()); it.more();) {
            std::string a;
            if (readStringElement(it.next(), a)) info.addrs.push_back(a);
        }
    }
    return info;
}
}  // namespace

// Fills the settings that init hands to every upstream manager, so it has to run before the
// platform loop. A switch is on only for exactly 1: a value of 2 reads as off. The four time
// settings keep the value already in m_clientConfig when the configuration lacks them.
void MdQuoterManager::readClientConfig() {
    const utils::Configuration& c = *m_config;
    const char* s = "client_proxy";
    m_clientConfig.tagTemplate = c.read(s, "tagTemplate");
    m_clientConfig.address = c.read(s, "address");
    m_clientConfig.isGetdAddressFromNameServer = c.readInt(s, "isGetdAddressFromNameServer", 0) == 1;
    m_clientConfig.isUsedAloneIO = c.readInt(s, "isUsedAloneIO", 0) == 1;
    m_clientConfig.timeoutSecond = c.readInt(s, "timeoutSecond", m_clientConfig.timeoutSecond);
    m_clientConfig.keepAliveCheckSecond = c.readInt(s, "keepAliveCheckSecond", m_clientConfig.keepAliveCheckSecond);
    m_clientConfig.reconnectSecond = c.readInt(s, "reconnectSecond", m_clientConfig.reconnectSecond);
    m_clientConfig.requestTimeoutSecond = c.readInt(s, "requestTimeoutSecond", m_clientConfig.requestTimeoutSecond);
    m_clientConfig.isUseSSL = c.readInt(s, "isUseSSL", 0) == 1;
    m_clientConfig.sslCaPath = c.read(s, "sslCaPath");
}

// Markets an upstream manager serves: 1111 gives SH and SZ, 1211 gives SHO. The fixed numbers are
// tried first. The futures list depends on m_nFutureWholeQuoter, so init must read that setting
// before it asks here. An empty result means no market is assigned.
std::vector<std::string> MdQuoterManager::marketsOfPlatform(int platform) const {
    switch (platform) {
        case 10000: case 1111: case 1112: return kStockMarkets;
        case 10001: case 1211: case 1212: return {"SHO"};
        case 10002: case 1311: case 1312: return {"NEEQ"};
        case 10003: case 1411: case 1412: return {"HGT"};
        default: break;
    }
    if (platform == -1 || platform >= kUpstreamLast)
        return m_nFutureWholeQuoter == 1 ? kFuturesMarkets : std::vector<std::string>();
    return {};
}

// Reads the switches, then makes one manager per configured platform and starts the worker thread
// last, when the maps are filled. The object must already be held by a shared pointer, because the
// upstream managers are given shared_from_this(). No connection is made from the settings here;
// that is left to postInit.
void MdQuoterManager::init(LuaConfig* lua) {
    const utils::Configuration& c = *m_config;
    const int islast = c.readInt(kApp, "islast", 1);
    m_bIslast = islast == 1;
    readClientConfig();
    m_nSubFromWholeQuoter = c.readInt(kApp, "subFromWholeQuoter", 0);
    m_nFutureWholeQuoter = c.readInt(kApp, "futurewholequoter", 0);
    m_reloadIpPrefix = c.read(kApp, "reloadipprefix");
    const std::vector<std::string> platforms = c.readVector("platforms", "platforms", ",");
    YV_LOG_INFO(boost::format("[config] islast = %1%, platforms = %2%") % islast % utils::joinString(platforms, ", "));
    for (const std::string& key : c.getProperties("vssFuncs")) m_vssFuncs[key] = c.read("vssFuncs", key);
    // Only a positive target makes an entry: a value of 0, a negative one or one that falls back
    // to 0 leaves the platform unmapped.
    for (const std::string& key : c.getProperties("chainConfig")) {
        int value = c.readInt("chainConfig", key, 0);
        if (value > 0) m_platformMap[std::atoi(key.c_str())] = value;
    }
    // Without a platform list no upstream manager is made at all, so getVssManager has at most
    // this one default module to find.
    if (platforms.empty()) {
        // One module manager, configured as the server itself is.
        boost::shared_ptr<utils::Configuration> own = m_config;
        IVssManagerPtr vss = m_vssFactory ? m_vssFactory(own, m_server) : IVssManagerPtr();
        if (vss) {
            vss->init(std::to_string(kDefaultVssPlatform), m_vssFuncs);
            m_vss[kDefaultVssPlatform] = vss;
        } else {
            YV_LOG_WARN(boost::format("no data-source module manager for platform %1%") % kDefaultVssPlatform);
        }
    }
    for (const std::string& text : platforms) {
        int id = 0;
        // The whole text has to be a number; a bad one ends init with an error instead of serving
        // a platform nobody asked for.
        if (!utils::parseDecimalInt(text, id)) throw utils::YVError(-1, "platform is not a decimal integer: " + text);
        // A platform listed twice, as in "1111,1111", gets one manager; the second mention is
        // passed over.
        if (m_upstreams.count(id) || m_vss.count(id)) continue;
        if (isUpstreamPlatform(id)) {
            DataSourceManagerPtr upstream(new DataSourceManager(m_config, m_center));
            upstream->setPlatformId(id);
            upstream->setRPCServer(m_server);
            // The upstream manager reports to this object, so the owner is set before the manager
            // enters the map and can be found.
            upstream->setOwner(shared_from_this());
            upstream->setClientConfig(m_clientConfig);
            upstream->setIOService(&m_upstreamIO);
            std::vector<std::string> markets = marketsOfPlatform(id);
            // The quote engine and its manager get the same list and have to agree on it.
            upstream->quoteEngine()->setMarkets(markets);
            upstream->setMarkets(markets);
            m_upstreams[id] = upstream;
        } else {
            boost::shared_ptr<utils::Configuration> cfg(new utils::Configuration);
            // Without a Lua configuration the module gets an empty one and runs on its defaults.
            if (lua) cfg->parse(lua->getConfig(kModuleConfigFunction, text));
            IVssManagerPtr vss = m_vssFactory ? m_vssFactory(cfg, m_server) : IVssManagerPtr();
            if (!vss) {
                // One platform without a module does not stop the others: the loop goes on with
                // the next.
                YV_LOG_WARN(boost::format("no data-source module manager for platform %1%") % text);
                continue;
            }
            vss->init(std::to_string(id), m_vssFuncs);
            m_vss[id] = vss;
        }
    }
    // The test keeps a second call from assigning to a running thread, which would end the
    // process.
    if (!m_worker.joinable()) m_worker = std::thread([this] { m_io.run(); });
}

// Second half of the start, called once the data centre has its lists. The two mirror switches are
// independent: "subFromWholeQuoter" concerns the upstream managers, "futurewholequoter" the
// modules, and either may be on alone.
void MdQuoterManager::postInit() {
    const utils::Configuration& c = *m_config;
    // Opens one connection from the configuration, so the server can start without waiting for a
    // "reload". Platform 1111 is taken when none is named.
    if (c.readInt("loadconfig", "usedefaultaddr", 0) == 1) {
        quoter::ConnectionInfo info;
        info.investorId = c.read("loadconfig", "user");
        info.password = c.read("loadconfig", "password");
        info.addrs.push_back(c.read("loadconfig", "remoteAdress"));
        reloadUpstream(c.readInt("loadconfig", "platformId", 1111), {info});
    }
    if (c.readInt(kApp, "subFromWholeQuoter", 0) == 1)
        for (auto& kv : m_upstreams) kv.second->initMirror();
    if (m_nFutureWholeQuoter == 1)
        for (auto& kv : m_vss) kv.second->initMirrors();
}

// A platform without an upstream manager is passed over silently; the callers decide whether that
// is worth a message.
void MdQuoterManager::reloadUpstream(int platform, const std::vector<quoter::ConnectionInfo>& infos) {
    if (DataSourceManagerPtr upstream = getDataSourceManager(platform)) upstream->init(infos);
}

// Decides by the caller's address text. The local host is admitted whatever the prefix, and an
// empty prefix admits nobody else.
bool MdQuoterManager::isAllowedReloadCaller(const std::string& host) const {
    if (host == kLocalHost) return true;
    // A host shorter than the prefix fails the comparison, so the index used below stays inside
    // the text.
    if (m_reloadIpPrefix.empty() || host.compare(0, m_reloadIpPrefix.size(), m_reloadIpPrefix) != 0) return false;
    // Whole address parts only: "10.1.2" admits 10.1.2.x, never 10.1.20.x.
    if (host.size() == m_reloadIpPrefix.size() || m_reloadIpPrefix.back() == '.') return true;
    return host[m_reloadIpPrefix.size()] == '.';
}

// True means turn away: both reload calls return the refusal on it before they log or read the
// parameters.
bool MdQuoterManager::refused(const net::NetConnectionPtr& conn, const char* what) const {
    if (isAllowedReloadCaller(conn->remoteHost())) return false;
    YV_LOG_WARN(boost::format("[config] %1% from invalid address, allowed: %2%") % what % m_reloadIpPrefix);
    return true;
}

// Replaces the connections of one platform. An upstream platform gets the converted "infos", a
// module gets the parameters as they came. Apart from a refusal or a module's error the answer is
// an empty document, unlike reload, which says "1".
bson::BSONObj MdQuoterManager::reloadConfig(const bson::BSONObj& params, long long, const net::NetConnectionPtr& conn) {
    // A refused caller leaves one line: the refusal.
    if (refused(conn, "reloadConfig")) return BSON(kSuccess << kRefused);
    const char* method = "pricewell::MdQuoterManager::reloadConfig";
    const std::string text = logText(params);
    YV_LOG_INFO(boost::format("[config] receive %1%, param = %2%, peerAddr= %3%") % method % text % conn->peerAddress());
    engine()->writeLogFormat("quoter", utils::LLV_INFO,
                             (boost::format("收到%1%操作, 参数： %2%, 发出操作的地址： %3%") % method % text %
                              conn->peerAddress()).str());
    // Mapped before the branch, so the choice of side and the manager lookup work with the same
    // number.
    const int p = mapPlatformId(platformIdOf(params));
    if (isUpstreamPlatform(p)) {
        std::vector<quoter::ConnectionInfo> infos;
        bson::BSONElement arr = params["infos"];
        if (arr.type() == bson::Array) {
            int index = 0;
            for (bson::BSONObjIterator it(arr.embeddedObject()); it.more(); ++index) {
                bson::BSONElement e = it.next();
                zavodurez::CTPConnInfo rec;
                // A wrong entry changes nothing: the caller is told and the upstream stays.
                if (e.type() != bson::Object || !rec.bsonValueFromObj(e.embeddedObject()))
                    throw utils::YVError(-1, "reloadConfig: infos[" + std::to_string(index) + "] is not a connection");
                // The platform comes from the request, not from the entry, so type and platformId
                // keep their defaults here.
                quoter::ConnectionInfo info;
                info.name = rec.name;
                info.nameZh = rec.name_zh;
                info.brokerId = rec.brokerId;
                info.investorId = rec.investorId;
                info.password = rec.password;
                info.addrs = rec.addrs;
                infos.push_back(info);
            }
        }
        // Runs only after every entry was converted, so the upstream gets the whole list or
        // nothing. A missing or empty list leaves its present connections alone.
        if (!infos.empty()) reloadUpstream(p, infos);
    } else if (IVssManagerPtr vss = getVssManager(p)) {
        // A refusal is told to the caller; an accepted reload answers nothing.
        bson::BSONObj answer = vss->reloadConfig(params, conn);
        if (answer.hasField("error")) return answer;
    }
    return bson::BSONObj();
}

// Like reloadConfig, but the platform is taken from the entries and success is said with "1". A
// request without entries gets an empty document, neither "0" nor "1".
bson::BSONObj MdQuoterManager::reload(const bson::BSONObj& params, long long, const net::NetConnectionPtr& conn) {
    if (refused(conn, "reload")) return BSON(kSuccess << kRefused);
    const std::string text = logText(params);
    YV_LOG_INFO(boost::format("[config] receive reload, address = %1%, param = %2%") % conn->peerAddress() % text);
    engine()->writeLogFormat("quoter", utils::LLV_INFO,
                             (boost::format("收到%1%操作, 参数： %2%, 发出操作的地址： %3%") %
                              "pricewell::MdQuoterManager::reload" % text % conn->peerAddress()).str());
    std::vector<quoter::ConnectionInfo> infos;
    bson::BSONElement arr = params["infos"];
    if (arr.type() == bson::Array) {
        int index = 0;
        // The first pass throws at the first wrong entry, before a manager is touched. The second
        // can then take each entry as a document without testing it again.
        for (bson::BSONObjIterator it(arr.embeddedObject()); it.more(); ++index) checkConnectionInfo(it.next(), index);
        for (bson::BSONObjIterator it(arr.embeddedObject()); it.more();)
            infos.push_back(readConnectionInfo(it.next().embeddedObject()));
    }
    // The lines below read the first entry, so an empty list has to leave here.
    if (infos.empty()) return bson::BSONObj();
    // The first entry's platform decides for the whole list. The mapped number is written back to
    // that entry, so the manager sees the platform it is filed under; later entries keep what the
    // caller sent.
    const int p = mapPlatformId(infos.front().platformId);
    infos.front().platformId = p;
    if (isUpstreamPlatform(p)) {
        reloadUpstream(p, infos);
    } else if (IVssManagerPtr vss = getVssManager(p)) {
        bson::BSONObj answer = vss->reloadWithAnswer(infos);
        if (answer.hasField("error")) return answer;
    } else {
        YV_LOG_ERROR(boost::format("empty vss manager, platformid = %1%") % p);
    }
    // Done: said apart from a refusal.
    return BSON(kSuccess << kDone);
}

// Receives the pushes of the proxy and of the backup, which may come at the same time, hence the
// lock. Every event is logged, but only a market status is acted on. The work itself is posted to
// the strand, so the lock is not held while the data centre changes its date.
void MdQuoterManager::onNotification(const std::string& name, const bson::BSONObj& params, const std::string& server) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::string text = logText(params);
    YV_LOG_INFO(boost::format("receive %1%, func = %2%, param = %3%, server = %4%") %
                "pricewell::MdQuoterManager::onNotification" % name % text % server);
    engine()->writeLogFormat("quoter", utils::LLV_INFO,
                             (boost::format("接收到消息推送，事件：%1%, 参数：%2%, 消息来自于服务器：%3%") % name % text %
                              server).str());
    if (name != kMarketStatus) return;
    std::string market = stringField(params, "market");
    const int status = static_cast<int>(intField(params, "status", 0));
    long long date = 0;
    int64Field(params, "date", date);
    YV_LOG_INFO(boost::format("[login]receive market status from proxy, market = %1%") % market);
    // From here the market is in the data centre's form, in which its status is looked up; a name
    // without such a form comes back empty and is dropped.
    market = exchangeToMarket(market);
    // A status the centre already holds is news of nothing, for example the same push arriving
    // over the backup after the centre has recorded the first.
    if (market.empty() || status == m_center->getMarketStatus(market) || status == kStatusNoReinit) return;
    // Weak, so a change still under way does not keep the manager alive; the callback does nothing
    // once it is gone.
    boost::weak_ptr<MdQuoterManager> weak = shared_from_this();
    // The document may point into the received message, which can be gone when the posted work
    // runs, so it is copied first.
    bson::BSONObj copy = params.getOwned();
    se::DataCenterPtr center = m_center;
    boost::asio::post(m_strand, [weak, center, market, status, date, name, copy] {
        // The answer comes through the callback, with a kind that reconnect sorts out. Posting to
        // one strand keeps two date changes from being started side by side.
        center->handleTradeDateChange(
            market,
            [weak, name, copy](int kind, const std::string& t) {
                if (auto self = weak.lock()) self->reconnect(kind, t, name, copy);
            },
            status, date);
    });
}

// Last step of a market status: runs when the data centre reports its re-initialisation done and
// skips every other kind. Mirrors are renewed before clients are told, so a client that reacts to
// the notification meets the renewed ones.
void MdQuoterManager::reconnect(int kind, const std::string&, const std::string& name, const bson::BSONObj& params) {
    if (kind != se::DataCenter::MARKET_REINIT_DONE) return;
    // The document still holds the market as the upstream sent it; the mirrors and the clients are
    // given the exchange form.
    const std::string market = marketToExchange(stringField(params, "market"));
    long long date = 0;
    int64Field(params, "date", date);
    const int status = static_cast<int>(intField(params, "status", 0));
    // Status 1 or 3 renews the mirrors and is passed on; status 4, for instance, is only passed
    // on.
    if (status == 1 || status == 3) onMarketInit(market);
    bson::BSONObj doc = BSON("market" << market << "date" << date << "status" << status);
    YV_LOG_INFO(boost::format("[notification] send Notification: %1%, market = %2%, date = %3%, status = %4%") % name %
                market % date % status);
    engine()->writeLogFormat("quoter", utils::LLV_INFO,
                             (boost::format("推送消息， 事件：%1%, 市场: %2%, 日期: %3%, 状态: %4%") % name % market % date %
                              status).str());
    if (m_server) m_server->sendNotification(doc, name);
}

// Tests the same two switches as postInit, so a renewal reaches only the side whose mirrors were
// started there.
void MdQuoterManager::onMarketInit(const std::string& market) {
    if (m_config->readInt(kApp, "subFromWholeQuoter", 0) == 1)
        for (auto& kv : m_upstreams) kv.second->onMarketInit(market);
    if (m_nFutureWholeQuoter == 1)
        for (auto& kv : m_vss) kv.second->onMarketInit(market);
}

// Brings a new client up to date, since it missed the earlier notifications. Each map entry holds
// the market and a pair of date and status.
void MdQuoterManager::onConnected(const net::NetConnectionPtr& conn) {
    for (const auto& kv : m_center->getMarketStatus()) {
        const int status = kv.second.second;
        bool tell = false;
        // Status 5 is in the list and is sent; status 1 is not, and the client hears of that
        // market at its next change.
        for (int s : kStatusesToNewClients) tell = tell || s == status;
        if (!tell) continue;
        // Same three members as the document in reconnect, with the date widened to 64 bits there
        // and here, so a client can read both alike.
        bson::BSONObj doc = BSON("market" << marketToExchange(kv.first) << "date"
                                          << static_cast<long long>(kv.second.first) << "status" << status);
        net::RPCServer::sendNotification(doc, kMarketStatus, conn, 0);
        YV_LOG_INFO(boost::format("send Notification to client: %1%, market status: %2%") % conn->peerAddress() %
                    status);
    }
}

}  // namespace pricewell
