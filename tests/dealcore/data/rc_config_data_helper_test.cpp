#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "Dealcore/base/data/helpers/riskcontrol/RCConfigDataHelper.h"
#include "recstore/records/CAccountFreqItem.h"
#include "recstore/records/CAssetsThresholdItem.h"
#include "recstore/records/CAssetsWeightInfo.h"
#include "recstore/records/CStopLossRangeItem.h"
#include "support/records/FeeBuilders.h"
#include "support/records/RecordBuilders.h"
#include "kit/LogCapture.h"

using namespace zavodurez;
using namespace zavodurez::testkit;

namespace {

typedef RCConfigDataHelper H;

CValueRangePtr range(int kind, double v1, int c1, double v2 = 0, int c2 = -1) {
    CValueRangePtr r = boost::make_shared<CValueRange>();
    r->m_nValueKind = kind;
    r->m_dValue1 = v1;
    r->m_nCompare1 = c1;
    r->m_dValue2 = v2;
    r->m_nCompare2 = c2;
    return r;
}

// The keys of a rule key map as (scope object id, key text) pairs.
std::vector<std::pair<std::string, std::string> > keyTexts(const H::RuleKeyMap& map) {
    std::vector<std::pair<std::string, std::string> > out;
    for (const auto& scope : map)
        for (const auto& key : scope.second) out.emplace_back(scope.first, key.first);
    return out;
}

}  // namespace

TEST(RCTypeKeyDecoding, KeyTextsAndTheirParts) {
    int scope = 7, kind = 7, sub = 7;
    std::string object = "x";
    EXPECT_TRUE(H::decodeCRCTypeKey("0____9____-1____-1", scope, kind, object, sub));
    EXPECT_EQ(scope, 0);
    EXPECT_EQ(kind, 9);
    EXPECT_EQ(object, "-1");
    EXPECT_EQ(sub, -1);

    EXPECT_TRUE(H::decodeCRCTypeKey("3____14____1____2____abc____0", scope, kind, object, sub));
    EXPECT_EQ(object, "1____2____abc");
    EXPECT_EQ(sub, 0);

    ScopedLogCapture log(utils::LOG_LEVEL_ERROR);
    scope = kind = sub = 5;
    object = "kept";
    EXPECT_FALSE(H::decodeCRCTypeKey("1____2____3", scope, kind, object, sub));
    EXPECT_EQ(scope, 5);
    EXPECT_EQ(object, "kept");
    EXPECT_EQ(log.count("decodeCRCTypeKey error"), 0);
    EXPECT_FALSE(H::decodeCRCTypeKey("a____2____3____4", scope, kind, object, sub));
    EXPECT_EQ(log.count("decodeCRCTypeKey error"), 1);

    // Every number field is the whole part in decimal: no blank, no plus sign, nothing after it.
    struct Strict {
        const char* key;
        bool ok;
    } strict[] = {
        {" 3____9____-1____-1", false}, {"+3____9____-1____-1", false}, {"3 ____9____-1____-1", false},
        {"3____ 9____-1____-1", false}, {"3____+9____-1____-1", false}, {"3____9____-1____+1", false},
        {"3____9____-1____1 ", false},  {"3____0x9____-1____1", false}, {"3____9____ x ____-1", true},
    };
    for (const Strict& c : strict) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(H::decodeCRCTypeKey(c.key, scope, kind, object, sub), c.ok);
    }
    EXPECT_ANY_THROW(H::decodeCRCTypeKeyScopeType(" 3____9"));
    EXPECT_ANY_THROW(H::decodeCRCTypeKeyScopeType("+3____9"));

    EXPECT_EQ(H::decodeCRCTypeKeyScopeType("12____5____x____1"), 12);
    EXPECT_EQ(H::decodeCRCTypeKeyScopeType("3_x"), 3);
    EXPECT_ANY_THROW(H::decodeCRCTypeKeyScopeType("_3"));
}

