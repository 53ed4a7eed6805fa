// Entry point of the daemon: Wardkeep <configuration.xml>
#include "Wardkeep/DaemonNamespace.h"

#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <ctime>
#include <iostream>
#include <string>

#include <boost/filesystem.hpp>

#include "Wardkeep/CDaemonConfig.h"
#include "Wardkeep/CDaemonServer.h"
#include "Wardkeep/DaemonLog.h"
#include "Wardkeep/InstallLock.h"
#include "toolbox/LogCenter.h"
#include "toolbox/MachineInfo.h"
#include "toolbox/XMLConfig.h"

namespace {

const int kExitBadVersion = -2;
// The configuration names a port that cannot be listened on, or binding failed.
const int kExitNoServer = -3;
const int kSignalPollMs = 200;
// Another daemon holds the installation's lock.
const int kExitAlreadyRunning = -4;
// The user data folder is missing (or its lock file cannot be made).
const int kExitNoUserData = -5;
const char* const kUserData = "../userdata";
const char* const kAddrFile = "../userdata/addr.xml";

// The program's build time in the form "Mon May 16 18:31:42 2016".
std::string buildTime() {
    struct tm t = {};
    std::string stamp = std::string(__DATE__) + " " + __TIME__;
    if (!strptime(stamp.c_str(), "%b %d %Y %H:%M:%S", &t)) return stamp;
    t.tm_isdst = -1;
    mktime(&t);  // fills the weekday
    char buf[64];
    strftime(buf, sizeof(buf), "%a %b %e %H:%M:%S %Y", &t);
    return buf;
}

std::atomic<bool> g_fileSizeLimitHit{false};

void noteFileSizeLimit(int) { g_fileSizeLimitHit.store(true); }

std::string commandLine(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    // SIGINT and SIGTERM are taken by the main thread only; every thread started later
    // inherits the mask (started programs get a clean one).
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);
    // A file-size limit makes writes fail instead of ending the daemon silently; the main
    // loop says so in the log.
    signal(SIGXFSZ, noteFileSizeLimit);
    // Nothing the daemon makes is writable by others, whatever umask it was given.
    umask(umask(0) | S_IWGRP | S_IWOTH);

    daemon::CDaemonConfig config;
    config.load(daemon::CDaemonConfig::pathFromCommandLine(commandLine(argc, argv)));

    // Before anything is written: a second daemon of the installation touches nothing.
    daemon::CDaemonServer server;
    daemon::CInstallLock lock;
    std::string why;
    const daemon::CInstallLock::Outcome locked = lock.acquire(kUserData, server.getProgramDir(), why);
    if (locked != daemon::CInstallLock::TAKEN) {
        std::cerr << "Wardkeep: " << why << std::endl;
        daemon::daemonLog(utils::LLV_ERROR, "%s", why.c_str());
        return locked == daemon::CInstallLock::HELD_BY_ANOTHER ? kExitAlreadyRunning : kExitNoUserData;
    }

    utils::XMLConfig::setConfig(kAddrFile, {{"binded", "false"}});
    if (config.version != daemon::CDaemonConfig::kSupportedVersion) {
        // Logging is not set up yet: the line goes to the error output.
        std::cerr << "Wardkeep: the configuration " << config.configPath << " has version " << config.version
                  << "; only version " << daemon::CDaemonConfig::kSupportedVersion << " runs." << std::endl;
        return kExitBadVersion;
    }

    boost::filesystem::path logCfg =
        boost::filesystem::path(server.getProgramDir()).parent_path() / "config" / config.logCfg;
    utils::logCenter()->init(logCfg.string(), false);
    utils::logCenter()->appendDate();
    utils::logCenter()->start();

    daemon::daemonLog(utils::LLV_INFO, "%s", "");
    daemon::daemonLog(utils::LLV_INFO, "************************************");
    daemon::daemonLog(utils::LLV_INFO, "********** Daemon started **********");
    daemon::daemonLog(utils::LLV_INFO, "***** %s *****", buildTime().c_str());
    daemon::daemonLog(utils::LLV_INFO, "************************************");
    daemon::daemonLog(utils::LLV_INFO, "%s", "");

    for (const std::string& line : config.problems) daemon::daemonLog(utils::LLV_ERROR, "%s", line.c_str());

    if (!server.init(&config)) {
        // The port of an earlier run may still stand in the file: it says unbound.
        daemon::daemonLog(utils::LLV_ERROR, "Daemon ends with exit code %d; %s says binded \"false\".", kExitNoServer,
                          kAddrFile);
        return kExitNoServer;
    }
    server.start();
    // Waits for the portal thread; a stop signal kills the guarded programs and ends it.
    bool stopping = false;
    bool fileSizeLimitTold = false;
    while (!server.waitPortal(0)) {
        struct timespec wait = {0, kSignalPollMs * 1000000L};
        int sig = sigtimedwait(&stopSignals, nullptr, &wait);
        // Once: the line itself may meet the limit again.
        if (g_fileSizeLimitHit.load() && !fileSizeLimitTold && (fileSizeLimitTold = true))
            daemon::daemonLog(utils::LLV_ERROR, "Daemon got SIGXFSZ: a file reached the size limit of the process, "
                                                "the write failed and the daemon goes on.");
        if (sig > 0 && !stopping) {
            daemon::daemonLog(utils::LLV_INFO, "Daemon stop on signal %d.", sig);
            server.shutdown();
            stopping = true;
        }
    }
    return 0;
}
