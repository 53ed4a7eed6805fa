#pragma once
// One daemon per installation: an exclusive lock on "<userdata>/daemon.lock", held for the
// life of the process (the system drops it when the process ends, however it ends). The
// file holds the pid of the holder, for the error line of the next one.
#include "Wardkeep/DaemonNamespace.h"

#include <string>

namespace daemon {

class CInstallLock {
public:
    enum Outcome { TAKEN, HELD_BY_ANOTHER, NO_USERDATA, FAILED };

    static const char* const kFileName;  // "daemon.lock"

    CInstallLock() = default;
    ~CInstallLock();
    CInstallLock(const CInstallLock&) = delete;
    CInstallLock& operator=(const CInstallLock&) = delete;

    // Takes the lock of the installation whose user data folder is `userDataDir`; on any
    // other outcome `why` is the line to report and nothing has been written.
    Outcome acquire(const std::string& userDataDir, std::string& why);

private:
    int fd = -1;
};

}  // namespace daemon
