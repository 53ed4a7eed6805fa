#include "Pricewell/futuresbase/FrontKit.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <boost/filesystem.hpp>

#include "mdapi/MdApi.h"
#include "toolbox/Configuration.h"
#include "toolbox/LogCenter.h"

namespace mdquoter {
namespace futures {

const char* const kDefaultUserData = "../userdata";

namespace {
const char* const kTcpPrefix = "tcp://";
const char* const kLockFile = "sfit.lock";
}  // namespace

FlowState makeFlowDirectory(const utils::Configuration* config, const CTPConnInfo& connection, int n,
                            const std::string& logger, std::string& flow, std::string& lockPath, std::string& reason) {
    const std::string userData =
        config && config->hasKey("fuvss", "userdata_dir") ? config->read("fuvss", "userdata_dir") : kDefaultUserData;
    const std::string base = userData + "/" + (config ? config->read("fuvss", "l1_data_cache_dir") : std::string());
    flow = base + "/" + connection.brokerId + "_" + connection.name + "_" + std::to_string(n) + "/";
    YV_STDLOG(logger.c_str(), utils::LOG_LEVEL_DEBUG, "Data path : %s", flow.c_str());
    lockPath = userData + "/" + kLockFile;
    const int fd = ::open(lockPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        reason = std::strerror(errno);
        return FlowState::LOCK_FAILED;
    }
    // Other processes make their flow directories under the same lock.
    ::flock(fd, LOCK_EX);
    boost::system::error_code ec;
    const boost::filesystem::path dir = boost::filesystem::absolute(flow);
    flow = dir.string();
    FlowState state = FlowState::READY;
    if (boost::filesystem::is_directory(dir, ec)) {
        YV_STDLOG(logger.c_str(), utils::LOG_LEVEL_DEBUG, "Directory already exists : %s", flow.c_str());
    } else if (boost::filesystem::create_directories(dir, ec) && !ec) {
        YV_STDLOG(logger.c_str(), utils::LOG_LEVEL_DEBUG, "Create directory : %s", flow.c_str());
    } else {
        YV_STDLOG(logger.c_str(), utils::LOG_LEVEL_WARN, "Failed to create directory : %s", flow.c_str());
        state = FlowState::DIRECTORY_FAILED;
    }
    ::flock(fd, LOCK_UN);
    ::close(fd);
    return state;
}

std::string nextFrontAddress(const CTPConnInfo& connection, int& index) {
    if (connection.addrs.empty()) return std::string();
    ++index;
    std::string address = connection.addrs[static_cast<unsigned>(index) % connection.addrs.size()];
    if (address.compare(0, std::strlen(kTcpPrefix), kTcpPrefix) != 0) address = kTcpPrefix + address;
    return address;
}

void logLoginFailed(const std::string& logger, const CTPConnInfo& c, int errorId, const char* errorMsg) {
    YV_STDLOG(logger.c_str(), utils::LOG_LEVEL_INFO,
              "login failed, err_id: %d, err_msg: %s, vendor: %s, broker_id: %s, user_id: %s", errorId, errorMsg,
              c.name.c_str(), c.brokerId.c_str(), c.investorId.c_str());
}

void logLoginSucceeded(const std::string& logger, const CTPConnInfo& c) {
    YV_STDLOG(logger.c_str(), utils::LOG_LEVEL_INFO, ">>> login succeed, vendor: %s, broker_id: %s, user_id: %s",
              c.name.c_str(), c.brokerId.c_str(), c.investorId.c_str());
}

std::string dropReasonText(int reason, const std::string& server) {
    switch (reason) {
        case mdapi::kReasonReadFailed: return "Failed to read from " + server;
        case mdapi::kReasonWriteFailed: return "Failed to write to " + server;
        case mdapi::kReasonHeartbeatLost: return "Failed to receive heartbeat message from " + server;
        case mdapi::kReasonHeartbeatNotSent: return "Failed to send heartbeat message to " + server;
        case mdapi::kReasonBadMessage: return "Wrong message received";
        default: return "unknown error";
    }
}

}  // namespace futures
}  // namespace mdquoter
