#pragma once
// Security-code predicates over (market, code): repos, standard bonds, bonds and shares of the
// Shanghai and Shenzhen markets. Pure inline functions, no state, callable from any thread.
// Market words and code prefixes compare exactly and case-sensitively; a code shorter than a
// prefix never begins with it.
#include <cstring>
#include <string>

namespace zavodurez {

inline bool codeBegins(const std::string& code, const char* prefix) {
    const size_t n = std::strlen(prefix);
    return code.size() >= n && code.compare(0, n, prefix) == 0;
}
// The code begins with `prefix` and the next character lies in [lo, hi].
inline bool codeBeginsThenIn(const std::string& code, const char* prefix, char lo, char hi) {
    const size_t n = std::strlen(prefix);
    return codeBegins(code, prefix) && code.size() > n && code[n] >= lo && code[n] <= hi;
}

inline bool isShMarket(const std::string& m) { return m == "SH"; }
inline bool isSzMarket(const std::string& m) { return m == "SZ"; }
inline bool isShOrSzMarket(const std::string& m) { return m == "SZ" || m == "SH"; }

// --- code-only tests ---
inline bool isShReverseRepoCode(const std::string& c) { return codeBegins(c, "204"); }
inline bool isSzReverseRepoCode(const std::string& c) { return codeBegins(c, "131") && c != "131990"; }
inline bool isCodePrefix201(const std::string& c) { return codeBegins(c, "201"); }
inline bool isCodePrefix202(const std::string& c) { return codeBegins(c, "202"); }
inline bool isCodePrefix203(const std::string& c) { return codeBegins(c, "203"); }
inline bool isCodePrefix201To204(const std::string& c) {
    return isShReverseRepoCode(c) || isCodePrefix203(c) || isCodePrefix202(c) || isCodePrefix201(c);
}
inline bool isCodePrefix00Or30(const std::string& c) { return codeBegins(c, "00") || codeBegins(c, "30"); }

// Shanghai bond prefixes.
inline bool isCodePrefix010Or019(const std::string& c) { return codeBegins(c, "010") || codeBegins(c, "019"); }
inline bool isCodePrefix020(const std::string& c) { return codeBegins(c, "020"); }
inline bool isCodePrefix140Or130(const std::string& c) { return codeBegins(c, "140") || codeBegins(c, "130"); }
inline bool isCodePrefix100Group(const std::string& c) {
    return codeBegins(c, "100") || codeBegins(c, "110") || codeBegins(c, "112") || codeBegins(c, "113");
}
inline bool isCodePrefix122Group(const std::string& c) {
    return codeBegins(c, "122") || codeBegins(c, "123") || codeBegins(c, "124") || codeBegins(c, "127") ||
           codeBegins(c, "136");
}
inline bool isCodePrefix120Or129(const std::string& c) { return codeBegins(c, "120") || codeBegins(c, "129"); }
inline bool isCodePrefix121(const std::string& c) { return codeBegins(c, "121"); }
inline bool isCodePrefix126(const std::string& c) { return codeBegins(c, "126"); }
inline bool isCodePrefix018(const std::string& c) { return codeBegins(c, "018"); }
inline bool isCodePrefix128(const std::string& c) { return codeBegins(c, "128"); }
inline bool isCodePrefix128Or132(const std::string& c) { return codeBegins(c, "128") || codeBegins(c, "132"); }
inline bool isCodePrefix1355To1359(const std::string& c) { return codeBeginsThenIn(c, "135", '5', '9'); }
inline bool isCodePrefix1350To1354(const std::string& c) { return codeBeginsThenIn(c, "135", '0', '4'); }
inline bool isShBondCode(const std::string& c) {
    return isCodePrefix010Or019(c) || isCodePrefix020(c) || isCodePrefix140Or130(c) || isCodePrefix100Group(c) ||
           isCodePrefix122Group(c) || isCodePrefix120Or129(c) || isCodePrefix121(c) || isCodePrefix126(c) ||
           isCodePrefix018(c) || isCodePrefix128(c) || isCodePrefix128Or132(c) || isCodePrefix1355To1359(c) ||
           isCodePrefix1350To1354(c);
}

// Shenzhen bond prefixes.
inline bool isCodePrefix100To107(const std::string& c) { return codeBeginsThenIn(c, "10", '0', '7'); }
inline bool isCodePrefix108(const std::string& c) { return codeBegins(c, "108"); }
inline bool isCodePrefix109(const std::string& c) { return codeBegins(c, "109"); }
inline bool isCodePrefix111(const std::string& c) { return codeBegins(c, "111"); }
inline bool isCodePrefix12Digit(const std::string& c) { return codeBeginsThenIn(c, "12", '0', '9'); }
inline bool isCodePrefix112Or12Digit(const std::string& c) { return codeBegins(c, "112") || isCodePrefix12Digit(c); }
inline bool isCodePrefix115(const std::string& c) { return codeBegins(c, "115"); }
inline bool isCodePrefix118(const std::string& c) { return codeBegins(c, "118"); }
inline bool isCodePrefix119(const std::string& c) { return codeBegins(c, "119"); }
inline bool isSzBondCode(const std::string& c) {
    return isCodePrefix100To107(c) || isCodePrefix108(c) || isCodePrefix112Or12Digit(c) || isCodePrefix12Digit(c) ||
           isCodePrefix111(c) || isCodePrefix115(c) || isCodePrefix118(c) || isCodePrefix119(c) ||
           isCodePrefix109(c);
}

// --- market-bound tests ---
inline bool isShCode60(const std::string& m, const std::string& c) { return isShMarket(m) && codeBegins(c, "60"); }
inline bool isSzCode00Or30(const std::string& m, const std::string& c) {
    return isSzMarket(m) && isCodePrefix00Or30(c);
}
inline bool isShCode90(const std::string& m, const std::string& c) { return isShMarket(m) && codeBegins(c, "90"); }
inline bool isSzCode20(const std::string& m, const std::string& c) { return isSzMarket(m) && codeBegins(c, "20"); }
inline bool isStockCode(const std::string& m, const std::string& c) {
    return isShCode60(m, c) || isSzCode00Or30(m, c) || isShCode90(m, c) || isSzCode20(m, c);
}
inline bool isShCode730Or732Or780(const std::string& m, const std::string& c) {
    return isShMarket(m) && (codeBegins(c, "730") || codeBegins(c, "732") || codeBegins(c, "780"));
}

inline bool isReverseRepoCode(const std::string& m, const std::string& c) {
    if (isShMarket(m)) return isShReverseRepoCode(c);
    if (isSzMarket(m)) return isSzReverseRepoCode(c);
    return false;
}
inline bool isShStandardBondCode(const std::string& m, const std::string& c) {
    return isShMarket(m) && (c == "888880" || c == "SHRQ88");
}
inline bool isSzStandardBondCode(const std::string& m, const std::string& c) {
    return isSzMarket(m) && (c == "131990" || c == "SZRQ88");
}
inline bool isStandardBondCode(const std::string& m, const std::string& c) {
    return isShStandardBondCode(m, c) || isSzStandardBondCode(m, c);
}
inline bool isBondCode(const std::string& m, const std::string& c) {
    if (isShMarket(m)) return isShBondCode(c);
    if (isSzMarket(m)) return isSzBondCode(c);
    return false;
}

}  // namespace zavodurez
