// Stock and Stock Connect frozen money, frozen commission and deal commission from the
// exchanges' rate limits.
#include <string>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/data/helpers/orders/COrderDetailHelper.h"
#include "recstore/records/CCustomHGTExchangeRateLimit.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/CStkExchangeRateLimit.h"
#include "kit/store/StoreFixture.h"

namespace zavodurez {
namespace {

const EOffset_Flag_Type BUY = OFFSET_OPEN;
const EOffset_Flag_Type SELL = OFFSET_CLOSE;
const EBrokerPriceType LIMIT = BROKER_PRICE_LIMIT;
const EEntrustTypes PLAIN = static_cast<EEntrustTypes>('0');

// Returns a new record per call, since a helper may write into it. With these figures 1000 shares
// at 10.0 make 10000: commission 10000 x 0.0003 = 3, below the minimum of 5; transfer fee 1.0 for
// one unit of 1000 shares; a sell adds 10000 x 0.001 = 10 of tax.
CStkExchangeRateLimitPtr stockRate() {
    CStkExchangeRateLimitPtr r = boost::make_shared<CStkExchangeRateLimit>();
    r->m_dCommissionRate = 0.0003;
    r->m_dMinCommission = 5.0;
    r->m_dTransFee = 1.0;
    r->m_dMinTransFee = 1000;
    r->m_dBidStampTax = 0.0;
    r->m_dAskStampTax = 0.001;
    return r;
}

// Fees on an amount are the both-sides rate plus stamp tax, 0.00005 + 0.001 = 0.00105, so 200000
// gives 210. Buy and sell rates are equal, which is why the large deals cost the same on both
// sides.
CCustomHGTExchangeRateLimitPtr hgtRate() {
    CCustomHGTExchangeRateLimitPtr r = boost::make_shared<CCustomHGTExchangeRateLimit>();
    r->m_dBothSidesRate = 0.00005;
    r->m_dMinCommission = 50.0;
    r->m_dBidStampTax = 0.001;
    r->m_dAskStampTax = 0.001;
    r->m_dBidExtraRate1 = r->m_dAskExtraRate1 = 0.0;
    r->m_dBidExtraRate2 = r->m_dAskExtraRate2 = 0.0;
    r->m_dBidFixedFee = r->m_dAskFixedFee = 0.0;
    r->m_dBidCommissionRate = r->m_dAskCommissionRate = 0.001;
    r->m_dBidMinCommission = 5.0;
    r->m_dMaxCommission = 100.0;
    return r;
}

CDealDetailPtr deal(const std::string& market, const std::string& code, int offset, int volume, double amount) {
    CDealDetailPtr d = boost::make_shared<CDealDetail>();
    d->m_strExchangeID = market;
    d->m_strInstrumentID = code;
    d->m_nOffsetFlag = offset;
    d->m_nVolume = volume;
    d->m_dTradeAmount = amount;
    d->m_eBrokerPriceType = LIMIT;
    return d;
}

// A buy freezes the minimum once per lot of 100: 1000 shares are 10 lots, 10 x 5 = 50, and the
// transfer fee of 1 makes it 51. The 3 that the rate gives is smaller and does not count.
TEST(StockFrozenTest, FrozenCommissionOfABuyUsesTheLotMinimum) {
    EXPECT_DOUBLE_EQ(51.0, COrderDetailHelper::calcFrozenCommission(1000, stockRate(), 10.0, BUY, LIMIT, "SH", "600000"));
    EXPECT_DOUBLE_EQ(0.0, COrderDetailHelper::calcFrozenCommission(1000, stockRate(), 10.0, SELL, LIMIT, "SH", "600000"));
    EXPECT_DOUBLE_EQ(0.0, COrderDetailHelper::calcFrozenCommission(0, stockRate(), 10.0, BUY, LIMIT, "SH", "600000"));
    EXPECT_DOUBLE_EQ(0.0, COrderDetailHelper::calcFrozenCommission(100, CStkExchangeRateLimitPtr(), 10.0, BUY, LIMIT,
                                                                   "SH", "600000"));
}

// The subscription-code category asks the gateway's date: these cases run with one installed.
class StockFrozenCategoryTest : public testkit::StoreFixture {};

TEST_F(StockFrozenCategoryTest, FrozenMoneyRules) {
    // For 10 units at 10.0 a plain buy freezes 10 x 10 = 100, while the repo sell freezes 10 x 100
    // = 1000 and leaves the price out. Some rows differ from the plain buy in one field, so the
    // result can be traced to it: entrust type '6' brings 100 down to 0.
    struct Case {
        const char* code;
        EOffset_Flag_Type offset;
        EBrokerPriceType priceType;
        EEntrustTypes entrust;
        double expected;
    } cases[] = {
        {"204001", SELL, LIMIT, PLAIN, 1000.0},  // reverse repo lends 100 per unit
        {"204001", BUY, LIMIT, PLAIN, 0.0},
        {"730001", BUY, LIMIT, PLAIN, 0.0},      // category 1062
        {"600000", SELL, BROKER_PRICE_7, PLAIN, 1000.0},
        {"600000", BUY, BROKER_PRICE_FUND_SUBSCRIBE, PLAIN, 10.0},
        {"600000", BUY, BROKER_PRICE_FUND_MERGE_SPLIT, PLAIN, 0.0},
        {"600000", BUY, LIMIT, PLAIN, 100.0},
        {"600000", BUY, LIMIT, static_cast<EEntrustTypes>('6'), 0.0},
        {"600000", SELL, LIMIT, PLAIN, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(c.expected, COrderDetailHelper::calcFrozenMargin(10, stockRate(), 10.0, c.offset, c.priceType,
                                                                          "SH", c.code, c.entrust))
            << c.code << " " << static_cast<char>(c.offset) << " " << static_cast<char>(c.priceType);
}

TEST_F(StockFrozenCategoryTest, CategoryCodeFreezesNoCommissionButRepoSellDoes) {
    EXPECT_DOUBLE_EQ(0.0, COrderDetailHelper::calcFrozenCommission(1000, stockRate(), 10.0, BUY, LIMIT, "SH", "730001"));
    // 1000 x 100 x 0.0003 = 30, with no transfer fee and no minimum per lot, which would have
    // given 50. The smaller order below makes 0.3 and is raised to a single minimum of 5.
    EXPECT_DOUBLE_EQ(30.0, COrderDetailHelper::calcFrozenCommission(1000, stockRate(), 100.0, SELL, LIMIT, "SH", "204001"));
    EXPECT_DOUBLE_EQ(5.0, COrderDetailHelper::calcFrozenCommission(10, stockRate(), 100.0, SELL, LIMIT, "SH", "204001"));
}

TEST(StockFrozenTest, NonPositiveTransferUnitIsRepairedInTheRecord) {
    CStkExchangeRateLimitPtr r = stockRate();
    r->m_dMinTransFee = 0;
    // 100 transfer-fee units of one share, and the minimum of one lot.
    EXPECT_DOUBLE_EQ(100.0 + 5.0, COrderDetailHelper::calcFrozenCommission(100, r, 10.0, BUY, LIMIT, "SH", "600000"));
    // The helper writes the 1 back through the shared pointer, so whoever holds the same rate
    // record sees the changed unit afterwards.
    EXPECT_EQ(1, r->m_dMinTransFee);
}

// A deal pays the minimum once, not per lot as when freezing: a sell of 1000 shares for 10000
// costs 1 + 5 + 10 = 16, the same buy 6 because the bid tax is 0. A repo sell pays commission
// alone. A zero amount gives 0 rather than the minimum, and offset flag 'B' is charged nothing.
TEST(StockDealCommissionTest, SellPaysCommissionTransferFeeAndTax) {
    EXPECT_DOUBLE_EQ(1.0 + 5.0 + 10.0, COrderDetailHelper::calcDealCommission(stockRate(), deal("SH", "600000", '1', 1000, 10000.0)));
    EXPECT_DOUBLE_EQ(1.0 + 5.0, COrderDetailHelper::calcDealCommission(stockRate(), deal("SH", "600000", '0', 1000, 10000.0)));
    EXPECT_DOUBLE_EQ(5.0, COrderDetailHelper::calcDealCommission(stockRate(), deal("SH", "204001", '1', 10, 1000.0)));
    EXPECT_DOUBLE_EQ(0.0, COrderDetailHelper::calcDealCommission(stockRate(), deal("SH", "204001", '1', 10, 0.0)));
    EXPECT_DOUBLE_EQ(0.0, COrderDetailHelper::calcDealCommission(stockRate(), deal("SH", "204001", '0', 10, 1000.0)));
    EXPECT_DOUBLE_EQ(0.0, COrderDetailHelper::calcDealCommission(stockRate(), deal("SH", "600000", 'B', 10, 1000.0)));
    EXPECT_DOUBLE_EQ(0.0, COrderDetailHelper::calcDealCommission(CStkExchangeRateLimitPtr(), deal("SH", "600000", '1', 10, 1.0)));
}

// The order of steps matters: the commission is limited first, then the fees are added, then the
// sum is raised to the minimum, and the exchange rate 0.9 is applied last. Converting before the
// minimum would give 50 instead of 45 in the second case.
TEST(StockConnectFeeTest, CommissionIsCappedAndTheChargeHasAMinimum) {
    // 1000 x 200 = 200000: fees 210, commission 200 capped at 100.
    EXPECT_DOUBLE_EQ((210.0 + 100.0) * 0.9,
                     COrderDetailHelper::calcFrozenCommission(1000, hgtRate(), 200.0, BUY, LIMIT, "HGT", "00700", 0.9));
    // 10 x 10 = 100: fees 0.105, commission raised to 5, charge raised to the minimum 50.
    EXPECT_DOUBLE_EQ(50.0 * 0.9, COrderDetailHelper::calcFrozenCommission(10, hgtRate(), 10.0, BUY, LIMIT, "HGT", "00700", 0.9));
    EXPECT_DOUBLE_EQ(0.0, COrderDetailHelper::calcFrozenCommission(10, hgtRate(), 10.0, SELL, LIMIT, "HGT", "00700", 0.9));
    EXPECT_DOUBLE_EQ(900.0, COrderDetailHelper::calcFrozenMargin(10, hgtRate(), 100.0, BUY, LIMIT, "HGT", "00700", PLAIN, 0.9));
    EXPECT_DOUBLE_EQ(0.0, COrderDetailHelper::calcFrozenMargin(10, hgtRate(), 100.0, BUY, LIMIT, "HGT", "00700",
                                                               static_cast<EEntrustTypes>('6'), 0.9));
}

// No exchange rate goes in, so the large deal gives 210 + 100 = 310 where the frozen figure is 310
// x 0.9 = 279.
TEST(StockConnectFeeTest, DealCommissionInHongKongDollars) {
    EXPECT_DOUBLE_EQ(310.0, COrderDetailHelper::calcDealCommission(hgtRate(), deal("HGT", "00700", '0', 1000, 200000.0)));
    EXPECT_DOUBLE_EQ(310.0, COrderDetailHelper::calcDealCommission(hgtRate(), deal("HGT", "00700", '1', 1000, 200000.0)));
    // A sell's commission is raised to the whole charge's minimum, the fees come on top.
    EXPECT_DOUBLE_EQ(50.105, COrderDetailHelper::calcDealCommission(hgtRate(), deal("HGT", "00700", '1', 10, 100.0)));
    // Zero volume is charged nothing, even though the amount is 200000.
    EXPECT_DOUBLE_EQ(0.0, COrderDetailHelper::calcDealCommission(hgtRate(), deal("HGT", "00700", '0', 0, 200000.0)));
}

TEST(StockConnectFeeTest, FiguresTheRateRecordDoesNotGiveChargeNothing) {
    // A record with nothing set, and one without a maximum, fixed fees or extra rates.
    CCustomHGTExchangeRateLimitPtr empty = boost::make_shared<CCustomHGTExchangeRateLimit>();
    CCustomHGTExchangeRateLimitPtr partial = hgtRate();
    partial->m_dMaxCommission = partial->m_dBidFixedFee = partial->m_dAskFixedFee = INVALID_DOUBLE;
    // A buy meets one unset extra rate and a sell the other, so both sides are covered. An unset
    // value taken as a number would spoil the sum of 210 + 200.
    partial->m_dBidExtraRate1 = partial->m_dAskExtraRate2 = INVALID_DOUBLE;
    for (char offset : {'0', '1'}) {
        SCOPED_TRACE(offset);
        EXPECT_DOUBLE_EQ(0.0, COrderDetailHelper::calcDealCommission(empty, deal("HGT", "00700", offset, 1000, 200000.0)));
        // 200000: fees 210, commission 200 uncapped.
        EXPECT_DOUBLE_EQ(410.0,
                         COrderDetailHelper::calcDealCommission(partial, deal("HGT", "00700", offset, 1000, 200000.0)));
    }
    EXPECT_DOUBLE_EQ(0.0, COrderDetailHelper::calcFrozenCommission(1000, empty, 200.0, BUY, LIMIT, "HGT", "00700", 0.9));
}

}  // namespace
}  // namespace zavodurez
