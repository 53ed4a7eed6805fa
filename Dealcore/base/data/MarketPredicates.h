#pragma once
// Market-code predicates over both spellings of a market (the short codes "SF", "DF", "ZF",
// "IF" and the exchanges' names). Exact, case-sensitive comparisons; no state. The security
// kinds of Shanghai and Shenzhen codes come with it.
#include <string>

#include "Dealcore/base/data/SecurityCodePredicates.h"

namespace zavodurez {

inline bool isShfeMarket(const std::string& m) { return m == "SF" || m == "SHFE"; }
inline bool isDceMarket(const std::string& m) { return m == "DF" || m == "DCE"; }
inline bool isCzceMarket(const std::string& m) { return m == "ZF" || m == "CZCE"; }
inline bool isCommodityFutureMarket(const std::string& m) {
    return m == "DF" || m == "DCE" || m == "ZF" || m == "CZCE" || m == "SF" || m == "SHFE";
}
inline bool isCffexMarket(const std::string& m) { return m == "IF" || m == "CFFEX"; }
inline bool isFutureMarket(const std::string& m) {
    return isCommodityFutureMarket(m) || m == "IF" || m == "CFFEX";
}
// The futures exchanges by their own names only ("CFFEX", "SHFE", "DCE", "CZCE").
inline bool isCommodityExchangeName(const std::string& m) { return m == "SHFE" || m == "DCE" || m == "CZCE"; }
inline bool isFutureExchangeName(const std::string& m) { return m == "CFFEX" || isCommodityExchangeName(m); }

// The service's market code of an exchange name; foreign futures exchanges map to "WP".
inline std::string exchangeToMarket(const std::string& exchange) {
    if (exchange == "SHFE") return "SF";
    if (exchange == "DCE") return "DF";
    if (exchange == "CZCE") return "ZF";
    if (exchange == "CFFEX") return "IF";
    static const char* const kForeign[] = {"NYBOT", "CBOT", "CME", "SGX", "NYMEX",
                                           "IPE",   "MYX",  "TOCOM", "LME", "HKIF"};
    for (const char* f : kForeign)
        if (exchange == f) return "WP";
    return exchange;
}

}  // namespace zavodurez
