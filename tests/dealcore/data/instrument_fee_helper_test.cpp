/*
 * Checks the margin, commission and frozen money worked out from a fee record, first on records
 * built by hand, then on records a store finds by market and code. The calculations report success
 * by their return value and write the figure to an output argument, so many tests preset it to -1
 * to see whether a failed call left it alone. That differs by method: calcFrozen writes zero or a
 * partial sum when it fails. Directions, offsets and hedge flags are character codes, so '0' is
 * not 0.
 */
#include <gtest/gtest.h>

#include <cfloat>

#include "Dealcore/base/data/helpers/instruments/CInstrumentFeeHelper.h"
#include "Dealcore/base/data/helpers/instruments/StockOptionFeeDataHelper.h"
#include "support/records/RecordBuilders.h"
#include "kit/store/StoreFixture.h"
#include "kit/LogCapture.h"
#include "support/records/FeeBuilders.h"

using namespace zavodurez;
using namespace zavodurez::testkit;

namespace {

CInstrumentFeePtr futuresFee(int brokerType = BROKER_TYPE_FUTURE) {
    return makeFeeWithRates(makeAccountInfo(brokerType, "F1"), makeContract("IF", "IF2601", 300, 4200.0, 3400.0, 3800.0));
}

}  // namespace

TEST(InstrumentFee, KeyAndMarginRateByHedgeFlag) {
    CAccountInfoPtr account = makeAccountInfo(BROKER_TYPE_FUTURE, "F1");
    EXPECT_EQ(instrumentFeeKey(account, "IF", "IF2601"), "IF____IF2601____" + account->getKey());
    // Without an account the key keeps its last separator and ends there.
    EXPECT_EQ(instrumentFeeKey(CAccountInfoPtr(), "IF", "IF2601"), "IF____IF2601____");

    CInstrumentFeePtr fee = futuresFee();
    // Hedge flag '1' reads the first rate and '2' the second, so a second one is added for '2' to
    // find. Other flags have no rate even though the list is not empty.
    fee->m_marginRates.push_back(makeMarginRate(0.2, 0, 0.2, 0));
    EXPECT_EQ(CInstrumentFeeHelper::getMarginRate(fee, '1'), fee->m_marginRates[0]);
    EXPECT_EQ(CInstrumentFeeHelper::getMarginRate(fee, '2'), fee->m_marginRates[1]);
    for (int hedge : {'0', '3', '4'}) {
        EXPECT_FALSE(CInstrumentFeeHelper::getMarginRate(fee, hedge)) << hedge;
        double out = -1;
        EXPECT_FALSE(CInstrumentFeeHelper::calcMargin(fee, '0', hedge, 3800, 1, out));
        EXPECT_FALSE(CInstrumentFeeHelper::getMarginRateByMoney(fee, '0', hedge, out));
        EXPECT_FALSE(CInstrumentFeeHelper::getMarginRateByVolume(fee, '0', hedge, out));
        EXPECT_EQ(out, -1);
    }
    EXPECT_FALSE(CInstrumentFeeHelper::getMarginRate(CInstrumentFeePtr(), '1'));
}

TEST(InstrumentFee, MarginByDirectionAndUnsetRates) {
    CInstrumentFeePtr fee = futuresFee();
    double out = 0;
    ASSERT_TRUE(CInstrumentFeeHelper::calcMargin(fee, '0', '1', 3800.0, 2, out));
    EXPECT_DOUBLE_EQ(out, 228000.0);  // 3800.0 x 2 x 300 x 0.1
    ASSERT_TRUE(CInstrumentFeeHelper::calcMargin(fee, '1', '1', 3800.0, 2, out));
    EXPECT_DOUBLE_EQ(out, 273600.0);  // 3800.0 x 2 x 300 x 0.12

    // Only the per-contract rate set: no margin at all rather than a per-contract one.
    fee->m_marginRates[0] = makeMarginRate(INVALID_DOUBLE, 50.0, 0.1, 0.0);
    out = -1;
    EXPECT_FALSE(CInstrumentFeeHelper::calcMargin(fee, '0', '1', 3800.0, 2, out));
    EXPECT_EQ(out, -1);
    // The getters hand unset rates back unchanged.
    EXPECT_TRUE(CInstrumentFeeHelper::getMarginRateByMoney(fee, '0', '1', out));
    // True from a getter says that a rate record was found, not that the rate is set. A caller has
    // to compare the result with INVALID_DOUBLE before using it.
    EXPECT_EQ(out, INVALID_DOUBLE);
    EXPECT_TRUE(CInstrumentFeeHelper::getMarginRateByVolume(fee, '0', '1', out));
    EXPECT_EQ(out, 50.0);
    EXPECT_TRUE(CInstrumentFeeHelper::getMarginRateByMoney(fee, '1', '1', out));
    EXPECT_EQ(out, 0.1);
}

