#pragma once
// Fixture kit of the daemon's tests: a temporary installation (bin/, userdata/), copies of
// the stand-in guarded program, a free local port, a protocol client over a real socket,
// polling with a deadline, and running a program in a directory.
#include "Wardkeep/DaemonNamespace.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/filesystem.hpp>

#include "daemonclient/rpc_Daemon.h"
#include "daemonclient/rpc_Daemon_client.h"
#include "toolbox/XMLConfig.h"

namespace wardtest {

namespace fs = boost::filesystem;

// A fresh directory with bin/ and userdata/, removed with everything in it at the end.
class TempInstall {
public:
    TempInstall() {
        root = fs::temp_directory_path() / fs::unique_path("wardkeep-%%%%-%%%%-%%%%");
        fs::create_directories(root / "bin");
        fs::create_directories(root / "userdata");
        fs::create_directories(root / "config");
    }
    ~TempInstall() {
        boost::system::error_code ec;
        fs::remove_all(root, ec);
    }
    std::string bin() const { return (root / "bin").string(); }
    std::string userdata() const { return (root / "userdata").string(); }
    std::string config() const { return (root / "config").string(); }
    // Copies `from` to bin/<name> (a copy, not a link: each name is its own program file).
    std::string install(const std::string& from, const std::string& name) const {
        fs::path to = root / "bin" / name;
        fs::copy_file(from, to, fs::copy_options::overwrite_existing);
        fs::permissions(to, fs::perms::owner_all);
        return to.string();
    }
    std::string write(const std::string& rel, const std::string& text) const {
        fs::path p = root / rel;
        std::ofstream(p.string(), std::ios::trunc) << text;
        return p.string();
    }
    std::map<std::string, std::string> addrFile() const {
        std::map<std::string, std::string> v;
        utils::XMLConfig::getConfig(userdata() + "/addr.xml", {"binded", "real_port"}, v);
        return v;
    }

    fs::path root;
};

// A port that was free a moment ago.
inline int freePort() {
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor a(io, boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0));
    return a.local_endpoint().port();
}

// Polls `cond` every 50 ms until it holds or `ms` have passed; its last answer.
inline bool eventually(const std::function<bool()>& cond, int ms = 5000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (cond()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return cond();
}

// A protocol client on its own I/O thread, connected to 127.0.0.1:port; it presents the
// peer secret kept in the folder `secretDir` (none when empty).
class ProtocolClient : public Daemon::rpc_Daemon_client {
public:
    ProtocolClient(int port, const std::string& secretDir) : work(boost::asio::make_work_guard(io)) {
        m_client.reset(new net::RPCClient(io, "127.0.0.1", static_cast<unsigned short>(port)));
        net::RPCClientConfig cfg;
        if (!secretDir.empty()) cfg.peerSecret = Daemon::readPeerSecret(secretDir);
        m_client->setConfig(cfg);
        thread = std::thread([this] { io.run(); });
    }
    ~ProtocolClient() override {
        close();
        work.reset();
        io.stop();
        thread.join();
        m_client.reset();
    }
    // True once the connection is made (within 5 s).
    bool connectNow() {
        auto done = std::make_shared<std::promise<bool>>();
        m_client->emitSubscribe("connect", bson::BSONObj(),
                                [done](const bson::BSONObj&, const bson::BSONObj& err, int) {
                                    try {
                                        done->set_value(err.objsize() <= 5);
                                    } catch (...) {
                                    }
                                });
        auto f = done->get_future();
        return f.wait_for(std::chrono::seconds(5)) == std::future_status::ready && f.get();
    }
    bool login(int id) {
        bool ok = false;
        bson::BSONObj err;
        loginClient(id, ok, &err);
        return ok;
    }
    void close() {
        if (m_client) m_client->close();
    }

    boost::asio::io_context io;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work;
    std::thread thread;
};

// Starts `program` with `args` in directory `cwd`; the child's pid.
inline pid_t runIn(const std::string& cwd, const std::string& program, const std::vector<std::string>& args) {
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(cwd.c_str()) != 0) _exit(126);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    return pid;
}

// Waits at most `ms` for the child to end; its exit code, or -1000 when it still runs
// (it is then killed) or ended by a signal.
inline int exitCodeOf(pid_t pid, int ms) {
    int status = 0;
    bool ended = eventually([&] { return waitpid(pid, &status, WNOHANG) == pid; }, ms);
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1000;
    }
    return WIFEXITED(status) ? static_cast<signed char>(WEXITSTATUS(status)) : -1000;
}

}  // namespace wardtest
