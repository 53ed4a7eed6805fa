#pragma once
// The one home of the market and code rules: market codes by name, market predicates over
// both spellings of a futures market (the short codes "SF", "DF", "ZF", "IF" and the
// exchanges' names), and the security-code predicates over (market, code) of the Shanghai
// and Shenzhen markets (repos, standard bonds, bonds, shares). Pure inline functions, no
// state, callable from any thread. Market words and code prefixes compare exactly and
// case-sensitively; a code shorter than a prefix never begins with it. New market or code
// rules go here, not into the helpers that use them.
#include <cstring>
#include <string>

namespace zavodurez {

// Market codes of the service.
constexpr const char* MARKET_SH = "SH";
constexpr const char* MARKET_SZ = "SZ";
constexpr const char* MARKET_NEEQ = "NEEQ";
constexpr const char* MARKET_HGT = "HGT";              // the stock-connect market
constexpr const char* MARKET_SH_OPTION = "SHO";        // stock options
constexpr const char* MARKET_GOLD = "SHGE";
constexpr const char* MARKET_FOREIGN_FUTURE = "WP";
// The futures exchanges under their short codes and their names.
constexpr const char* MARKET_SHFE = "SF";
constexpr const char* MARKET_DCE = "DF";
constexpr const char* MARKET_CZCE = "ZF";
constexpr const char* MARKET_CFFEX = "IF";
constexpr const char* EXCHANGE_SHFE = "SHFE";
constexpr const char* EXCHANGE_DCE = "DCE";
constexpr const char* EXCHANGE_CZCE = "CZCE";
constexpr const char* EXCHANGE_CFFEX = "CFFEX";

inline bool isShMarket(const std::string& m) { return m == MARKET_SH; }
inline bool isSzMarket(const std::string& m) { return m == MARKET_SZ; }
inline bool isShOrSzMarket(const std::string& m) { return isSzMarket(m) || isShMarket(m); }
inline bool isNeeqMarket(const std::string& m) { return m == MARKET_NEEQ; }
inline bool isHgtMarket(const std::string& m) { return m == MARKET_HGT; }
inline bool isShOptionMarket(const std::string& m) { return m == MARKET_SH_OPTION; }

inline bool isShfeMarket(const std::string& m) { return m == MARKET_SHFE || m == EXCHANGE_SHFE; }
inline bool isDceMarket(const std::string& m) { return m == MARKET_DCE || m == EXCHANGE_DCE; }
inline bool isCzceMarket(const std::string& m) { return m == MARKET_CZCE || m == EXCHANGE_CZCE; }
inline bool isCommodityFutureMarket(const std::string& m) { return isDceMarket(m) || isCzceMarket(m) || isShfeMarket(m); }
inline bool isCffexMarket(const std::string& m) { return m == MARKET_CFFEX || m == EXCHANGE_CFFEX; }
inline bool isFutureMarket(const std::string& m) { return isCommodityFutureMarket(m) || isCffexMarket(m); }

// The service's market code of an exchange name; foreign futures exchanges map to "WP".
inline std::string exchangeToMarket(const std::string& exchange) {
    if (exchange == EXCHANGE_SHFE) return MARKET_SHFE;
    if (exchange == EXCHANGE_DCE) return MARKET_DCE;
    if (exchange == EXCHANGE_CZCE) return MARKET_CZCE;
    if (exchange == EXCHANGE_CFFEX) return MARKET_CFFEX;
    static const char* const kForeign[] = {"NYBOT", "CBOT", "CME", "SGX", "NYMEX",
                                           "IPE",   "MYX",  "TOCOM", "LME", "HKIF"};
    for (const char* f : kForeign)
        if (exchange == f) return MARKET_FOREIGN_FUTURE;
    return exchange;
}

// --- security codes ---
inline bool codeBegins(const std::string& code, const char* prefix) {
    const size_t n = std::strlen(prefix);
    return code.size() >= n && code.compare(0, n, prefix) == 0;
}
// The code begins with `prefix` and the next character lies in [lo, hi].
inline bool codeBeginsThenIn(const std::string& code, const char* prefix, char lo, char hi) {
    const size_t n = std::strlen(prefix);
    return codeBegins(code, prefix) && code.size() > n && code[n] >= lo && code[n] <= hi;
}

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
