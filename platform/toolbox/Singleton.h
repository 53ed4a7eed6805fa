#pragma once
// Process-wide singletons.
//
// CSingletonT<T>: created lazily by the first instance() call; concurrent first calls build
// one object (checked under a lock, so loggers used first from several threads are safe).
// release() deletes the object and the next instance() builds a fresh one; it must not race
// with users of the object.
// CManualSingletonT<T>: registered explicitly; instance() is null until initInstance().

#include <atomic>
#include <mutex>

namespace utils {

template <class T>
class CSingletonT {
public:
    static T* instance() {
        T* p = s_instance.load(std::memory_order_acquire);
        if (p) return p;
        std::lock_guard<std::mutex> lk(s_mutex);
        p = s_instance.load(std::memory_order_relaxed);
        if (!p) {
            p = new T();
            s_instance.store(p, std::memory_order_release);
        }
        return p;
    }
    static void release() {
        std::lock_guard<std::mutex> lk(s_mutex);
        T* p = s_instance.exchange(nullptr);
        delete p;
    }

private:
    static std::atomic<T*> s_instance;
    static std::mutex s_mutex;
};
template <class T>
std::atomic<T*> CSingletonT<T>::s_instance{nullptr};
template <class T>
std::mutex CSingletonT<T>::s_mutex;

template <class T>
class CManualSingletonT {
public:
    static T* instance() { return s_instance; }
    // Only the first registration counts.
    static void initInstance(T* p) {
        if (!s_instance) s_instance = p;
    }
    static void release() {
        T* p = s_instance;
        s_instance = nullptr;
        delete p;
    }

private:
    static T* s_instance;
};
template <class T>
T* CManualSingletonT<T>::s_instance = nullptr;

}  // namespace utils
