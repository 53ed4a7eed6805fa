// Closing deals: which holdings a futures close reaches and in which order (the market's
// today and yesterday passes, key order, the split pieces of one trade), and what one holding
// takes under the futures, stock and stock-option rules.
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "kit/calculator/CalculatorFixture.h"
#include "kit/LogCapture.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/CPositionTradeTable.h"

namespace zavodurez {
namespace {

using testkit::makeAccountInfo;
using testkit::makeDeal;
using testkit::makePosition;
typedef PositionCalculator::PositionMap PositionMap;
typedef PositionCalculator::ChangedPositions ChangedPositions;

class ClosingDealsTest : public testkit::CalculatorFixture {
protected:
    void SetUp() override {
        CalculatorFixture::SetUp();
        m_futures = makeAccountInfo(BROKER_TYPE_FUTURE, "close-futures");
    }

    // A common speculation long holding of the trade.
    CPositionDetailPtr holding(const std::string& market, const std::string& tradeId, int volume, bool today,
                               int tradeType = FUTURE_TRADE_COMMON) const {
        CPositionDetailPtr h = makePosition(m_futures, market, "c1", volume);
        h->m_strTradeID = tradeId;
        h->m_strOpenDate = today ? "20260105" : "20260104";
        h->m_bIsToday = today;
        h->m_eFutureTradeType = tradeType;
        h->m_nCloseVolume = 0;
        h->m_dCloseAmount = 0.0;
        return h;
    }
    CDealDetailPtr closing(const std::string& market, int offset, int volume, double price = 100.0) const {
        CDealDetailPtr d = makeDeal(m_futures, "D1", "S1", volume, market, "c1");
        d->m_nDirection = ENTRUST_SELL;
        d->m_nOffsetFlag = offset;
        d->m_nHedgeFlag = HEDGE_SPECULATION;
        d->m_dPrice = price;
        return d;
    }
    static PositionMap mapOf(const std::vector<CPositionDetailPtr>& holdings) {
        PositionMap map;
        for (const CPositionDetailPtr& h : holdings) map[h->getKey()] = h;
        return map;
    }
    CInstrumentFeePtr feeOf(const std::string& market, int multiple = 10) const {
        return testkit::makeFeeWithRates(m_futures, testkit::makeContract(market, "c1", multiple));
    }
    int closeByMap(const std::vector<CPositionDetailPtr>& holdings, const CDealDetailPtr& deal,
                   const CInstrumentFeePtr& fee, ChangedPositions& changed) {
        PositionMap map = mapOf(holdings);
        double closeProfit = 0.0;
        const int closed = m_positions.updatePositionByCloseDeal(map, deal, deal->m_nVolume, CPriceDataPtr(), fee,
                                                                 PositionCalculator::CalcInfoPtr(), closeProfit, changed);
        EXPECT_EQ(0.0, closeProfit);
        return closed;
    }

    CAccountInfoPtr m_futures;
    PositionCalculator m_positions;
};

TEST_F(ClosingDealsTest, ShfeCloseTodayTakesTodayFirstThenOlderHoldings) {
    CPositionDetailPtr today = holding("SHFE", "T1", 3, true);
    CPositionDetailPtr older = holding("SHFE", "T0", 4, false);
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_INFO);
    ChangedPositions changed;
    EXPECT_EQ(5, closeByMap({today, older}, closing("SHFE", OFFSET_CLOSE_TODAY, 5), feeOf("SHFE"), changed));
    EXPECT_EQ(0, today->m_nVolume);
    EXPECT_EQ(2, older->m_nVolume);
    EXPECT_EQ(0, log.count("calc position error"));
    ASSERT_EQ(2u, changed.size());
    EXPECT_EQ(3, changed[today]->m_nVolume) << "the state before the deal";
    EXPECT_EQ(4, changed[older]->m_nVolume);
}

TEST_F(ClosingDealsTest, PassesFollowTheMarket) {
    struct Case {
        const char* market;
        int offset;
        std::vector<int> expected;  // today common, older common, older combination, after a close of 4
    };
    const std::vector<Case> cases = {
        {"SHFE", OFFSET_CLOSE, {2, 0, 0}},   // older first (the two older in key order), then today
        {"CZCE", OFFSET_CLOSE, {0, 0, 2}},   // older common, then common of any day, then the rest
        {"DCE", OFFSET_CLOSE, {2, 0, 0}},    // older first
        {"CFFEX", OFFSET_CLOSE, {2, 0, 0}},  // key order only: "T0" and "T0_..." before "T1"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.market);
        CPositionDetailPtr today = holding(c.market, "T1", 2, true);
        CPositionDetailPtr older = holding(c.market, "T0", 2, false);
        CPositionDetailPtr combination = holding(c.market, "T0_1", 2, false, FUTURE_TRADE_COMBINATION);
        ChangedPositions changed;
        EXPECT_EQ(4, closeByMap({today, older, combination}, closing(c.market, c.offset, 4), feeOf(c.market), changed));
        EXPECT_EQ(c.expected, (std::vector<int>{today->m_nVolume, older->m_nVolume, combination->m_nVolume}));
    }
}

TEST_F(ClosingDealsTest, ADealLargerThanTheHoldingsClosesWhatThereIsAndSaysTheRest) {
    CPositionDetailPtr a = holding("CFFEX", "T1", 4, true);
    CPositionDetailPtr b = holding("CFFEX", "T2", 3, true);
    CPositionDetailPtr shortSide = holding("CFFEX", "T3", 9, true);
    shortSide->m_nDirection = ENTRUST_SELL;
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_FATAL);
    ChangedPositions changed;
    EXPECT_EQ(7, closeByMap({a, b, shortSide}, closing("CFFEX", OFFSET_CLOSE, 10), feeOf("CFFEX"), changed));
    EXPECT_EQ(0, a->m_nVolume);
    EXPECT_EQ(0, b->m_nVolume);
    EXPECT_EQ(9, shortSide->m_nVolume) << "a sell closes the long side only";
    EXPECT_EQ(1, log.count("calc position error, c1, 3, "));
}

