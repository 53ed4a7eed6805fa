#pragma once
// A recursive mutex with a rank, for classes whose header states a lock order. A thread may
// take a ranked mutex only while every other ranked mutex it holds has a lower rank (taking
// one it already holds again is fine); in debug builds a take out of order aborts with a line
// naming both locks, before it can deadlock, and `assertHeld` aborts when the calling thread
// does not hold the mutex. Release builds check nothing and cost what the plain recursive
// mutex costs. Meets BasicLockable and Lockable: use it with std::lock_guard.
#include <mutex>

namespace utils {

class RankedMutex {
public:
    RankedMutex(int rank, const char* name) : m_rank(rank), m_name(name) {}
    RankedMutex(const RankedMutex&) = delete;
    RankedMutex& operator=(const RankedMutex&) = delete;

    void lock();
    bool try_lock();
    void unlock();

    // Aborts (debug builds) unless the calling thread holds this mutex.
    void assertHeld() const;
    // Whether the calling thread holds it (always false in release builds, which keep no record).
    bool heldByThisThread() const;

    int rank() const { return m_rank; }
    const char* name() const { return m_name; }

private:
    void checkOrder() const;
    void noteTaken();
    void noteReleased();

    std::recursive_mutex m_mutex;
    const int m_rank;
    const char* const m_name;
};

// The order checks run in debug builds only.
#ifdef NDEBUG
constexpr bool RANKED_MUTEX_CHECKS = false;
#else
constexpr bool RANKED_MUTEX_CHECKS = true;
#endif

}  // namespace utils
