#pragma once
// KeyMemo: a record's key text kept beside copies of the parts it was built from. A read
// compares the parts with the record's current values and builds the text again only when
// one of them differs. So every way of writing a key member is seen (setters, writes by
// field id, BSON reads, copies, direct member writes `r->m_x = ...`) without any of them
// having to tell the memo: comparing a few values costs far less than formatting the text.
//
// A copied or assigned memo starts empty (the copy's parts are compared afresh).
// Threads: any. A small spin lock guards the kept parts and text; it is held only to compare
// and copy them, never while the text is built.
#include <atomic>
#include <string>
#include <thread>
#include <tuple>

namespace zavodurez {

template <class... Parts>
class KeyMemo {
public:
    KeyMemo() = default;
    KeyMemo(const KeyMemo&) {}
    KeyMemo& operator=(const KeyMemo&) { return *this; }

    // The text build() gives for these parts; build() runs only when they changed since the
    // last call.
    template <class Build>
    std::string get(const Build& build, const Parts&... parts) const {
        {
            Guard g(m_busy);
            if (m_valid && m_parts == std::tie(parts...)) return m_text;
        }
        std::string text = build();
        Guard g(m_busy);
        m_parts = std::tuple<Parts...>(parts...);
        m_text = text;
        m_valid = true;
        return text;
    }

    // Keeps `text` as the key of these parts without building it: for a caller that has just
    // built the same key of a fresh record. The parts are compared on every later read, as
    // after a build.
    void keep(const std::string& text, const Parts&... parts) const {
        Guard g(m_busy);
        m_parts = std::tuple<Parts...>(parts...);
        m_text = text;
        m_valid = true;
    }

private:
    struct Guard {
        explicit Guard(std::atomic_flag& f) : flag(f) {
            while (flag.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
        }
        ~Guard() { flag.clear(std::memory_order_release); }
        std::atomic_flag& flag;
    };

    mutable std::atomic_flag m_busy = ATOMIC_FLAG_INIT;
    mutable bool m_valid = false;
    mutable std::tuple<Parts...> m_parts;
    mutable std::string m_text;
};

}  // namespace zavodurez
