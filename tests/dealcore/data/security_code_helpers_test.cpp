/*
 * Checks the helpers that classify security codes, take combination codes and trade ids apart, and
 * turn records into the codes a broker interface expects. Most tests run a table of inputs through
 * one helper and add the failing input to the message. The tests share no state, and each builds
 * the accounts it needs. Much of the weight lies on edge cases: empty or cut-off codes, the wrong
 * market, unmapped values and numbers at the end of their range.
 */
#include <gtest/gtest.h>

#include <string>

#include "Dealcore/base/data/helpers/orders/CStkDataHelper.h"
#include "Dealcore/base/data/helpers/orders/CStockOptionDataHelper.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "recstore/records/CAccountInfo.h"

using namespace zavodurez;

// The three kinds exclude one another in this table: 131990 starts like the repo 131810 but counts
// as a standard bond and not as a repo or bond. The market has to fit, so 204001 is a repo on SH
// but not on SZ or HGT. A bare prefix is too short: "1350" is a bond on SH and "135" is not.
TEST(SecurityCodes, ReposStandardBondsAndBonds) {
    struct Case {
        const char* market;
        const char* code;
        bool repo, standardBond, bond;
    } cases[] = {
        {"SH", "204001", true, false, false}, {"SZ", "204001", false, false, false},
        {"SZ", "131810", true, false, false}, {"SZ", "131990", false, true, false},
        {"SH", "888880", false, true, false}, {"SH", "SHRQ88", false, true, false},
        {"SZ", "SZRQ88", false, true, false}, {"SH", "130001", false, false, true},
        {"SH", "010107", false, false, true}, {"SH", "1359", false, false, true},
        {"SH", "1350", false, false, true},   {"SH", "135", false, false, false},
        {"SZ", "108001", false, false, true}, {"SZ", "125001", false, false, true},
        {"SZ", "12", false, false, false},    {"HGT", "204001", false, false, false},
        {"SH", "", false, false, false},      {"", "204001", false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isReverseRepoCode(c.market, c.code), c.repo) << c.market << " " << c.code;
        EXPECT_EQ(isStandardBondCode(c.market, c.code), c.standardBond) << c.market << " " << c.code;
        EXPECT_EQ(isBondCode(c.market, c.code), c.bond) << c.market << " " << c.code;
    }
    EXPECT_TRUE(isShReverseRepoCode("204001"));
    EXPECT_FALSE(isSzReverseRepoCode("131990"));
    EXPECT_FALSE(isCodePrefix100To107("108001"));
}

// The text before the space is the prefix, and the rest is split at "&" into the two legs.
TEST(CombinationCodes, SplitIntoPrefixAndLegs) {
    std::string leg1, leg2, prefix;
    EXPECT_TRUE(DataHelper::isArbitrage("DF", "SP a1601&a1605", leg1, leg2, prefix));
    EXPECT_EQ(prefix, "SP");
    EXPECT_EQ(leg1, "a1601");
    EXPECT_EQ(leg2, "a1605");

    // These fail for a missing prefix, an empty prefix, a missing "&" and a second space. On
    // failure the prefix is emptied and both legs receive the whole code, so callers still get a
    // usable code.
    for (const char* code : {"a1601&a1605", " a&b", "SP a1601", "a&b c"}) {
        // The old text shows that a failed split clears the prefix and does not just leave it
        // alone.
        prefix = "stale";
        EXPECT_FALSE(DataHelper::isArbitrage("DF", code, leg1, leg2, prefix)) << code;
        EXPECT_EQ(prefix, "");
        EXPECT_EQ(leg1, code);
        EXPECT_EQ(leg2, code);
    }
    // This overload asks just for the "&", so it accepts a code that the split above refuses for
    // lack of a prefix.
    EXPECT_TRUE(DataHelper::isArbitrage("a1601&a1605"));
    EXPECT_FALSE(DataHelper::isArbitrage("a1601"));
}

// The contract month may differ, the product may not. The order of the legs matters: "a" with "ab"
// passes, "ab" with "a" does not. An empty first leg passes with any product in the second, as the
// fourth row shows.
TEST(CombinationCodes, CalendarSpreadLegs) {
    struct Case {
        const char* leg1;
        const char* leg2;
        bool period;
    } cases[] = {{"a1601", "a1605", true}, {"a1601", "a1701", true}, {"a1601", "m1605", false},
                 {"", "m1605", true},      {"ab", "a", false},        {"a", "ab", true},
                 {"ab1", "abc", false}};
    for (const Case& c : cases) EXPECT_EQ(DataHelper::isPeriodArbitrage(c.leg1, c.leg2), c.period) << c.leg1;
}

// An id without an underscore gets "_0". Otherwise the text before the first underscore is kept,
// and the number after it goes up by one: "a_b_3" reads "b_3" as 0 and becomes "a_1". Reading
// stops at the first character that is no digit, so "T_9x" gives "T_10". A number too large for 64
// bits ends at the maximum and does not wrap round.
TEST(TradeIds, NextTradeId) {
    struct Case {
        const char* id;
        const char* next;
    } cases[] = {{"T100", "T100_0"}, {"T100_4", "T100_5"}, {"T_9x", "T_10"}, {"T_x", "T_1"},
                 {"a_b_3", "a_1"},   {"_", "_1"},          {"", "_0"},
                 {"x_", "x_1"},      {"T_ 7", "T_8"},      {"T_-3", "T_-2"},      {"T_+4", "T_5"},
                 {"T_9223372036854775806", "T_9223372036854775807"},
                 {"T_99999999999999999999", "T_9223372036854775807"}};
    for (const Case& c : cases) EXPECT_EQ(DataHelper::getNextTradeId(c.id), c.next) << c.id;
}

