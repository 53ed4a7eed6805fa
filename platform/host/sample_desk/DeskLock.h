#pragma once
// One desk per persistence file: an exclusive lock on "<persistence file>.lock", held for the
// life of the process (the system drops it however the process ends). The lock file holds
// the pid of the holder, for the error line of the next one.
#include <string>

namespace zavodurez {
namespace host {

class DeskLock {
public:
    DeskLock() = default;
    ~DeskLock();
    DeskLock(const DeskLock&) = delete;
    DeskLock& operator=(const DeskLock&) = delete;

    // False with the line to report when another process holds it or it cannot be taken.
    bool acquire(const std::string& persistPath, std::string& why);

private:
    int m_fd = -1;
};

}  // namespace host
}  // namespace zavodurez
