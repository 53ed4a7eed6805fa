#pragma once
// Fixture kit of the daemon's tests: running a program in a directory and waiting for its end,
// over the shared installation, port, protocol client and polling wait of tests/support.
#include "Wardkeep/DaemonNamespace.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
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

// How a program is started beyond its arguments: where its error and standard output go
// (empty: inherited), its file-size limit in bytes (negative: inherited) and its umask
// (negative: inherited), and variables added to its environment ("NAME=value").
struct Launch {
    std::string errFile;
    std::string outFile;
    long fileSizeLimit = -1;
    int umaskValue = -1;
    std::vector<std::string> env;
};

// Starts `program` with `args` in directory `cwd`; the child's pid.
inline pid_t runIn(const std::string& cwd, const std::string& program, const std::vector<std::string>& args,
                   const Launch& how = Launch()) {
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(cwd.c_str()) != 0) _exit(126);
        if (!how.errFile.empty() && !freopen(how.errFile.c_str(), "w", stderr)) _exit(126);
        if (!how.outFile.empty() && !freopen(how.outFile.c_str(), "w", stdout)) _exit(126);
        if (how.fileSizeLimit >= 0) {
            struct rlimit limit = {static_cast<rlim_t>(how.fileSizeLimit), static_cast<rlim_t>(how.fileSizeLimit)};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
        }
        if (how.umaskValue >= 0) umask(static_cast<mode_t>(how.umaskValue));
        for (const std::string& e : how.env) putenv(const_cast<char*>(e.c_str()));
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

// The text of a file; empty when it cannot be read.
inline std::string fileText(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// How often `part` stands in `text`.
inline int occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

}  // namespace wardtest
