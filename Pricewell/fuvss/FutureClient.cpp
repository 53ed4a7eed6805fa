/*
 * Runs one connection to a CTP market-data front through its whole life. start creates the API
 * object, whose thread then calls back: connected leads to a login request, and a good login
 * merges in the module's codes and sends what the map holds. Subscriptions change the counted map
 * first and reach the front just when the client is logged in; otherwise they wait there for the
 * next login. Depth records leave by the data callback as copies. The map, the API pointer and the
 * step to logged-in share one mutex, so a code asked for during a login is not missed.
 */
#include "Pricewell/fuvss/FutureClient.h"


#include <cstring>

#include "Pricewell/fuvss/FutureVss.h"
#include "Pricewell/futuresbase/FrontKit.h"
#include "mdapi/DepthText.h"
#include "toolbox/Clock.h"
#include "toolbox/Configuration.h"
#include "toolbox/LogCenter.h"
#include "wirelay/RPCEngine.h"

namespace mdquoter {
namespace fuvss {

using futures::resultText;

const char* const FutureClient::kDefaultUserData = futures::kDefaultUserData;

namespace {
// Shared by the clients of the process, so that each createApi call passes makeFlowDirectory
// another number; a failed attempt uses up its number too.
std::atomic<int> g_apiCount{0};

const char* const kCombinationMark = "&";
const int kLoginRequestId = 1;
const double kSubscribePause = 0.005;

void engineLog(const char* category, int level, const std::string& text) {
    // Without an engine instance the line is dropped.
    if (net::RPCEngine* e = net::RPCEngine::instance()) e->writeLogFormat(category, level, text);
}
}  // namespace

// For "SPD m2405&m2409" the blank is at 3 and the mark at 9, so leg1 is the 5 characters from 4,
// "m2405", and leg2 is "m2409". A blank behind the mark does not count as the end of a prefix.
// Without a mark leg2 comes back empty and leg1 is the text after the first blank, or the whole
// code if it has none.
void splitCombination(const std::string& code, std::string& leg1, std::string& leg2) {
    const std::string::size_type amp = code.find(kCombinationMark);
    const std::string::size_type blank = code.find(' ');
    const std::string::size_type from = blank == std::string::npos || blank > amp ? 0 : blank + 1;
    leg1 = code.substr(from, amp == std::string::npos ? std::string::npos : amp - from);
    leg2 = amp == std::string::npos ? std::string() : code.substr(amp + 1);
}

FutureClient::FutureClient(const std::string& logger, const boost::shared_ptr<utils::Configuration>& config)
    : m_config(config), m_logger(logger) {}

// An API object left running would call back into a client that is gone.
FutureClient::~FutureClient() { stop(); }

void FutureClient::init(const CTPConnInfo& connection, FutureVss* module) {
    // Without a configuration combinations are not split, as with the default 0.
    m_nArbitrage = m_config ? m_config->readInt("arbitrage", "start", 0) : 0;
    m_connection = connection;
    m_module = module;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_subscriptions.clear();
}

// The text goes in as an argument of "%1%", not as the format itself, because front messages may
// hold percent signs that boost::format would read as directives.
void FutureClient::warnBoth(const std::string& text) {
    YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_WARN, boost::format("%1%") % text);
    engineLog("quoter", utils::LLV_ERROR, text);
}

void FutureClient::start() {
    YV_STDLOG(m_logger.c_str(), utils::LOG_LEVEL_DEBUG, "Future client start.");
    // The flag is set after createApi succeeds, so a failed attempt can be repeated by calling
    // start again; a call on a started client does nothing more.
    if (!m_bStarted.load() && createApi()) m_bStarted.store(true);
}

void FutureClient::stop() {
    CThostFtdcMdApi* api = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Taking the pointer out under the lock makes this thread the one that releases it: a
        // second stop finds null and returns, and a callback that gets the mutex later sees no API
        // object.
        std::swap(api, m_api);
    }
    if (!api) return;
    // Detached before the release, so that the API has no client to call while it shuts down.
    api->RegisterSpi(nullptr);
    api->Release();
    m_bStarted.store(false);
}

