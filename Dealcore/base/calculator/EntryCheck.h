#pragma once
// EntryCheck: in debug and sanitizer builds, when the outermost calculator entry on a thread
// ends, every store it touched must answer from its indexes as one built afresh from the maps
// (verifyIndexes): a record changed in place and not told is found at the entry that changed
// it, not when a test ends. A difference prints the entry and the difference and aborts.
// Release builds check nothing.
#include <boost/shared_ptr.hpp>

namespace zavodurez {

class CAccountData;

namespace calc {

class EntryCheck {
public:
#ifdef NDEBUG
    EntryCheck(const boost::shared_ptr<CAccountData>&, const char*) {}
#else
    EntryCheck(const boost::shared_ptr<CAccountData>& store, const char* entry);
    ~EntryCheck();
    EntryCheck(const EntryCheck&) = delete;
    EntryCheck& operator=(const EntryCheck&) = delete;

private:
    const char* m_entry;
#endif
};

}  // namespace calc
}  // namespace zavodurez
