#include "host/sample_desk/DeskLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zavodurez {
namespace host {

DeskLock::~DeskLock() {
    if (m_fd >= 0) close(m_fd);
}

bool DeskLock::acquire(const std::string& persistPath, std::string& why) {
    const std::string path = persistPath + ".lock";
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
    if (fd < 0) {
        why = path + ": cannot open the lock file: " + std::strerror(errno);
        return false;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        why = path + ": the lock file is not a regular file";
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        char held[32] = {0};
        const ssize_t n = pread(fd, held, sizeof held - 1, 0);
        close(fd);
        std::string holder = n > 0 ? std::string(held, static_cast<size_t>(n)) : std::string();
        while (!holder.empty() && (holder.back() == '\n' || holder.back() == ' ')) holder.pop_back();
        if (err == EWOULDBLOCK)
            why = persistPath + ": another desk works on this persistence file" +
                  (holder.empty() ? std::string() : " (pid " + holder + ")") + "; this one does not start";
        else
            why = path + ": cannot lock: " + std::strerror(err);
        return false;
    }
    const std::string pid = std::to_string(getpid()) + "\n";
    // The pid is only for the next one's message: the lock holds without it.
    const bool noted = ftruncate(fd, 0) == 0 && pwrite(fd, pid.data(), pid.size(), 0) == static_cast<ssize_t>(pid.size());
    (void)noted;
    m_fd = fd;
    return true;
}

}  // namespace host
}  // namespace zavodurez
