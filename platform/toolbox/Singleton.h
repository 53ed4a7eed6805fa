#pragma once
// Process-wide singletons.
//
// CSingletonT<T>: created lazily by the first instance() call, which takes no lock; the
// first call must happen before other threads use it. release() deletes the object and the
// next instance() builds a fresh one.
// CManualSingletonT<T>: registered explicitly; instance() is null until initInstance().

namespace utils {

template <class T>
class CSingletonT {
public:
    static T* instance() {
        if (!s_instance) s_instance = new T();
        return s_instance;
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
T* CSingletonT<T>::s_instance = nullptr;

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
