// Custom fee tables of the data centre and their merges into the accounts' fee records.
#include <map>
#include <string>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "recstore/records/CCommissionRateDetail.h"
#include "recstore/records/CCustomFutureInstrumentFee.h"
#include "recstore/records/CCustomHGTExchangeRateLimit.h"
#include "recstore/records/CCustomHGTInstrumentFee.h"
#include "recstore/records/CCustomStockInstrumentFee.h"
#include "recstore/records/CMarginRateDetail.h"
#include "recstore/records/CStkExchangeRateLimit.h"
#include "kit/store/StoreFixture.h"

namespace zavodurez {
namespace {

// SH codes beginning "730" belong to the built-in category 1062; "600000" to none used here.
const char* const COVERED_CATEGORY = "1062";
const char* const COVERED_CODE = "730001";

// Only the category and the commission rate vary. The other values are fixed, so a test can tell
// from them that a whole rule arrived and not just its commission rate.
CCustomStockFeeRulePtr stockRule(const std::string& category, double commissionRate) {
    CCustomStockFeeRulePtr rule = boost::make_shared<CCustomStockFeeRule>();
    rule->m_strCategoryId = category;
    rule->m_dCommissionRate = commissionRate;
    rule->m_dMinCommission = 5.0;
    rule->m_dTransFee = 1.0;
    // The fraction makes the conversion visible: the merged record holds 1000, not 1000.9 or 1001.
    rule->m_dMinTransFee = 1000.9;
    rule->m_dBidStampTax = 0.0;
    rule->m_dAskStampTax = 0.001;
    rule->m_nRateOption = 2;
    return rule;
}

// Keeps the rules in the order given, which matters because the stock merge stops at the first
// rule covering the instrument. Null entries may be passed and are skipped by the merge.
CCustomStockInstrumentFeePtr stockFee(std::initializer_list<CCustomStockFeeRulePtr> rules) {
    CCustomStockInstrumentFeePtr fee = boost::make_shared<CCustomStockInstrumentFee>();
    fee->m_rules = rules;
    return fee;
}

// Sets two rates and leaves the others as constructed, so a merged record shows whether its
// remaining rates come from the broker or from a new object.
CCustomFtCommissionRulePtr commissionRule(const std::string& category, double openByMoney) {
    CCustomFtCommissionRulePtr rule = boost::make_shared<CCustomFtCommissionRule>();
    rule->m_strCategoryId = category;
    rule->m_dOpenRatioByMoney = openByMoney;
    rule->m_dCloseTodayRatioByVolume = 3.0;
    return rule;
}

// hedgeFlag is a character code held in an int: callers pass '1', not 1. The merge turns the code
// into a position in m_marginRates.
CCustomFtMarginRulePtr marginRule(const std::string& category, int hedgeFlag, double longByMoney) {
    CCustomFtMarginRulePtr rule = boost::make_shared<CCustomFtMarginRule>();
    rule->m_strCategoryId = category;
    rule->m_nHedgeFlag = hedgeFlag;
    rule->m_dLongMarginRatioByMoney = longByMoney;
    rule->m_dShortMarginRatioByVolume = 7.0;
    return rule;
}

class FeeTableTest : public testkit::StoreFixture {
protected:
    // The fee tables and the sub-account stores are taken out while the data centre is still in
    // use by this fixture, so the base TearDown comes last. An empty map replaces a table whole,
    // which removes the rules of the accounts a test had entered.
    void TearDown() override {
        m_dataCenter->setAccountsStockInstrumentFee({});
        m_dataCenter->setAccountFutureInstruemntFee({});
        m_dataCenter->setAccountsHGTInstrumentFee({});
        for (const std::string& key : m_subKeys) m_dataCenter->removeAccount(key);
        testkit::StoreFixture::TearDown();
    }

