#include "Dealcore/base/calculator/EntryCheck.h"

#ifndef NDEBUG
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "Dealcore/base/data/store/AccountData.h"

namespace zavodurez {
namespace calc {

namespace {

// The stores the open entries of this thread touched; checked when the outermost one ends.
struct OpenEntries {
    int depth = 0;
    std::vector<boost::shared_ptr<CAccountData>> stores;
};

thread_local OpenEntries t_entries;

}  // namespace

EntryCheck::EntryCheck(const boost::shared_ptr<CAccountData>& store, const char* entry) : m_entry(entry) {
    ++t_entries.depth;
    if (store && std::find(t_entries.stores.begin(), t_entries.stores.end(), store) == t_entries.stores.end())
        t_entries.stores.push_back(store);
}

EntryCheck::~EntryCheck() {
    if (--t_entries.depth > 0) return;
    std::vector<boost::shared_ptr<CAccountData>> stores;
    stores.swap(t_entries.stores);
    // An entry left by an exception may stop half-way; the caller sees the exception instead.
    if (std::uncaught_exceptions() > 0) return;
    for (const boost::shared_ptr<CAccountData>& store : stores) {
        const std::string difference = store->verifyIndexes();
        if (difference.empty()) continue;
        std::fprintf(stderr, "%s left the store's indexes behind its records: %s\n", m_entry, difference.c_str());
        std::abort();
    }
}

}  // namespace calc
}  // namespace zavodurez
#endif
