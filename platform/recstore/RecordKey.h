#pragma once
// Building blocks of composite record keys: parts joined by KEY_SPLITTER, numbers
// (and character codes) in decimal, an account as its key ("" when absent).
#include <string>

#include "recstore/RecordConstants.h"
#include "recstore/records/CAccountInfo.h"

namespace zavodurez {

inline std::string keyPart(const std::string& s) { return s; }
inline std::string keyPart(const char* s) { return s; }
inline std::string keyPart(int v) { return std::to_string(v); }
inline std::string keyPart(long long v) { return std::to_string(v); }
inline std::string keyPart(bool v) { return v ? "1" : "0"; }
inline std::string keyPart(const CAccountInfoPtr& account) { return account ? account->getKey() : std::string(); }

inline std::string joinKey() { return std::string(); }
template <class First, class... Rest>
std::string joinKey(const First& first, const Rest&... rest) {
    std::string key = keyPart(first);
    ((key += KEY_SPLITTER, key += keyPart(rest)), ...);
    return key;
}

}  // namespace zavodurez
