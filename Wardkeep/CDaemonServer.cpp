#include "Wardkeep/CDaemonServer.h"

#include <sys/stat.h>

#include <signal.h>

#include <cerrno>

#include <cstdlib>
#include <fstream>
#include <cstring>
#include <future>
#include <sstream>

#include <boost/asio/placeholders.hpp>
#include <boost/asio/post.hpp>
#include <boost/bind/bind.hpp>
#include <boost/filesystem.hpp>

#include "Wardkeep/DaemonLog.h"
#include "daemonclient/rpc_Daemon.h"
#include "toolbox/Clock.h"
#include "toolbox/DateTime.h"
#include "toolbox/LogCenter.h"
#include "toolbox/MachineInfo.h"
#include "toolbox/Process.h"
#include "toolbox/StringUtil.h"
#include "toolbox/SafeFile.h"
#include "toolbox/XMLConfig.h"
#include "toolbox/YVError.h"

namespace daemon {

namespace fs = boost::filesystem;

const char* const CDaemonServer::kBrokerProgram = "ZwBroker.exe";
const char* const CDaemonServer::kGuardedFile = "guarded.pids";
const double CDaemonServer::kWaitStepSeconds = 0.1;

namespace {
const char* const kAddrFile = "addr.xml";
const char* const kPortFile = "daemon.lua";
const char* const kBrokerCache = "sfit/temp";
const char* const kAnyAddress = "0.0.0.0";
const int kMaxPort = 65535;
// Only the daemon's user may read the secret.
const mode_t kSecretMode = 0600;
// Files the installation's programs read.
const mode_t kPublicMode = 0644;
const std::size_t kSecretBytes = 32;
// A list of a few program ids.
const std::size_t kMaxGuardedFileBytes = 64 * 1024;

// The world may read the log: arguments (passwords among them) print masked, as secrets do.
const char* masked(const std::string& args) { return args.empty() ? "" : "***"; }

// Removes `p` and everything below it without following symbolic links: a link is removed
// as a link. Returns the number of entries removed; throws on failure.
long removeTree(const fs::path& p) {
    fs::file_status st = fs::symlink_status(p);
    if (!fs::exists(st) && !fs::is_symlink(st)) return 0;
    long count = 0;
    if (fs::is_directory(st)) {
        std::vector<fs::path> children;
        for (fs::directory_iterator it(p), end; it != end; ++it) children.push_back(it->path());
        for (const fs::path& c : children) count += removeTree(c);
    }
    fs::remove(p);
    return count + 1;
}

bool insideOf(const fs::path& inner, const fs::path& outer) {
    fs::path in = fs::weakly_canonical(inner), out = fs::weakly_canonical(outer);
    auto i = in.begin();
    for (auto o = out.begin(); o != out.end(); ++o, ++i)
        if (i == in.end() || *i != *o) return false;
    return true;
}
}  // namespace

CDaemonServer::CDaemonServer()
    : work(new boost::asio::executor_work_guard<boost::asio::io_context::executor_type>(ioService.get_executor())),
      watchTimer(new boost::asio::steady_timer(ioService)),
      programDir(utils::getAppDir()) {}

CDaemonServer::~CDaemonServer() {
    work.reset();
    ioService.stop();
    if (portalThread.joinable()) portalThread.join();
    if (rpcServer) rpcServer->stop();
    watchTimer.reset();
    rpcServer.reset();
}

bool CDaemonServer::programPath(const std::string& name, std::string& path, std::string& why) const {
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
        why = "it leads outside the program folder " + programDir;
        return false;
    }
    path = programDir + "/" + name;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;  // the start names what is wrong
    // A program reached through a link runs as the file the link leads to now: the guard
    // checks and signals the process it started, whatever file that is.
    char* real = realpath(path.c_str(), nullptr);
    if (!real) {
        why = "the link " + path + " does not resolve: " + std::strerror(errno);
        return false;
    }
    path = real;
    std::free(real);
    return true;
}

