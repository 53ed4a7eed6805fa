// The deal road's routing: by the broker type of the deal's own account info and its offset
// flag, with the volume each handler is given.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "support/records/RecordBuilders.h"

namespace zavodurez {
namespace {

using testkit::makeAccountInfo;
using testkit::makeDeal;

// Records which handler the dispatch chose and with which volume.
class RoutedEngine : public PositionCalculator {
public:
    using PositionCalculator::updatePositionByCloseDeal;
    // This handler receives no volume bound, so it reports the deal's whole volume. That is why
    // the stock rows expect 10 although their bound is 3.
    int updatePositionByStkDeal(const PositionMap&, const DealPtr& deal, const PricePtr&, const FeePtr&,
                                const CalcInfoPtr&, double&, double&, ChangedPositions&, const AccountPtr&) override {
        handler = "stock";
        return deal->m_nVolume;
    }
    // Like the stock handler it gets no bound, and its result is again the deal's own 10.
    int updatePositionByDeal_StockOption(const PositionMap&, DealPtr deal, PricePtr, FeePtr, CalcInfoPtr, double&, double&,
                                         ChangedPositions&, AccountPtr) override {
        handler = "option";
        return deal->m_nVolume;
    }
    // Neither a bound nor the position map reaches this handler: an opening deal does not depend
    // on what is already held.
    int updatePositionByOpenDeal(DealPtr deal, CalcInfoPtr, PricePtr, FeePtr, ChangedPositions&) override {
        handler = "open";
        return deal->m_nVolume;
    }
    // Returns the volume it was handed and not the deal's, so the test's result exposes the figure
    // the dispatch worked out before the call.
    int updatePositionByCloseDeal(const PositionMap&, DealPtr, int volume, PricePtr, FeePtr, CalcInfoPtr, double&,
                                  ChangedPositions&) override {
        handler = "close";
        return volume;
    }
    // Stays empty until an override runs, so a deal routed nowhere would fail the name check.
    std::string handler;
};

TEST(PositionDispatch, RoutesByTheDealsOwnAccountKindAndOffset) {
    // volumeBound is the volume argument of doCalcPositionByDeal, and result is what that call
    // must return for a deal of 10.
    struct Case {
        int brokerType;
        int offset;
        int volumeBound;
        const char* handler;
        int result;
    };
    // The close rows try the bound on both sides of the deal's 10: bounds of 3 and 4 win as the
    // smaller figure, while 30 is cut to 10.
    const std::vector<Case> cases = {
        {BROKER_TYPE_STOCK, OFFSET_CLOSE, 3, "stock", 10},      {BROKER_TYPE_CREDIT, OFFSET_OPEN, 3, "stock", 10},
        {BROKER_TYPE_NEEQ, OFFSET_CLOSE, 3, "stock", 10},       {BROKER_TYPE_HGT, OFFSET_OPEN, 3, "stock", 10},
        {BROKER_TYPE_STOCK_OPTION, OFFSET_OPEN, 3, "option", 10},
        {BROKER_TYPE_FUTURE, OFFSET_OPEN, 3, "open", 10},        // an open deal opens in full
        {BROKER_TYPE_GOLD, OFFSET_OPEN, 3, "open", 10},
        {BROKER_TYPE_FUTURE, OFFSET_CLOSE, 3, "close", 3},       // at most the bound
        {BROKER_TYPE_FUTURE, OFFSET_CLOSE_TODAY, 30, "close", 10},  // at most the deal's volume
        {BROKER_TYPE_GOLD, OFFSET_CLOSE_YESTERDAY, 4, "close", 4},
    };
    for (const Case& c : cases) {
        // The offset flag is an int, and adding an int to a std::string does not compile; the cast
        // appends it as one character.
        SCOPED_TRACE(std::to_string(c.brokerType) + " " + static_cast<char>(c.offset));
        // A new engine for each row keeps the handler name of the previous row from passing as
        // this one's.
        RoutedEngine engine;
        CDealDetailPtr deal = makeDeal(makeAccountInfo(c.brokerType, "a"), "T1", "S1", 10);
        deal->m_nOffsetFlag = c.offset;
        PositionCalculator::PositionMap positions;
        PositionCalculator::ChangedPositions changed;
        double firstAmount = 0.0, closeProfit = 0.0;
        // The account argument is none: the route follows the deal alone.
        const int result = engine.doCalcPositionByDeal(positions, deal, c.volumeBound, PositionCalculator::PricePtr(),
                                                       PositionCalculator::FeePtr(), PositionCalculator::CalcInfoPtr(),
                                                       firstAmount, closeProfit, changed,
                                                       PositionCalculator::AccountPtr());
        EXPECT_EQ(c.handler, engine.handler);
        EXPECT_EQ(c.result, result);
        // The overrides leave both amounts alone, so zeros here show that the dispatch itself adds
        // nothing to them.
        EXPECT_EQ(0.0, firstAmount);
        EXPECT_EQ(0.0, closeProfit);
    }
}

// Uses the real calculator where the test above replaces its handlers, to show that the stock
// route does its work from an empty position map with no price, fee, calculation info or account.
TEST(PositionDispatch, AStockDealOpensAHolding) {
    PositionCalculator engine;
    for (int kind : {BROKER_TYPE_STOCK}) {
        SCOPED_TRACE(kind);
        CDealDetailPtr deal = makeDeal(makeAccountInfo(kind, "a"), "T1", "S1", 10);
        deal->m_nOffsetFlag = OFFSET_OPEN;
        PositionCalculator::PositionMap positions;
        PositionCalculator::ChangedPositions changed;
        double firstAmount = 0.0, closeProfit = 0.0;
        const bool stock = kind == BROKER_TYPE_STOCK;
        EXPECT_EQ(stock ? 10 : 0,
                  engine.doCalcPositionByDeal(positions, deal, 10, PositionCalculator::PricePtr(),
                                              PositionCalculator::FeePtr(), PositionCalculator::CalcInfoPtr(),
                                              firstAmount, closeProfit, changed, PositionCalculator::AccountPtr()));
        // The holding that was opened is reported as one entry in changed, which is how the caller
        // learns of it.
        EXPECT_EQ(stock ? 1u : 0u, changed.size());
    }
}

}  // namespace
}  // namespace zavodurez
