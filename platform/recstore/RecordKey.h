#pragma once
// Building blocks of composite record keys: parts joined by KEY_SPLITTER, numbers
// (and character codes) in decimal, an account as its key ("" when absent).
#include <charconv>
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
// An account as a part of another record's key memo: its shared key text (null when absent).
inline SharedKeyText memoPart(const CAccountInfoPtr& account) { return account ? account->keyText() : SharedKeyText(); }

// The same parts written straight into the key: a key is built on every new deal, order and
// statistics record, and a text per part cost as much as the key.
inline void appendKeyPart(std::string& key, const std::string& s) { key += s; }
inline void appendKeyPart(std::string& key, const char* s) { key += s; }
// A whole number in decimal at the end of `out`, without a text of its own.
inline void appendDecimal(std::string& out, long long v) {
    char text[24];
    out.append(text, std::to_chars(text, text + sizeof text, v).ptr);
}
inline void appendKeyPart(std::string& key, int v) { appendDecimal(key, v); }
inline void appendKeyPart(std::string& key, long long v) { appendDecimal(key, v); }
inline void appendKeyPart(std::string& key, bool v) { key += v ? '1' : '0'; }
inline void appendKeyPart(std::string& key, const CAccountInfoPtr& account) {
    if (account) key += *account->keyText();
}

// The joined parts written over `key`, keeping its room: a look-up that builds a key per record
// reuses one buffer.
template <class First, class... Rest>
void joinKeyInto(std::string& key, const First& first, const Rest&... rest) {
    key.clear();
    appendKeyPart(key, first);
    ((key += KEY_SPLITTER, appendKeyPart(key, rest)), ...);
}

inline std::string joinKey() { return std::string(); }
template <class First, class... Rest>
std::string joinKey(const First& first, const Rest&... rest) {
    std::string key;
    key.reserve(96);
    joinKeyInto(key, first, rest...);
    return key;
}

}  // namespace zavodurez