std::string CDaemonServer::userDataPath(const std::string& rest) const { return userDataDir + "/" + rest; }

void CDaemonServer::now(int& date, int& time) { utils::d8_secondToDateTime(utils::currentSeconds(), date, time); }

bool CDaemonServer::init(CDaemonConfig* cfg) {
    daemonLog(utils::LLV_INFO, "init equal %d", cfg ? 0 : 1);
    if (!cfg) return false;
    config = cfg;
    if (cfg->listenPort < 1 || cfg->listenPort > kMaxPort) {
        daemonLog(utils::LLV_ERROR, "listen_port %d is outside 1..%d, the daemon does not start.", cfg->listenPort,
                  kMaxPort);
        return false;
    }
    unsigned short port = static_cast<unsigned short>(cfg->listenPort);
    daemonLog(utils::LLV_INFO, "init nPort %d", port);
    try {
        rpcServer.reset(new net::RPCServer(ioService, cfg->listenIp, port, true, net::RPCFuncTable()));
    } catch (const utils::YVError& e) {
        daemonLog(utils::LLV_ERROR, "Daemon can not listen on %s:%d: %s", cfg->listenIp.c_str(), port,
                  e.errorMsg().c_str());
        return false;
    } catch (const std::exception& e) {
        daemonLog(utils::LLV_ERROR, "Daemon can not listen on %s:%d: %s", cfg->listenIp.c_str(), port, e.what());
        return false;
    }
    // Written before the address file says "true": a client that finds the port finds the
    // secret too.
    const std::string secret = utils::randomHexText(kSecretBytes);
    std::string why;
    if (secret.empty() || !utils::replaceFileContents(userDataPath(Daemon::PEER_SECRET_FILE), secret, kSecretMode, &why)) {
        daemonLog(utils::LLV_ERROR, "Daemon can not keep its peer secret: %s", secret.empty() ? "no random bytes" : why.c_str());
        rpcServer.reset();
        return false;
    }
    rpcServer->setPeerSecret(secret);
    std::string portText = std::to_string(rpcServer->port());
    utils::XMLConfig::setConfig(userDataPath(kAddrFile), {{"binded", "true"}, {"real_port", portText}});
    utils::replaceFileContents(userDataPath(kPortFile), portText, kPublicMode);
    daemonLog(utils::LLV_INFO, "init nPort done %d", port);

    using namespace boost::placeholders;
    registerEvents();
    rpcServer->registerFunc(net::FUNC_ON_CONNECTED, boost::bind(&CDaemonServer::cbConnect, this, _1, _2, _3));
    rpcServer->registerFunc(net::FUNC_ON_ERROR, boost::bind(&CDaemonServer::cbDisconnect, this, _1, _2, _3));
    return true;
}

void CDaemonServer::start() {
    if (portalThread.joinable()) return;
    portalThread = boost::thread(&CDaemonServer::runPortal, this);
}

void CDaemonServer::runPortal() {
    if (!rpcServer) return;
    daemonLog(utils::LLV_INFO, "Daemon portal begin to run.");
    rpcServer->start(true);
    int date = 0, time = 0;
    now(date, time);
    if (time >= kDailyRestartTime) lastResetDate = date;
    loadLeftovers();
    killAllServices([this] { removeBrokerCache(); });
    ioService.run();
}

bool CDaemonServer::waitPortal(int ms) {
    if (!portalThread.joinable()) return true;
    if (ms < 0) {
        portalThread.join();
        return true;
    }
    return portalThread.try_join_for(boost::chrono::milliseconds(ms));
}

void CDaemonServer::shutdown() {
    boost::asio::post(ioService, [this] {
        killAllServices([this] {
            // Clients wait for a new start instead of knocking at a closed port.
            utils::XMLConfig::setConfig(userDataPath(kAddrFile), {{"binded", "false"}});
            if (rpcServer) rpcServer->stop();
            watchTimer->cancel();
            startTimer.cancel();
            work.reset();
            ioService.stop();
        });
    });
}