TEST_F(ClosingDealsTest, WithoutAFeeRecordNothingCloses) {
    CPositionDetailPtr a = holding("CFFEX", "T1", 4, true);
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_WARN);
    ChangedPositions changed;
    EXPECT_EQ(0, closeByMap({a}, closing("CFFEX", OFFSET_CLOSE, 2), CInstrumentFeePtr(), changed));
    EXPECT_EQ(4, a->m_nVolume);
    EXPECT_TRUE(changed.empty());
    EXPECT_EQ(1, log.count("updatePositionByCloseDeal can getInstrumentFee ptrIns is NULL"));
    EXPECT_EQ(1, log.count("calc position error, c1, 2, "));
}

TEST_F(ClosingDealsTest, SplitPiecesCloseByTheirNumbers) {
    struct Case {
        const char* name;
        std::vector<std::string> ids;  // list order
        std::vector<int> types;
        int dealVolume;
        std::vector<int> expected;  // volumes after, in list order; each holds 2
    };
    const int C = FUTURE_TRADE_COMMON;
    const int K = FUTURE_TRADE_COMBINATION;
    const std::vector<Case> cases = {
        {"whole trade, then pieces by number", {"A_2", "A", "A_1"}, {C, C, C}, 3, {2, 0, 1}},
        {"combination pieces last", {"A_2", "A", "A_1"}, {C, C, K}, 3, {1, 0, 2}},
        {"a trade met first closes alone", {"A", "A_2", "A_1"}, {C, C, C}, 3, {0, 2, 1}},
        {"a repeated number stays open", {"A_x", "A_y"}, {C, C}, 4, {0, 2}},
        {"the run ends at another trade", {"A_1", "B", "A"}, {C, C, C}, 5, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<IDataPtr> list;
        std::vector<CPositionDetailPtr> holdings;
        for (size_t i = 0; i < c.ids.size(); ++i) {
            holdings.push_back(holding("CFFEX", c.ids[i], 2, true, c.types[i]));
            list.push_back(holdings.back());
        }
        ChangedPositions changed;
        double closeProfit = 0.0;
        CDealDetailPtr deal = closing("CFFEX", OFFSET_CLOSE, c.dealVolume);
        const int closed = m_positions.updatePositionByCloseDeal(list, deal, c.dealVolume, CPriceDataPtr(),
                                                                 feeOf("CFFEX"), PositionCalculator::CalcInfoPtr(), closeProfit, changed);
        std::vector<int> after;
        int taken = 0;
        for (const CPositionDetailPtr& h : holdings) {
            after.push_back(h->m_nVolume);
            taken += 2 - h->m_nVolume;
        }
        EXPECT_EQ(c.expected, after);
        EXPECT_EQ(taken, closed);
    }
}

TEST_F(ClosingDealsTest, AFuturesHoldingTakesWhatItHoldsWithItsCloseFigures) {
    CPositionDetailPtr h = holding("CFFEX", "T1", 3, true);
    ChangedPositions changed;
    int volume = 5;
    double amount = 0.0, closeProfit = 0.0;
    m_positions.updatePositionByCloseDeal(h, closing("CFFEX", OFFSET_CLOSE, 5, 120.0), CPriceDataPtr(),
                                          feeOf("CFFEX", 10), PositionCalculator::CalcInfoPtr(), closeProfit, changed, volume, amount);
    EXPECT_EQ(0, h->m_nVolume);
    EXPECT_EQ(3, h->m_nCloseVolume);
    EXPECT_DOUBLE_EQ(3600.0, h->m_dCloseAmount);
    EXPECT_EQ(2, volume);

    // Reached again by the same deal: the first state before the deal stays.
    m_positions.updatePositionByCloseDeal(h, closing("CFFEX", OFFSET_CLOSE, 5, 120.0), CPriceDataPtr(),
                                          feeOf("CFFEX", 10), PositionCalculator::CalcInfoPtr(), closeProfit, changed, volume, amount);
    ASSERT_EQ(1u, changed.size());
    EXPECT_EQ(3, changed[h]->m_nVolume);
}

class StockClosingTest : public ClosingDealsTest {
protected:
    CPositionDetailPtr share(const CAccountInfoPtr& account, int volume, int frozen, double cost) const {
        CPositionDetailPtr h = makePosition(account, "SH", "600000", volume);
        h->m_nFrozenVolume = frozen;
        h->m_dOpenCost = h->m_dPositionCost = cost;
        h->m_dOpenPrice = cost / volume;
        h->m_nCloseVolume = 0;
        h->m_dCloseAmount = 0.0;
        return h;
    }
    // Commission 0.1% of the amount.
    static CInstrumentFeePtr shareFee(const CAccountInfoPtr& account, int multiple = 1) {
        CInstrumentFeePtr fee = stockFee(account, "SH", "600000", 0.001);
        fee->m_instrumentDetail->m_nVolumeMultiple = multiple;
        return fee;
    }
    static CDealDetailPtr sale(const CAccountInfoPtr& account, int volume, double amount) {
        CDealDetailPtr d = makeDeal(account, "D1", "S1", volume);
        d->m_nDirection = ENTRUST_SELL;
        d->m_nOffsetFlag = OFFSET_CLOSE;
        d->m_eBrokerPriceType = BROKER_PRICE_LIMIT;
        d->m_dPrice = amount / volume;
        d->m_dTradeAmount = amount;
        return d;
    }
    void closeOne(const CPositionDetailPtr& h, const CDealDetailPtr& deal, const CInstrumentFeePtr& fee) {
        ChangedPositions changed;
        int volume = deal->m_nVolume;
        double amount = deal->m_dTradeAmount, closeProfit = 0.0;
        m_positions.updatePositionByCloseDeal(h, deal, CPriceDataPtr(), fee, PositionCalculator::CalcInfoPtr(), closeProfit, changed,
                                              volume, amount);
    }
};

TEST_F(StockClosingTest, ASaleTakesTheAmountLessCommissionOffTheCost) {
    struct Case {
        const char* name;
        int platform;
        int volume;
        int sold;
        int volumeAfter;
        double costAfter;
        double openPriceAfter;
    };
    const std::vector<Case> cases = {
        {"part of it", 10001, 300, 100, 200, 1501.5, 1501.5 / 200},
        {"all of it", 10001, 100, 100, 0, 1501.5, 0.0},
        {"all of it, cost kept", 10002, 100, 100, 0, 3000.0, 30.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAccountInfoPtr account = makeAccountInfo(BROKER_TYPE_STOCK, "sell", c.platform);
        CPositionDetailPtr h = share(account, c.volume, 100, 3000.0);
        closeOne(h, sale(account, c.sold, 1500.0), shareFee(account));
        EXPECT_EQ(c.volumeAfter, h->m_nVolume);
        EXPECT_EQ(0, h->m_nFrozenVolume);
        EXPECT_DOUBLE_EQ(c.costAfter, h->m_dOpenCost);
        EXPECT_DOUBLE_EQ(c.costAfter, h->m_dPositionCost) << "the money the funds hold follows the cost";
        EXPECT_DOUBLE_EQ(c.openPriceAfter, h->m_dOpenPrice);
    }
}

TEST_F(StockClosingTest, AStockConnectSaleCountsPerShareWithoutChangingTheSharedInstrument) {
    CAccountInfoPtr account = makeAccountInfo(BROKER_TYPE_HGT, "hgt");
    CPositionDetailPtr h = share(account, 300, 0, 3000.0);
    CInstrumentFeePtr fee = shareFee(account, 100);
    closeOne(h, sale(account, 100, 1500.0), fee);
    EXPECT_DOUBLE_EQ(1500.0, h->m_dCloseAmount) << "100 x 15.0 x 1";
    EXPECT_EQ(100, fee->m_instrumentDetail->m_nVolumeMultiple);
}

TEST_F(StockClosingTest, AnOptionHoldingWithoutVolumeOrInstrumentUsesTheDefaultUnit) {
    CAccountInfoPtr account = makeAccountInfo(BROKER_TYPE_STOCK_OPTION, "opt");
    CPositionDetailPtr h = makePosition(account, "SHO", "10000001", 0, 0, ENTRUST_SELL);
    h->m_eSideFlag = SIDE_COVERED;
    h->m_dOpenCost = 0.0;
    h->m_nCoveredVolume = 0;
    CDealDetailPtr deal = makeDeal(account, "D1", "S1", 2, "SHO", "10000001");
    deal->m_nOffsetFlag = OFFSET_OPEN;
    deal->m_eEntrustType = ENTRUST_BUY_SELL;
    deal->m_dTradeAmount = 1000.0;
    CInstrumentFeePtr fee = stockFee(account, "SHO", "10000001", 0.0);
    ChangedPositions changed;
    int volume = 2;
    double amount = 1000.0, closeProfit = 0.0;
    m_positions.updatePositionByCloseDeal(h, deal, CPriceDataPtr(), fee, PositionCalculator::CalcInfoPtr(), closeProfit, changed, volume,
                                          amount);
    EXPECT_EQ(2, h->m_nVolume);
    EXPECT_EQ(2, h->m_nCanUseVolume);
    EXPECT_DOUBLE_EQ(1000.0, h->m_dOpenCost);
    EXPECT_DOUBLE_EQ(-0.05, h->m_dOpenPrice);
    EXPECT_EQ(20000, h->m_nCoveredVolume);
    EXPECT_EQ(2, volume) << "the holding held nothing to take the volume from";
}

}  // namespace
}  // namespace zavodurez