// The flow directory is prepared before the mutex is taken. A lock file that cannot be opened ends
// the attempt, while a directory that cannot be made is logged and the attempt goes on.
bool FutureClient::createApi() {
    std::string flow, lockPath, reason;
    const futures::FlowState state =
        futures::makeFlowDirectory(m_config.get(), m_connection, g_apiCount.fetch_add(1), m_logger, flow, lockPath, reason);
    if (state == futures::FlowState::LOCK_FAILED) {
        warnBoth("cannot open the lock file " + lockPath + ": " + reason + "; the connection [" + m_connection.name +
                 "] is not started and is tried again");
        return false;
    }
    if (state == futures::FlowState::DIRECTORY_FAILED)
        engineLog("quoter", utils::LLV_ERROR, (boost::format("初始化ctp时创建目录失败，路径：%1%") % flow).str());

    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_api) {
        m_api = CThostFtdcMdApi::CreateFtdcMdApi(flow.c_str(), false, false);
        if (!m_api) {
            warnBoth("no market-data API object for [" + m_connection.name + "]; tried again");
            return false;
        }
        // The callback object and the front must both be registered before Init, which starts the
        // API's thread and the connecting.
        m_api->RegisterSpi(this);
    }
    // m_nFrontIndex is a member that neither stop nor init sets back to -1.
    const std::string address = futures::nextFrontAddress(m_connection, m_nFrontIndex);
    YV_STDLOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, "CTP address : %s", address.c_str());
    m_api->RegisterFront(address.c_str());
    m_api->Init();
    YV_STDLOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, "connecting to future server [%s|%s]",
              m_connection.name.c_str(), address.c_str());
    return true;
}

void FutureClient::OnFrontConnected() {
    // Init may bring this callback on the API's thread while createApi still holds the mutex; it
    // then waits here until createApi is done.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_api) return warnBoth("USER api not inited.");
    MdUserLoginRequest req;
    // Fields not filled below must reach the front as zeros, not as stack contents.
    std::memset(&req, 0, sizeof req);
    mdapi::copyField(req.BrokerID, m_connection.brokerId);
    mdapi::copyField(req.UserID, m_connection.investorId);
    mdapi::copyField(req.Password, m_connection.password);
    // Runs on every connect, so a reconnection logs in again without any call from the module.
    m_api->ReqUserLogin(&req, kLoginRequestId);
}

void FutureClient::OnFrontDisconnected(int reason) {
    // Cleared first: from here subscribeOne just caches and a running subscribeCached stops at its
    // next code. The API reconnects by itself, which leads back to OnFrontConnected.
    m_bLoggedIn.store(false);
    const std::string text = futures::dropReasonText(reason, "future server");
    const std::string line =
        (boost::format(">>> disconnected to future server [%1%], %2%, auto reconnecting...") % m_connection.name % text).str();
    YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, boost::format("%1%") % line);
    engineLog("connect", utils::LLV_INFO, line);
    if (m_module) m_module->onClientDisconnected(m_connection);
}

void FutureClient::OnHeartBeatWarning(int seconds) {
    YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, boost::format("No HeartBeat For %1% sec") % seconds);
}

// A refused login leaves the client logged out, and no new request is made here. After a good one
// the cached codes are sent before the module is told, so onClientLogin comes after the pauses of
// subscribeCached.
void FutureClient::OnRspUserLogin(MdUserLoginReply*, CThostFtdcRspInfoField* info, int, bool last) {
    if (info && info->ErrorID != 0) {
        futures::logLoginFailed(m_logger, m_connection, info->ErrorID, info->ErrorMsg);
        return;
    }
    futures::logLoginSucceeded(m_logger, m_connection);
    if (last) {
        // The map keeps its counts over a reconnection; only codes it lacks (a client made after
        // they were subscribed) are taken from the module, with as many counts as subscriptions.
        const std::vector<std::string> wanted = m_module ? expand(m_module->getSubscribedCodes()) : std::vector<std::string>();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // The module was asked before the lock was taken, so its own locks are not entered
            // under m_mutex.
            std::vector<std::pair<std::string, NoExtra>> codes;
            for (const std::string& code : wanted) codes.emplace_back(code, NoExtra());
            m_subscriptions.addMissing(codes);
            // Set under the same lock that subscribeOne takes. A code added before this point is
            // in the map when subscribeCached copies it; one added after it is sent by
            // subscribeOne itself. Some code may go out twice, but none is left out.
            m_bLoggedIn.store(true);
        }
        subscribeCached();
    }
    if (m_module) m_module->onClientLogin(m_connection);
}

