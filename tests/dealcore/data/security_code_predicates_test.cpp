/*
 * Checks the yes-or-no rules that sort security codes into stocks, bonds, funds, repos and
 * narrower groups. Some rules take a market and a code, others the code alone, and the tests are
 * split along that line. The rules are plain functions of their arguments here, with no fixture or
 * set-up, so the order of the tests does not matter. Many inputs lie just outside a rule, to pin
 * down its length, prefix and market.
 */
#include <gtest/gtest.h>

#include <string>

#include "Dealcore/base/data/rules/MarketPredicates.h"

using namespace zavodurez;

// A security record may be only partly filled in, so an empty code or market must give false and
// not match a prefix by accident.
TEST(SecurityCodePredicates, EmptyTextsMatchNothing) {
    for (const char* market : {"SH", "SZ", ""}) {
        EXPECT_FALSE(isStockCode(market, ""));
        EXPECT_FALSE(isBondCode(market, ""));
        EXPECT_FALSE(isListedFundCode(market, ""));
        EXPECT_FALSE(isCodeOfKnownSecurityKind(market, ""));
        EXPECT_FALSE(isBondOrSpecialFundCode(market, ""));
    }
    EXPECT_FALSE(isGovernmentLoanRepurchaseCode(""));
    EXPECT_FALSE(isExtraBondCode(""));
    EXPECT_FALSE(isShOrSzMarket(""));
    EXPECT_FALSE(isStockCode("", "600000"));
    EXPECT_FALSE(isShOrSzMarket("sh"));  // market words are case-sensitive
    EXPECT_FALSE(isNamePrefixN(""));
    EXPECT_TRUE(isNamePrefixN("N新股"));
}

// A code must fit both the market and the exact shape of the rule. For SH, 518880 passes the first
// group while "518", "51880" and 518881 fail, and 1599341 is one digit too long for SZ. Code
// 160125 passes on SZ but not on SH.
TEST(SecurityCodePredicates, MarketBoundRules) {
    struct Case {
        // The name is kept beside the function pointer because a pointer would say nothing useful
        // in a failure message.
        const char* predicate;
        // All rules in the table share this signature, and those that take the code alone are
        // tested separately below.
        bool (*test)(const std::string&, const std::string&);
        const char* market;
        const char* code;
        bool expected;
    } cases[] = {
        {"isSzStandardBondCode", isSzStandardBondCode, "SZ", "131990", true},
        {"isReverseRepoCode", isReverseRepoCode, "SZ", "131990", false},
        {"isReverseRepoCode", isReverseRepoCode, "SZ", "131810", true},
        {"isReverseRepoCode", isReverseRepoCode, "SZ", "204001", false},
        {"isShSzCode518Or159934", isShSzCode518Or159934, "SH", "518", false},
        {"isShSzCode518Or159934", isShSzCode518Or159934, "SH", "5188", false},
        {"isShSzCode518Or159934", isShSzCode518Or159934, "SH", "51880", false},
        {"isShSzCode518Or159934", isShSzCode518Or159934, "SH", "518880", true},
        {"isShSzCode518Or159934", isShSzCode518Or159934, "SH", "518881", false},
        {"isShSzCode518Or159934", isShSzCode518Or159934, "SZ", "159934", true},
        {"isShSzCode518Or159934", isShSzCode518Or159934, "SZ", "1599341", false},
        {"isBondCode", isBondCode, "SZ", "108001", true},
        {"isBondCode", isBondCode, "SH", "1359", true},
        {"isBondCode", isBondCode, "SH", "1350", true},
        {"isBondCode", isBondCode, "SH", "135", false},
        {"isShSzCode160125Group", isShSzCode160125Group, "SH", "160125", false},
        {"isShSzCode160125Group", isShSzCode160125Group, "SZ", "160125", true},
        {"isCodeOfKnownSecurityKind", isCodeOfKnownSecurityKind, "HGT", "600000", false},
        {"isCodeOfKnownSecurityKind", isCodeOfKnownSecurityKind, "SH", "600000", true},
        {"isCodeOfKnownSecurityKind", isCodeOfKnownSecurityKind, "SH", "704001", true},
        {"isCodeOfKnownSecurityKind", isCodeOfKnownSecurityKind, "SH", "999999", false},
        {"isStockCode", isStockCode, "SZ", "200001", true},
        {"isStockCode", isStockCode, "SH", "900901", true},
        {"isListedFundCode", isListedFundCode, "SZ", "184688", true},
        {"isEtfCode", isEtfCode, "SH", "518880", true},
        {"isEtfCode", isEtfCode, "SZ", "150001", false},
        {"isShSzCode5118Or1590Group", isShSzCode5118Or1590Group, "SH", "519301", false},
        {"isShSzCode5118Or1590Group", isShSzCode5118Or1590Group, "SH", "519501", true},
        {"isShSzCode5118Or1590Group", isShSzCode5118Or1590Group, "SZ", "159001", true},
        {"isCode513030GroupOr159920", isCode513030GroupOr159920, "SH", "513100", true},
        {"isShCode502OrSzCode150Or151", isShCode502OrSzCode150Or151, "SZ", "151001", true},
        {"isShExtraBondCode", isShExtraBondCode, "SH", "103001", true},
        {"isShExtraBondCode", isShExtraBondCode, "SH", "109001", false},
        {"isShCode730Group", isShCode730Group, "SH", "735001", true},
        {"isBondOrSpecialFundCode", isBondOrSpecialFundCode, "SZ", "030001", true},
        {"isBondOrSpecialFundCode", isBondOrSpecialFundCode, "SH", "600000", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.test(c.market, c.code), c.expected) << c.predicate << "(" << c.market << ", " << c.code << ")";
}

// With no market to go by, these rules answer for the code alone, so a caller must have settled
// the market beforehand.
TEST(SecurityCodePredicates, CodeOnlyRulesIgnoreTheMarket) {
    EXPECT_TRUE(isShReverseRepoCode("204001"));
    EXPECT_FALSE(isSzReverseRepoCode("131990"));
    // One rule covers repo codes of both markets, here 131810 and 201001.
    EXPECT_TRUE(isGovernmentLoanRepurchaseCode("131810"));
    EXPECT_TRUE(isGovernmentLoanRepurchaseCode("201001"));
    EXPECT_FALSE(isCodePrefix100To107("108001"));
    EXPECT_TRUE(isCodePrefix108("108001"));
    EXPECT_TRUE(isSzBondCode("108001"));
    // The third character must be a digit, and three characters are enough.
    EXPECT_TRUE(isCodePrefix12Digit("125"));
    EXPECT_FALSE(isCodePrefix12Digit("12a"));
    EXPECT_TRUE(isExtraBondCode("091001"));
    EXPECT_TRUE(isExtraBondCode("134001"));
    // Two characters are too few for this rule, although 10 begins other bond codes such as
    // 103001.
    EXPECT_FALSE(isExtraBondCode("10"));
}
