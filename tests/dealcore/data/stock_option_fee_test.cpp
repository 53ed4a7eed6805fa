// Stock-option commissions per contract, short margins and positions opened by deals.
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/data/helpers/deals/CDealDetailHelper.h"
#include "Dealcore/base/data/helpers/instruments/StockOptionFeeDataHelper.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "recstore/records/CCalcInfo.h"
#include "recstore/records/COptionRateDetail.h"
#include "support/records/FeeBuilders.h"
#include "support/records/RecordBuilders.h"

namespace zavodurez {
namespace {

// The two commissions differ, 5 for stock options and 2 for ETF options, so a result shows which
// one was picked. The choice follows from the underlying code given here.
CInstrumentFeePtr optionFee(const std::string& underlyingCode, double marginPerContract, double markup) {
    CInstrumentFeePtr fee = testkit::makeInstrumentFee(CAccountInfoPtr(), "SHO", "10000001", "");
    fee->m_instrumentDetail->m_nVolumeMultiple = 10000;
    fee->m_instrumentDetail->m_strUnderlyingMarket = "SH";
    fee->m_instrumentDetail->m_strUnderlyingCode = underlyingCode;
    fee->m_instrumentDetail->m_dOptionMargin = marginPerContract;
    fee->m_optionRate = boost::make_shared<COptionRateDetail>();
    fee->m_optionRate->m_dStockOptionCommission = 5.0;
    fee->m_optionRate->m_dEtfOptionCommission = 2.0;
    fee->m_optionRate->m_dMarginMarkup = markup;
    return fee;
}

TEST(StockOptionFeeTest, ShortMarginsWithAndWithoutAFeeRecord) {
    // The start value of -1 shows that the function really writes its result, also when the result
    // is 0.
    double margin = -1;
    StockOptionFeeDataHelper::calcMargin(margin, CInstrumentFeePtr(), SIDE_SHORT, 3);
    // Without a fee record the margin is 1000 per contract with a markup of 0.2: 1000 x 3 x 1.2.
    EXPECT_DOUBLE_EQ(3600.0, margin);
    StockOptionFeeDataHelper::calcMargin(margin, CInstrumentFeePtr(), SIDE_LONG, 3);
    EXPECT_DOUBLE_EQ(0.0, margin);
    // 2500.9 per contract loses its fraction: 2500 x 2 x 1.1.
    StockOptionFeeDataHelper::calcMargin(margin, optionFee("600000", 2500.9, 0.1), SIDE_SHORT, 2);
    EXPECT_DOUBLE_EQ(5500.0, margin);
    // A covered position needs no margin even though the record gives a margin per contract.
    StockOptionFeeDataHelper::calcMargin(margin, optionFee("600000", 2500.9, 0.1), SIDE_COVERED, 2);
    EXPECT_DOUBLE_EQ(0.0, margin);
    EXPECT_DOUBLE_EQ(5500.0, StockOptionFeeDataHelper::calcMargin(SIDE_SHORT, 2500, 2, 0.1));
}

// Each figure falls back on its own, so a valid one is kept beside a missing one: an unset markup
// still uses 2500 per contract. A negative margin per contract counts as missing.
TEST(StockOptionFeeTest, AFigureTheRecordsDoNotGiveIsTakenAsWithoutAnInstrument) {
    // 3 short contracts: 1000 per contract, markup 0.2 where the records give none.
    struct Case {
        const char* name;
        double perContract;
        double markup;
        double expected;
    };
    const Case cases[] = {
        {"unset markup", 2500.0, INVALID_DOUBLE, 2500.0 * 3 * 1.2},
        {"unset margin per contract", INVALID_DOUBLE, 0.1, 1000.0 * 3 * 1.1},
        {"both unset", INVALID_DOUBLE, INVALID_DOUBLE, 3600.0},
        {"negative margin per contract", -5.0, 0.1, 1000.0 * 3 * 1.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double margin = -1;
        StockOptionFeeDataHelper::calcMargin(margin, optionFee("600000", c.perContract, c.markup), SIDE_SHORT, 3);
        EXPECT_DOUBLE_EQ(c.expected, margin);
    }
}

TEST(StockOptionFeeTest, EtfOptionsTakeTheEtfCommission) {
    // The two calls differ just in the underlying code, so 510050 is what selects the ETF
    // commission.
    EXPECT_DOUBLE_EQ(2.0, StockOptionFeeDataHelper::getUnitFee(optionFee("510050", 1000, 0.2)));
    EXPECT_DOUBLE_EQ(5.0, StockOptionFeeDataHelper::getUnitFee(optionFee("600000", 1000, 0.2)));
    EXPECT_DOUBLE_EQ(0.0, StockOptionFeeDataHelper::getUnitFee(CInstrumentFeePtr()));
    double commission = -1;
    StockOptionFeeDataHelper::calcCommission(commission, optionFee("510050", 1000, 0.2), 7);
    EXPECT_DOUBLE_EQ(14.0, commission);
    EXPECT_EQ(10000, StockOptionFeeDataHelper::getContractUnit(optionFee("510050", 1000, 0.2)));
    // Without a record the contract unit is 1000, not the 10000 that the records here carry.
    EXPECT_EQ(1000, StockOptionFeeDataHelper::getContractUnit(CInstrumentFeePtr()));
}

// An uncovered opening sale becomes a short position, and the covered flag turns the same sale
// into a covered one. The open date comes from the deal, and the trading day from the argument.
TEST(StockOptionFeeTest, OpeningDealMakesAPosition) {
    CDealDetailPtr deal = testkit::makeDeal(testkit::makeAccountInfo(BROKER_TYPE_STOCK_OPTION, "opt"), "T1", "E1", 2,
                                            "SHO", "10000001");
    deal->m_nDirection = ENTRUST_SELL;
    deal->m_dPrice = 2.5;
    deal->m_strTradeDate = "20260104";
    deal->m_dExtraFee = 1.0;
    deal->m_eCoveredFlag = COVERED_NO;
    CPositionDetail p;
    ASSERT_TRUE(CDealDetailHelper::toPositionDetail_StockOption(*deal, &p, optionFee("510050", 2500.9, 0.1), "20260105",
                                                                CCalcInfoPtr(), CAccountDataPtr()));
    EXPECT_EQ(SIDE_SHORT, p.m_eSideFlag);
    EXPECT_EQ("20260104", p.m_strOpenDate);
    EXPECT_EQ("20260105", p.m_strTradingDay);
    EXPECT_EQ(2, p.m_nOpenVolume);
    EXPECT_NEAR(10000 * 2 * 2.50001, p.m_dInstrumentValue, 1e-6);  // the price nudged up one step
    // The margin per contract is cut to 2500 before it is multiplied: 2500 x 2 x 1.1.
    EXPECT_DOUBLE_EQ(5500.0, p.m_dMargin);
    EXPECT_DOUBLE_EQ(5.0, p.m_dCommission);  // 2 per contract and the extra fee
    // The cost price spreads the commission of 4, without the extra fee, over 2 contracts of 10000
    // units: 2.5 + 0.0002.
    EXPECT_DOUBLE_EQ(2.5 + 4.0 / 20000, p.m_dCostPrice);

    deal->m_eCoveredFlag = COVERED_YES;
    // The same position is filled again, so the margin of 5500 from before must be overwritten
    // with 0. Without a fee record the commission comes down to the extra fee of 1.0.
    ASSERT_TRUE(CDealDetailHelper::toPositionDetail_StockOption(*deal, &p, CInstrumentFeePtr(), "20260105",
                                                                CCalcInfoPtr(), CAccountDataPtr()));
    EXPECT_EQ(SIDE_COVERED, p.m_eSideFlag);
    EXPECT_DOUBLE_EQ(0.0, p.m_dMargin);
    EXPECT_DOUBLE_EQ(1.0, p.m_dCommission);

    deal->m_nVolume = 0;
    // A deal without volume is refused, and the 9 shows that the position passed in keeps its
    // volume.
    p.m_nVolume = 9;
    EXPECT_FALSE(CDealDetailHelper::toPositionDetail_StockOption(*deal, &p, CInstrumentFeePtr(), "20260105",
                                                                 CCalcInfoPtr(), CAccountDataPtr()));
    EXPECT_EQ(9, p.m_nVolume);
}

}  // namespace
}  // namespace zavodurez