void CDaemonServer::runOnPortal(const boost::function<void()>& fn) {
    if (!portalThread.joinable() || ioService.stopped()) {
        fn();
        return;
    }
    std::promise<void> done;
    boost::asio::post(ioService, [&] {
        // What fn throws is the caller's: the portal goes on serving.
        try {
            fn();
            done.set_value();
        } catch (...) {
            done.set_exception(std::current_exception());
        }
    });
    done.get_future().get();
}

bool CDaemonServer::stopPortal(int ms) {
    work.reset();
    ioService.stop();
    return waitPortal(ms);
}

std::vector<RunningProcess> CDaemonServer::runningSnapshot() {
    std::vector<RunningProcess> copy;
    runOnPortal([&] { copy = running; });
    return copy;
}

std::set<std::string> CDaemonServer::clientsSnapshot() {
    std::set<std::string> copy;
    runOnPortal([&] { copy = clients; });
    return copy;
}

int CDaemonServer::lastResetDateSnapshot() {
    int v = 0;
    runOnPortal([&] { v = lastResetDate; });
    return v;
}

long CDaemonServer::watchRoundsSnapshot() {
    long v = 0;
    runOnPortal([&] { v = watchRounds; });
    return v;
}

bool CDaemonServer::startWaitSnapshot() {
    bool v = false;
    runOnPortal([&] { v = startWaiting; });
    return v;
}

// Protocol methods ------------------------------------------------------------------------

bool CDaemonServer::checkLogin(const std::string& method, const bson::BSONObj&, long long,
                               const net::NetConnectionPtr& conn) {
    if (method == Daemon::METHOD_LOGIN_CLIENT) return true;
    return conn && clients.count(conn->peerAddress()) > 0;
}

bool CDaemonServer::loginClient(int clientId, bool& success, long long, const net::NetConnectionPtr& conn) {
    success = false;
    bool listed = false;
    for (int id : config->clientIds) listed = listed || id == clientId;
    if (!listed || !conn) return true;
    bool isNew = clients.insert(conn->peerAddress()).second;
    daemonLog(utils::LLV_INFO, "Client (addr = %s) loginned, current clients num = %d.", conn->peerAddress().c_str(),
              static_cast<int>(clients.size()));
    // A repeated login of the only client must not start the programs a second time.
    if (isNew && clients.size() == 1) {
        startAllServices();
        postWatch(boost::system::error_code());
    }
    success = true;
    return true;
}

bool CDaemonServer::logoutClient(int, bool& success, long long, const net::NetConnectionPtr&) {
    success = true;
    return true;
}

bool CDaemonServer::registerServer(const std::string& tag, const std::string& address, bool& success, long long seq,
                                   const net::NetConnectionPtr& conn) {
    std::string addr = address;
    if (conn) utils::string_replace(addr, kAnyAddress, conn->remoteHost());
    registry[tag] = addr;
    if (conn) peerTags[conn->peerAddress()] = tag;
    daemonLog(utils::LLV_INFO, "tag save %s address is %s", tag.c_str(), addr.c_str());
    success = true;
    reply_registerServer(bson::BSONObj(), seq, conn);
    return false;
}

bool CDaemonServer::requestServer(const std::string& tag, std::string& address, long long seq,
                                  const net::NetConnectionPtr& conn) {
    auto found = registry.find(tag);
    if (found != registry.end()) {
        address = found->second;
        daemonLog(utils::LLV_INFO, "tag return %s address 1 is %s", tag.c_str(), address.c_str());
    } else {
        auto fixed = config->servers.find(tag);
        if (fixed == config->servers.end()) {
            daemonLog(utils::LLV_INFO, "tag return %s error", tag.c_str());
            throw utils::YVError(-1, "can not find tag");
        }
        address = fixed->second;
        daemonLog(utils::LLV_INFO, "tag return %s address 2 is %s", tag.c_str(), address.c_str());
    }
    reply_requestServer(address, bson::BSONObj(), seq, conn);
    return false;
}

