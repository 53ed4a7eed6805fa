#include "daemonclient/CDaemonClient.h"

#include <cstdlib>
#include <iostream>
#include <map>
#include <vector>

#include <boost/bind/bind.hpp>
#include <boost/filesystem/path.hpp>

#include "daemonclient/rpc_Daemon.h"
#include "toolbox/Clock.h"
#include "toolbox/LogCenter.h"
#include "toolbox/XMLConfig.h"

namespace zavodurez {

namespace {
const char* const kLocalHost = "127.0.0.1";
const char* const kBinded = "binded";
const char* const kRealPort = "real_port";
const double kAddrPollSeconds = 1.0;
const double kRetrySeconds = 0.1;
}  // namespace

CDaemonClient::CDaemonClient()
    : work(new boost::asio::executor_work_guard<boost::asio::io_context::executor_type>(ioService.get_executor())) {}

CDaemonClient::~CDaemonClient() {
    work.reset();
    if (m_client) m_client->close();
    ioService.stop();
    if (clientThread.joinable()) clientThread.join();
    m_client.reset();
}

void CDaemonClient::init(const std::string& addrFile) {
    int lastPort = 0;
    for (;;) {
        std::map<std::string, std::string> values;
        bool read = utils::XMLConfig::getConfig(addrFile, {kBinded, kRealPort}, values);
        bool both = read && values.count(kBinded) && values.count(kRealPort);
        if (both) {
            int port = std::atoi(values[kRealPort].c_str());
            if (values[kBinded] == "true") {
                lastPort = port;
                if (port > 0 && port <= 65535) break;
            }
            YV_LOG_INFO(boost::format("wait for daemon %1% %2%") % values[kBinded] % lastPort);
        } else {
            YV_LOG_INFO(boost::format("wait for daemon %1%") % lastPort);
        }
        ++addrPasses;
        utils::sleep(kAddrPollSeconds);
    }
    host = kLocalHost;
    addrPath = addrFile;
    m_client.reset(new net::RPCClient(ioService, host, static_cast<unsigned short>(lastPort)));
    rereadDaemon();
}

void CDaemonClient::rereadDaemon() {
    // The daemon admits only peers of its installation: those that can read its secret, which
    // is new at each start of the daemon.
    net::RPCClientConfig cfg = m_client->config();
    const std::string folder = boost::filesystem::path(addrPath).parent_path().string();
    const std::string secret = Daemon::readPeerSecret(folder.empty() ? std::string(".") : folder);
    if (secret.empty() && !secretMissingTold.exchange(true))
        YV_LOG_ERROR(boost::format("no peer secret readable in %1%/%2%: the daemon will refuse this program") %
                     (folder.empty() ? std::string(".") : folder) % Daemon::PEER_SECRET_FILE);
    if (!secret.empty()) secretMissingTold = false;
    cfg.peerSecret = secret;
    // A daemon started again may listen on another port.
    std::map<std::string, std::string> values;
    if (utils::XMLConfig::getConfig(addrPath, {kBinded, kRealPort}, values) && values[kBinded] == "true") {
        const int port = std::atoi(values[kRealPort].c_str());
        if (port > 0 && port <= 65535) cfg.address = host + ":" + std::to_string(port);
    }
    m_client->setConfig(cfg);
}

void CDaemonClient::start() {
    if (!m_client || clientThread.joinable()) return;
    clientThread = boost::thread([this] { ioService.run(); });
    subscribeConnect();
}

void CDaemonClient::subscribeConnect() {
    using namespace boost::placeholders;
    m_client->emitSubscribe(Daemon::METHOD_CONNECT, bson::BSONObj(),
                            boost::bind(&CDaemonClient::onConnect, this, _1, _2, _3));
}

void CDaemonClient::onConnect(const bson::BSONObj& result, const bson::BSONObj& error, int) {
    if (!net::isEmptyDoc(error)) {
        connected = false;
        loggedIn = false;
        // Refused for an old secret or lost with a daemon that ended: the next attempt uses
        // what the daemon's files say now.
        rereadDaemon();
        utils::sleep(kRetrySeconds);
        subscribeConnect();
        return;
    }
    std::cout << result.toString() << std::endl;
    emit_loginClient(kClientId,
                     [this](bool success, const bson::BSONObj&) {
                         loggedIn = success;
                         ++loginsAnswered;
                     },
                     0);
    connected = true;
}

bool CDaemonClient::waitConnected() {
    double begin = utils::clockMSec();
    while (!connected.load() && utils::clockMSec() - begin < kConnectWaitMs) utils::sleep(kRetrySeconds);
    return connected.load();
}

std::string CDaemonClient::getPort() const {
    return m_client ? std::to_string(m_client->port()) : std::to_string(-1);
}

}  // namespace zavodurez