TEST(RCTypeKeyGenerators, GlobalScopeWithEmptyListsGivesThreeKeys) {
    H::RuleKeyMap map = H::genRCTypeFromGlobalRC(boost::make_shared<CGlobalRCConfig>(), H::CategoryTable());
    ASSERT_EQ(map.size(), 3u);
    ASSERT_EQ(map.count("0-1____9"), 1u);
    const CRCTypeKeyPtr blackWhite = map["0-1____9"].begin()->second;
    EXPECT_EQ(map["0-1____9"].begin()->first, "0____9____-1____-1");
    EXPECT_EQ(blackWhite->m_strRuleName, "黑白名单");
    EXPECT_EQ(blackWhite->m_strScopeName, "全局");
    EXPECT_EQ(blackWhite->m_strDescription, "");
    EXPECT_EQ(map.count("0-1____5"), 1u);
    EXPECT_EQ(map.count("0-1____12"), 1u);
    EXPECT_EQ(map["0-1____12"].begin()->second->m_strScopeName, "");  // placeholder
    EXPECT_TRUE(H::genRCTypeFromGlobalRC(CGlobalRCConfigPtr(), H::CategoryTable()).empty());
}

TEST(RCTypeKeyGenerators, ProductScopeGroupsAssetAndStopLossRules) {
    CProductRCConfigPtr product = boost::make_shared<CProductRCConfig>();
    product->m_nProductId = 17;
    // Stop-loss with a range but no condition: flag cleared, one range text.
    CStopLossRCPtr stop = boost::make_shared<CStopLossRC>();
    CStopLossRangeItemPtr item = boost::make_shared<CStopLossRangeItem>();
    item->m_range = range(0, 0.05, 1);
    stop->m_vecRangeItems.push_back(item);
    product->m_netValueStopLoss = stop;
    // A stop-loss without condition and ranges gives no key.
    product->m_netValueDropStopLoss = boost::make_shared<CStopLossRC>();
    product->m_vecOperationRuleSets = {boost::make_shared<COperationRuleSet>(), boost::make_shared<COperationRuleSet>()};

    H::RuleKeyMap map = H::genRCTypeFromProductRC(product, H::CategoryTable(), "产品17");
    ASSERT_EQ(map.count("217____3"), 1u);
    ASSERT_EQ(map["217____3"].size(), 1u);
    const CRCTypeKeyPtr stopKey = map["217____3"].begin()->second;
    EXPECT_EQ(stopKey->m_nSubType, 1);
    EXPECT_EQ(stopKey->m_nConditionFlag, 0);
    EXPECT_EQ(stopKey->m_strCondition, "日期: -, 时间: -, 条件: 无限制");
    ASSERT_EQ(stopKey->m_vecRangeTexts.size(), 1u);
    EXPECT_EQ(stopKey->m_vecRangeTexts[0], "5% < 值");
    EXPECT_EQ(map["217____4"].size(), 2u);
    EXPECT_EQ(map["217____4"].count("2____4____17____0"), 1u);
    EXPECT_EQ(map["217____4"].count("2____4____17____1"), 1u);
    EXPECT_EQ(map.count("217____12"), 1u);
    EXPECT_EQ(map.count("217____5"), 1u);
}