// The contract's multiple is still 300; if it counted, the margin would be 30,000 instead of 100.
TEST(InstrumentFee, StockConnectIgnoresTheMultiple) {
    CInstrumentFeePtr fee = futuresFee(BROKER_TYPE_HGT);
    double margin = 0, commission = 0;
    ASSERT_TRUE(CInstrumentFeeHelper::calcMargin(fee, '0', '1', 10.0, 100, margin));
    EXPECT_DOUBLE_EQ(margin, 100.0);  // 10.0 x 100 x 0.1
    ASSERT_TRUE(CInstrumentFeeHelper::calcCommission(fee, '0', '0', '1', 10.0, 100, commission));
    EXPECT_DOUBLE_EQ(commission, 100.1);  // 100 per-contract + 1000 * 1e-4
}

TEST(InstrumentFee, DebugLinesNameTheMultipleAlsoForStockConnect) {
    CInstrumentFeePtr fee = futuresFee(BROKER_TYPE_HGT);
    // Has to exist before the calls, and at debug level, to catch their lines. The texts below are
    // matched as they stand, spelling included, so a change to the log format must be made here
    // too.
    ScopedLogCapture capture(utils::LOG_LEVEL_DEBUG);
    double out = 0;
    ASSERT_TRUE(CInstrumentFeeHelper::calcMargin(fee, '0', '1', 10.0, 100, out));
    ASSERT_TRUE(CInstrumentFeeHelper::calcCommission(fee, '0', '0', '1', 10.0, 100, out));
    EXPECT_EQ(capture.count("CInstrumentFeeHelper::calcMargin : fee = 100.000000, dPrice = 10.000000, nVloume = 100, "
                            "volumeMultiple = 300, dByMoney = 0.100000"),
              1);
    EXPECT_EQ(capture.count("CInstrumentFeeHelper::calcCommission : fee = 100.100000, dPrice = 10.000000, "
                            "nVloume = 100, volumeMultiple = 300, dByMoney = 0.000100"),
              1);
}

// Until the exchange ratios are set on the instrument the call fails and leaves the output alone.
TEST(InstrumentFee, ExchangeMargin) {
    CInstrumentFeePtr fee = futuresFee();
    double out = -1;
    EXPECT_FALSE(CInstrumentFeeHelper::calcExchMargin(fee, '0', '1', 3800.0, 1, out));
    EXPECT_EQ(out, -1);
    fee->m_instrumentDetail->m_dExchLongMarginRatio = 0.08;
    fee->m_instrumentDetail->m_dExchShortMarginRatio = 0.09;
    // Hedge flag '9' works here although it has no margin rate: the ratio comes from the
    // instrument and depends on direction alone.
    ASSERT_TRUE(CInstrumentFeeHelper::calcExchMargin(fee, '0', '9', 3800.0, 1, out));
    EXPECT_DOUBLE_EQ(out, 91200.0);  // 3800.0 x 300 x 0.08
    ASSERT_TRUE(CInstrumentFeeHelper::calcExchMargin(fee, '1', '1', 3800.0, 1, out));
    EXPECT_DOUBLE_EQ(out, 102600.0);  // 3800.0 x 300 x 0.09
}

