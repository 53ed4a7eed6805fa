// A day of SHFE and DCE deals of a futures account through Calculator::updateDeal and the
// position engine: the holdings and statistics it leaves, what the store publishes of them,
// and one account-detail adjustment per changed holding against its state before the deal.
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "kit/calculator/FuturesDeals.h"
#include "kit/calculator/CalculatorFixture.h"
#include "kit/LogCapture.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/CPositionStatics.h"

namespace zavodurez {
namespace {

// (trade id, volume after, volume before or -1 for a new holding)
typedef std::tuple<std::string, int, int> Adjustment;

// The real calculator, noting each holding it is told of.
class NotingCalculator : public Calculator {
public:
    explicit NotingCalculator(boost::shared_ptr<PositionCalculator> engine) : Calculator(engine) {}
    void calcAccountDetailByPosition(const AccountPtr& account, const boost::shared_ptr<CPositionDetail>& position,
                                     const boost::shared_ptr<CPositionDetail>& previous) override {
        // Volumes are noted as plain numbers before the real work starts, so later changes to the
        // holding cannot alter the note. A null previous state is written as -1, which keeps a new
        // holding apart from one that stood at 0.
        adjustments.emplace_back(position->m_strTradeID, position->m_nVolume, previous ? previous->m_nVolume : -1);
        // The call must still reach the real calculator, because the test ends by checking the
        // margin in the funds record.
        Calculator::calcAccountDetailByPosition(account, position, previous);
    }
    // The adjustments since the last call, in a stable order.
    std::vector<Adjustment> take() {
        // Swapping empties the member, so each call hands out only what was noted since the one
        // before.
        std::vector<Adjustment> out;
        out.swap(adjustments);
        // Tuples sort by trade id first, so the tests do not depend on the order in which the
        // engine visits the holdings.
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<Adjustment> adjustments;
};

// Runs one futures account with a noting calculator and seeds it with fees for two contracts and
// yesterday's holding Y1. Two subscriptions record what the store publishes. The two kinds of
// notes have different lifetimes: deal() clears the pushes before each deal, while adjustments
// pile up across deals until take() is called.
class FuturesDealDayTest : public testkit::CalculatorFixture {
protected:
    void SetUp() override {
        // The base set-up comes first, since the core and the store used below are taken from it.
        CalculatorFixture::SetUp();
        m_real = boost::make_shared<NotingCalculator>(boost::make_shared<PositionCalculator>());
        // The core and the test's own calls share this instance, so an adjustment made through
        // either ends up in the same list.
        m_core->setCalculator(m_real);
        m_store = startedStore(BROKER_TYPE_FUTURE, "deal-day", 1000000.0);
        // Sets what counts as today: Y1, opened on 20260102, is an older holding beside the deals
        // of this day.
        m_store->setTradeDate("20260105");
        m_store->setData(testkit::makeFeeWithRates(m_store->getAccountInfo(),
                                                   testkit::makeContract("SHFE", "rb2601", 10, 0.0, 0.0, 100.0)));
        m_store->setData(testkit::makeFeeWithRates(m_store->getAccountInfo(),
                                                   testkit::makeContract("DCE", "m2601", 10, 0.0, 0.0, 100.0)));
        // Yesterday's SHFE holding of 4.
        CPositionDetailPtr older = testkit::makePosition(m_store->getAccountInfo(), "SHFE", "rb2601", 4);
        older->m_strTradeID = "Y1";
        older->m_strOpenDate = "20260102";
        older->m_bIsToday = false;
        older->m_eSideFlag = SIDE_LONG;
        older->m_eFutureTradeType = FUTURE_TRADE_COMMON;
        // Both prices are 100, so a contract's margin is 100 x 10 x 10% = 100 whichever of them is
        // used.
        older->m_dOpenPrice = older->m_dPreSettlementPrice = 100.0;
        older->m_nCloseVolume = 0;
        older->m_dCloseAmount = 0.0;
        m_store->setData(older);
        // The funds record holds its margin: 4 x 100 x 10 x 10%.
        CAccountDetailPtr funds = m_store->getAccountDetail();
        funds->m_dCurrMargin = 400.0;
        m_store->setData(funds);
        // A push is noted as trade id and volume, such as "T1:3", so a holding closed to nothing
        // still shows up as "T1:0".
        m_subs.push_back(m_store->subscribe(CPositionDetail::TYPE_ID, "", [this](const IDataPtr& d) {
            CPositionDetailPtr h = boost::dynamic_pointer_cast<CPositionDetail>(d);
            if (h) m_holdingPushes.push_back(h->m_strTradeID + ":" + std::to_string(h->m_nVolume));
        }));
        m_subs.push_back(m_store->subscribe(CPositionStatics::TYPE_ID, "", [this](const IDataPtr& d) {
            if (boost::dynamic_pointer_cast<CPositionStatics>(d)) ++m_staticsPushes;
        }));
    }
    int deal(const std::string& market, const std::string& code, const std::string& tradeId, int direction,
             int offset, int volume, double commission = 0.0) {
        CDealDetailPtr d =
            testkit::futuresDeal(m_store->getAccountInfo(), market, code, tradeId, direction, offset, volume, 10);
        d->m_dComssion = commission;
        // Cleared right before the deal, so the pushes checked afterwards are those of this deal
        // and not of the set-up, an order or an earlier deal.
        m_holdingPushes.clear();
        m_staticsPushes = 0;
        // The result is checked against the deal's volume: 3 for an open of 3, 5 for a close of 5.
        return m_real->updateDeal(m_store, d, false);
    }
    // Searches all holdings for the trade id and returns null if there is none. A fully closed
    // holding stays in the store with volume 0, so it is still found.
    CPositionDetailPtr holding(const std::string& tradeId) {
        for (const IDataPtr& r : m_store->getVector(CPositionDetail::TYPE_ID)) {
            CPositionDetailPtr h = boost::dynamic_pointer_cast<CPositionDetail>(r);
            if (h->m_strTradeID == tradeId) return h;
        }
        return CPositionDetailPtr();
    }
    // Direction, hedge flag and side are fixed to a long speculative buy; just the instrument and
    // the today flag vary. Today's and yesterday's holdings of an instrument have separate
    // records.
    boost::shared_ptr<CPositionStatics> statics(const std::string& market, const std::string& code, bool today) {
        boost::shared_ptr<CPositionStatics> s;
        m_store->getTypedData(CPositionStatics::genKey(m_store->getAccountInfo(), market, code, ENTRUST_BUY,
                                                       HEDGE_SPECULATION, today, "", SIDE_LONG),
                              s);
        return s;
    }

