#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "Dealcore/base/data/helpers/DataHelper.h"
#include "recstore/records/CValueRange.h"

using namespace zavodurez;

namespace {

CValueRange range(double value1, int compare1, double value2, int compare2) {
    CValueRange r;
    r.m_dValue1 = value1;
    r.m_nCompare1 = compare1;
    r.m_dValue2 = value2;
    r.m_nCompare2 = compare2;
    return r;
}

}  // namespace

TEST(OperationRules, TextsAndSides) {
    struct Case {
        int operation;
        const char* text;
        bool open, buy, isLong;
    } cases[] = {
        {0, "开多", true, true, true},           {1, "平昨多", false, false, true},
        {3, "开空", true, false, false},         {4, "平昨空", false, true, false},
        {6, "平多(平今优先)", false, false, true}, {9, "平空(平昨优先)", false, true, false},
        {10, "开空(平今优先)", false, false, true}, {13, "开多(平昨优先)", false, true, false},
        {15, "平空", false, false, false},       {18, "买入", true, true, false},
        {20, "融资买入", true, true, false},     {22, "买券还券", false, true, false},
        {26, "基金申购", false, true, false},    {28, "基金合并", false, true, false},
        {32, "买入开仓", true, true, false},     {35, "买入平仓", false, true, false},
        {37, "备兑平仓", false, true, false},    {38, "认购行权", false, true, false},
        {42, "定价买入", false, false, false},   {44, "确认买入", false, false, false},
        {46, "互报确认买入", false, false, false}, {48, "限价买入", true, true, false},
        {49, "限价卖出", false, false, false},   {50, "", false, false, false},
        {-1, "", false, false, false},
    };
    for (const Case& c : cases) {
        const EOperationType op = static_cast<EOperationType>(c.operation);
        EXPECT_EQ(operationValueToString(c.operation), c.text) << c.operation;
        EXPECT_EQ(DataHelper::isOpen(op), c.open) << c.operation;
        EXPECT_EQ(DataHelper::isBuy(op), c.buy) << c.operation;
        EXPECT_EQ(DataHelper::isLong(op), c.isLong) << c.operation;
    }
}

TEST(OperationRules, StatusesAndLogins) {
    for (int s = -1; s <= 7; ++s)
        EXPECT_EQ(DataHelper::isCommandCompleted(static_cast<EOrderCommandStatus>(s)), s == 1 || s == 4 || s == 5 || s == 7)
            << s;
    for (int s = -1; s <= 6; ++s)
        EXPECT_EQ(isLoginStatusReady(static_cast<EBROKER_LOGIN_STATUS>(s)), s == 0 || s == 6) << s;
    const char* const loginTexts[] = {"尚未登录", "登录成功", "准备登录", "登录中", "登录失败", "初始化中", "", "休市中", ""};
    for (int s = -1; s <= 7; ++s) EXPECT_EQ(loginStatusToString(s), loginTexts[s + 1]) << s;
    EXPECT_EQ(DataHelper::getLoginMsg(5), "版本过低");
    EXPECT_EQ(DataHelper::getLoginMsg(10), "用户登录mac地址非法");
    EXPECT_EQ(DataHelper::getLoginMsg(11), "同一用户同时在线的个数超过了限制");
    EXPECT_EQ(DataHelper::getLoginMsg(16), "用户登录ip地址非法");
    EXPECT_EQ(DataHelper::getLoginMsg(14), "未知错误");
    for (int t = 0; t <= 8; ++t) EXPECT_EQ(DataHelper::isSystemStopLoss(t), t >= 3 && t <= 6) << t;
    for (char s : {'0', '1', '6'}) EXPECT_FALSE(DataHelper::canFutureOrder(static_cast<EExchangeStatus>(s))) << s;
    for (char s : {'2', '3', '4', '5'}) EXPECT_TRUE(DataHelper::canFutureOrder(static_cast<EExchangeStatus>(s))) << s;
    EXPECT_EQ(DataHelper::isGreaterThanhgtFee(80.0), 100.0);
    EXPECT_EQ(DataHelper::isGreaterThanhgtFee(120.0), 120.0);
}

