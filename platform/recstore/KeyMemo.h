#pragma once
// KeyMemo: a record's key text kept beside copies of the parts it was built from. A read
// compares the parts with the record's current values and builds the text again only when
// one of them differs. So every way of writing a key member is seen (setters, writes by
// field id, BSON reads, copies, direct member writes `r->m_x = ...`) without any of them
// having to tell the memo: comparing a few values costs far less than formatting the text.
//
// The text is kept shared (`shared`): a record whose key holds another's (an account's) keeps
// that text's pointer as its part, and compares the pointer instead of copying the text.
//
// A copied or assigned memo starts empty (the copy's parts are compared afresh).
// Threads: any. A small spin lock guards the kept parts and text; it is held only to compare
// and copy them, never while the text is built.
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <tuple>

namespace zavodurez {

// A key text as a memo keeps it: the same pointer as long as the key's parts stay the same.
typedef std::shared_ptr<const std::string> SharedKeyText;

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
        return *shared(build, parts...);
    }
    // The same text, shared: a new pointer only when the text was built again.
    template <class Build>
    SharedKeyText shared(const Build& build, const Parts&... parts) const {
        {
            Guard g(m_busy);
            if (m_text && m_parts == std::tie(parts...)) return m_text;
        }
        SharedKeyText text = std::make_shared<const std::string>(build());
        Guard g(m_busy);
        m_parts = std::tuple<Parts...>(parts...);
        m_text = text;
        return text;
    }

    // Keeps `text` as the key of these parts without building it: for a caller that has just
    // built the same key of a fresh record. The parts are compared on every later read, as
    // after a build.
    void keep(const std::string& text, const Parts&... parts) const {
        keep(std::make_shared<const std::string>(text), parts...);
    }
    // The same with a text already shared (another memo's): no copy of it is made.
    void keep(const SharedKeyText& text, const Parts&... parts) const {
        Guard g(m_busy);
        m_parts = std::tuple<Parts...>(parts...);
        m_text = text;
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
    mutable std::tuple<Parts...> m_parts;
    mutable SharedKeyText m_text;  // null until built
};

}  // namespace zavodurez
