/*
 * Combines the market and code tests of MarketPredicates.h into named yes-or-no questions.
 * Two-argument tests take the market first and the code second; both are plain strings, so the
 * compiler does not notice a swap. Small tests feed larger ones, up to isShSzBondLikeCode and its
 * counterpart isShSzNonBondLikeCode, so a prefix changed in a small test changes the answer of
 * each group that calls it. Tests that take only a code or a name leave the market to the caller.
 */
#pragma once
// Small classifiers of securities behind the built-in category ids: market, code and name
// tests that the built-in types combine. Pure inline functions, no state, any thread. Market
// tests compare the whole market text; "begins" compares the first characters of the code or
// name; a text shorter than the prefix never matches.
#include <string>

#include "Dealcore/base/data/rules/MarketPredicates.h"

namespace zavodurez {

// The same prefixes under the names the built-in types use.
inline bool isCodePrefix130Or140(const std::string& c) { return isCodePrefix140Or130(c); }
inline bool isCodePrefix112Or12x(const std::string& c) { return isCodePrefix112Or12Digit(c); }
inline bool isCodePrefix12x(const std::string& c) { return isCodePrefix12Digit(c); }

// --- names ---
inline bool isNameST(const std::string& n) { return codeBegins(n, "ST"); }
// Only the start of the name counts: "S*ST" passes isNameSStarST but not this test, because it
// begins with "S".
inline bool isNameStarST(const std::string& n) { return codeBegins(n, "*ST"); }
// "S" not followed by "*", "S" or "T" (a lone "S" matches).
inline bool isNameSOnly(const std::string& n) {
    // The length is tested before n[1] is read, so a lone "S" ends there. "SX" passes too; "ST",
    // "SST" and "S*ST" do not, which leaves them to the tests around this one.
    return codeBegins(n, "S") && (n.size() == 1 || (n[1] != '*' && n[1] != 'S' && n[1] != 'T'));
}
inline bool isNameSST(const std::string& n) { return codeBegins(n, "SST"); }
inline bool isNameSStarST(const std::string& n) { return codeBegins(n, "S*ST"); }

// --- markets and codes ---
inline bool isSzCode000Or001(const std::string& m, const std::string& c) {
    return isSzMarket(m) && (codeBegins(c, "000") || codeBegins(c, "001"));
}
inline bool isSzCode002To004(const std::string& m, const std::string& c) {
    return isSzMarket(m) && codeBeginsThenIn(c, "00", '2', '4');
}
inline bool isSzCode30(const std::string& m, const std::string& c) { return isSzMarket(m) && codeBegins(c, "30"); }
inline bool isShCode010Or019(const std::string& m, const std::string& c) {
    return isShMarket(m) && isCodePrefix010Or019(c);
}
inline bool isSzCode100To107(const std::string& m, const std::string& c) {
    return isSzMarket(m) && isCodePrefix100To107(c);
}
inline bool isShCode020(const std::string& m, const std::string& c) { return isShMarket(m) && isCodePrefix020(c); }
inline bool isSzCode108(const std::string& m, const std::string& c) { return isSzMarket(m) && isCodePrefix108(c); }
inline bool isShCode120Or129(const std::string& m, const std::string& c) {
    return isShMarket(m) && isCodePrefix120Or129(c);
}
inline bool isSzCode111(const std::string& m, const std::string& c) { return isSzMarket(m) && isCodePrefix111(c); }
inline bool isShCode122Group(const std::string& m, const std::string& c) {
    return isShMarket(m) && isCodePrefix122Group(c);
}
inline bool isSzCode112Or12x(const std::string& m, const std::string& c) {
    return isSzMarket(m) && isCodePrefix112Or12x(c);
}
inline bool isSzCode117Or118(const std::string& m, const std::string& c) {
    return isSzMarket(m) && (isCodePrefix118(c) || codeBegins(c, "117"));
}
inline bool isShCode125(const std::string& m, const std::string& c) { return isShMarket(m) && codeBegins(c, "125"); }
inline bool isShCode100Group(const std::string& m, const std::string& c) {
    return isShMarket(m) && isCodePrefix100Group(c);
}
inline bool isSzCode12x(const std::string& m, const std::string& c) { return isSzMarket(m) && isCodePrefix12x(c); }
inline bool isShCode126(const std::string& m, const std::string& c) { return isShMarket(m) && isCodePrefix126(c); }
inline bool isSzCode115(const std::string& m, const std::string& c) { return isSzMarket(m) && isCodePrefix115(c); }
inline bool isShCode010Group(const std::string& m, const std::string& c) {
    // Covers isShCode010Or019 and isShCode020 completely and adds the 130 and 140 prefixes.
    return isShMarket(m) && (isCodePrefix010Or019(c) || isCodePrefix020(c) || isCodePrefix130Or140(c));
}
inline bool isSzCode100To109(const std::string& m, const std::string& c) {
    return isSzMarket(m) && (isCodePrefix100To107(c) || isCodePrefix108(c) || isCodePrefix109(c));
}
inline bool isShCode500Or5058(const std::string& m, const std::string& c) {
    // The second prefix is a digit longer: 505888 passes and 505100 does not.
    return isShMarket(m) && (codeBegins(c, "500") || codeBegins(c, "5058"));
}
inline bool isSzCode184(const std::string& m, const std::string& c) { return isSzMarket(m) && codeBegins(c, "184"); }
inline bool isShCode501(const std::string& m, const std::string& c) { return isShMarket(m) && codeBegins(c, "501"); }
inline bool isShCode501OrSzCode16(const std::string& m, const std::string& c) {
    return isShCode501(m, c) || isSzCode16(m, c);
}
inline bool isShCode500Or5058OrSzCode184(const std::string& m, const std::string& c) {
    // Each half carries its own market, so an SZ code 500001 and an SH code 184001 both fail.
    return isShCode500Or5058(m, c) || isSzCode184(m, c);
}
inline bool isShSzBondLikeCode(const std::string& m, const std::string& c) {
    // isGovernmentLoanRepurchaseCode sees the code without its market, so this guard keeps codes
    // of other markets out. The terms below overlap, as isShCode010Group covers isShCode020, and
    // their order does not affect the answer.
    if (!isShOrSzMarket(m)) return false;
    return isShCode010Or019(m, c) || isSzCode100To107(m, c) || isShCode020(m, c) || isSzCode108(m, c) ||
           isShCode010Group(m, c) || isSzCode100To109(m, c) || isShCode120Or129(m, c) || isSzCode111(m, c) ||
           isSzCode117Or118(m, c) || isShCode100Group(m, c) || isSzCode12x(m, c) || isShCode126(m, c) ||
           isSzCode115(m, c) || isGovernmentLoanRepurchaseCode(c) || isStandardBondCode(m, c) ||
           isShSzCode5118Or1590Group(m, c) || isShCode511(m, c);
}
inline bool isShSzNonBondLikeCode(const std::string& m, const std::string& c) {
    // The market is tested again because isShSzBondLikeCode is false for other markets too, and
    // its negation alone would accept them. An SH or SZ code that none of the tests recognises
    // counts as non-bond here.
    return isShOrSzMarket(m) && !isShSzBondLikeCode(m, c);
}
inline bool isCodePrefix018Group(const std::string& c) {
    return codeBegins(c, "018") || codeBegins(c, "028") || codeBegins(c, "038");
}
inline bool isShCode128Or132(const std::string& m, const std::string& c) {
    return isShMarket(m) && isCodePrefix128Or132(c);
}
// Shared by the 741, 744, 740 and 743 groups: one market test, then any of three prefixes. The 747
// group has two prefixes and is written out instead.
inline bool isShCodeAny3(const std::string& m, const std::string& c, const char* a, const char* b, const char* d) {
    return isShMarket(m) && (codeBeginsText(c, a) || codeBeginsText(c, b) || codeBeginsText(c, d));
}
inline bool isShCode741Group(const std::string& m, const std::string& c) { return isShCodeAny3(m, c, "741", "791", "736"); }
inline bool isShCode747Or797(const std::string& m, const std::string& c) {
    return isShMarket(m) && (codeBegins(c, "747") || codeBegins(c, "797"));
}
inline bool isShCode744Group(const std::string& m, const std::string& c) { return isShCodeAny3(m, c, "744", "794", "756"); }
inline bool isShCode740Group(const std::string& m, const std::string& c) { return isShCodeAny3(m, c, "740", "790", "734"); }
inline bool isShCode743Group(const std::string& m, const std::string& c) { return isShCodeAny3(m, c, "743", "793", "755"); }
// Joins three of the groups above; codes of the 740 and 743 groups stay outside it, so SH 791001
// passes and SH 790001 does not.
inline bool isShCode741Or747Or744Group(const std::string& m, const std::string& c) {
    return isShCode741Group(m, c) || isShCode747Or797(m, c) || isShCode744Group(m, c);
}
inline bool isCodePrefixSHXGED(const std::string& c) { return codeBegins(c, "SHXGED"); }
inline bool isCodePrefixSZXGED(const std::string& c) { return codeBegins(c, "SZXGED"); }
inline bool isShCode511010Or511020(const std::string& m, const std::string& c) {
    // Whole codes are compared, not prefixes, so a longer code that starts the same fails.
    return isShMarket(m) && (c == "511010" || c == "511020");
}

// --- futures spreads ---
inline bool isSpreadCodeSP(const std::string& c) { return codeBegins(c, "SP ") && c.find('&') != std::string::npos; }
// An "&" somewhere in the code is required: "SPC a2501&b2501" passes, "SPC a2501" does not. The
// plain "SP " test needs a blank in third place, so SPC and SPD codes do not fall into it.
inline bool isSpreadCodeSPC(const std::string& c) { return codeBegins(c, "SPC") && c.find('&') != std::string::npos; }
inline bool isSpreadCodeSPD(const std::string& c) { return codeBegins(c, "SPD") && c.find('&') != std::string::npos; }

}  // namespace zavodurez