TEST(OperationRules, SideFlagOfStockOptionPositions) {
    struct Case {
        int broker;
        char direction, covered, offset, side;
    } cases[] = {
        {6, '1', '1', '0', '2'}, {6, '1', '0', '0', '1'}, {6, '0', '0', '0', '0'}, {6, '0', '0', '1', '1'},
        {6, '0', '1', '1', '2'}, {6, '1', '0', '1', '0'}, {6, '1', '0', '3', '0'}, {1, '1', '0', '0', '0'},
        {2, '1', '1', '0', '0'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DataHelper::getSideFlag(c.broker, static_cast<EEntrustBS>(c.direction),
                                          static_cast<ECoveredFlag>(c.covered),
                                          static_cast<EOffset_Flag_Type>(c.offset)),
                  c.side)
            << c.broker << c.direction << c.covered << c.offset;
}

TEST(OperationRules, ValueRanges) {
    struct Case {
        double value;
        CValueRange range;
        bool in;
    } cases[] = {
        {5.0, range(5.0, 4, 0.0, 1), true},        {5.000001, range(5.0, 4, 0.0, 1), true},
        {5.1, range(5.0, 4, 9.0, 1), false},       {5.0, range(5.0, 1, 0.0, -1), false},
        {5.0, range(5.0, 3, 0.0, -1), true},       {5.0, range(5.0, 0, 0.0, -1), false},
        {5.1, range(5.0, 0, 0.0, -1), true},       {4.999999, range(5.0, 2, 0.0, -1), false},
        {10.0, range(0.0, -1, 10.0, 3), true},     {10.0, range(0.0, -1, 10.0, 1), false},
        {9.9, range(0.0, -1, 10.0, 1), true},      {1e12, range(0.0, -1, 0.0, -1), true},
        {-1e12, range(0.0, -1, 0.0, -1), true},    {0.0, range(0.0, -1, 0.0, -1), true},
        {6.0, range(5.0, 3, 6.0, 3), true},        {6.0, range(5.0, 3, 6.0, 0), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DataHelper::isValueInRange(c.value, c.range), c.in)
            << c.value << " " << c.range.m_nCompare1 << " " << c.range.m_nCompare2;
}

TEST(OperationRules, SameRangeComparesValuesAndTheSecondComparisonOnly) {
    EXPECT_TRUE(DataHelper::isSameRange(range(1.0, 0, 2.0, 1), range(1.000001, 3, 2.0, 1)));  // first kinds differ
    EXPECT_FALSE(DataHelper::isSameRange(range(1.0, 0, 2.0, 1), range(1.0, 0, 2.0, 3)));
    EXPECT_FALSE(DataHelper::isSameRange(range(1.0, 0, 2.0, 1), range(1.1, 0, 2.0, 1)));
    EXPECT_TRUE(DataHelper::isSameRange(range(INVALID_DOUBLE, 0, INVALID_DOUBLE, -1),
                                        range(-INVALID_DOUBLE, 0, INVALID_DOUBLE, -1)));
    EXPECT_FALSE(DataHelper::isSameRange(range(INVALID_DOUBLE, 0, 2.0, 1), range(1.0, 0, 2.0, 1)));
}

TEST(OperationRules, StockUnits) {
    struct Case {
        const char* market;
        const char* code;
        const char* unit;
        int tradeUnit;
    } cases[] = {
        {"SH", "510050", "份", 100}, {"SH", "500001", "份", 100},  {"SZ", "159901", "份", 100},
        {"SZ", "161005", "份", 100}, {"SZ", "131810", "张", 1},    {"SZ", "131990", "股", 100},
        {"SH", "010107", "张", 1},   {"SH", "204001", "张", 1},    {"SH", "091001", "张", 1},
        {"SHO", "10000001", "张", 1}, {"SHFE", "cu1601", "手", 1}, {"IF", "IF1601", "手", 1},
        {"SH", "600000", "股", 100}, {"SZ", "000001", "股", 100},  {"HGT", "00700", "股", 1},
        {"NEEQ", "430001", "股", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getStockUnit(c.market, c.code), c.unit) << c.market << " " << c.code;
        EXPECT_EQ(getStockTradeUnit(c.market, c.code), c.tradeUnit) << c.market << " " << c.code;
    }
}