TEST(RCRuleTexts, ValueRangesConditionsAndOperationRules) {
    EXPECT_EQ(H::valueRangeToString(*range(1, 10, -1, 20, -1), "值"), "值");
    EXPECT_EQ(H::valueRangeToString(*range(1, 10, 2, 20, 3), "值"), "10 >= 值 <= 20");
    EXPECT_EQ(H::valueRangeToString(*range(0, 0.05, 1), "值"), "5% < 值");
    EXPECT_EQ(H::genConditionText(RC_CONDITION_NONE, true), "无");
    EXPECT_EQ(H::genConditionText(RC_CONDITION_MET, false), "不满足");

    // An operation rule set: market kind 0, buy and sell, no categories, a date limit on
    // without dates.
    COperationRuleSetPtr set = boost::make_shared<COperationRuleSet>();
    set->m_timeRange = boost::make_shared<CTimeRangeLimit>();
    set->m_timeRange->m_bDateLimitOn = true;
    COperationTypedStockRCPtr rule = boost::make_shared<COperationTypedStockRC>();
    rule->m_nMarketKind = 0;
    rule->m_nOperations = 0x1 | 0x8;
    set->m_vecOperationRules.push_back(rule);
    COperationTypedStockRCPtr none = boost::make_shared<COperationTypedStockRC>();
    none->m_nMarketKind = 9;
    none->m_nOperations = 0;
    COperationRuleSetPtr other = boost::make_shared<COperationRuleSet>();
    other->m_vecOperationRules.push_back(none);
    CProductRCConfigPtr product = boost::make_shared<CProductRCConfig>();
    product->m_nProductId = 1;
    product->m_vecOperationRuleSets = {set, other};
    H::RuleKeyMap map = H::genRCTypeFromProductRC(product, H::CategoryTable(), "p");
    EXPECT_EQ(map["21____4"]["2____4____1____0"]->m_strDescription, "[ 证券: 允许买入 卖出  ] ");
    EXPECT_EQ(map["21____4"]["2____4____1____1"]->m_strDescription, "[ 未知类型: 不允许交易 ] ");
    // Date limit on without dates: the text of no limit, and the flag kept as it was; with
    // every limit off the flag is cleared.
    EXPECT_EQ(map["21____4"]["2____4____1____0"]->m_strCondition, "日期: -, 时间: -, 条件: 无限制");
    EXPECT_EQ(map["21____4"]["2____4____1____0"]->m_nConditionFlag, 1);
    EXPECT_EQ(map["21____4"]["2____4____1____1"]->m_strCondition, "日期: -, 时间: -, 条件: 无限制");
    EXPECT_EQ(map["21____4"]["2____4____1____1"]->m_nConditionFlag, 0);
}

TEST(RCRuleTexts, BlackWhiteListsAndAssetRules) {
    H::CategoryTable categories;
    CCategoryInfoPtr futures = boost::make_shared<CCategoryInfo>();
    futures->m_nCategoryId = 2001;
    futures->m_strName = "期货";
    futures->m_eTradeType = 1;
    categories[2001] = futures;

    CStkConfigAccountPtr account = boost::make_shared<CStkConfigAccount>();
    account->m_restrictCategory = boost::make_shared<CStkRestrictCategory>();
    account->m_restrictCategory->m_vecBlackCategoryIds = {2001, 2001};
    account->m_restrictList = boost::make_shared<CStkRestrictList>();
    account->m_restrictList->m_vecWhiteList = {"SH600000"};
    H::RuleKeyMap map = H::genRCTypeFromStkAccountRC(account, categories);
    ASSERT_EQ(map.count("3____9"), 1u);  // no account record: empty object id
    EXPECT_EQ(map["3____9"].begin()->second->m_strDescription, "黑名单: [期货] 白名单: [SH600000] ");

    CAssetsRC rule;
    EXPECT_EQ(H::genAssetsRCDesc(rule, categories), "[  ]");
    auto term = [](int group, double weight) {
        CAssetsWeightInfoPtr w = boost::make_shared<CAssetsWeightInfo>();
        w->m_nCategoryId = 2001;
        w->m_nGroupId = group;
        w->m_dWeight = weight;
        w->m_vecHedgeFlags = {'1', '3'};
        return w;
    };
    rule.m_vecNumerators = {term(2147483647, 1), term(7, 2), term(-1, 0.5)};
    CAssetsWeightInfoPtr denominator = boost::make_shared<CAssetsWeightInfo>();
    denominator->m_bFlag = true;
    denominator->m_strLabel = "净资产";
    rule.m_vecDenominators = {denominator};
    EXPECT_EQ(H::genAssetsRCDesc(rule, categories),
              "[ 期货的全部投机套保 * (0.5) + | 期货的全部投机套保 * (2) | + 期货的全部投机套保 * (1) ] / [ 净资产 ] ");
}