bool CDaemonServer::restartServers(bool& success, long long seq, const net::NetConnectionPtr& conn) {
    // Answered once the programs run again; other requests are served meanwhile.
    success = true;
    killAllServices([this, seq, conn] {
        startAllServices();
        reply_restartServers(bson::BSONObj(), seq, conn);
    });
    return false;
}

bson::BSONObj CDaemonServer::cbConnect(const bson::BSONObj&, long long, const net::NetConnectionPtr& conn) {
    daemonLog(utils::LLV_INFO, "Client (addr = %s) connected.", conn ? conn->peerAddress().c_str() : "");
    return bson::BSONObj();
}

bson::BSONObj CDaemonServer::cbDisconnect(const bson::BSONObj&, long long, const net::NetConnectionPtr& conn) {
    if (!conn) return bson::BSONObj();
    const std::string peer = conn->peerAddress();
    auto tag = peerTags.find(peer);
    if (tag != peerTags.end()) {
        registry.erase(tag->second);
        daemonLog(utils::LLV_INFO, "tag remove %s address.", tag->second.c_str());
        peerTags.erase(tag);
    }
    daemonLog(utils::LLV_INFO, "Client (addr = %s) cbDisconnect.", peer.c_str());
    if (clients.erase(peer) > 0) {
        daemonLog(utils::LLV_INFO, "Client (addr = %s) disconnected, current clients num = %d.", peer.c_str(),
                  static_cast<int>(clients.size()));
        if (clients.empty()) killAllServices([this] {
            // A client that came during the kill keeps the daemon.
            if (config->exitWhenNoClient && clients.empty()) {
                utils::XMLConfig::setConfig(userDataPath(kAddrFile), {{"binded", "false"}});
                std::_Exit(0);
            }
        });
    }
    return bson::BSONObj();
}

// Guard ----------------------------------------------------------------------------------

RunningProcess CDaemonServer::startOne(const std::string& name, const std::string& args) {
    RunningProcess r{name, args, utils::kInvalidPid, std::string()};
    std::string why;
    if (programPath(name, r.path, why)) r.pid = utils::startProcessWithOutQuotation(r.path, args, &why);
    if (r.pid == utils::kInvalidPid) {
        daemonLog(utils::LLV_ERROR, "Program \"%s\" can not be started: %s.", name.c_str(), why.c_str());
        return r;
    }
    r.startTicks = utils::identityOf(r.pid).startTicks;
    return r;
}

void CDaemonServer::saveStarted() {
    std::string text;
    for (const std::vector<RunningProcess>* list : {&running, &dying})
        for (const RunningProcess& r : *list)
            if (r.pid != utils::kInvalidPid && r.startTicks != 0)
                text += std::to_string(r.pid) + " " + std::to_string(r.startTicks) + " " + r.path + "\n";
    std::string why;
    if (!utils::replaceFileContents(userDataPath(kGuardedFile), text, kSecretMode, &why))
        daemonLog(utils::LLV_ERROR, "Daemon can not keep the ids of its programs: %s", why.c_str());
}

void CDaemonServer::loadLeftovers() {
    std::string text;
    if (!utils::readRegularFile(userDataPath(kGuardedFile), text, kMaxGuardedFileBytes)) return;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        RunningProcess r{std::string(), std::string(), utils::kInvalidPid, std::string()};
        if (!(fields >> r.pid >> r.startTicks)) continue;
        std::getline(fields >> std::ws, r.path);
        r.name = r.path;
        // Only a process that still is the one started then: its id may have been given again.
        if (utils::isRunning(r.identity())) dying.push_back(r);
    }
}

void CDaemonServer::armTimer(boost::asio::steady_timer& timer,
                             void (CDaemonServer::*pass)(const boost::system::error_code&)) {
    timer.expires_after(std::chrono::milliseconds(static_cast<long>(kWaitStepSeconds * 1000)));
    timer.async_wait(boost::bind(pass, this, boost::asio::placeholders::error));
}

