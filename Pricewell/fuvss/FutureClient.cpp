#include "Pricewell/fuvss/FutureClient.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>

#include <boost/filesystem.hpp>

#include "Pricewell/fuvss/FutureVss.h"
#include "mdapi/DepthText.h"
#include "toolbox/Clock.h"
#include "toolbox/Configuration.h"
#include "toolbox/LogCenter.h"
#include "wirelay/RPCEngine.h"

namespace mdquoter {
namespace fuvss {

const char* const FutureClient::kDefaultUserData = "../userdata";

namespace {
std::atomic<int> g_apiCount{0};

const char* const kTcpPrefix = "tcp://";
const char* const kLockFile = "sfit.lock";
const char* const kCombinationMark = "&";
const int kLoginRequestId = 1;
const double kSubscribePause = 0.005;

struct Reason {
    int code;
    const char* text;
};
const Reason kReasons[] = {
    {mdapi::kReasonReadFailed, "Failed to read from future server"},
    {mdapi::kReasonWriteFailed, "Failed to write to future server"},
    {mdapi::kReasonHeartbeatLost, "Failed to receive heartbeat message from future server"},
    {mdapi::kReasonHeartbeatNotSent, "Failed to send heartbeat message to future server"},
    {mdapi::kReasonBadMessage, "Wrong message received"},
};

const char* resultText(int r) { return r == 0 ? "success" : "failed"; }

void engineLog(const char* category, int level, const std::string& text) {
    if (net::RPCEngine* e = net::RPCEngine::instance()) e->writeLogFormat(category, level, text);
}
}  // namespace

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
    m_nArbitrage = m_config ? m_config->readInt("arbitrage", "start", 0) : 0;
    m_connection = connection;
    m_module = module;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_subscriptions.clear();
}

void FutureClient::warnBoth(const std::string& text) {
    YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_WARN, boost::format("%1%") % text);
    engineLog("quoter", utils::LLV_ERROR, text);
}

void FutureClient::start() {
    YV_STDLOG(m_logger.c_str(), utils::LOG_LEVEL_DEBUG, "Future client start.");
    if (!m_bStarted.load() && createApi()) m_bStarted.store(true);
}

void FutureClient::stop() {
    CThostFtdcMdApi* api = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::swap(api, m_api);
    }
    if (!api) return;
    api->RegisterSpi(nullptr);
    api->Release();
    m_bStarted.store(false);
}

bool FutureClient::createApi() {
    const std::string userData =
        m_config && m_config->hasKey("fuvss", "userdata_dir") ? m_config->read("fuvss", "userdata_dir") : kDefaultUserData;
    const std::string base = userData + "/" + (m_config ? m_config->read("fuvss", "l1_data_cache_dir") : std::string());
    const int n = g_apiCount.fetch_add(1);
    std::string flow = base + "/" + m_connection.brokerId + "_" + m_connection.name + "_" + std::to_string(n) + "/";
    YV_STDLOG(m_logger.c_str(), utils::LOG_LEVEL_DEBUG, "Data path : %s", flow.c_str());
    const std::string lockPath = userData + "/" + kLockFile;
    const int fd = ::open(lockPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        warnBoth("cannot open the lock file " + lockPath + ": " + std::strerror(errno) + "; the connection [" +
                 m_connection.name + "] is not started and is tried again");
        return false;
    }
    // Other processes make their flow directories under the same lock.
    ::flock(fd, LOCK_EX);
    boost::system::error_code ec;
    boost::filesystem::path dir = boost::filesystem::absolute(flow);
    flow = dir.string();
    if (boost::filesystem::is_directory(dir, ec)) {
        YV_STDLOG(m_logger.c_str(), utils::LOG_LEVEL_DEBUG, "Directory already exists : %s", flow.c_str());
    } else if (boost::filesystem::create_directories(dir, ec) && !ec) {
        YV_STDLOG(m_logger.c_str(), utils::LOG_LEVEL_DEBUG, "Create directory : %s", flow.c_str());
    } else {
        YV_STDLOG(m_logger.c_str(), utils::LOG_LEVEL_WARN, "Failed to create directory : %s", flow.c_str());
        engineLog("quoter", utils::LLV_ERROR, (boost::format("初始化ctp时创建目录失败，路径：%1%") % flow).str());
    }
    ::flock(fd, LOCK_UN);
    ::close(fd);

    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_api) {
        m_api = CThostFtdcMdApi::CreateFtdcMdApi(flow.c_str(), false, false);
        if (!m_api) {
            warnBoth("no market-data API object for [" + m_connection.name + "]; tried again");
            return false;
        }
        m_api->RegisterSpi(this);
    }
    std::string address;
    if (!m_connection.addrs.empty()) {
        ++m_nFrontIndex;
        address = m_connection.addrs[static_cast<unsigned>(m_nFrontIndex) % m_connection.addrs.size()];
        if (address.compare(0, std::strlen(kTcpPrefix), kTcpPrefix) != 0) address = kTcpPrefix + address;
    }
    YV_STDLOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, "CTP address : %s", address.c_str());
    m_api->RegisterFront(address.c_str());
    m_api->Init();
    YV_STDLOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, "connecting to future server [%s|%s]",
              m_connection.name.c_str(), address.c_str());
    return true;
}