namespace zavodurez {
namespace {

TEST_F(StockClosingTest, TheTradeTableMovesOncePerDealWhateverTheHoldingsReached) {
    CAccountDataPtr s = makeStore(BROKER_TYPE_STOCK, "close-table");
    const CAccountInfoPtr account = s->getAccountInfo();
    CPositionTradeTablePtr table = boost::make_shared<CPositionTradeTable>();
    table->m_strKey = CPositionTradeTable::genKey("SH", "600000");
    table->m_bIsMainCode = false;
    table->m_nInitCanUseVolume = 1000;
    table->m_nSellVolume = 0;
    table->m_nSellFrozenVolume = 100;
    s->updateData(table, false);
    std::vector<IDataPtr> list = {share(account, 50, 0, 500.0), share(account, 100, 0, 1000.0)};
    ChangedPositions changed;
    double closeProfit = 0.0;
    EXPECT_EQ(100, m_positions.updatePositionByCloseDeal(list, sale(account, 100, 1500.0), 100, CPriceDataPtr(),
                                                         shareFee(account), PositionCalculator::CalcInfoPtr(),
                                                         closeProfit, changed));
    EXPECT_EQ(2u, changed.size());
    EXPECT_EQ(100, table->m_nSellVolume);
    EXPECT_EQ(0, table->m_nSellFrozenVolume);
}

}  // namespace
}  // namespace zavodurez

