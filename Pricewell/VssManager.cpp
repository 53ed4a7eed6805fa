#include "Pricewell/VssManager.h"

#include <future>

#include <boost/asio/post.hpp>

#include "Pricewell/LogText.h"
#include "Pricewell/ModuleMirrors.h"
#include "Pricewell/fuvss/FutureVss.h"
#include "Pricewell/ksvss/V8tFutureVss.h"
#include "Pricewell/optionvss/OptionVss.h"
#include "feedline/DataCenter.h"
#include "toolbox/Configuration.h"
#include "toolbox/StringUtil.h"
#include "toolbox/LogCenter.h"
#include "wirelay/NetConnection.h"
#include "wirelay/RPCServer.h"

namespace mdquoter {

namespace {
const char* const kSuccess = "success";
const char* const kError = "error";
// Platforms whose connections log in with the credentials of section [v8tfuvss].
const int kOwnCredentialPlatforms[] = {20003, 20018, 21003, 21018};
const char* const kOwnCredentialSection = "v8tfuvss";
// Status of a platform whose first connection has front addresses.
const int kStatusConfigured = 1;
const int kStatusNone = 0;

bool ownsCredentials(int platform) {
    for (int p : kOwnCredentialPlatforms)
        if (p == platform) return true;
    return false;
}

bson::BSONObj refusal(const std::string& why) { return BSON(kSuccess << false << kError << why); }

// A setting left empty keeps what the connection had.
void overwriteIfSet(std::string& field, const std::string& setting) {
    if (!setting.empty()) field = setting;
}
}  // namespace

CVssManager::CVssManager(const net::RPCServerPtr& service, const boost::shared_ptr<utils::Configuration>& config,
                         const std::string& logger, const boost::shared_ptr<se::DataCenter>& center)
    : m_config(config ? config : boost::shared_ptr<utils::Configuration>(new utils::Configuration)),
      m_logger(logger),
      m_service(service),
      m_center(center ? center : se::getDataCenterInstance()),
      m_deliveryWork(new boost::asio::executor_work_guard<boost::asio::io_context::executor_type>(
          m_delivery.get_executor())) {
    m_nArbitrageStart = m_config->readInt("arbitrage", "start", 0);
    m_deliveryThread = std::thread([this] { m_delivery.run(); });
}

CVssManager::~CVssManager() { stop(); }

void CVssManager::stop() {
    if (m_bStopped) return;
    m_bStopped = true;
    for (const VssModulePtr& m : m_modules)
        if (m) m->stop();
    // The last owner may let go on one of the threads the manager would join: that one is
    // left to end by itself.
    if (!m_moduleThreads.is_this_thread_in()) m_moduleThreads.join_all();
    for (const VssModulePtr& m : m_modules)
        if (m) m->shutdown();
    m_deliveryWork.reset();
    m_delivery.stop();
    if (m_deliveryThread.joinable()) {
        if (m_deliveryThread.get_id() == std::this_thread::get_id())
            m_deliveryThread.detach();
        else
            m_deliveryThread.join();
    }
}

void CVssManager::init(const std::string& platform, const std::map<std::string, std::string>& vssFuncs) {
    m_adaptor.reset(new VssAdaptor(shared_from_this(), m_center));
    registerFactories();
    auto kind = vssFuncs.find(platform);
    if (kind == vssFuncs.end()) return;
    auto factory = m_factories.find(kind->second);
    if (factory == m_factories.end()) return;
    factory->second(platform);
    connectConfiguredFronts();
}

void CVssManager::connectConfiguredFronts() {
    // Fronts named in the settings connect at the start, as a "reload" naming them would: a
    // server started again (by its guard) needs nobody to tell it where its quotes come from.
    const std::string fronts = utils::trim(m_config->read("mdquoter", "fronts"));
    if (fronts.empty()) return;
    quoter::ConnectionInfo info;
    info.platformId = m_config->readInt("mdquoter", "platform_id", -1);
    info.name = m_config->read("mdquoter", "front_name");
    if (info.name.empty()) info.name = "front";
    info.brokerId = m_config->read("mdquoter", "front_broker");
    info.investorId = m_config->read("mdquoter", "front_user");
    info.password = m_config->read("mdquoter", "front_password");
    for (const std::string& addr : utils::splitString(fronts, ","))
        if (!utils::trim(addr).empty()) info.addrs.push_back(utils::trim(addr));
    YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_INFO,
           boost::format("platform %1% connects to its fronts %2%") % info.platformId % fronts);
    reloadInfos({info});
}