    // A registered store of a sub-account of the parent.
    CAccountDataPtr makeSubStore(const CAccountInfoPtr& parent, const std::string& subId) {
        CAccountDataPtr store = makeStore(parent->m_nBrokerType, parent->m_strAccountId, false);
        // The sub-account id is written into a copy. Writing it into the parent's own object would
        // change the identity of the parent's store as well.
        CAccountInfoPtr info = boost::dynamic_pointer_cast<CAccountInfo>(parent->copy());
        info->m_strSubAccountId = subId;
        store->setAccountInfo(info);
        // The key is read after the sub-account id is set, so the store is registered under the
        // sub-account and not under its parent. The key is also remembered, because TearDown
        // removes exactly the keys listed in m_subKeys.
        m_dataCenter->addAccount(info->getKey(), store);
        m_subKeys.push_back(info->getKey());
        return store;
    }
    // The store's fee record of the instrument, with broker settings the merges must not touch.
    CInstrumentFeePtr addFee(const CAccountDataPtr& store, const std::string& code) {
        CInstrumentFeePtr fee = testkit::makeInstrumentFee(store->getAccountInfo(), "SH", code, "");
        // Records made here share one m_brokerStock object. A merge that wrote into it directly
        // would change the rates of instruments no rule covers, which is why the tests compare
        // pointers as well as values.
        fee->m_stkRate = m_brokerStock;
        fee->m_commissionRate = boost::make_shared<CCommissionRateDetail>();
        fee->m_commissionRate->m_dOpenRatioByMoney = 0.5;
        fee->m_commissionRate->m_dCloseRatioByMoney = 0.25;
        // Filing the record in the store is what lets the table setters reach it. Records that are
        // built but not filed need an explicit testMerge call.
        store->setData(fee);
        return fee;
    }

