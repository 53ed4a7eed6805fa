#pragma once
// What the daemon's XML configuration file says: the listening address, the log set-up,
// the programs to guard, the client ids that may log in and fixed server addresses by tag.
//
// Loaded once on the main thread at start, read-only afterwards; the daemon server reads
// the members directly from its portal thread.
#include "Wardkeep/DaemonNamespace.h"

#include <map>
#include <string>
#include <vector>

namespace daemon {

// One program to guard: its file name (relative to the daemon's program directory) and its
// arguments as one command-line text.
struct GuardedProcess {
    std::string name;
    std::string args;
};

class CDaemonConfig {
public:
    // Version value when the file names none.
    static constexpr int kNoVersion = -1;
    // The only version the program runs with.
    static constexpr int kSupportedVersion = 1;

    CDaemonConfig();
    virtual ~CDaemonConfig();
    CDaemonConfig(const CDaemonConfig&) = delete;
    CDaemonConfig& operator=(const CDaemonConfig&) = delete;

    // Reads the file at `path` (surrounding quotes removed; a regular file reached without a
    // link). True when the file was read to its end; on false the members already read keep
    // their values. Logs its failures; bad values go to `problems`.
    bool load(const std::string& path);

    // The configuration path of a command line (program name excluded): the text before
    // the first blank; empty for an empty line or one that begins with a blank.
    static std::string pathFromCommandLine(const std::string& commandLine);

    // Global settings.
    std::string listenIp;
    int listenPort = 0;  // only the low 16 bits are a port; the server refuses others
    std::string logCfg;
    bool exitWhenNoClient = false;
    // Seconds a guarded program has after SIGTERM (to commit its queued work) before SIGKILL.
    static constexpr double kDefaultKillGraceSeconds = 5.0;
    static constexpr double kMaxKillGraceSeconds = 600.0;
    double killGraceSeconds = kDefaultKillGraceSeconds;

    std::vector<GuardedProcess> processes;  // file order
    std::vector<int> clientIds;             // file order
    std::string configPath;
    std::map<std::string, std::string> servers;  // tag -> address
    int version = kNoVersion;
    // Lines about bad values, for the log once it is set up (load runs before it).
    std::vector<std::string> problems;
};

}  // namespace daemon