void CVssManager::registerFactories() {
    m_factories["fuvss"] = [this](const std::string& name) { return createFutureVss(name); };
    m_factories["optionvss"] = [this](const std::string& name) { return createOptionVss(name); };
    m_factories["v8tfuvss"] = [this](const std::string& name) { return createV8tFutureVss(name); };
}

void CVssManager::startModule(const VssModulePtr& module) {
    module->setManager(shared_from_this());
    module->setConfig(m_config);
    module->setLogger(m_logger);
    module->setDataCenter(m_center);
    module->onInit();
    m_moduleThreads.create_thread([module] { module->start(); });
    m_moduleThreads.create_thread([module] { module->checkIsInTimeInterval(); });
    m_modules.push_back(module);
}

VssModulePtr CVssManager::createFutureVss(const std::string& name) {
    VssModulePtr module(new fuvss::FutureVss(name));
    startModule(module);
    return module;
}

VssModulePtr CVssManager::createOptionVss(const std::string& name) {
    VssModulePtr module(new optionvss::OptionVss(name));
    startModule(module);
    return module;
}

VssModulePtr CVssManager::createV8tFutureVss(const std::string& name) {
    VssModulePtr module(new v8tfuvss::V8tFutureVss(name));
    startModule(module);
    return module;
}

void CVssManager::postData(const bson::BSONObj& message, int kind) {
    bson::BSONObj copy = message.getOwned();
    VssAdaptorPtr adaptor = m_adaptor;
    boost::asio::post(m_delivery, [adaptor, copy, kind] { adaptor->sendSubscribeData(copy, kind); });
}

void CVssManager::sendReply(const bson::BSONObj& reply, long long seq, const net::NetConnectionPtr& conn) {
    if (conn) net::RPCServer::sendData(reply, seq, conn, net::ANSWER_OK);
}

bool CVssManager::isUnsubscribed(const std::string& code) const { return m_adaptor->isUnsubscribed(code); }

void CVssManager::updateStatus(int status) {
    m_nStatus.store(status);
    m_adaptor->sendStatus(status);
}

std::vector<std::string> CVssManager::getSubscriptionList() const { return m_adaptor->getSubscriptionList(); }

std::map<std::string, std::vector<std::string>> CVssManager::getSubscriptionsByMarket() const {
    return m_adaptor->getSubscriptionsByMarket();
}

VssModulePtr CVssManager::firstModule() const { return m_modules.empty() ? VssModulePtr() : m_modules.front(); }

bson::BSONObj CVssManager::subscribe(const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn) {
    m_adaptor->subscribe(params, seq, conn);
    return bson::BSONObj();
}

bson::BSONObj CVssManager::unsubscribe(const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn) {
    m_adaptor->unsubscribe(params, seq, conn);
    return bson::BSONObj();
}

bson::BSONObj CVssManager::subscribeStatus(long long seq, const net::NetConnectionPtr& conn) {
    m_adaptor->subscribeStatus(bson::BSONObj(), seq, conn);
    return BSON("status" << status());
}

void CVssManager::handleConnectionError(const net::NetConnectionPtr& conn) {
    m_adaptor->handleConnectionError(bson::BSONObj(), conn);
}

void CVssManager::initMirrors() {
    for (const VssModulePtr& m : m_modules)
        if (m) m->initMirror();
}

void CVssManager::onMarketInit(const std::string& market) {
    for (const VssModulePtr& m : m_modules)
        if (m) m->onMarketInit(market);
}

bson::BSONObj CVssManager::subscribeQuoteMirror(long long seq, const net::NetConnectionPtr& conn,
                                                const std::string& market) {
    for (const VssModulePtr& m : m_modules)
        if (m) m->subscribeQuoteMirror(seq, conn, market, kMirrorCompression);
    return bson::BSONObj();
}

bson::BSONObj CVssManager::unsubscribeQuoteMirror(long long seq, const net::NetConnectionPtr& conn) {
    for (const VssModulePtr& m : m_modules)
        if (m) m->unsubscribeQuoteMirror(seq, conn);
    return bson::BSONObj();
}

std::string CVssManager::refusalOf(const std::vector<CTPConnInfo>& infos) {
    for (std::size_t i = 0; i < infos.size(); ++i)
        for (const std::string* field : {&infos[i].brokerId, &infos[i].name})
            if (!isPlainName(*field))
                return "infos[" + std::to_string(i) + "]: brokerId and name may hold no path separator and no \"..\"";
    return std::string();
}

void CVssManager::reloadModules(int platform, const std::vector<CTPConnInfo>& infos) {
    for (const VssModulePtr& m : m_modules) {
        if (!m) {
            YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, boost::format("empty vss module"));
            continue;
        }
        m->setPlatformId(platform);
        m->reload(infos);
    }
}