    boost::shared_ptr<NotingCalculator> m_real;
    CAccountDataPtr m_store;
    std::vector<SubRequestPtr> m_subs;
    std::vector<std::string> m_holdingPushes;
    int m_staticsPushes = 0;
};

// The steps build on each other, so their order matters: each expected figure includes what
// earlier deals left behind. Y1 starts at 4, T1 adds 3 on SHFE, and the DCE part then runs beside
// the SHFE remainder.
TEST_F(FuturesDealDayTest, ADayOfDealsLeavesTheHoldingsStatisticsAndAdjustments) {
    // SHFE: open 3 today, then close today 5 against today 3 and yesterday 4.
    EXPECT_EQ(3, deal("SHFE", "rb2601", "T1", ENTRUST_BUY, OFFSET_OPEN, 3, 1.5));
    EXPECT_EQ(std::vector<Adjustment>({Adjustment("T1", 3, -1)}), m_real->take());
    EXPECT_EQ(std::vector<std::string>({"T1:3"}), m_holdingPushes);
    EXPECT_EQ(2, m_staticsPushes) << "today's and yesterday's record of the instrument";
    ASSERT_TRUE(statics("SHFE", "rb2601", true));
    EXPECT_EQ(3, statics("SHFE", "rb2601", true)->m_nOpenVolume);
    EXPECT_DOUBLE_EQ(1.5, statics("SHFE", "rb2601", true)->m_dUsedCommission);

    // A working sell of 1 closing older holdings waits on yesterday's record.
    COrderDetailPtr order = limitOrder(m_store->getAccountInfo(), "O1", "SO1", ENTRUST_SELL, 1, 100.0, "SHFE", "rb2601");
    // The order trades nothing, but it holds 1 of yesterday's volume, which shows below as the gap
    // between position and closable volume.
    m_real->updateOrder(m_store, order);

    // Starts before the large close, which asks for more than today's holding has and must still
    // pass without a position error.
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_FATAL);
    // Today's 3 go first and the remaining 2 come from yesterday's 4. T1 ends at 0 and Y1 at 2,
    // and the full 5 are reported as closed.
    EXPECT_EQ(5, deal("SHFE", "rb2601", "T2", ENTRUST_SELL, OFFSET_CLOSE_TODAY, 5));
    EXPECT_EQ(0, log.count("calc position error"));
    // One adjustment per holding, each against its volume before the deal. Y1's start of 4 also
    // shows that the working order had not reduced the holding itself.
    EXPECT_EQ(std::vector<Adjustment>({Adjustment("T1", 0, 3), Adjustment("Y1", 2, 4)}), m_real->take());
    // Sorted because the order in which the two holdings are published is not part of what is
    // checked.
    std::sort(m_holdingPushes.begin(), m_holdingPushes.end());
    EXPECT_EQ(std::vector<std::string>({"T1:0", "Y1:2"}), m_holdingPushes);
    EXPECT_EQ(0, holding("T1")->m_nVolume);
    EXPECT_EQ(2, holding("Y1")->m_nVolume);
    EXPECT_EQ(0, statics("SHFE", "rb2601", true)->m_nPosition);
    EXPECT_EQ(3, statics("SHFE", "rb2601", true)->m_nOpenVolume) << "recounted, not added again";
    EXPECT_EQ(2, statics("SHFE", "rb2601", false)->m_nPosition);
    // The position of 2 stays whole, and only the closable volume drops, 2 - 1 = 1.
    EXPECT_EQ(1, statics("SHFE", "rb2601", false)->m_nCanCloseVolume) << "2 less the working sell";

