#pragma once
// One daemon per installation: an exclusive lock on "<userdata>/daemon.lock" and one on the
// program folder itself, by its absolute path with links resolved (so a second daemon
// started from another working directory, with another "../userdata", is refused too), held
// for the life of the process (the system drops them when the process ends, however it
// ends). The lock file holds the pid of the holder, for the error line of the next one.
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

    // Takes the locks of the installation whose user data folder is `userDataDir` and whose
    // programs are in `programDir`; on any other outcome `why` is the line to report and
    // nothing has been written.
    Outcome acquire(const std::string& userDataDir, const std::string& programDir, std::string& why);

private:
    Outcome lockProgramDir(const std::string& programDir, std::string& why);

    int fd = -1;
    int dirFd = -1;
};

}  // namespace daemon