namespace zavodurez {
namespace {

TEST_F(StockClosingTest, ADealOverSeveralHoldingsMovesItsVolumeOnce) {
    const CAccountInfoPtr account = makeAccountInfo(BROKER_TYPE_STOCK, "share-out");
    struct Case {
        const char* name;
        int offset;
        std::vector<int> volumes;  // after, per holding
        std::vector<double> costs;
    };
    // Holdings of 50 (cost 500) and 100 (cost 1000); a deal of 100 for 1500, commission 0.1%.
    const std::vector<Case> cases = {
        // Each holding takes its share: 50 for 750 (commission 0.75), the last the other 50.
        {"a sale takes what each holds", OFFSET_CLOSE, {0, 50}, {500.0 - 750.0 + 0.75, 1000.0 - 750.0 + 0.75}},
        {"a buy goes whole to the first", OFFSET_OPEN, {150, 100}, {500.0 + 1500.0 + 1.5, 1000.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CPositionDetailPtr> holdings = {share(account, 50, 0, 500.0), share(account, 100, 0, 1000.0)};
        CDealDetailPtr deal = sale(account, 100, 1500.0);
        deal->m_nOffsetFlag = c.offset;
        deal->m_nDirection = c.offset == OFFSET_OPEN ? ENTRUST_BUY : ENTRUST_SELL;
        ChangedPositions changed;
        double closeProfit = 0.0;
        EXPECT_EQ(100, m_positions.updatePositionByCloseDeal(std::vector<IDataPtr>(holdings.begin(), holdings.end()),
                                                             deal, 100, CPriceDataPtr(), shareFee(account),
                                                             PositionCalculator::CalcInfoPtr(), closeProfit, changed));
        for (size_t i = 0; i < holdings.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(c.volumes[i], holdings[i]->m_nVolume);
            EXPECT_NEAR(c.costs[i], holdings[i]->m_dOpenCost, 1e-9);
        }
        EXPECT_EQ(100, deal->m_nVolume) << "the deal itself is left as it came";
    }
}

}  // namespace
}  // namespace zavodurez
