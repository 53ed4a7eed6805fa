#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "recstore/RecordConstants.h"

using namespace zavodurez;

TEST(PlatformPredicates, RangeBounds) {
    struct Case {
        int id;
        bool stock, future, gold, hgt, option, neeq;
    } cases[] = {
        {9999, false, false, false, false, false, false},
        {10000, true, false, false, false, false, false},
        {19999, true, false, false, false, false, false},
        {20000, false, true, false, false, false, false},
        {29998, false, true, false, false, false, false},
        {29999, false, false, false, false, false, false},
        {30000, false, false, true, false, false, false},
        {39999, false, false, true, false, false, false},
        {51000, false, false, false, false, false, false},
        {51001, false, false, false, true, false, false},
        {59998, false, false, false, true, false, false},
        {59999, false, false, false, false, false, false},
        {60000, false, false, false, false, true, false},
        {69999, false, false, false, false, true, false},
        {100000, false, false, false, false, false, true},
        {110000, false, false, false, false, false, false},
        {-10000, false, false, false, false, false, false},
        {-15000, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(DataHelper::isStockPlatform(c.id), c.stock);
        EXPECT_EQ(DataHelper::isFuturePlatform(c.id), c.future);
        EXPECT_EQ(DataHelper::isGoldPlatform(c.id), c.gold);
        EXPECT_EQ(DataHelper::isHGTPlatform(c.id), c.hgt);
        EXPECT_EQ(DataHelper::isStockOptionPlatform(c.id), c.option);
        EXPECT_EQ(DataHelper::isNew3BoardPlatform(c.id), c.neeq);
    }
    EXPECT_FALSE(DataHelper::isExistBizNo(10001));
    EXPECT_TRUE(DataHelper::isExistBizNo(10002));
    EXPECT_TRUE(DataHelper::isExistBizNo(0));
}

TEST(MarketPredicates, BothSpellingsCaseSensitive) {
    struct Case {
        const char* m;
        bool shfe, dce, czce, commodity, cffex, future;
    } cases[] = {
        {"SF", true, false, false, true, false, true},     {"SHFE", true, false, false, true, false, true},
        {"DF", false, true, false, true, false, true},     {"DCE", false, true, false, true, false, true},
        {"ZF", false, false, true, true, false, true},     {"CZCE", false, false, true, true, false, true},
        {"IF", false, false, false, false, true, true},    {"CFFEX", false, false, false, false, true, true},
        {"SH", false, false, false, false, false, false},  {"sf", false, false, false, false, false, false},
        {"", false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m);
        EXPECT_EQ(isShfeMarket(c.m), c.shfe);
        EXPECT_EQ(isDceMarket(c.m), c.dce);
        EXPECT_EQ(isCzceMarket(c.m), c.czce);
        EXPECT_EQ(isCommodityFutureMarket(c.m), c.commodity);
        EXPECT_EQ(isCffexMarket(c.m), c.cffex);
        EXPECT_EQ(isFutureMarket(c.m), c.future);
    }
}

TEST(MarketPredicates, TwoTextsNameOneExchange) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"SF", "SHFE", true},  {"SHFE", "SF", true},   {"DF", "DCE", true},   {"DCE", "DF", true},
        {"ZF", "CZCE", true},  {"CZCE", "ZF", true},   {"IF", "CFFEX", true}, {"CFFEX", "IF", true},
        {"SHFE", "SHFE", true}, {"SH", "SH", true},    {"", "", true},        {"SF", "DCE", false},
        {"SHFE", "DF", false}, {"IF", "SHFE", false},  {"SH", "SZ", false},   {"sf", "SHFE", false},
        {"SF", "", false},     {"SHFE", "SHFE ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(c.same, isSameMarket(c.a, c.b));
    }
    EXPECT_EQ(nullptr, otherMarketSpelling("SH"));
    EXPECT_STREQ("SHFE", otherMarketSpelling("SF"));
}

TEST(MarketNames, ExchangeToMarketAndSwitchMarketName) {
    const std::pair<const char*, const char*> toMarket[] = {
        {"SHFE", "SF"}, {"DCE", "DF"},  {"CZCE", "ZF"}, {"CFFEX", "IF"}, {"NYBOT", "WP"}, {"CBOT", "WP"},
        {"CME", "WP"},  {"SGX", "WP"},  {"NYMEX", "WP"}, {"IPE", "WP"},  {"MYX", "WP"},   {"TOCOM", "WP"},
        {"LME", "WP"},  {"HKIF", "WP"}, {"sf", "sf"},   {"SH", "SH"},    {"", ""},
    };
    for (const auto& c : toMarket) EXPECT_EQ(exchangeToMarket(c.first), c.second) << c.first;

    const std::pair<const char*, const char*> switched[] = {
        {"SSE", "SH"}, {"SZSE", "SZ"}, {"SC", "SF"},       {"ZC", "ZF"},
        {"DC", "DF"},  {"SF", "CFFEX"}, {"CFFEX", "CFFEX"}, {"XX", "XX"},
    };
    for (const auto& c : switched) EXPECT_EQ(DataHelper::switchMarketName(c.first), c.second) << c.first;
}

TEST(NetValueMarker, BeyondOneE300IsInvalid) {
    EXPECT_FALSE(DataHelper::isInvalidNetValue(1e300));
    EXPECT_FALSE(DataHelper::isInvalidNetValue(-1e300));
    EXPECT_FALSE(DataHelper::isInvalidNetValue(0.0));
    EXPECT_FALSE(DataHelper::isInvalidNetValue(1.5));
    EXPECT_FALSE(DataHelper::isInvalidNetValue(std::nan("")));
    EXPECT_TRUE(DataHelper::isInvalidNetValue(INVALID_DOUBLE));
    EXPECT_TRUE(DataHelper::isInvalidNetValue(-INVALID_DOUBLE));
    EXPECT_TRUE(DataHelper::isInvalidNetValue(std::numeric_limits<double>::infinity()));
    EXPECT_TRUE(DataHelper::isInvalidNetValue(-std::numeric_limits<double>::infinity()));
}