void CDaemonServer::startAllServices() {
    if (killing) {
        afterKill.push_back([this] { startAllServices(); });
        return;
    }
    daemonLog(utils::LLV_INFO, "Start all services.");
    for (const GuardedProcess& p : config->processes) {
        RunningProcess r = startOne(p.name, p.args);
        if (r.pid == utils::kInvalidPid) {
            daemonLog(utils::LLV_INFO, "Start program \"%s\" with param \"%s\" FAILED.", p.name.c_str(),
                      masked(p.args));
            continue;
        }
        daemonLog(utils::LLV_INFO, "Start program (pid=%d) \"%s\" with param \"%s\".", static_cast<int>(r.pid),
                  p.name.c_str(), masked(p.args));
        running.push_back(r);
    }
    saveStarted();
    startPasses = 0;
    startWaiting = true;
    daemonLog(utils::LLV_INFO, "Check services started.");
    armTimer(startTimer, &CDaemonServer::checkStarted);
}

void CDaemonServer::checkStarted(const boost::system::error_code& ec) {
    if (ec) return;
    startWaiting = false;
    const RunningProcess* waiting = nullptr;
    for (const RunningProcess& r : running) {
        if (!utils::isRunning(r.identity())) {
            waiting = &r;
            break;
        }
        daemonLog(utils::LLV_DEBUG, "Process %s with id %d has already started.", r.name.c_str(),
                  static_cast<int>(r.pid));
    }
    if (!waiting) return;
    if (++startPasses >= kMaxWaitPasses) {
        // An ended program is left to the watch, which restarts it.
        daemonLog(utils::LLV_ERROR, "Process %s with id %d did not start, stop waiting.", waiting->name.c_str(),
                  static_cast<int>(waiting->pid));
        return;
    }
    daemonLog(utils::LLV_DEBUG, "Process %s with id %d has not started yet, wait.", waiting->name.c_str(),
              static_cast<int>(waiting->pid));
    startWaiting = true;
    daemonLog(utils::LLV_INFO, "Check services started.");
    armTimer(startTimer, &CDaemonServer::checkStarted);
}

void CDaemonServer::killAllServices(const boost::function<void()>& then) {
    if (then) afterKill.push_back(then);
    if (killing) return;
    daemonLog(utils::LLV_INFO, "Kill all services.");
    for (const RunningProcess& r : running)
        if (r.pid != utils::kInvalidPid) dying.push_back(r);
    running.clear();
    startTimer.cancel();
    startWaiting = false;
    const double grace = config ? config->killGraceSeconds : 0.0;
    killedHard = grace <= 0;
    hardPasses = 0;
    int signalled = 0;
    for (const RunningProcess& r : dying) {
        daemonLog(utils::LLV_INFO, "Kill program \"%s\".", r.path.c_str());
        signalled += utils::signalProcess(r.identity(), killedHard ? SIGKILL : SIGTERM) ? 1 : 0;
    }
    if (signalled == 0) {
        finishKill();
        return;
    }
    killing = true;
    killBegan = std::chrono::steady_clock::now();
    daemonLog(utils::LLV_INFO, "Check services dead.");
    armTimer(killTimer, &CDaemonServer::checkKilled);
}

