#pragma once
// The daemon service: the RPC server on which client programs log in, the set of
// logged-in connections, the guarded programs (started at the first login, watched every
// 0.5 s, restarted when ended and once a day after 08:15, killed when the last client has
// gone) and the registry of server addresses by tag.
//
// Threads: every request, connection event and watch tick runs on the portal thread, the
// only thread that runs `ioService`, so the members need no lock. Other threads reach the
// state only through runOnPortal (tests) and shutdown.
//
// The waits for started programs to run and for killed ones to end are timer passes on the
// portal thread, never sleeps: requests of every client are served while they last. Every
// timer runs on the monotonic clock: a step of the wall clock neither stops nor hurries the
// guard (only the daily restart reads the wall clock).
//
// Only processes the daemon started are ever signalled, by id and start time: those of
// `running`, and those a daemon of this installation started before and left running (it
// ended without stopping them), which it keeps in "<userdata>/guarded.pids".
#include "Wardkeep/DaemonNamespace.h"

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/function.hpp>
#include <boost/system/error_code.hpp>
#include <boost/thread/thread.hpp>

#include "Wardkeep/CDaemonConfig.h"
#include "daemonclient/rpc_Daemon_server.h"
#include "toolbox/Process.h"

namespace daemon {

// A guarded program started by the daemon; pid is utils::kInvalidPid when it could not be
// started. `path` is the program file it was started from (a link resolved at that start),
// `startTicks` its start time (see utils::ProcessIdentity).
struct RunningProcess {
    std::string name;
    std::string args;
    unsigned int pid;
    std::string path;
    unsigned long long startTicks = 0;
    utils::ProcessIdentity identity() const { return utils::ProcessIdentity{pid, startTicks}; }
};

class CDaemonServer : public Daemon::rpc_Daemon_server {
public:
    static constexpr int kWatchIntervalMs = 500;
    // Time of day (HHMMSS) from which the daily restart is due.
    static constexpr int kDailyRestartTime = 81500;
    // Guarded programs that broker caches belong to.
    static const char* const kBrokerProgram;  // "ZwBroker.exe"
    // Pause between the passes of the start and kill waits, and the number of passes after
    // which a wait gives up (the start wait; the kill wait after SIGKILL).
    static const double kWaitStepSeconds;
    static constexpr int kMaxWaitPasses = 50;
    // File in the user data where the ids of the started programs are kept.
    static const char* const kGuardedFile;  // "guarded.pids"

    CDaemonServer();
    // Stops the portal thread if it still runs; guarded programs are left as they are.
    ~CDaemonServer() override;
    CDaemonServer(const CDaemonServer&) = delete;
    CDaemonServer& operator=(const CDaemonServer&) = delete;

    // Creates the RPC server on the configured address and port, writes the address file
    // and the port file, installs the protocol. `cfg` must outlive the server. False (and
    // no file written) without a configuration, with a port outside 1..65535 or when
    // nothing can be bound.
    bool init(CDaemonConfig* cfg);
    // Starts the portal thread (RPC server, clean-up of leftovers, then the I/O loop).
    void start();
    // Waits for the portal thread at most `ms` (negative: without limit); true when it has
    // ended or never started.
    bool waitPortal(int ms);
    // Stops the I/O loop as it is (guarded programs left running) and waits for the portal
    // thread at most `ms`; whether it ended.
    bool stopPortal(int ms);
    // From any thread: kills the guarded programs on the portal thread, marks the address file
    // unbound, then stops it.
    void shutdown();

    // The five protocol methods (portal thread).
    bool loginClient(int clientId, bool& success, long long seq, const net::NetConnectionPtr& conn) override;
    bool logoutClient(int clientId, bool& success, long long seq, const net::NetConnectionPtr& conn) override;
    bool registerServer(const std::string& tag, const std::string& address, bool& success, long long seq,
                        const net::NetConnectionPtr& conn) override;
    bool requestServer(const std::string& tag, std::string& address, long long seq,
                       const net::NetConnectionPtr& conn) override;
    bool restartServers(bool& success, long long seq, const net::NetConnectionPtr& conn) override;
    bool checkLogin(const std::string& method, const bson::BSONObj& params, long long seq,
                    const net::NetConnectionPtr& conn) override;