TEST(TerminalInfo, ElevenFieldsWithTheFirstInFront) {
    const std::string text = DataHelper::genLocalInfo("ADDR", "127.0.0.1");
    EXPECT_EQ(text.compare(0, 5, "ADDR|"), 0);
    size_t bars = 0;
    // The comparison adds 1 for each bar and 0 otherwise. Ten bars separate eleven fields,
    // including empty ones.
    for (char c : text) bars += c == '|';
    EXPECT_EQ(bars, 10u);
}

TEST(SuperAccount, EmptySubAccountIdIsAParent) {
    CAccountInfoPtr account(new CAccountInfo());
    EXPECT_TRUE(DataHelper::isSuperAccount(account));
    account->m_strSubAccountId = "sub";
    EXPECT_FALSE(DataHelper::isSuperAccount(account));
}

TEST(StockBrokerCodes, ExchangeTypeDirectionAndPriceType) {
    // On SZ and SH the start of the code matters as well as the market: 300001 and 200001 are both
    // on SZ but give '2' and 'H'.
    struct Exchange {
        const char* market;
        const char* code;
        int type;
    } exchanges[] = {{"SZ", "300001", '2'}, {"SZ", "200001", 'H'}, {"SH", "900901", 'D'},
                     {"SH", "510050", '1'}, {"SH", "600000", '1'}, {"NEEQ", "430001", '9'},
                     {"HGT", "00700", '0'}};
    for (const Exchange& e : exchanges)
        EXPECT_EQ(CStkDataHelper::getExchangeTypeByMarketAndCode(e.market, e.code), e.type) << e.code;

    EXPECT_EQ(CStkDataHelper::getEntrustBS(OFFSET_CLOSE), "2");
    EXPECT_EQ(CStkDataHelper::getEntrustBS(OFFSET_PLEDGE_OUT), "C");
    EXPECT_EQ(CStkDataHelper::getEntrustBS(OFFSET_PLEDGE_IN), "R");
    EXPECT_EQ(CStkDataHelper::getEntrustBS(OFFSET_OPEN), "1");

    // The price types are given by their character values and cast. '2' and '[' come out as "0",
    // the same text as 'L', so the result cannot be turned back into the price type.
    struct Prop {
        int type;
        const char* text;
    } props[] = {{'5', "2"}, {'4', "1"}, {'<', "9"}, {'D', "A"}, {'K', "H"}, {'L', "0"}, {'Z', "W"},
                 {'\\', "Y"}, {'v', "v"}, {'z', "z"}, {'2', "0"}, {'[', "0"}};
    for (const Prop& p : props)
        EXPECT_EQ(CStkDataHelper::getEntrustProp(static_cast<EBrokerPriceType>(p.type)), p.text) << p.type;
}

TEST(StockBrokerCodes, SecuritiesAccountByMarket) {
    CAccountInfoPtr account(new CAccountInfo());
    // Four different values, so that reading the field of the wrong market would show.
    account->m_strShSecuAccount = "A1";
    account->m_strSzSecuAccount = "B2";
    account->m_strNeeqSecuAccount = "C3";
    account->m_strHgtSecuAccount = "D4";
    EXPECT_EQ(CStkDataHelper::getSecuAccount(account, "SH"), "A1");
    EXPECT_EQ(CStkDataHelper::getSecuAccount(account, "SZ"), "B2");
    EXPECT_EQ(CStkDataHelper::getSecuAccount(account, "NEEQ"), "C3");
    EXPECT_EQ(CStkDataHelper::getSecuAccount(account, "HGT"), "D4");
    // A market without an account field and a null account both give an empty text, not an error.
    EXPECT_EQ(CStkDataHelper::getSecuAccount(account, "SHO"), "");
    EXPECT_EQ(CStkDataHelper::getSecuAccount(CAccountInfoPtr(), "SH"), "");
}

TEST(StockOptionBrokerCodes, Mappings) {
    EXPECT_EQ(CStockOptionDataHelper::getEntrustBS(ENTRUST_SELL), "1");
    EXPECT_EQ(CStockOptionDataHelper::getEntrustBS(ENTRUST_BUY), "0");
    // A direction that is neither buy nor sell gets the same text as a buy.
    EXPECT_EQ(CStockOptionDataHelper::getEntrustBS(static_cast<EEntrustBS>('7')), "0");
    EXPECT_EQ(CStockOptionDataHelper::getOffsetFlag(OFFSET_CLOSE), "1");
    // OFFSET_CLOSE_TODAY does not count as a close in this mapping.
    EXPECT_EQ(CStockOptionDataHelper::getOffsetFlag(OFFSET_CLOSE_TODAY), "0");
    struct Prop {
        int type;
        const char* text;
    } props[] = {{'2', "0"}, {'U', "2"}, {'W', "4"}, {'X', "3"}, {'Y', "1"}, {'5', "0"}};
    for (const Prop& p : props)
        EXPECT_EQ(CStockOptionDataHelper::getEntrustProp(static_cast<EBrokerPriceType>(p.type)), p.text);
    // The operations 38 to 41 have types of their own. Their neighbours 37 and 42 and the value -1
    // check that everything tested outside that range gives '0'.
    struct Op {
        int op;
        char type;
    } ops[] = {{38, '1'}, {39, '1'}, {40, '2'}, {41, '3'}, {37, '0'}, {42, '0'}, {-1, '0'}};
    for (const Op& o : ops)
        EXPECT_EQ(CStockOptionDataHelper::getEntrustTypeByOperationType(static_cast<EOperationType>(o.op)), o.type);
}