    // Built anew for every test, since GoogleTest constructs a fixture object per test. The trade
    // unit is a setting that stock rules don't carry, so it shows whether the copy kept the
    // broker's remaining values.
    CStkExchangeRateLimitPtr m_brokerStock = [] {
        CStkExchangeRateLimitPtr s = boost::make_shared<CStkExchangeRateLimit>();
        s->m_dCommissionRate = 0.0003;
        s->m_nTradeUnit = 100;
        return s;
    }();
    std::vector<std::string> m_subKeys;
};

// The rules are walked in order: category "0" doesn't cover 730001, the null entry is skipped, the
// first 1062 rule gives 0.1, and the later one with 0.3 is not reached.
TEST_F(FeeTableTest, StockTakesTheFirstCoveringRuleIntoAPrivateCopyOfTheSettings) {
    CAccountDataPtr store = makeStore(BROKER_TYPE_STOCK, "fee5b-stock");
    CInstrumentFeePtr covered = addFee(store, COVERED_CODE);
    CInstrumentFeePtr other = addFee(store, "600000");
    m_dataCenter->setAccountsStockInstrumentFee(
        {{store->getAccountInfo(),
          stockFee({stockRule("0", 0.9), nullptr, stockRule(COVERED_CATEGORY, 0.1), stockRule(COVERED_CATEGORY, 0.3)})}});

    ASSERT_TRUE(covered->m_stkRate);
    EXPECT_NE(m_brokerStock, covered->m_stkRate);
    EXPECT_DOUBLE_EQ(0.1, covered->m_stkRate->m_dCommissionRate);
    EXPECT_DOUBLE_EQ(5.0, covered->m_stkRate->m_dMinCommission);
    EXPECT_EQ(1000, covered->m_stkRate->m_dMinTransFee) << "truncated toward zero";
    EXPECT_DOUBLE_EQ(0.001, covered->m_stkRate->m_dAskStampTax);
    EXPECT_EQ(2, covered->m_stkRate->m_nRateOption);
    EXPECT_EQ(100, covered->m_stkRate->m_nTradeUnit) << "settings the rule does not carry keep the broker's value";
    EXPECT_DOUBLE_EQ(0.0003, m_brokerStock->m_dCommissionRate) << "the shared broker settings are untouched";
    // A record that no rule covers keeps the very same settings object; no copy is made for it.
    EXPECT_EQ(m_brokerStock, other->m_stkRate);
    ASSERT_TRUE(m_dataCenter->getAccountStockInstrumentFee(store->getAccountInfo()->getKey()));

    // This record is not in the store, so the setter above could not have changed it; the rate it
    // gets comes from the merge call alone.
    CInstrumentFeePtr fresh = testkit::makeInstrumentFee(store->getAccountInfo(), "SH", COVERED_CODE, "");
    m_dataCenter->testMergeStockInstrumentFee(store->getAccountInfo(), fresh);
    ASSERT_TRUE(fresh->m_stkRate) << "a record without settings gets new ones";
    EXPECT_DOUBLE_EQ(0.1, fresh->m_stkRate->m_dCommissionRate);

    // Emptying the table drops the rules but does not undo earlier merges: the covered record
    // stays at 0.1 and doesn't return to the broker's 0.0003.
    m_dataCenter->setAccountsStockInstrumentFee({});
    EXPECT_FALSE(m_dataCenter->getAccountStockInstrumentFee(store->getAccountInfo()->getKey()));
    EXPECT_DOUBLE_EQ(0.1, covered->m_stkRate->m_dCommissionRate) << "an empty table changes no record";
}

// The parent's rule is applied first and the sub-account's own rule on top of it. With the parent
// alone the rate is 0.2; with both entries 0.4 overwrites 0.2.
TEST_F(FeeTableTest, SubAccountTakesItsParentsRuleThenItsOwn) {
    CAccountDataPtr parent = makeStore(BROKER_TYPE_STOCK, "fee5b-parent");
    CAccountDataPtr sub = makeSubStore(parent->getAccountInfo(), "S1");
    CInstrumentFeePtr fee = addFee(sub, COVERED_CODE);
    CCustomStockInstrumentFeePtr ruleA = stockFee({stockRule(COVERED_CATEGORY, 0.2)});
    CCustomStockInstrumentFeePtr ruleB = stockFee({stockRule(COVERED_CATEGORY, 0.4)});

    struct Case {
        bool withOwn;
        double expected;
    };
    for (const Case& c : {Case{false, 0.2}, Case{true, 0.4}}) {
        std::map<CAccountInfoPtr, CCustomStockInstrumentFeePtr> fees = {{parent->getAccountInfo(), ruleA}};
        if (c.withOwn) fees[sub->getAccountInfo()] = ruleB;
        // Puts the broker's settings back, so that a rate merged in the previous round can't pass
        // for the result of this one.
        fee->m_stkRate = m_brokerStock;
        m_dataCenter->setAccountsStockInstrumentFee(fees);
        if (c.withOwn) {
            ASSERT_TRUE(fee->m_stkRate);
            EXPECT_DOUBLE_EQ(c.expected, fee->m_stkRate->m_dCommissionRate) << "through the setter";
        }

        // A record the sub-account obtains later goes through the public merge.
        CInstrumentFeePtr later = testkit::makeInstrumentFee(sub->getAccountInfo(), "SH", COVERED_CODE, "");
        m_dataCenter->testMergeStockInstrumentFee(sub->getAccountInfo(), later);
        ASSERT_TRUE(later->m_stkRate) << "own rule " << c.withOwn;
        EXPECT_DOUBLE_EQ(c.expected, later->m_stkRate->m_dCommissionRate) << "own rule " << c.withOwn;
    }
}

// Futures differ from stocks in two ways: the commission record is replaced by a new one and not
// by a copy of the broker's, and among margin rules of the same hedge flag the last covering one
// wins, not the first.
TEST_F(FeeTableTest, FuturesCommissionIsFreshAndMarginRulesFillTheirHedgeSlots) {
    CAccountDataPtr store = makeStore(BROKER_TYPE_FUTURE, "fee5b-future");
    CInstrumentFeePtr fee = addFee(store, COVERED_CODE);
    CCommissionRateDetailPtr broker = fee->m_commissionRate;
    CCustomFutureInstrumentFeePtr custom = boost::make_shared<CCustomFutureInstrumentFee>();
    custom->m_commissionRules = {commissionRule("0", 9.0), commissionRule(COVERED_CATEGORY, 0.1)};
    // Two rules cover the code with flag '1', so 0.12 replaces 0.1. The flag '2' rule belongs to
    // category "0", which doesn't cover the code, so its slot stays empty.
    custom->m_marginRules = {marginRule(COVERED_CATEGORY, '1', 0.1), marginRule("0", '2', 0.9),
                             marginRule(COVERED_CATEGORY, '1', 0.12)};
    m_dataCenter->setAccountFutureInstruemntFee({{store->getAccountInfo(), custom}});

    ASSERT_TRUE(fee->m_commissionRate);
    EXPECT_NE(broker, fee->m_commissionRate);
    EXPECT_DOUBLE_EQ(0.1, fee->m_commissionRate->m_dOpenRatioByMoney);
    EXPECT_DOUBLE_EQ(3.0, fee->m_commissionRate->m_dCloseTodayRatioByVolume);
    // The rule sets no close ratio by money, so the merged record is compared with a newly
    // constructed one. The broker's 0.25 must not survive here, whereas the stock merge would have
    // kept such a value.
    EXPECT_EQ(CCommissionRateDetail().m_dCloseRatioByMoney, fee->m_commissionRate->m_dCloseRatioByMoney)
        << "not the broker's value";
    // Flags '1', '2' and '3' map to positions 0, 1 and 2. One covering rule is enough to give the
    // list its full length, so a reader must check a slot for null before using it.
    ASSERT_EQ(3u, fee->m_marginRates.size());
    ASSERT_TRUE(fee->m_marginRates[0]);
    EXPECT_DOUBLE_EQ(0.12, fee->m_marginRates[0]->m_dLongMarginRatioByMoney) << "the later rule of a flag wins";
    EXPECT_DOUBLE_EQ(7.0, fee->m_marginRates[0]->m_dShortMarginRatioByVolume);
    // The rule names no instrument; the merge fills in the code of the fee record it works on.
    EXPECT_EQ(COVERED_CODE, fee->m_marginRates[0]->m_strInstrumentID);
    EXPECT_EQ(HEDGE_SPECULATION, fee->m_marginRates[0]->m_nHedgeFlag);
    EXPECT_FALSE(fee->m_marginRates[1]);
    EXPECT_FALSE(fee->m_marginRates[2]);

    // The data centre refers to this same object, so the new rules take effect in the next merge
    // without another call of the setter.
    custom->m_marginRules = {marginRule(COVERED_CATEGORY, '3', 0.3)};
    CInstrumentFeePtr empty = testkit::makeInstrumentFee(store->getAccountInfo(), "SH", COVERED_CODE, "");
    m_dataCenter->testMergeFutureInstrumentFee(store->getAccountInfo(), empty);
    ASSERT_EQ(3u, empty->m_marginRates.size());
    EXPECT_FALSE(empty->m_marginRates[0]);
    EXPECT_FALSE(empty->m_marginRates[1]);
    ASSERT_TRUE(empty->m_marginRates[2]);
    EXPECT_DOUBLE_EQ(0.3, empty->m_marginRates[2]->m_dLongMarginRatioByMoney);

    // Flag '4' lies past the last slot. As no other rule applies, the list is not even brought to
    // its length of three and stays empty.
    custom->m_marginRules = {marginRule(COVERED_CATEGORY, '4', 0.4)};
    CInstrumentFeePtr outside = testkit::makeInstrumentFee(store->getAccountInfo(), "SH", COVERED_CODE, "");
    m_dataCenter->testMergeFutureInstrumentFee(store->getAccountInfo(), outside);
    EXPECT_TRUE(outside->m_marginRates.empty()) << "a hedge flag without a slot is skipped";
}

// The two queries look up the rules of exactly the account asked about. A sub-account gets false
// even when its parent has a covering rule, so the answer says nothing about rates inherited from
// the parent.
TEST_F(FeeTableTest, CustomCommissionAndMarginCountOnlyTheAccountsOwnRules) {
    CAccountDataPtr parent = makeStore(BROKER_TYPE_FUTURE, "fee5b-fparent");
    CAccountDataPtr sub = makeSubStore(parent->getAccountInfo(), "S1");
    CInstrumentFeePtr covered = testkit::makeInstrumentFee(parent->getAccountInfo(), "SH", COVERED_CODE, "");
    CInstrumentFeePtr notCovered = testkit::makeInstrumentFee(parent->getAccountInfo(), "SH", "600000", "");
    CCustomFutureInstrumentFeePtr custom = boost::make_shared<CCustomFutureInstrumentFee>();
    custom->m_commissionRules = {commissionRule(COVERED_CATEGORY, 0.1)};
    custom->m_marginRules = {marginRule(COVERED_CATEGORY, '1', 0.1)};
    m_dataCenter->setAccountFutureInstruemntFee({{parent->getAccountInfo(), custom}});

    EXPECT_TRUE(m_dataCenter->isCustomCommission(parent->getAccountInfo(), covered));
    EXPECT_TRUE(m_dataCenter->isCustomMargin(parent->getAccountInfo(), covered));
    EXPECT_FALSE(m_dataCenter->isCustomCommission(parent->getAccountInfo(), notCovered));
    EXPECT_FALSE(m_dataCenter->isCustomCommission(sub->getAccountInfo(), covered));
    EXPECT_FALSE(m_dataCenter->isCustomMargin(sub->getAccountInfo(), covered));
    // A null account or a null fee record is answered with false, so callers may ask before either
    // is known.
    EXPECT_FALSE(m_dataCenter->isCustomCommission(CAccountInfoPtr(), covered));
    EXPECT_FALSE(m_dataCenter->isCustomMargin(parent->getAccountInfo(), CInstrumentFeePtr()));
}

// The values are set and checked through the ZW_HGT_RATES list, so a rate added to that list is
// tested here without further edits.
TEST_F(FeeTableTest, StockConnectRuleCarriesEveryRateValue) {
    CAccountDataPtr store = makeStore(BROKER_TYPE_HGT, "fee5b-hgt");
    CInstrumentFeePtr fee = addFee(store, COVERED_CODE);
    CCustomHGTExchangeRateLimitPtr brokerHgt = boost::make_shared<CCustomHGTExchangeRateLimit>();
    brokerHgt->m_nUnitVolume = 200;
    fee->m_hgtRate = brokerHgt;
    CCustomHGTFeeRulePtr rule = boost::make_shared<CCustomHGTFeeRule>();
    rule->m_strCategoryId = COVERED_CATEGORY;
    // Every rate gets its own value, 2.0 for the first, 3.0 for the second and so on. A merge that
    // mixed up two fields would therefore fail, which equal values would hide.
    double value = 1.0;
#define ZW_TEST_SET_RATE(type, name) rule->name = (value += 1.0);
    ZW_HGT_RATES(ZW_TEST_SET_RATE)
#undef ZW_TEST_SET_RATE
    CCustomHGTInstrumentFeePtr custom = boost::make_shared<CCustomHGTInstrumentFee>();
    custom->m_rules = {rule};
    m_dataCenter->setAccountsHGTInstrumentFee({{store->getAccountInfo(), custom}});

    ASSERT_TRUE(fee->m_hgtRate);
    EXPECT_NE(brokerHgt, fee->m_hgtRate);
#define ZW_TEST_CHECK_RATE(type, name) EXPECT_DOUBLE_EQ(rule->name, fee->m_hgtRate->name) << #name;
    ZW_HGT_RATES(ZW_TEST_CHECK_RATE)
#undef ZW_TEST_CHECK_RATE
    EXPECT_EQ(200, fee->m_hgtRate->m_nUnitVolume);
    // The broker's object still has its constructed rate, and the merged one took over its unit
    // volume of 200: the rule was written into a copy.
    EXPECT_EQ(CCustomHGTExchangeRateLimit().m_dBothSidesRate, brokerHgt->m_dBothSidesRate);
}

// The category is text but is compared as a number. Digits at the start count and the rest is
// ignored, so "1062abc" covers like "1062"; text without leading digits, or with a number too
// large, covers nothing.
TEST_F(FeeTableTest, CategoryTextIsReadAsItsLeadingNumber) {
    struct Case {
        const char* category;
        bool covers;
    };
    const Case cases[] = {{"1062", true}, {"1062abc", true}, {"abc", false}, {"", false}, {"99999999999999", false}};
    CAccountDataPtr store = makeStore(BROKER_TYPE_STOCK, "fee5b-category");
    for (const Case& c : cases) {
        // Each round needs a new record without stock settings, because merged rates stay. A null
        // m_stkRate after the merge then means that the rule did not cover the code.
        CInstrumentFeePtr fee = testkit::makeInstrumentFee(store->getAccountInfo(), "SH", COVERED_CODE, "");
        m_dataCenter->setAccountsStockInstrumentFee({{store->getAccountInfo(), stockFee({stockRule(c.category, 0.1)})}});
        m_dataCenter->testMergeStockInstrumentFee(store->getAccountInfo(), fee);
        EXPECT_EQ(c.covers, static_cast<bool>(fee->m_stkRate)) << "category \"" << c.category << "\"";
    }
}

// Rules are kept by account key whether or not a store is registered for the account, so they are
// there for records that arrive later.
TEST_F(FeeTableTest, AccountWithoutAStoreKeepsItsRules) {
    CAccountInfoPtr account = testkit::makeAccountInfo(BROKER_TYPE_STOCK, "fee5b-nostore");
    m_dataCenter->setAccountsStockInstrumentFee({{account, stockFee({stockRule(COVERED_CATEGORY, 0.1)})},
                                                 {CAccountInfoPtr(), stockFee({})}});
    EXPECT_TRUE(m_dataCenter->getAccountStockInstrumentFee(account->getKey()));
    // The entry with the null account is dropped; it must not end up under the empty key, where it
    // could be mistaken for the rules of a real identity.
    EXPECT_FALSE(m_dataCenter->getAccountStockInstrumentFee(""));
    EXPECT_FALSE(m_dataCenter->getAccountFutureInstrumentFee(account->getKey()));
}

}  // namespace
}  // namespace zavodurez