    bson::BSONObj cbConnect(const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn);
    bson::BSONObj cbDisconnect(const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn);

    // Starts every guarded program and arms the start wait; while a kill runs, the start
    // follows its end.
    void startAllServices();
    // SIGTERM to every program the daemon started, SIGKILL to those still running after the
    // configured grace period; `then` runs once they have all ended (or the wait gave up).
    // Calls during a kill join it.
    void killAllServices(const boost::function<void()>& then = boost::function<void()>());
    void postWatch(const boost::system::error_code& ec);
    void doWatch(const boost::system::error_code& ec);
    void checkDailyRestart();
    void removeBrokerCache();

    // Directory of the guarded programs; the daemon's own program directory unless set
    // before start.
    void setProgramDir(const std::string& dir) { programDir = dir; }
    const std::string& getProgramDir() const { return programDir; }
    // Folder that "../userdata" stands for; set before init to place the files elsewhere.
    void setUserDataDir(const std::string& dir) { userDataDir = dir; }
    // Runs `fn` on the portal thread and returns once it has run (at once when the portal
    // does not run); for callers outside the portal thread. What fn throws is thrown here.
    void runOnPortal(const boost::function<void()>& fn);

    std::vector<RunningProcess> runningSnapshot();
    std::set<std::string> clientsSnapshot();
    int lastResetDateSnapshot();
    // Whether the start wait still runs its passes.
    bool startWaitSnapshot();
    // Watch rounds ended since start (a round looks at every guarded program once): what a
    // caller waits on to see what the watch did, or left alone.
    long watchRoundsSnapshot();

private:
    void runPortal();
    // Starts one guarded program (its link resolved now); the entry has kInvalidPid on
    // failure, which is logged in one line with the reason.
    RunningProcess startOne(const std::string& name, const std::string& args);
    // The program file of a configured name, a link resolved as it points now; false (and
    // `why`) for a name that leads out of the program folder or a link that does not resolve.
    bool programPath(const std::string& name, std::string& path, std::string& why) const;
    void armTimer(boost::asio::steady_timer& timer, void (CDaemonServer::*pass)(const boost::system::error_code&));
    void checkStarted(const boost::system::error_code& ec);
    void checkKilled(const boost::system::error_code& ec);
    void finishKill();
    // The started programs of `running` and of `dying` into kGuardedFile, and back.
    void saveStarted();
    void loadLeftovers();
    std::string userDataPath(const std::string& rest) const;
    // Today's date and time of day from the toolbox clock.
    static void now(int& date, int& time);

    int lastResetDate = 0;
    boost::asio::io_context ioService;
    std::unique_ptr<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work;
    boost::thread portalThread;
    std::unique_ptr<boost::asio::steady_timer> watchTimer;
    boost::asio::steady_timer startTimer{ioService};
    boost::asio::steady_timer killTimer{ioService};
    long watchRounds = 0;
    int startPasses = 0;
    bool startWaiting = false;
    // The kill in progress: since when, whether SIGKILL went out, passes since then, and
    // what runs after it.
    bool killing = false;
    bool killedHard = false;
    int hardPasses = 0;
    std::chrono::steady_clock::time_point killBegan;
    std::deque<boost::function<void()>> afterKill;
    // Started programs being killed, and those left over by an earlier daemon (killed first).
    std::vector<RunningProcess> dying;
    CDaemonConfig* config = nullptr;
    std::set<std::string> clients;
    std::vector<RunningProcess> running;
    std::map<std::string, std::string> registry;
    std::map<std::string, std::string> peerTags;

    std::string programDir;
    std::string userDataDir = "../userdata";
};

}  // namespace daemon
