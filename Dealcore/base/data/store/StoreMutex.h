#pragma once
// StoreMutex: the account store's recursive record lock, which in debug builds also knows the
// thread that holds it, so that code whose caller must hold the lock can check it (assertHeld,
// as a mutex's AssertHeld). Release builds keep the owner too (two relaxed atomic writes per
// outermost lock) but check nothing.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace zavodurez {

class StoreMutex {
public:
    void lock() {
        m_mutex.lock();
        if (m_depth++ == 0) m_owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    }
    bool try_lock() {
        if (!m_mutex.try_lock()) return false;
        if (m_depth++ == 0) m_owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
        return true;
    }
    void unlock() {
        if (--m_depth == 0) m_owner.store(std::thread::id(), std::memory_order_relaxed);
        m_mutex.unlock();
    }
    // Whether the calling thread holds the lock (any build).
    bool heldByCaller() const { return m_owner.load(std::memory_order_relaxed) == std::this_thread::get_id(); }
    // Debug builds: stops unless the calling thread holds the lock, naming the function that
    // asked (its caller is the one that forgot the lock).
    void assertHeld(const char* function = __builtin_FUNCTION()) const {
#ifndef NDEBUG
        if (m_owner.load(std::memory_order_relaxed) != std::this_thread::get_id()) {
            std::fprintf(stderr, "%s: called without the account store's lock\n", function);
            std::abort();
        }
#else
        (void)function;
#endif
    }

private:
    std::recursive_mutex m_mutex;
    // Written by the holding thread only; read by any thread to compare with its own id.
    std::atomic<std::thread::id> m_owner{std::thread::id()};
    int m_depth = 0;  // guarded by m_mutex
};

}  // namespace zavodurez
