// The 50 operation types as panels and logs show them. The record library's enumeration names
// and the core's display texts must read the same.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Dealcore/base/calculator/OperationTypes.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "recstore/TypeManager.h"

namespace zavodurez {
namespace {

// The index is the operation value, so the order of the rows matters: entry 18 is 买入. A text left
// out would shift all later ones and leave a null pointer at the end.
const char* const DISPLAY_TEXTS[50] = {
    "开多",         "平昨多",       "平今多",         "开空",           "平昨空",
    "平今空",       "平多(平今优先)", "平多(平昨优先)", "平空(平今优先)", "平空(平昨优先)",
    "开空(平今优先)", "开空(平昨优先)", "开多(平今优先)", "开多(平昨优先)", "平多",
    "平空",         "开仓",         "平仓",           "买入",           "卖出",
    "融资买入",     "融券卖出",     "买券还券",       "直接还券",       "卖券还款",
    "直接还款",     "基金申购",     "基金赎回",       "基金合并",       "基金分拆",
    "质押入库",     "质押出库",     "买入开仓",       "卖出平仓",       "卖出开仓",
    "买入平仓",     "备兑开仓",     "备兑平仓",       "认购行权",       "认沽行权",
    "证券锁定",     "证券解锁",     "定价买入",       "定价卖出",       "确认买入",
    "确认卖出",     "互报确认买入", "互报确认卖出",   "限价买入",       "限价卖出",
};

// Both sources are compared with the same row, so a change made in only one of them fails here.
TEST(OperationTypesTest, EveryValueHasItsDisplayTextAndNothingElseHasOne) {
    for (int op = 0; op < 50; ++op) {
        EXPECT_TRUE(isValidOperation(op)) << op;
        EXPECT_EQ(DISPLAY_TEXTS[op], operationValueToString(op)) << op;
        EXPECT_EQ(DISPLAY_TEXTS[op], TypeManager::instance()->getEnumItemName("zavodurez::EOperationType", op, 1))
            << op;
    }
    // 50 is the first value past the end and -1 the one before the start, which catches a bound
    // that is off by one.
    for (int op : {50, -1, 100}) {
        EXPECT_FALSE(isValidOperation(op)) << op;
        EXPECT_EQ("", operationValueToString(op)) << op;
    }
}

TEST(OperationTypesTest, OnlyThePlainOpensOpen) {
    // Runs one value past either end, so invalid operations must also answer false. Composite 13
    // is not counted either, although its last leg is the plain open 0.
    for (int op = -1; op <= 50; ++op)
        EXPECT_EQ(op == 0 || op == 3 || op == 18 || op == 20 || op == 32 || op == 48,
                  DataHelper::isOpen(static_cast<EOperationType>(op)))
            << op;
}

TEST(OperationFamilyTest, EveryValueFrom0To49HasItsFamilyAndNothingElseHasOne) {
    const EOperationFamily expected[] = {
        OPERATION_FAMILY_FUTURES,      OPERATION_FAMILY_SECURITIES, OPERATION_FAMILY_CREDIT, OPERATION_FAMILY_FUND,
        OPERATION_FAMILY_PLEDGE,       OPERATION_FAMILY_STOCK_OPTION, OPERATION_FAMILY_NEEQ};
    // Family f covers firstOf[f] up to but not including firstOf[f + 1], so credit is 20 to 25.
    // The closing 50 ends the last family and must stay one entry beyond the families.
    const int firstOf[] = {0, 18, 20, 26, 30, 32, 42, 50};
    for (int f = 0; f < 7; ++f)
        for (int op = firstOf[f]; op < firstOf[f + 1]; ++op) EXPECT_EQ(expected[f], operationFamily(op)) << op;
    EXPECT_EQ(OPERATION_FAMILY_NONE, operationFamily(50));
    EXPECT_EQ(OPERATION_FAMILY_NONE, operationFamily(-1));
    EXPECT_TRUE(compositeOperationLegs(5).empty());
    // Legs come in the order they are tried: 13 closes yesterday's short (4), then today's (5),
    // and opens a long (0) last. A single action such as 5 has no legs.
    EXPECT_EQ(std::vector<int>({4, 5, 0}), compositeOperationLegs(13));
}

}  // namespace
}  // namespace zavodurez
