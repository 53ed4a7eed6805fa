#include <gtest/gtest.h>

#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/plugin/ConfigCollector.h"

using namespace zavodurez;

namespace {

// Every configured key lists its own platform, and 77 sits under both "hundsun" and "spx".
class BrokerKindRules : public ::testing::Test {
protected:
    void SetUp() override {
        ConfigCollector::instance()->setPts({{"kcxp", {1}},
                                             {"varovi", {2}},
                                             {"ctp", {3}},
                                             {"spx", {4, 77}},
                                             {"hundsun", {5, 77}},
                                             {"apex", {6}},
                                             {"fusdk", {7}},
                                             {"v8t", {8}}});
    }
    void TearDown() override {
        ConfigCollector::instance()->setPts({{"kcxp", {}}, {"varovi", {}}, {"ctp", {}}, {"spx", {}},
                                             {"hundsun", {}}, {"apex", {}}, {"fusdk", {}}, {"v8t", {}}});
    }
};

}  // namespace

TEST_F(BrokerKindRules, ConfiguredKinds) {
    bool (*const tests[])(int) = {DataHelper::isKingDomIpwanPos, DataHelper::isVaroviIpwanPos, DataHelper::isCTPStock,
                                  DataHelper::isSPXIpwanPos,     DataHelper::isHundsunIpwanPos, DataHelper::isAPEXIpwanPos,
                                  DataHelper::isFusdkPts,        DataHelper::isV8TPts};
    for (int kind = 0; kind < 8; ++kind)
        for (int platform = 1; platform <= 8; ++platform)
            EXPECT_EQ(tests[kind](platform), platform == kind + 1) << kind << " " << platform;

    EXPECT_TRUE(DataHelper::isNeedIpwanPos(77));
    EXPECT_FALSE(DataHelper::isNeedCheckRepurchasePos(77));
    EXPECT_TRUE(DataHelper::isNeedIpwanPos(4));
    EXPECT_TRUE(DataHelper::isNeedCheckRepurchasePos(5));
    EXPECT_FALSE(DataHelper::isNeedIpwanPos(1));
}

TEST(BrokerKindFixedRules, PlatformIdsCompareExactly) {
    for (int id : {10004, 10007, 11007}) EXPECT_TRUE(DataHelper::isHistoryAllowNega(id)) << id;
    for (int id : {10005, 11004, 0}) EXPECT_FALSE(DataHelper::isHistoryAllowNega(id)) << id;
    for (int id : {10008, 11008}) EXPECT_TRUE(DataHelper::isNeedCalcAssetVarovi(id)) << id;
    for (int id : {10007, 11009}) EXPECT_FALSE(DataHelper::isNeedCalcAssetVarovi(id)) << id;
    EXPECT_FALSE(DataHelper::isHundsunIpwanPos(10007));
}