TEST(RCAccountCompliance, FuturesAndStockAccounts) {
    CFtConfigAccountPtr futures = boost::make_shared<CFtConfigAccount>();
    futures->m_accountInfo = makeAccountInfo(1, "F1");
    futures->m_freqCompliance = boost::make_shared<CAccountFreqCompliance>();
    CAccountFreqItemPtr shfe = boost::make_shared<CAccountFreqItem>();
    shfe->m_strMarket = "SHFE";
    shfe->m_bOn = true;
    shfe->m_nMaxOrders = 5;
    shfe->m_nWindow = 1000;
    futures->m_freqCompliance->m_vecFreqItems = {shfe};
    CFtProductCompliancePtr cu = boost::make_shared<CFtProductCompliance>();
    cu->m_strProduct = "cu";
    cu->m_nOpenAlarmVolume = cu->m_nCancelAlarmVolume = cu->m_nCancelForbidVolume = 0;
    cu->m_nPositionAlarmVolume = cu->m_nPositionForbidVolume = 0;
    cu->m_nOpenForbidVolume = 10;
    cu->m_eHedgeFlags = 5;
    futures->m_vecProductCompliance = {cu};
    H::RuleKeyMap map = H::genRCTypeFromFtAccountRC(futures, H::CategoryTable());
    const std::string account = "3" + futures->m_accountInfo->getKey();
    EXPECT_EQ(map[account + "____6"].begin()->second->m_strDescription, "");
    EXPECT_EQ(map[account + "____7"].begin()->second->m_strDescription, "cu 投机+套保 开仓: 10手禁止,");
    ASSERT_EQ(map[account + "____14"].size(), 1u);
    const CRCTypeKeyPtr frequency = map[account + "____14"].begin()->second;
    EXPECT_EQ(frequency->m_nSubType, 0);
    EXPECT_EQ(frequency->m_strDescription, "最大报单 5笔/1000毫秒;(不考虑撤单)");
    EXPECT_EQ(map.count(account + "____12"), 1u);

    CFtConfigAccountPtr stock = boost::make_shared<CFtConfigAccount>();
    stock->m_accountInfo = makeAccountInfo(2, "S1");
    stock->m_stkProductCompliance = boost::make_shared<CStkProductCompliance>();
    CStkProductCompliance& limits = *stock->m_stkProductCompliance;
    limits.m_nOrderCountThreshold = 0;
    limits.m_dCancelRatioForbid = limits.m_dWasteRatioAlarm = limits.m_dWasteRatioForbid = limits.m_dDealRatioAlarm = 0;
    limits.m_dCancelRatioAlarm = 0.3;
    stock->m_bDailyOrderCountCapOn = true;
    stock->m_nDailyOrderCountCap = 0;
    stock->m_bDailyNetBuyCapOn = true;
    stock->m_dDailyNetBuyCap = 10000000;
    map = H::genRCTypeFromFtAccountRC(stock, H::CategoryTable());
    const std::string stockScope = "3" + stock->m_accountInfo->getKey();
    ASSERT_EQ(map[stockScope + "____13"].size(), 2u);
    for (const auto& key : map[stockScope + "____13"]) EXPECT_EQ(key.second->m_strDescription, " 撤单率 >=0.3提示告警;");
    EXPECT_EQ(map[stockScope + "____15"].begin()->second->m_strDescription, "日内最大委托次数 0;");
    EXPECT_EQ(map[stockScope + "____16"].begin()->second->m_strDescription, "日内最大净买入 1e+07元;");

    CFtConfigAccountPtr gold = boost::make_shared<CFtConfigAccount>();
    gold->m_accountInfo = makeAccountInfo(4, "G1");
    EXPECT_EQ(keyTexts(H::genRCTypeFromFtAccountRC(gold, H::CategoryTable())).size(), 1u);
    EXPECT_TRUE(H::genRCTypeFromFtAccountRC(boost::make_shared<CFtConfigAccount>(), H::CategoryTable()).empty());
}