bson::BSONObj CVssManager::reloadConfig(const bson::BSONObj& params, const net::NetConnectionPtr& conn) {
    YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_INFO,
           boost::format("realoadConfig %1%, %2%") % pricewell::logText(params) %
               reinterpret_cast<std::uintptr_t>(conn.get()));
    const int configured = m_config->readInt("mdquoter", "platform_id", -1);
    bson::BSONElement id = params["platform_id"];
    const bool hasId = id.isNumber();
    const int requested = hasId ? id.numberInt() : -1;
    if (!hasId || requested != configured) {
        YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_INFO,
               boost::format("platform_id is not the same! this id is %1%, but update %2%") % configured % requested);
        return BSON(kSuccess << false);
    }
    bson::BSONElement arr = params["infos"];
    if (arr.type() != bson::Array) return refusal("reloadConfig needs \"infos\", a list of connections");
    std::vector<CTPConnInfo> infos;
    for (bson::BSONObjIterator it(arr.embeddedObject()); it.more();) {
        bson::BSONElement e = it.next();
        if (e.type() != bson::Object)
            return refusal("infos[" + std::to_string(infos.size()) + "] is not a connection document");
        infos.push_back(CTPConnInfo::fromBson(e.embeddedObject()));
    }
    if (ownsCredentials(configured)) {
        const std::string user = m_config->read(kOwnCredentialSection, "user");
        const std::string password = m_config->read(kOwnCredentialSection, "password");
        const std::string broker = m_config->read(kOwnCredentialSection, "brokerid");
        for (CTPConnInfo& info : infos) {
            overwriteIfSet(info.investorId, user);
            overwriteIfSet(info.password, password);
            overwriteIfSet(info.brokerId, broker);
        }
    }
    const std::string why = refusalOf(infos);
    if (!why.empty()) return refusal(why);
    reloadModules(configured, infos);
    return BSON(kSuccess << true);
}

void CVssManager::reload(const std::vector<quoter::ConnectionInfo>& infos) { reloadInfos(infos); }

bson::BSONObj CVssManager::reloadInfos(const std::vector<quoter::ConnectionInfo>& infos) {
    if (infos.empty()) return BSON(kSuccess << false);
    const int configured = m_config->readInt("mdquoter", "platform_id", -1);
    const int requested = infos.front().platformId;
    if (requested != configured) {
        YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_INFO,
               boost::format("platform_id is not the same! this id is %1%, but update %2%") % configured % requested);
        return BSON(kSuccess << false);
    }
    std::string user, password, broker;
    if (ownsCredentials(configured)) {
        user = m_config->read(kOwnCredentialSection, "user");
        password = m_config->read(kOwnCredentialSection, "password");
        broker = m_config->read(kOwnCredentialSection, "brokerid");
    }
    std::vector<CTPConnInfo> list;
    for (const quoter::ConnectionInfo& in : infos) {
        CTPConnInfo c;
        c.name = in.name;
        c.name_zh = in.nameZh;
        c.brokerId = in.brokerId;
        c.investorId = in.investorId;
        // The quote server's records carry the password as the caller gave it.
        c.password = in.password;
        overwriteIfSet(c.investorId, user);
        overwriteIfSet(c.password, password);
        overwriteIfSet(c.brokerId, broker);
        c.addrs = in.addrs;
        list.push_back(c);
    }
    const std::string why = refusalOf(list);
    if (!why.empty()) {
        YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_ERROR, boost::format("reload refused: %1%") % why);
        return refusal(why);
    }
    if (!list.front().addrs.empty())
        m_nStatus.store(kStatusConfigured);
    else
        updateStatus(kStatusNone);
    reloadModules(configured, list);
    return BSON(kSuccess << true);
}

void CVssManager::addModuleForTest(const VssModulePtr& module) {
    module->setManager(shared_from_this());
    module->setConfig(m_config);
    m_modules.push_back(module);
}

void CVssManager::drainDelivery() {
    std::promise<void> done;
    boost::asio::post(m_delivery, [&done] { done.set_value(); });
    done.get_future().wait();
}

pricewell::VssManagerFactory makeVssFactory(const boost::shared_ptr<se::DataCenter>& center) {
    // The modules made by these managers mirror over the same data centre.
    setMirrorMgrFactory(moduleMirrorFactory(center));
    return [center](const boost::shared_ptr<utils::Configuration>& config, const net::RPCServerPtr& server) {
        return pricewell::IVssManagerPtr(new CVssManager(server, config, kPricewellLogger, center));
    };
}

}  // namespace mdquoter