void FutureClient::OnRspError(CThostFtdcRspInfoField* info, int, bool) {
    if (!info) {
        YV_STDLOG(m_logger.c_str(), utils::LOG_LEVEL_WARN, "unknown error response from recv");
        return;
    }
    warnBoth((boost::format("error response from recv, err_id: %1%, err_msg: %2%") % info->ErrorID % info->ErrorMsg).str());
}

// Just logs: a refused code keeps its count in the map and is sent again after the next login. The
// null test comes first because both other branches print the instrument.
void FutureClient::OnRspSubMarketData(CThostFtdcSpecificInstrumentField* instrument, CThostFtdcRspInfoField* info, int,
                                      bool) {
    if (!instrument) {
        YV_STDLOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, "null pointer of result from OnRspSubMarketData");
    } else if (info && info->ErrorID != 0) {
        YV_STDLOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, "subscribe failed, err_id: %d, err_msg: %s, vendor: %s, contract: %s",
                  info->ErrorID, info->ErrorMsg, m_connection.name.c_str(), instrument->InstrumentID);
    } else {
        YV_STDLOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, "subscribe succeed, vendor: %s, contract: %s",
                  m_connection.name.c_str(), instrument->InstrumentID);
    }
}

// The count was already given back in unsubscribe, so a refusal here changes nothing in the map.
void FutureClient::OnRspUnSubMarketData(CThostFtdcSpecificInstrumentField* instrument, CThostFtdcRspInfoField* info,
                                        int, bool) {
    if (!instrument) {
        YV_STDLOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, "null pointer of result from OnRspUnSubMarketData");
    } else if (info && info->ErrorID != 0) {
        YV_STDLOG(m_logger.c_str(), utils::LOG_LEVEL_INFO,
                  "unsubscribe failed, err_id: %d, err_msg: %s, vendor: %s, contract: %s", info->ErrorID, info->ErrorMsg,
                  m_connection.name.c_str(), instrument->InstrumentID);
    } else {
        YV_STDLOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, "unsubscribe succeed, vendor: %s, contract: %s",
                  m_connection.name.c_str(), instrument->InstrumentID);
    }
}

void FutureClient::OnRtnDepthMarketData(CThostFtdcDepthMarketDataField* record) {
    if (!record) return;
    // Per record: a debug line only (the module counts and summarises).
    YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_DEBUG,
           boost::format("OnRtnDepthMarketData - %1% %2% %3% %4% %5% %6%") % m_connection.name % record->LastPrice %
               record->TradingDay % record->UpdateTime % record->UpdateMillisec % record->InstrumentID);
    // The API's record is valid just during this call, while the module changes fields of the
    // record and hands it to another thread; both need a copy of their own.
    DepthRecordPtr copy(new CThostFtdcDepthMarketDataField(*record));
    if (m_callback) m_callback(copy);
}

// Must split by the same rule as subscribe, or counts taken and given back would differ. With
// splitting on, {"SPD a&b", "a"} becomes {a, b, a}, which is two counts for a. Takes no lock, so
// unsubscribe can call it while holding m_mutex.
std::vector<std::string> FutureClient::expand(const std::vector<std::string>& codes) const {
    std::vector<std::string> out;
    for (const std::string& code : codes) {
        if (m_nArbitrage == 1 && code.find(kCombinationMark) != std::string::npos) {
            std::string a, b;
            splitCombination(code, a, b);
            out.push_back(a);
            out.push_back(b);
        } else {
            out.push_back(code);
        }
    }
    return out;
}

void FutureClient::subscribe(const std::vector<std::string>& codes) {
    for (const std::string& code : codes) {
        if (m_nArbitrage == 1 && code.find(kCombinationMark) != std::string::npos)
            subscribeArbitrage(code);
        else
            subscribeOne(code);
    }
}

void FutureClient::subscribeArbitrage(const std::string& code) {
    std::string a, b;
    splitCombination(code, a, b);
    // Goes back through subscribe, where a leg without the mark ends in subscribeOne and is
    // counted like a code asked for directly.
    subscribe({a, b});
}

