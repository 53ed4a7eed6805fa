#pragma once
// Fixture kit of the daemon's tests: running a program in a directory and waiting for its end,
// over the shared installation, port, protocol client and polling wait of tests/support.
#include "Wardkeep/DaemonNamespace.h"

#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "support/DaemonProtocolClient.h"
#include "support/FreePort.h"
#include "support/TempInstall.h"
#include "support/Wait.h"
#include "daemonclient/rpc_Daemon.h"

namespace wardtest {

namespace fs = boost::filesystem;

using testsupport::freePort;
using testsupport::TempInstall;
using testsupport::waitUntil;
typedef testsupport::DaemonProtocolClient ProtocolClient;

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
    bool ended = waitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, std::chrono::milliseconds(ms));
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1000;
    }
    return WIFEXITED(status) ? static_cast<signed char>(WEXITSTATUS(status)) : -1000;
}

}  // namespace wardtest