void FutureClient::OnFrontConnected() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_api) return warnBoth("USER api not inited.");
    MdUserLoginRequest req;
    std::memset(&req, 0, sizeof req);
    mdapi::copyField(req.BrokerID, m_connection.brokerId);
    mdapi::copyField(req.UserID, m_connection.investorId);
    mdapi::copyField(req.Password, m_connection.password);
    m_api->ReqUserLogin(&req, kLoginRequestId);
}

void FutureClient::OnFrontDisconnected(int reason) {
    m_bLoggedIn.store(false);
    const char* text = "unknown error";
    for (const Reason& r : kReasons)
        if (r.code == reason) text = r.text;
    const std::string line =
        (boost::format(">>> disconnected to future server [%1%], %2%, auto reconnecting...") % m_connection.name % text).str();
    YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, boost::format("%1%") % line);
    engineLog("connect", utils::LLV_INFO, line);
    if (m_module) m_module->onClientDisconnected(m_connection);
}

void FutureClient::OnHeartBeatWarning(int seconds) {
    YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, boost::format("No HeartBeat For %1% sec") % seconds);
}

void FutureClient::OnRspUserLogin(MdUserLoginReply*, CThostFtdcRspInfoField* info, int, bool last) {
    if (info && info->ErrorID != 0) {
        YV_STDLOG(m_logger.c_str(), utils::LOG_LEVEL_INFO,
                  "login failed, err_id: %d, err_msg: %s, vendor: %s, broker_id: %s, user_id: %s", info->ErrorID,
                  info->ErrorMsg, m_connection.name.c_str(), m_connection.brokerId.c_str(),
                  m_connection.investorId.c_str());
        return;
    }
    YV_STDLOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, ">>> login succeed, vendor: %s, broker_id: %s, user_id: %s",
              m_connection.name.c_str(), m_connection.brokerId.c_str(), m_connection.investorId.c_str());
    if (last) {
        // The map keeps its counts over a reconnection; only codes it lacks (a client made after
        // they were subscribed) are taken from the module, with as many counts as subscriptions.
        const std::vector<std::string> wanted = m_module ? expand(m_module->getSubscribedCodes()) : std::vector<std::string>();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            std::map<std::string, int> missing;
            for (const std::string& code : wanted)
                if (!m_subscriptions.count(code)) ++missing[code];
            m_subscriptions.insert(missing.begin(), missing.end());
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
    DepthRecordPtr copy(new CThostFtdcDepthMarketDataField(*record));
    if (m_callback) m_callback(copy);
}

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
    subscribe({a, b});
}

void FutureClient::subscribeOne(const std::string& code) {
    const int pid = m_nPlatformId.load();
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_subscriptions.find(code);
    if (it != m_subscriptions.end()) {
        ++it->second;
        YV_STDLOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, "[sub]subscribe repeatedly, vendor: %s, contract: %s, subcount: %d, pid: %d",
                  m_connection.name.c_str(), code.c_str(), it->second, pid);
        return;
    }
    m_subscriptions[code] = 1;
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
    std::vector<char> text(code.begin(), code.end());
    text.push_back('\0');
    char* codes[] = {text.data()};
    const int r = m_api->SubscribeMarketData(codes, 1);
    YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_INFO,
           boost::format("[sub]request subscribe %1%, vendor: %2%, contract: %3%. pid: %4%, subcount: 1") % resultText(r) %
               m_connection.name % code % m_nPlatformId.load());
}

void FutureClient::subscribeCached() {
    std::vector<std::string> codes;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& kv : m_subscriptions) codes.push_back(kv.first);
    }
    if (!codes.empty())
        YV_STDLOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, "subscribe cached request to vendor %s, cnt: %d",
                  m_connection.name.c_str(), static_cast<int>(codes.size()));
    for (const std::string& code : codes) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Stopped or dropped meanwhile: the next login sends the rest.
            if (!m_api || !m_bLoggedIn.load()) return;
            if (m_subscriptions.count(code)) SubscribeMarketData(code);
        }
        utils::sleep(kSubscribePause);
    }
}

void FutureClient::unsubscribe(const std::vector<std::string>& codes) {
    const int pid = m_nPlatformId.load();
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const std::string& code : expand(codes)) {
        auto it = m_subscriptions.find(code);
        if (it == m_subscriptions.end()) continue;
        if (--it->second >= 1) {
            YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_INFO,
                   boost::format("[sub]unsubscribe, vendor: %1%, contract: %2%, subcount: %3%, pid: %4%") %
                       m_connection.name % code % it->second % pid);
            continue;
        }
        const int count = it->second;
        m_subscriptions.erase(it);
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

int FutureClient::subscriptionCount(const std::string& code) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_subscriptions.find(code);
    return it == m_subscriptions.end() ? 0 : it->second;
}

}  // namespace fuvss
}  // namespace mdquoter