void CDaemonServer::checkKilled(const boost::system::error_code& ec) {
    if (ec) return;
    const RunningProcess* alive = nullptr;
    for (const RunningProcess& r : dying) {
        if (utils::isRunning(r.identity())) {
            alive = &r;
            break;
        }
        daemonLog(utils::LLV_INFO, "Process %s is already dead.", r.path.c_str());
    }
    if (!alive) {
        finishKill();
        return;
    }
    const std::string msg = "pid " + std::to_string(alive->pid) + " runs " + alive->path;
    daemonLog(utils::LLV_INFO, "Process %s is not dead yet, wait, msg = %s.", alive->path.c_str(), msg.c_str());
    const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - killBegan;
    if (!killedHard) {
        if (waited.count() >= config->killGraceSeconds) {
            daemonLog(utils::LLV_INFO, "Process %s did not end within %g s of SIGTERM, SIGKILL.", alive->path.c_str(),
                      config->killGraceSeconds);
            for (const RunningProcess& r : dying) utils::signalProcess(r.identity(), SIGKILL);
            killedHard = true;
        }
    } else if (++hardPasses >= kMaxWaitPasses) {
        daemonLog(utils::LLV_ERROR, "Process %s is still alive, stop waiting, msg = %s.", alive->path.c_str(),
                  msg.c_str());
        finishKill();
        return;
    } else {
        utils::signalProcess(alive->identity(), SIGKILL);
    }
    daemonLog(utils::LLV_INFO, "Check services dead.");
    armTimer(killTimer, &CDaemonServer::checkKilled);
}

void CDaemonServer::finishKill() {
    killing = false;
    dying.clear();
    saveStarted();
    utils::reapChildren();
    // A continuation may begin a new kill; the rest then waits for that one.
    while (!afterKill.empty() && !killing) {
        boost::function<void()> next = afterKill.front();
        afterKill.pop_front();
        next();
    }
}

void CDaemonServer::postWatch(const boost::system::error_code& ec) {
    if (!watchTimer || ec) return;
    using namespace boost::placeholders;
    daemonLog(utils::LLV_INFO, "Daemon timer post watch.");
    watchTimer->expires_after(std::chrono::milliseconds(kWatchIntervalMs));
    watchTimer->async_wait(boost::bind(&CDaemonServer::doWatch, this, boost::asio::placeholders::error));
}

void CDaemonServer::doWatch(const boost::system::error_code& ec) {
    daemonLog(utils::LLV_INFO, "Daemon do watch.");
    checkDailyRestart();
    bool restarted = false;
    for (RunningProcess& r : running) {
        if (r.pid == utils::kInvalidPid) {
            daemonLog(utils::LLV_INFO, "Invalid pid with process \"%s\".", r.name.c_str());
        } else if (utils::isRunning(r.identity())) {
            daemonLog(utils::LLV_DEBUG, "Old program (pid=%d) \"%s\" still alive.", static_cast<int>(r.pid),
                      r.name.c_str());
        } else {
            if (r.name == kBrokerProgram) removeBrokerCache();
            RunningProcess again = startOne(r.name, r.args);
            daemonLog(utils::LLV_INFO, "Old program (pid=%d) \"%s\" terminiated, restart (pid=%d).",
                      static_cast<int>(r.pid), r.name.c_str(), static_cast<int>(again.pid));
            r = again;
            restarted = true;
        }
    }
    if (restarted) saveStarted();
    ++watchRounds;
    postWatch(ec);
}

void CDaemonServer::checkDailyRestart() {
    int date = 0, time = 0;
    now(date, time);
    if (time >= kDailyRestartTime && date > lastResetDate) {
        daemonLog(utils::LLV_INFO, "Last reset server date = %d, curr_date = %d, curr_time = %d, restart servers.",
                  lastResetDate, date, time);
        lastResetDate = date;
        killAllServices([this] {
            if (!clients.empty()) startAllServices();
        });
    } else {
        daemonLog(utils::LLV_DEBUG, "Last reset server date = %d, curr_date %d, curr_time = %d, do not restart servers.",
                  lastResetDate, date, time);
    }
}

void CDaemonServer::removeBrokerCache() {
    daemonLog(utils::LLV_INFO, "remove broker cache begin");
    try {
        fs::path cache(userDataPath(kBrokerCache));
        // A linked folder on the way would take the removal out of the user data.
        if (!insideOf(cache.parent_path(), fs::path(userDataDir))) throw std::runtime_error("outside user data");
        long removed = removeTree(cache);
        daemonLog(utils::LLV_INFO, "remove broker cache %ld files end ", removed);
    } catch (...) {
        daemonLog(utils::LLV_INFO, "remove broker cache error");
    }
}

}  // namespace daemon