TEST(InstrumentFee, CommissionByOffsetRoundedToTheCent) {
    CInstrumentFeePtr fee = futuresFee();
    // For 2 contracts, offset '0' costs 2 + 3800 x 2 x 300 x 0.0001 = 230. Offset '3' costs 3 per
    // contract, the other accepted ones 2. Offsets '7' and '9' are refused and leave -1 in place.
    struct Case {
        int offset;
        bool ok;
        double commission;
    } cases[] = {{'0', true, 1 * 2 + 3800.0 * 2 * 300 * 1e-4}, {'1', true, 4.0}, {'2', true, 4.0}, {'4', true, 4.0},
                 {'5', true, 4.0},  {'6', true, 4.0}, {'3', true, 6.0}, {'7', false, -1}, {'9', false, -1}};
    for (const Case& c : cases) {
        double out = -1;
        EXPECT_EQ(CInstrumentFeeHelper::calcCommission(fee, '1', c.offset, '2', 3800.0, 2, out), c.ok) << c.offset;
        EXPECT_NEAR(out, c.commission, 1e-9) << c.offset;
    }
    // The by-money rate is 0 in these cases, so the result is the per-contract fee after rounding.
    // Half a cent goes up and anything below it goes down, which can leave no commission at all:
    // 0.004999 becomes 0.
    struct Rounding {
        double perContract;
        double commission;
    } rounding[] = {{12.345, 12.35}, {12.344999, 12.34}, {0.005, 0.01}, {0.004999, 0.0}};
    for (const Rounding& r : rounding) {
        fee->m_commissionRate = makeCommissionRate(0.0, r.perContract, 0, 0, 0, 0);
        double out = 0;
        ASSERT_TRUE(CInstrumentFeeHelper::calcCommission(fee, '0', '0', '1', 3800.0, 1, out));
        EXPECT_DOUBLE_EQ(out, r.commission) << r.perContract;
    }
    // One unset rate is enough to fail: the per-contract fee of 1.0 is not charged alone. A
    // missing commission record fails the same way, and -1 survives both calls.
    fee->m_commissionRate = makeCommissionRate(INVALID_DOUBLE, 1.0, 0, 0, 0, 0);
    double out = -1;
    EXPECT_FALSE(CInstrumentFeeHelper::calcCommission(fee, '0', '0', '1', 3800.0, 1, out));
    fee->m_commissionRate.reset();
    EXPECT_FALSE(CInstrumentFeeHelper::calcCommission(fee, '0', '0', '1', 3800.0, 1, out));
    EXPECT_EQ(out, -1);
}

TEST(InstrumentFee, FrozenIsMarginPlusWhatSucceeded) {
    CInstrumentFeePtr fee = futuresFee();
    double out = -1;
    ASSERT_TRUE(CInstrumentFeeHelper::calcFrozen(fee, '0', '1', '1', 3800.0, 1, out));
    EXPECT_DOUBLE_EQ(out, 114002.0);  // margin is taken whatever the offset; 3800.0 x 300 x 0.1 + 2.0

    fee->m_commissionRate = makeCommissionRate(INVALID_DOUBLE, INVALID_DOUBLE, INVALID_DOUBLE, INVALID_DOUBLE,
                                               INVALID_DOUBLE, INVALID_DOUBLE);
    // The margin succeeds and the commission does not: the result is false, yet the output holds
    // the margin. A caller that ignores the return value would freeze too little.
    EXPECT_FALSE(CInstrumentFeeHelper::calcFrozen(fee, '0', '1', '1', 3800.0, 1, out));
    EXPECT_DOUBLE_EQ(out, 114000.0);  // 3800.0 x 300 x 0.1

    fee->m_marginRates[0] = makeMarginRate(INVALID_DOUBLE, INVALID_DOUBLE, INVALID_DOUBLE, INVALID_DOUBLE);
    // Now both parts fail. The output is set to 0 and does not keep the 114,000 of the call
    // before.
    EXPECT_FALSE(CInstrumentFeeHelper::calcFrozen(fee, '0', '1', '1', 3800.0, 1, out));
    EXPECT_EQ(out, 0.0);
}

TEST(StockOptionFee, ShortMarginFromMarginPerContract) {
    CInstrumentFeePtr fee = futuresFee(BROKER_TYPE_STOCK_OPTION);
    // The fraction shows that the margin per contract is brought to a whole number first: 10000.4
    // x 3 x 1.1 would be 33,001.32.
    fee->m_instrumentDetail->m_dOptionMargin = 10000.4;
    fee->m_dOptionMarginRatio = 0.1;
    double margin = -1;
    StockOptionFeeDataHelper::calcMargin(margin, fee, SIDE_SHORT, 3);
    EXPECT_DOUBLE_EQ(margin, 33000.0);  // 10000 x 3 x 1.1
    StockOptionFeeDataHelper::calcMargin(margin, CInstrumentFeePtr(), SIDE_SHORT, 3);
    EXPECT_DOUBLE_EQ(margin, 3600.0);  // 3 x 1000 x 1.2
    // A long position needs no margin, and the output is overwritten with 0 instead of keeping the
    // 3600 from the call above.
    StockOptionFeeDataHelper::calcMargin(margin, fee, SIDE_LONG, 3);
    EXPECT_EQ(margin, 0.0);
}

// The two contracts differ in upper limit (4000 and 4100) and in settlement price (3500 and 3600),
// so a result shows which price was used for which leg.
class InstrumentFeeInStore : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        m_store = makeStore(BROKER_TYPE_FUTURE, "F7");
        m_store->setData(makeFeeWithRates(m_store->getAccountInfo(), makeContract("DF", "a1601", 10, 4000.0, 3000.0, 3500.0)));
        m_store->setData(makeFeeWithRates(m_store->getAccountInfo(), makeContract("DF", "a1605", 10, 4100.0, 3100.0, 3600.0)));
    }
    CAccountDataPtr m_store;
};