    // DCE: two opens, then a close of 2 takes the first in key order.
    EXPECT_EQ(2, deal("DCE", "m2601", "D1", ENTRUST_BUY, OFFSET_OPEN, 2));
    EXPECT_EQ(1, deal("DCE", "m2601", "D2", ENTRUST_BUY, OFFSET_OPEN, 1));
    EXPECT_EQ(std::vector<Adjustment>({Adjustment("D1", 2, -1), Adjustment("D2", 1, -1)}), m_real->take());
    EXPECT_EQ(2, deal("DCE", "m2601", "D3", ENTRUST_SELL, OFFSET_CLOSE, 2));
    // D1 covers the close of 2 exactly, so D2 is neither changed nor reported.
    EXPECT_EQ(std::vector<Adjustment>({Adjustment("D1", 0, 2)}), m_real->take());
    EXPECT_EQ(std::vector<std::string>({"D1:0"}), m_holdingPushes);
    // One record is published here, against the two that the first SHFE deal published.
    EXPECT_EQ(1, m_staticsPushes);
    EXPECT_EQ(1, statics("DCE", "m2601", true)->m_nPosition);
    // The opened volume counts the day's opens, 2 + 1 = 3, and does not fall when D1 is closed;
    // the position above it is down to D2's 1.
    EXPECT_EQ(3, statics("DCE", "m2601", true)->m_nOpenVolume);
    EXPECT_EQ(2, statics("SHFE", "rb2601", false)->m_nPosition) << "another instrument's deal leaves it";

    // Margin of what is left (2 + 1 contracts at 10% of 100 x 10), not of what was closed.
    EXPECT_NEAR(300.0, m_store->getAccountDetail()->m_dCurrMargin, 1e-6);
    // Checked last, after holdings were added, reduced and closed to 0, so it covers the index
    // changes of the whole day.
    EXPECT_EQ("", m_store->verifyIndexes());
}

}  // namespace
}  // namespace zavodurez
