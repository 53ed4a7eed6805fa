#include "toolbox/RankedMutex.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace utils {

namespace {

// The ranked mutexes the thread holds, one entry per take (a recursive take adds another).
thread_local std::vector<const RankedMutex*> t_held;

[[noreturn]] void orderFault(const char* what, const RankedMutex& taken, const RankedMutex* held) {
    if (held)
        std::fprintf(stderr, "lock order violated: %s \"%s\" (rank %d) while holding \"%s\" (rank %d)\n", what,
                     taken.name(), taken.rank(), held->name(), held->rank());
    else
        std::fprintf(stderr, "lock \"%s\" (rank %d) %s\n", taken.name(), taken.rank(), what);
    std::fflush(stderr);
    std::abort();
}

}  // namespace

void RankedMutex::checkOrder() const {
    if (!RANKED_MUTEX_CHECKS || heldByThisThread()) return;
    for (const RankedMutex* held : t_held)
        if (held->m_rank >= m_rank) orderFault("taking", *this, held);
}

void RankedMutex::noteTaken() {
    if (RANKED_MUTEX_CHECKS) t_held.push_back(this);
}

void RankedMutex::noteReleased() {
    if (!RANKED_MUTEX_CHECKS) return;
    for (std::vector<const RankedMutex*>::reverse_iterator it = t_held.rbegin(); it != t_held.rend(); ++it) {
        if (*it == this) {
            t_held.erase(std::next(it).base());
            return;
        }
    }
    orderFault("released by a thread that does not hold it", *this, nullptr);
}

void RankedMutex::lock() {
    checkOrder();
    m_mutex.lock();
    noteTaken();
}

bool RankedMutex::try_lock() {
    // A try never waits, so it cannot close a cycle: no order check.
    if (!m_mutex.try_lock()) return false;
    noteTaken();
    return true;
}

void RankedMutex::unlock() {
    noteReleased();
    m_mutex.unlock();
}

bool RankedMutex::heldByThisThread() const {
    for (const RankedMutex* held : t_held)
        if (held == this) return true;
    return false;
}

void RankedMutex::assertHeld() const {
    if (RANKED_MUTEX_CHECKS && !heldByThisThread()) orderFault("is not held by this thread", *this, nullptr);
}

}  // namespace utils