TEST_F(InstrumentFeeInStore, CombinationCommissionLegByLegAtUpperLimits) {
    double out = -1;
    // Single code: priced at the caller's price.
    ASSERT_TRUE(CInstrumentFeeHelper::calcCommission(m_store, "DF", "a1601", '0', '0', '1', 3500.0, 2, out));
    EXPECT_DOUBLE_EQ(out, 9.0);  // 2.0 + 3500.0 x 2 x 10 x 0.0001
    // Combination: each leg at its own upper limit, the caller's price is not used.
    ASSERT_TRUE(CInstrumentFeeHelper::calcCommission(m_store, "DF", "SP a1601&a1605", '0', '0', '1', 1.0, 2, out));
    EXPECT_DOUBLE_EQ(out, 20.2);  // (2.0 + 4000.0 x 2 x 10 x 0.0001) + (2.0 + 4100.0 x 2 x 10 x 0.0001)
    out = -1;
    // The first leg has a fee and the second has none. The whole call fails and the output stays
    // at -1, so the first leg's share does not leak out as a partial sum.
    EXPECT_FALSE(CInstrumentFeeHelper::calcCommission(m_store, "DF", "SP a1601&m1605", '0', '0', '1', 1.0, 2, out));
    EXPECT_EQ(out, -1);
    EXPECT_FALSE(CInstrumentFeeHelper::calcCommission(m_store, "DF", "m1605", '0', '0', '1', 1.0, 2, out));
    EXPECT_FALSE(CInstrumentFeeHelper::calcCommission(CAccountDataPtr(), "DF", "a1601", '0', '0', '1', 1.0, 2, out));
}

TEST_F(InstrumentFeeInStore, CombinationFrozenAtSettlementPrices) {
    double out = -1;
    ASSERT_TRUE(CInstrumentFeeHelper::calcFrozen("DF", "a1601", "a1605", m_store, '0', '0', '1', 2, out));
    // The legs need 3500 x 2 x 10 x 0.1 = 7000 and 3600 x 2 x 10 x 0.1 = 7200, and the larger is
    // taken instead of the sum. Commissions are added for both legs, 9.0 + 9.2, which makes 7218.2
    // in all.
    const double margin = 3600.0 * 2 * 10 * 0.1;  // the larger leg, both long
    const double commissions = (2.0 + 3500.0 * 2 * 10 * 1e-4) + (2.0 + 3600.0 * 2 * 10 * 1e-4);
    EXPECT_NEAR(out, margin + commissions, 1e-9);
    EXPECT_FALSE(CInstrumentFeeHelper::calcFrozen("DF", "a1601", "m1605", m_store, '0', '0', '1', 2, out));
    // Unlike the combination commission with a missing leg, this failure resets the output to 0.
    EXPECT_EQ(out, 0.0);
}

// DF and DCE name the same exchange, so either finds the fee filed under DF. SHFE is another
// exchange and must not match on the code alone, nor may the right exchange match a code that was
// not filed.
TEST_F(InstrumentFeeInStore, FeeFiledUnderOneSpellingOfTheExchangeIsFoundUnderTheOther) {
    ASSERT_TRUE(m_store->getInstrumentFee("DF", "a1601"));
    EXPECT_TRUE(m_store->getInstrumentFee("DCE", "a1601"));
    EXPECT_FALSE(m_store->getInstrumentFee("SHFE", "a1601"));
    EXPECT_FALSE(m_store->getInstrumentFee("DCE", "m1605"));
}

TEST_F(InstrumentFeeInStore, CombinationLegWithoutItsInstrumentFails) {
    // A fee record stored without its instrument files under an empty market and code.
    m_store->setData(makeFeeWithRates(m_store->getAccountInfo(), CInstrumentDetailPtr()));
    // Makes sure the failure below comes from the missing instrument and not from a missing fee.
    ASSERT_TRUE(m_store->getInstrumentFee("", ""));
    double out = -1;
    // The code "SP &" splits into two empty leg codes, so the legs do find the record just stored,
    // but it has no instrument to take an upper limit from. This failure leaves 0 in the output,
    // where a leg without a fee left -1.
    EXPECT_FALSE(CInstrumentFeeHelper::calcCommission(m_store, "", "SP &", '0', '0', '1', 1.0, 2, out));
    EXPECT_EQ(out, 0.0);
}
