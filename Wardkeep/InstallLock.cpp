#include "Wardkeep/InstallLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace daemon {

const char* const CInstallLock::kFileName = "daemon.lock";

namespace {
const mode_t kLockMode = 0600;

std::string holderOf(int fd) {
    char buf[32] = {0};
    ssize_t n = pread(fd, buf, sizeof(buf) - 1, 0);
    std::string pid = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
    return pid.empty() ? std::string("unknown") : pid;
}
}  // namespace

CInstallLock::~CInstallLock() {
    if (fd >= 0) close(fd);
    if (dirFd >= 0) close(dirFd);
}

CInstallLock::Outcome CInstallLock::lockProgramDir(const std::string& programDir, std::string& why) {
    char* real = realpath(programDir.c_str(), nullptr);
    const std::string path = real ? std::string(real) : programDir;
    std::free(real);
    int d = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d < 0) {
        why = "cannot open the program folder " + path + ": " + std::strerror(errno) + "; the daemon does not start.";
        return FAILED;
    }
    if (flock(d, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        close(d);
        if (err == EWOULDBLOCK) {
            why = "another daemon runs from the program folder " + path + "; this one exits and changes nothing.";
            return HELD_BY_ANOTHER;
        }
        why = "cannot lock the program folder " + path + ": " + std::strerror(err) + "; the daemon does not start.";
        return FAILED;
    }
    dirFd = d;
    return TAKEN;
}

CInstallLock::Outcome CInstallLock::acquire(const std::string& userDataDir, const std::string& programDir,
                                            std::string& why) {
    struct stat st;
    if (stat(userDataDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        why = "the userdata folder " + userDataDir + " is missing; the daemon does not start.";
        return NO_USERDATA;
    }
    const std::string path = userDataDir + "/" + kFileName;
    // Never through a link: the lock file is ours or nothing.
    int f = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, kLockMode);
    if (f < 0) {
        why = "cannot open the lock file " + path + ": " + std::strerror(errno) + "; the daemon does not start.";
        return FAILED;
    }
    struct stat lockStat;
    if (fstat(f, &lockStat) != 0 || !S_ISREG(lockStat.st_mode)) {
        close(f);
        why = "the lock file " + path + " is not a regular file; the daemon does not start.";
        return FAILED;
    }
    if (flock(f, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        if (err == EWOULDBLOCK) {
            why = "another daemon (pid " + holderOf(f) + ") runs on this installation and holds " + path +
                  "; this one exits and changes nothing.";
            close(f);
            return HELD_BY_ANOTHER;
        }
        why = "cannot lock " + path + ": " + std::strerror(err) + "; the daemon does not start.";
        close(f);
        return FAILED;
    }
    const Outcome dirLock = lockProgramDir(programDir, why);
    if (dirLock != TAKEN) {
        close(f);
        return dirLock;
    }
    const std::string pid = std::to_string(getpid());
    // Only the next one's error line needs the pid; the lock holds without it.
    if (ftruncate(f, 0) == 0) (void)!pwrite(f, pid.data(), pid.size(), 0);
    fd = f;
    return TAKEN;
}

}  // namespace daemon