void FutureClient::subscribeOne(const std::string& code) {
    const int pid = m_nPlatformId.load();
    std::lock_guard<std::mutex> lock(m_mutex);
    int count = 0;
    // A code already held just gains a count; the front is not asked again.
    if (!m_subscriptions.add(code, NoExtra(), count)) {
        YV_STDLOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, "[sub]subscribe repeatedly, vendor: %s, contract: %s, subcount: %d, pid: %d",
                  m_connection.name.c_str(), code.c_str(), count, pid);
        return;
    }
    // Tested under the mutex, so the login cannot switch the flag between the caching and this
    // decision.
    if (m_bLoggedIn.load()) {
        SubscribeMarketData(code);
    } else {
        YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_INFO,
               boost::format("[sub]cache subscribe req, connection with [%1%] not established, contract: %2%, pid: %3%") %
                   m_connection.name % code % pid);
    }
}

void FutureClient::SubscribeMarketData(const std::string& code) {
    if (!m_api) return warnBoth("USER api not inited.");
    // The API takes an array of writable char pointers, so the code is copied into a buffer that
    // ends in a zero and lives through the call.
    std::vector<char> text(code.begin(), code.end());
    text.push_back('\0');
    char* codes[] = {text.data()};
    const int r = m_api->SubscribeMarketData(codes, 1);
    YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_INFO,
           boost::format("[sub]request subscribe %1%, vendor: %2%, contract: %3%. pid: %4%, subcount: 1") % resultText(r) %
               m_connection.name % code % m_nPlatformId.load());
}

// Runs inside the login callback and holds up the API's thread for the pauses: 200 codes take
// about a second.
void FutureClient::subscribeCached() {
    std::vector<std::string> codes;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Copied out so that the lock is free between two sends and the main loop can subscribe or
        // unsubscribe meanwhile.
        for (const auto& kv : m_subscriptions.all()) codes.push_back(kv.first);
    }
    if (!codes.empty())
        YV_STDLOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, "subscribe cached request to vendor %s, cnt: %d",
                  m_connection.name.c_str(), static_cast<int>(codes.size()));
    for (const std::string& code : codes) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Stopped or dropped meanwhile: the next login sends the rest.
            if (!m_api || !m_bLoggedIn.load()) return;
            // The code may have been unsubscribed since the copy was taken.
            if (m_subscriptions.has(code)) SubscribeMarketData(code);
        }
        utils::sleep(kSubscribePause);
    }
}

void FutureClient::unsubscribe(const std::vector<std::string>& codes) {
    const int pid = m_nPlatformId.load();
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const std::string& code : expand(codes)) {
        Codes::Entry left;
        // A code this client does not hold is passed over, so a surplus unsubscribe sends nothing.
        if (!m_subscriptions.release(code, left)) continue;
        const int count = left.count;
        // Still wanted by someone. After two subscriptions the first unsubscribe leaves 1 and
        // stops here; the second leaves 0 and goes on to the front.
        if (count >= 1) {
            YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_INFO,
                   boost::format("[sub]unsubscribe, vendor: %1%, contract: %2%, subcount: %3%, pid: %4%") %
                       m_connection.name % code % count % pid);
            continue;
        }
        // Nothing needs sending while logged out: the count is already given back.
        if (!m_bLoggedIn.load()) {
            YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_INFO,
                   boost::format("ignore unsubscribe request for disconnected, vendor: %1%, contract: %2%, pid: %3%") %
                       m_connection.name % code % pid);
        } else if (!m_api) {
            warnBoth("USER api not inited.");
        } else {
            std::vector<char> text(code.begin(), code.end());
            text.push_back('\0');
            char* list[] = {text.data()};
            const int r = m_api->UnSubscribeMarketData(list, 1);
            YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_INFO,
                   boost::format("[sub]request unsubscribe %1%, vendor: %2%, contract: %3%, subcount: %4%, pid: %5%") %
                       resultText(r) % m_connection.name % code % count % pid);
        }
    }
}

// With splitting on, a combination is counted under its legs, not under its own code.
int FutureClient::subscriptionCount(const std::string& code) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_subscriptions.count(code);
}

}  // namespace fuvss
}  // namespace mdquoter
