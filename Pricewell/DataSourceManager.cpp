#include "Pricewell/DataSourceManager.h"

#include <set>

#include "Pricewell/ConnectWatch.h"

#include "Pricewell/LogText.h"
#include "Pricewell/MarketCodes.h"
#include "Pricewell/MdQuoterManager.h"
#include "Pricewell/mirror/MirrorMgr.h"
#include "toolbox/Clock.h"
#include "toolbox/Configuration.h"
#include "toolbox/Digest.h"
#include "toolbox/LogCenter.h"
#include "toolbox/StringUtil.h"
#include "wirelay/RPCClient.h"
#include "wirelay/RPCEngine.h"
#include "wirelay/RPCServer.h"

namespace pricewell {

namespace {
const std::size_t kDigestChars = 40;
const char* const kClientId = "2";
const char* const kServiceNotReady = "serviceNotReady";
const int kResubResults[] = {5, 6};
const double kResubGapSeconds = 1.0;
const char* const kWatchSection = "watchdog";
const int64_t kMsPerSecond = 1000;
// The pause between the "disconnect" of a slow upstream and the new "connect".
const double kReconnectPauseSeconds = 2.0;
// Consecutive no-data periods after which the next upstream is tried.
const int kSwitchAfterPeriods = 2;
// Platforms whose whole-market subscription follows their re-subscriptions.
const int kWholeMarketPlatforms[] = {10000, 1111, 1112};

typedef boost::shared_lock<boost::shared_mutex> SharedLock;
typedef boost::unique_lock<boost::shared_mutex> ExclusiveLock;

std::string firstAddress(const quoter::ConnectionInfo& entry) {
    return entry.addrs.empty() ? std::string() : entry.addrs.front();
}
}  // namespace

std::string loginPasswordDigest(const std::string& password) {
    if (password.empty() || password.size() == kDigestChars) return password;
    return utils::hexlify(utils::sha1_checksum(password));
}

DataSourceManager::DataSourceManager(const boost::shared_ptr<utils::Configuration>& config,
                                     const se::DataCenterPtr& center)
    : m_helper(new se::DataHelper), m_center(center), m_config(config) {
    m_qs.reset(new se::QSDataImp(m_helper, config));
    if (config)
        m_helper->setWatchPeriods(
            config->readInt(kWatchSection, "no_data_seconds", se::DataHelper::kDefaultNoDataSeconds) * kMsPerSecond,
            config->readInt(kWatchSection, "slow_seconds", 0) * kMsPerSecond);
}

DataSourceManager::~DataSourceManager() {
    if (auto mirrors = this->mirrors()) mirrors->stop();
    m_helper->clearClient();
}

void DataSourceManager::setPlatformId(int id) {
    m_nPlatformId = id;
    m_qs->setPlatformId(id);
}

void DataSourceManager::setMarkets(const std::vector<std::string>& markets) {
    std::lock_guard<std::mutex> lock(m_entryMutex);
    m_markets = markets;
}

std::vector<std::string> DataSourceManager::markets() const {
    std::lock_guard<std::mutex> lock(m_entryMutex);
    return m_markets;
}

bool DataSourceManager::isWholeMarketPlatform() const {
    for (int p : kWholeMarketPlatforms)
        if (p == m_nPlatformId) return true;
    return false;
}

void DataSourceManager::init(const std::vector<quoter::ConnectionInfo>& infos) {
    {
        std::lock_guard<std::mutex> lock(m_entryMutex);
        m_entries = infos;
    }
    // The list names the upstream addresses now in force: clients of other addresses go, so
    // that a reload switches to the new upstream instead of keeping the old one current.
    std::set<std::string> named;
    for (const quoter::ConnectionInfo& e : infos)
        if (!e.addrs.empty()) named.insert(e.addrs.front());
    if (!named.empty()) {
        for (const std::string& a : m_helper->addresses()) {
            if (named.count(a)) continue;
            bool wasCurrent = m_helper->getKey() == a;
            m_helper->removeClient(a);
            if (wasCurrent) {
                m_qs->unrequestAllData();
                sendStatus(CONNECT_NONE);
            }
        }
    }
    for (const quoter::ConnectionInfo& entry : infos) {
        try {
            if (entry.addrs.empty()) {
                net::RPCClientPtr current = m_helper->getClient();
                if (current && current->isConnected()) {
                    m_qs->unrequestAllData();
                    if (isWholeMarketPlatform()) m_qs->unsubWholeQuoterForAllMarket(m_nPlatformId);
                }
                m_helper->clearClient();
                sendStatus(CONNECT_NONE);
                continue;
            }
            const std::string address = entry.addrs.front();
            std::string host;
            int port = 0;
            if (!utils::getIpPort(address, host, port) || !m_io) throw std::runtime_error("bad address " + address);
            if (m_helper->getClient(address)) continue;  // kept: it logs in by itself
            net::RPCClientPtr client(new net::RPCClient(*m_io, host, static_cast<unsigned short>(port)));
            net::RPCClientConfig cfg = m_clientConfig;
            cfg.address = address;
            client->setConfig(cfg);
            m_helper->addClient(address, client);
            boost::weak_ptr<DataSourceManager> weak = shared_from_this();
            client->setNotificationFunc([weak, entry](const std::string& name, const bson::BSONObj& params) {
                if (auto self = weak.lock()) self->onNotification(name, params, entry);
            });
            subscribeConnect(client, entry);
        } catch (const std::exception& e) {
            YV_LOG_WARN(boost::format("upstream entry %1% of platform %2% not set up: %3%") % entry.name %
                        m_nPlatformId % e.what());
            sendStatus(CONNECT_NONE);
        }
    }
}

void DataSourceManager::subscribeConnect(const net::RPCClientPtr& client, const quoter::ConnectionInfo& entry) {
    boost::weak_ptr<DataSourceManager> weak = shared_from_this();
    std::shared_ptr<ConnectWatch> watch =
        ConnectWatch::start(client, *m_io, [weak, entry](const bson::BSONObj& r, const bson::BSONObj& e, int) {
            if (auto self = weak.lock()) self->onConnected(r, e, entry);
        });
    m_helper->addSeq(client->remoteAddress(), watch->subscription());
    std::lock_guard<std::mutex> lock(m_entryMutex);
    m_watches[client->remoteAddress()] = watch;
}

void DataSourceManager::onConnected(const bson::BSONObj&, const bson::BSONObj& error,
                                    const quoter::ConnectionInfo& entry) {
    const std::string address = firstAddress(entry);
    if (address.empty()) return;
    if (net::isEmptyDoc(error)) {
        login(address, entry.investorId, entry.password);
        return;
    }
    YV_LOG_WARN(boost::format("connect error, msg = %1%, addr = %2%") % error.jsonString() % address);
    net::RPCEngine::instance()->writeLogFormat(
        "quoter", utils::LLV_WARN,
        (boost::format("与行情服务器连接中断，错误消息：%1%, 服务器地址：%2%") % error.jsonString() % address).str());
    m_helper->updateClientStatus(address, se::DataHelper::STATUS_UNUSABLE);
    if (m_helper->getKey() == address) switchClient();
}

void DataSourceManager::login(const std::string& address, const std::string& user, const std::string& password) {
    const std::string company = m_config ? m_config->read("app", "company") : std::string();
    net::RPCClientPtr client = m_helper->getClient(address);
    if (!client) return;
    bson::BSONObjBuilder b;
    b.append("cmd", 0);
    b.append("user", user);
    b.append("pass", loginPasswordDigest(password));
    b.append("clientid", kClientId);
    b.append("clientip", client->localAddress());
    b.append("company", company);
    YV_LOG_INFO(boost::format("send login, server = %1%, local addr = %2%") % address % client->localAddress());
    boost::weak_ptr<DataSourceManager> weak = shared_from_this();
    client->emitRequest("login", b.obj(), [weak, address](const bson::BSONObj& r, const bson::BSONObj& e, int) {
        if (auto self = weak.lock()) self->onLogin(r, e, address);
    });
}

void DataSourceManager::onLogin(const bson::BSONObj& result, const bson::BSONObj& error, const std::string& address) {
    const bool current = m_helper->getKey() == address;
    if (!net::isEmptyDoc(error)) {
        YV_LOG_WARN(boost::format("login failed, msg = %1%, addr = %2%") % error.jsonString() % address);
        net::RPCEngine::instance()->writeLogFormat(
            "quoter", utils::LLV_WARN,
            (boost::format("登录行情服务器失败， 错误消息：%1%， 行情服务器地址：%2%") % error.jsonString() % address).str());
        m_helper->updateClientStatus(address, se::DataHelper::STATUS_UNUSABLE);
        net::RPCClientPtr client = m_helper->getClient(address);
        if (client && client->isConnected()) client->emitRequest(net::FUNC_DISCONNECT, bson::BSONObj(), net::RPCResultFunc());
        if (current) switchClient();
        return;
    }
    // An answer without a "result" says nothing of success: it counts as a refusal.
    bson::BSONElement r = result["result"];
    const bool ok = (r.type() == bson::NumberInt || r.type() == bson::NumberLong) && r.numberLong() == 0;
    m_helper->updateClientStatus(address, ok ? se::DataHelper::STATUS_USABLE : se::DataHelper::STATUS_UNUSABLE);
    bson::BSONElement t = result["time"];
    m_helper->setServerTime(address, t.type() == bson::NumberLong || t.type() == bson::NumberInt ? t.numberLong() : 0);
    if (current) {
        if (ok)
            afterLogin();
        else
            switchClient();
    } else if (ok && m_helper->takeOver(address)) {
        // The current upstream is dead and this one came back: it serves from now on.
        afterLogin();
    }
}

void DataSourceManager::switchClient() {
    if (!m_helper->changeClient()) {
        sendStatus(CONNECT_NONE);
        return;
    }
    afterLogin();
}

void DataSourceManager::afterLogin() {
    m_qs->unrequestAllData();
    m_qs->unsubWholeQuoterForAllMarket(m_nPlatformId);
    m_qs->subWholeQuoterForAllMarket(m_nPlatformId);
    boost::weak_ptr<DataSourceManager> weak = shared_from_this();
    m_helper->registerCallback([weak](int event, const std::string& market, int count, int seconds) {
        if (auto self = weak.lock()) self->onDataNotArrived(event, market, count, seconds);
    });
    m_helper->startTimer();
    // Logged in before the owner re-requests, so that its requests are not refused.
    sendStatus(CONNECT_LOGGED_IN);
    if (auto owner = m_owner.lock()) owner->resubscribe(m_nPlatformId);
}

void DataSourceManager::sendStatus(int status) {
    ExclusiveLock lock(m_lock);
    sendStatusLocked(status);
}

void DataSourceManager::sendStatusLocked(int status) {
    if (status == m_nStatus) return;
    m_nStatus = status;
    m_bLoggedIn = status == CONNECT_LOGGED_IN;
    bson::BSONObj doc = BSON("status" << status);
    for (const auto& kv : m_statusSubscribers) {
        YV_LOG_INFO(boost::format("send status to client %1%, status = %2%") % kv.first->peerAddress() % status);
        net::RPCServer::sendData(doc, kv.second, kv.first);
    }
}

void DataSourceManager::onNotification(const std::string& name, const bson::BSONObj& params,
                                       const quoter::ConnectionInfo& entry) {
    if (name != kServiceNotReady || firstAddress(entry) != m_helper->getKey()) return;
    YV_LOG_WARN(boost::format("[login]receive serviceNotReady notification from proxy"));
    bson::BSONElement r = params["result"];
    if (r.type() != bson::NumberInt && r.type() != bson::NumberLong) return;
    bool resub = false;
    for (int code : kResubResults) resub = resub || r.numberLong() == code;
    if (!resub) return;
    ExclusiveLock lock(m_lock);
    double now = utils::clock();
    if (now - m_dLastResub <= kResubGapSeconds) return;
    YV_LOG_INFO(boost::format("start resub"));
    m_qs->unrequestAllData();
    if (auto owner = m_owner.lock()) owner->resubscribe(m_nPlatformId);
    if (isWholeMarketPlatform()) {
        m_qs->unsubWholeQuoterForAllMarket(m_nPlatformId);
        m_qs->subWholeQuoterForAllMarket(m_nPlatformId);
    }
    m_dLastResub = now;
}

void DataSourceManager::onDataNotArrived(int event, const std::string& market, int count, int seconds) {
    if (event == se::DataHelper::EVENT_NO_DATA) {
        if (isInTradingTime(market)) {
            YV_LOG_WARN(boost::format("%1% not push data for %2% seconds, count = %3%, start resub") % market % seconds %
                        count);
            net::RPCEngine::instance()->writeLogFormat(
                "quoter", utils::LLV_WARN,
                (boost::format("%1%市场已经持续%2%秒没有主推行情数据，超时触发了%3%次，开始重新订阅行情") % market %
                 seconds % count)
                    .str());
            m_qs->unsubWholeQuoterForAllMarket(m_nPlatformId);
            // Another upstream after repeated silence; it serves as after a login.
            if (count >= kSwitchAfterPeriods && m_helper->changeClient()) {
                afterLogin();
                return;
            }
            m_qs->subWholeQuoterForAllMarket(m_nPlatformId);
            // The client subscriptions are asked for again, as the log line says.
            m_qs->unrequestAllData();
            if (auto owner = m_owner.lock()) owner->resubscribe(m_nPlatformId);
        }
        m_helper->startTimer();
        return;
    }
    if (event != se::DataHelper::EVENT_TOO_SLOW || !isInTradingTime(market)) return;
    YV_LOG_WARN(boost::format("%1% data too slow, start reconnect") % market);
    net::RPCEngine::instance()->writeLogFormat("quoter", utils::LLV_WARN,
                                               (boost::format("%1%市场行情更新太慢，主动断开连接重新订阅") % market).str());
    m_qs->unsubWholeQuoterForAllMarket(m_nPlatformId);
    try {
        reconnectCurrent();
    } catch (const std::exception& e) {
        YV_LOG_WARN(boost::format("reconnect exception, msg = %1%") % e.what());
        sendStatus(CONNECT_NONE);
    }
}

void DataSourceManager::reconnectCurrent() {
    net::RPCClientPtr client = m_helper->getClient();
    if (!client) return;
    client->emitRequest(net::FUNC_DISCONNECT, bson::BSONObj(), net::RPCResultFunc());
    utils::sleep(kReconnectPauseSeconds);
    const std::string key = m_helper->getKey();
    quoter::ConnectionInfo entry;
    {
        std::lock_guard<std::mutex> lock(m_entryMutex);
        for (const quoter::ConnectionInfo& e : m_entries)
            if (firstAddress(e) == key) entry = e;
    }
    // The new watch replaces the address's old one, which then tells nobody.
    subscribeConnect(client, entry);
    YV_LOG_INFO(boost::format("reconnect success"));
}

long long DataSourceManager::request(const quoter::TSMetaInfo& meta, const quoter::TRegionInfo& region,
                                     const QuoteResultFunc& result, const QuoteResultFunc& data, int type) {
    SharedLock lock(m_lock);
    if (!m_bLoggedIn) return kNotLoggedIn;
    quoter::TSMetaRequest req;
    req.meta = meta;
    req.region = region;
    req.flag = false;
    req.key = meta.market + meta.stock;
    req.requestType = type;
    return m_qs->request_async(req, result, data);
}

long long DataSourceManager::requestData(const quoter::TSMetaInfo& meta, const quoter::TRegionInfo& region,
                                         const QuoteResultFunc& result, const QuoteResultFunc& data) {
    return request(meta, region, result, data, se::QSDataImp::REQUEST_DATA);
}

long long DataSourceManager::requestByCount(const quoter::TSMetaInfo& meta, const quoter::TRegionInfo& region,
                                            const QuoteResultFunc& result, const QuoteResultFunc& data) {
    return request(meta, region, result, data, se::QSDataImp::REQUEST_BY_COUNT);
}

void DataSourceManager::unrequestData(long long id, const quoter::TSMetaInfo& meta) {
    SharedLock lock(m_lock);
    m_qs->unrequestData(id, meta, std::string());
}

void DataSourceManager::subscribeStatus(long long seq, const net::NetConnectionPtr& conn) {
    ExclusiveLock lock(m_lock);
    m_statusSubscribers[conn] = seq;
    if (!m_bLoggedIn) return;
    YV_LOG_INFO(boost::format("send status to client %1%, status = %2%, platformId = %3%") % conn->peerAddress() %
                m_nStatus % m_nPlatformId);
    net::RPCServer::sendData(BSON("status" << m_nStatus), seq, conn);
}

long long DataSourceManager::subscribeChain(const bson::BSONObj& params, const net::RPCResultFunc& handler) {
    SharedLock lock(m_lock);
    return m_qs->subscribeChain(params, handler);
}

void DataSourceManager::unsubChain(const bson::BSONObj& params) {
    SharedLock lock(m_lock);
    m_qs->unsubChain(params);
}

boost::shared_ptr<quoter::CMirrorMgr> DataSourceManager::mirrors() const {
    std::lock_guard<std::mutex> lock(m_entryMutex);
    return m_mirrors;
}

// Without mirrors (initMirror never ran) the mirror calls do nothing.
void DataSourceManager::subscribeQuoteMirror(const std::string& market, long long seq,
                                             const net::NetConnectionPtr& conn, int compression) {
    if (auto m = mirrors()) m->subscribe(market, seq, conn, compression);
}

void DataSourceManager::unsubscribeQuoteMirror(const std::string&, long long seq, const net::NetConnectionPtr& conn) {
    if (auto m = mirrors()) m->unsubscribe(seq, conn);
}

void DataSourceManager::initMirror() {
    boost::shared_ptr<quoter::CMirrorMgr> m(new quoter::CMirrorMgr(m_center));
    m->setMarkets(markets());
    m->createMirrors();
    m->start();
    {
        std::lock_guard<std::mutex> lock(m_entryMutex);
        if (m_mirrors) return;  // set up once; the new one stops as it goes
        m_mirrors = m;
    }
    m_qs->setWholeQuoterHandler(
        [m](const std::string& exchange, const std::map<std::string, quoter::QuoterAllDataPtr>& quotes) {
            m->onQuoterData(exchange, quotes);
        });
}

void DataSourceManager::onMarketInit(const std::string& market) {
    if (auto m = mirrors()) m->onMarketInit(market, m_config);
}

void DataSourceManager::removeConnection(long long, const net::NetConnectionPtr& conn) {
    {
        // A subscriber whose connection went gets no more status pushes (nor keeps it alive).
        ExclusiveLock lock(m_lock);
        m_statusSubscribers.erase(conn);
    }
    if (auto m = mirrors()) m->removeConnection(conn);
    m_qs->clearQuoterSub(conn);
}

int DataSourceManager::status() const {
    SharedLock lock(m_lock);
    return m_nStatus;
}

bool DataSourceManager::loggedIn() const {
    SharedLock lock(m_lock);
    return m_bLoggedIn;
}

std::size_t DataSourceManager::statusSubscribers() const {
    SharedLock lock(m_lock);
    return m_statusSubscribers.size();
}

}  // namespace pricewell
