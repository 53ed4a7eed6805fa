/*
 * Classifies securities by comparing code prefixes, and in a few cases the whole code or a single
 * digit. Predicates that take only a code know nothing of the exchange, so the same digits pass
 * whatever the market; those taking a market as well add that check, often around a code-only
 * test. The groups overlap, and one code can satisfy several. isCodeOfKnownSecurityKind joins them
 * into a single yes or no, so a prefix added to a predicate it calls can widen that answer too.
 */
#pragma once
// Security-kind predicates the category writers and classifiers need beyond the market and
// code rules: funds, ETFs, repurchases, the special code groups and the known-kind test.
// Pure inline functions, any thread. The security-code classification work brings the same
// predicates under the same names; this header goes when that lands.
#include <string>

#include "Dealcore/base/data/MarketPredicates.h"

namespace zavodurez {

inline bool isCodePrefix50(const std::string& c) { return codeBegins(c, "50"); }
inline bool isCodePrefix159(const std::string& c) { return codeBegins(c, "159"); }
inline bool isShEtfCode(const std::string& c) {
    return codeBegins(c, "510") || codeBegins(c, "511") || codeBegins(c, "512") || codeBegins(c, "513") ||
           codeBegins(c, "518");
}
// The prefix 15 also takes in 150, 151 and 159, which have narrower tests below, so Shenzhen
// 159915 counts both as a listed fund and as an ETF.
inline bool isSzFundCode(const std::string& c) {
    return codeBegins(c, "15") || codeBegins(c, "16") || codeBegins(c, "18");
}
inline bool isCodePrefix133(const std::string& c) { return codeBegins(c, "133"); }
inline bool isCodePrefix102Or134(const std::string& c) { return codeBegins(c, "102") || codeBegins(c, "134"); }
// 102 needs its own test because its third digit lies below the range 3 to 8 given for codes
// beginning with 10.
inline bool isExtraBondCode(const std::string& c) {
    return codeBegins(c, "09") || codeBeginsThenIn(c, "10", '3', '8') || isCodePrefix133(c) || isCodePrefix102Or134(c);
}
// No market is looked at, so a caller for whom the exchange matters must check it separately.
inline bool isGovernmentLoanRepurchaseCode(const std::string& c) {
    return isCodePrefix201To204(c) || isSzReverseRepoCode(c);
}
// This and the next two forward to a rule under another name, so a change to that rule changes
// both names together.
inline bool isCodePrefix130Or140(const std::string& c) { return isCodePrefix140Or130(c); }
inline bool isCodePrefix112Or12x(const std::string& c) { return isCodePrefix112Or12Digit(c); }
inline bool isCodePrefix12x(const std::string& c) { return isCodePrefix12Digit(c); }

inline bool isShCode58OrSzCode03(const std::string& m, const std::string& c) {
    return (isShMarket(m) && codeBegins(c, "58")) || (isSzMarket(m) && codeBegins(c, "03"));
}
// Shanghai 501018 passes, but 510050 does not, since it begins with 51; isEtfCode finds that one.
inline bool isListedFundCode(const std::string& m, const std::string& c) {
    return (isShMarket(m) && isCodePrefix50(c)) || (isSzMarket(m) && isSzFundCode(c));
}
inline bool isEtfCode(const std::string& m, const std::string& c) {
    return (isShMarket(m) && isShEtfCode(c)) || (isSzMarket(m) && isCodePrefix159(c));
}
inline bool isShCode511(const std::string& m, const std::string& c) { return isShMarket(m) && codeBegins(c, "511"); }
inline bool isShSzCode5198Or1590(const std::string& m, const std::string& c) {
    return (isShMarket(m) && codeBegins(c, "5198")) || (isSzMarket(m) && codeBegins(c, "1590"));
}
// 511880 passes through 5118, while 511010 passes isShCode511 but not this test. 519800 is left to
// isShSzCode5198Or1590.
inline bool isShCode5118Group(const std::string& m, const std::string& c) {
    return isShMarket(m) &&
           (codeBegins(c, "5118") || codeBegins(c, "5119") || codeBegins(c, "5195") || codeBegins(c, "5199"));
}
inline bool isShSzCode5118Or1590Group(const std::string& m, const std::string& c) {
    return isShSzCode5198Or1590(m, c) || isShCode5118Group(m, c);
}
// The sixth character decides for Shanghai: 518880 passes and 518801 does not. The length test
// must stay ahead of c[5], which is out of range for a very short code.
inline bool isShSzCode518Or159934(const std::string& m, const std::string& c) {
    return (isShMarket(m) && codeBegins(c, "518") && c.size() >= 6 && c[5] == '0') ||
           (isSzMarket(m) && c == "159934");
}
inline bool isCode513030GroupOr159920(const std::string& m, const std::string& c) {
    return (isShMarket(m) && (c == "513030" || c == "513500" || c == "513100" || c == "510900")) ||
           (isSzMarket(m) && c == "159920");
}
// Whole codes are compared, not prefixes: 160125 passes and 160126 does not, though both pass
// isSzCode16.
inline bool isShSzCode160125Group(const std::string& m, const std::string& c) {
    static const char* const codes[] = {"160125", "160416", "160717", "160719", "161116", "161210", "161714",
                                        "161815", "162411", "164701", "164815", "165510", "165513"};
    if (!isSzMarket(m)) return false;
    for (const char* code : codes)
        if (c == code) return true;
    return false;
}
inline bool isSzCode16(const std::string& m, const std::string& c) { return isSzMarket(m) && codeBegins(c, "16"); }
inline bool isShCode502(const std::string& m, const std::string& c) { return isShMarket(m) && codeBegins(c, "502"); }
inline bool isSzCode150Or151(const std::string& m, const std::string& c) {
    return isSzMarket(m) && (codeBegins(c, "150") || codeBegins(c, "151"));
}
inline bool isShExtraBondCode(const std::string& m, const std::string& c) { return isShMarket(m) && isExtraBondCode(c); }
inline bool isShCode010Or019Or020(const std::string& m, const std::string& c) {
    return isShMarket(m) && (isCodePrefix010Or019(c) || isCodePrefix020(c));
}
inline bool isSzCode100To108(const std::string& m, const std::string& c) {
    return isSzMarket(m) && (isCodePrefix100To107(c) || isCodePrefix108(c));
}
inline bool isShCode140Or130(const std::string& m, const std::string& c) {
    return isShMarket(m) && isCodePrefix140Or130(c);
}
inline bool isSzCode109(const std::string& m, const std::string& c) { return isSzMarket(m) && isCodePrefix109(c); }
inline bool isShCode780Or730(const std::string& m, const std::string& c) {
    return isShMarket(m) && (codeBegins(c, "780") || codeBegins(c, "730"));
}
inline bool isShCode730Group(const std::string& m, const std::string& c) {
    return isShCode730Or732Or780(m, c) ||
           (isShMarket(m) && (codeBegins(c, "733") || codeBegins(c, "783") || codeBegins(c, "735")));
}
inline bool isShCode700Or760Or742(const std::string& m, const std::string& c) {
    return isShMarket(m) && (codeBegins(c, "700") || codeBegins(c, "760") || codeBegins(c, "742"));
}
inline bool isShCode704Or764Or753(const std::string& m, const std::string& c) {
    return isShMarket(m) && (codeBegins(c, "704") || codeBegins(c, "764") || codeBegins(c, "753"));
}
// Whether a Shanghai or Shenzhen code belongs to any known security kind.
inline bool isCodeOfKnownSecurityKind(const std::string& m, const std::string& c) {
    // This guard must come first, because isGovernmentLoanRepurchaseCode takes no market and would
    // let a code of another market through on its digits alone. The tests after it are joined by
    // "or", so their order affects the cost and not the answer.
    if (!isShOrSzMarket(m)) return false;
    return isStockCode(m, c) || isListedFundCode(m, c) || isEtfCode(m, c) || isShCode58OrSzCode03(m, c) ||
           isShCode780Or730(m, c) || isGovernmentLoanRepurchaseCode(c) || isBondCode(m, c) || isShCode511(m, c) ||
           isShSzCode518Or159934(m, c) || isShSzCode5118Or1590Group(m, c) || isShCode010Or019Or020(m, c) ||
           isSzCode100To108(m, c) || isShCode140Or130(m, c) || isSzCode109(m, c) || isShCode730Group(m, c) ||
           isShExtraBondCode(m, c) || isCode513030GroupOr159920(m, c) || isShSzCode160125Group(m, c) ||
           isShCode700Or760Or742(m, c) || isShCode704Or764Or753(m, c);
}

}  // namespace zavodurez
