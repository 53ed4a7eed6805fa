// The task statistics' stop-profit and stop-loss half: quotes against the distances of futures
// opening deals, the results of close requests, the order in which closing deals take volume,
// history positions, stop-loss instructions and the session check.
#include <gtest/gtest.h>

#include "kit/LogCapture.h"
#include "kit/task/StatisticsFixture.h"

namespace zavodurez {
namespace {

using tasktest::StatisticsFixture;

class TaskStatisticsStopsTest : public StatisticsFixture {
protected:
    void SetUp() override {
        StatisticsFixture::SetUp();
        m_store = futuresStore();
        m_account = m_store->getAccountInfo();
    }
    // A deal as the broker pushes it into the account's store.
    void push(const CDealDetailPtr& d) {
        m_dataCenter->updateData(m_account->getKey(), d);
        testkit::TestClock::runStrand();
    }
    void report(size_t batch, const std::vector<utils::YVError>& errors, const bson::BSONObj& doc = bson::BSONObj()) {
        ASSERT_LT(batch, m_batches.size());
        m_batches[batch].report(errors, doc);
        testkit::TestClock::runStrand();
    }

    CAccountDataPtr m_store;
    CAccountInfoPtr m_account;
};

TEST_F(TaskStatisticsStopsTest, AQuoteCrossingADistanceRaisesOneRequestForTheDeal) {
    struct Case {
        const char* name;
        int direction;
        double last;
        int stopType;  // 0: nothing raised
        int operation;
    };
    const std::vector<Case> cases = {
        {"long, short of the profit", ENTRUST_BUY, 104.0, 0, 0},
        {"long, profit reached exactly", ENTRUST_BUY, 105.0, STOP_TYPE_PROFIT, OPT_CLOSE_LONG_TODAY},
        {"long, loss reached", ENTRUST_BUY, 96.0, STOP_TYPE_LOSS, OPT_CLOSE_LONG_TODAY},
        {"long, within both", ENTRUST_BUY, 96.00002, 0, 0},
        {"short, profit reached", ENTRUST_SELL, 95.0, STOP_TYPE_PROFIT, OPT_CLOSE_SHORT_TODAY},
        {"short, loss reached", ENTRUST_SELL, 104.0, STOP_TYPE_LOSS, OPT_CLOSE_SHORT_TODAY},
        {"short, within both", ENTRUST_SELL, 103.0, 0, 0},
        {"a quote without a last price", ENTRUST_BUY, INVALID_DOUBLE, 0, 0},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_stats.reset(new tasktest::ProbeStatistics());
        m_batches.clear();
        m_stats->sigClosePosition.connect([this](ClosePositionRequests r, int flag, ClosePositionResultCallback cb) {
            m_batches.push_back(tasktest::RaisedBatch{r, flag, cb});
        });
        CAccountDataPtr store = futuresStore("R" + std::to_string(++row));
        follow(store->getAccountInfo());
        m_dataCenter->updateData(store->getAccountInfo()->getKey(),
                                 openDeal(store->getAccountInfo(), "T1", c.direction, 3, 100.0, 5.0, 4.0));
        testkit::TestClock::runStrand();
        deliver(c.last);
        if (c.stopType == 0) {
            EXPECT_TRUE(m_batches.empty());
            continue;
        }
        ASSERT_EQ(1u, m_batches.size());
        ASSERT_EQ(1u, m_batches[0].requests.size());
        EXPECT_EQ(-1, m_batches[0].flag);
        const CClosePositionRequest& r = *m_batches[0].requests[0];
        EXPECT_EQ(c.operation, r.m_eOperationType);
        EXPECT_EQ(3, r.m_nVolume);
        EXPECT_EQ(c.stopType, r.m_nStopType);
        EXPECT_EQ("止盈止损", r.m_strRemark);
        EXPECT_EQ("T1", r.m_strTradeID);
        EXPECT_EQ(kCode, r.m_strInstrumentID);
        EXPECT_EQ("rb", r.m_strProductID);
        EXPECT_DOUBLE_EQ(c.last, r.m_priceData->m_dLastPrice);
        deliver(c.last);
        EXPECT_EQ(1u, m_batches.size()) << "a sent request is not raised again";
    }
}

TEST_F(TaskStatisticsStopsTest, DisabledDistancesNeitherSubscribeNorFire) {
    follow(m_account);
    push(openDeal(m_account, "T1", ENTRUST_BUY, 3, 100.0, INVALID_DOUBLE, 0.000001));
    EXPECT_TRUE(m_gateway->subscribed().empty());
    push(openDeal(m_account, "T2", ENTRUST_BUY, 3, 100.0, INVALID_DOUBLE, 4.0));
    push(openDeal(m_account, "T3", ENTRUST_BUY, 3, 100.0, INVALID_DOUBLE, 4.0));
    EXPECT_EQ(1u, m_gateway->subscribed().size()) << "one subscription per instrument";
    deliver(50.0);
    ASSERT_EQ(1u, m_batches.size());
    ASSERT_EQ(2u, m_batches[0].requests.size()) << "T1 has no usable distance";
    EXPECT_EQ("T2", m_batches[0].requests[0]->m_strTradeID);
    EXPECT_EQ("T3", m_batches[0].requests[1]->m_strTradeID);
}

TEST_F(TaskStatisticsStopsTest, AFailedRequestIsRaisedAgainAfterOneFreshPoll) {
    follow(m_account);
    push(openDeal(m_account, "T1", ENTRUST_BUY, 3, 100.0, 5.0, 4.0));
    push(openDeal(m_account, "T2", ENTRUST_BUY, 2, 100.0, 5.0, 4.0));
    deliver(105.0);
    ASSERT_EQ(1u, m_batches.size());
    ASSERT_EQ(2u, m_batches[0].requests.size());
    testkit::ScopedLogCapture debug(utils::LOG_LEVEL_DEBUG, utils::LOGGER_DBG);

    // T1 failed by its error, T2 went through: only T1 is eligible again.
    report(0, {utils::YVError(7, "refused"), utils::YVError()});
    bool handled = false;
    EXPECT_EQ(3, m_stats->remain(instrument(), m_account, longKey("T1"), &handled));
    EXPECT_FALSE(handled);
    m_stats->remain(instrument(), m_account, longKey("T2"), &handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(1, debug.count("TaskStatics::doOnClosePositionResult : error, "));
    EXPECT_TRUE(m_stats->priceTimerPending());

    // A second failure within the period arms nothing more: one poll.
    report(0, {utils::YVError(7, "refused"), utils::YVError()});
    m_gateway->setQuote(m_account->m_nPlatformId, kExchange, kCode, quote(105.0));
    m_clock->advance(TaskStatistics::kPriceTimerMs - 1);
    EXPECT_EQ(0, m_gateway->quoteQueries());
    m_clock->advance(1);
    EXPECT_EQ(1, m_gateway->quoteQueries());
    EXPECT_FALSE(m_stats->priceTimerPending()) << "the poll does not re-arm itself";
    ASSERT_EQ(2u, m_batches.size());
    ASSERT_EQ(1u, m_batches[1].requests.size());
    EXPECT_EQ("T1", m_batches[1].requests[0]->m_strTradeID);

    // A failure named only in the result document fails that request alone.
    bson::BSONObjBuilder doc;
    doc.append(m_batches[1].requests[0]->getKey(), "no position");
    report(1, {utils::YVError()}, doc.obj());
    m_stats->remain(instrument(), m_account, longKey("T1"), &handled);
    EXPECT_FALSE(handled);
    // An empty error list with an empty document: done.
    deliver(105.0);
    ASSERT_EQ(3u, m_batches.size());
    report(2, {});
    deliver(105.0);
    EXPECT_EQ(3u, m_batches.size());
}

// Position 9 long, stored opening deals A (2 lots, with distances) and B (2 lots, none): a
// history of 5 lots, then one closing (sell) deal per row.
TEST_F(TaskStatisticsStopsTest, ClosingDealsTakeVolumeInTheirOrder) {
    struct Case {
        const char* name;
        int offset;
        int volume;
        const char* refTrade;
        int a, b, history;  // after the deal; -1: the deal is gone
        bool shortfall;
    };
    const std::vector<Case> cases = {
        {"close today: deals without distances first", OFFSET_CLOSE_TODAY, 3, "", 1, -1, 5, false},
        {"close today: the history last", OFFSET_CLOSE_TODAY, 5, "", -1, -1, 4, false},
        {"close yesterday: the history first", OFFSET_CLOSE, 6, "", 2, 1, 0, false},
        {"close yesterday: the history suffices", OFFSET_CLOSE_YESTERDAY, 5, "", 2, 2, 0, false},
        {"the referenced deal first", OFFSET_CLOSE_TODAY, 2, "A", -1, 2, 5, false},
        {"the referenced deal before the history", OFFSET_CLOSE, 3, "A", -1, 2, 4, false},
        {"more than there is", OFFSET_CLOSE_TODAY, 10, "", -1, -1, 0, true},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_stats.reset(new tasktest::ProbeStatistics());
        CAccountDataPtr store = futuresStore("C" + std::to_string(++row));
        const CAccountInfoPtr account = store->getAccountInfo();
        store->setData(position(account, ENTRUST_BUY, 9));
        store->setData(openDeal(account, "A", ENTRUST_BUY, 2, 100.0, 5.0, 4.0));
        store->setData(deal(account, "B", ENTRUST_BUY, OFFSET_OPEN, 2));
        follow(account);
        ASSERT_EQ(5, m_stats->history(instrument(), account, ENTRUST_BUY, HEDGE_SPECULATION));
        testkit::ScopedLogCapture log;
        m_dataCenter->updateData(account->getKey(), closeDeal(account, "X", ENTRUST_SELL, c.offset, c.volume, c.refTrade));
        testkit::TestClock::runStrand();
        EXPECT_EQ(c.a, m_stats->remain(instrument(), account, longKey("A")));
        EXPECT_EQ(c.b, m_stats->remain(instrument(), account, longKey("B")));
        EXPECT_EQ(c.history, m_stats->history(instrument(), account, ENTRUST_BUY, HEDGE_SPECULATION));
        EXPECT_EQ(c.shortfall ? 1 : 0, log.count("slotUpdateDealDetail error "));
    }
}

TEST_F(TaskStatisticsStopsTest, InitAccountRebuildsTheHistoryOnceAndFollowsNewDealsOnce) {
    m_store->setData(position(m_account, ENTRUST_BUY, 10));
    // Stored deals are applied in the store's order (by trade number here).
    m_store->setData(deal(m_account, "A1", ENTRUST_BUY, OFFSET_OPEN, 4));
    m_store->setData(deal(m_account, "B1", ENTRUST_SELL, OFFSET_CLOSE_TODAY, 1));
    // An opening deal of the other side closes nothing of the long position.
    m_store->setData(deal(m_account, "S1", ENTRUST_SELL, OFFSET_OPEN, 2));
    m_stats->initAccount(m_account);
    EXPECT_EQ(0u, m_stats->instrumentCount()) << "nothing while the switch is off";
    follow(m_account);
    EXPECT_EQ(7, m_stats->history(instrument(), m_account, ENTRUST_BUY, HEDGE_SPECULATION));
    // The stored close-today deal took from the opening deal applied before it.
    EXPECT_EQ(3, m_stats->remain(instrument(), m_account, longKey("A1")));

    // Again: the same state, and one subscription.
    m_stats->initAccount(m_account);
    testkit::TestClock::runStrand();
    EXPECT_EQ(1u, m_stats->dealSubscriptionCount());
    EXPECT_EQ(7, m_stats->history(instrument(), m_account, ENTRUST_BUY, HEDGE_SPECULATION));
    push(closeDeal(m_account, "C2", ENTRUST_SELL, OFFSET_CLOSE, 1));
    EXPECT_EQ(6, m_stats->history(instrument(), m_account, ENTRUST_BUY, HEDGE_SPECULATION)) << "applied once";

    // More opened than held: an error line and no history.
    CAccountDataPtr other = futuresStore("F2");
    other->setData(position(other->getAccountInfo(), ENTRUST_BUY, 10));
    other->setData(deal(other->getAccountInfo(), "O2", ENTRUST_BUY, OFFSET_OPEN, 12));
    testkit::ScopedLogCapture log;
    m_stats->initAccount(other->getAccountInfo());
    EXPECT_EQ(1, log.count("position error, deals positions bigger than now position"));
    EXPECT_EQ(0, m_stats->history(instrument(), other->getAccountInfo(), ENTRUST_BUY, HEDGE_SPECULATION));
}

TEST_F(TaskStatisticsStopsTest, InitAccountTwiceBeforeTheStrandRunsAppliesEachDealOnce) {
    m_store->setData(position(m_account, ENTRUST_BUY, 10));
    m_store->setData(deal(m_account, "A1", ENTRUST_BUY, OFFSET_OPEN, 4));
    m_store->setData(deal(m_account, "Y1", ENTRUST_SELL, OFFSET_CLOSE, 2));
    follow(m_account);
    // 10 held - 4 opened today + 2 closed = 8 before the replay; the close takes 2 of it. The
    // same 8 after the third deal (9 held), which the replay takes 3 of.
    ASSERT_EQ(6, m_stats->history(instrument(), m_account, ENTRUST_BUY, HEDGE_SPECULATION));
    // A deal pushed before the next call, still waiting on the strand, is in the store too
    // (and in the held volume).
    m_store->setData(position(m_account, ENTRUST_BUY, 9));
    m_dataCenter->updateData(m_account->getKey(), closeDeal(m_account, "Y2", ENTRUST_SELL, OFFSET_CLOSE, 1));
    m_stats->initAccount(m_account);
    m_stats->initAccount(m_account);
    testkit::TestClock::runStrand();
    EXPECT_EQ(5, m_stats->history(instrument(), m_account, ENTRUST_BUY, HEDGE_SPECULATION));
    EXPECT_EQ(4, m_stats->remain(instrument(), m_account, longKey("A1")));
    push(closeDeal(m_account, "Y3", ENTRUST_SELL, OFFSET_CLOSE, 1));
    EXPECT_EQ(4, m_stats->history(instrument(), m_account, ENTRUST_BUY, HEDGE_SPECULATION)) << "followed once";
}

TEST_F(TaskStatisticsStopsTest, DealsAndQuotesOutsideTheRoadChangeNothing) {
    CAccountDataPtr stock = makeStore(BROKER_TYPE_STOCK, "S1");
    follow(stock->getAccountInfo());
    m_dataCenter->updateData(stock->getAccountInfo()->getKey(),
                             openDeal(stock->getAccountInfo(), "T1", ENTRUST_BUY, 3, 100.0, 5.0, 4.0));
    testkit::TestClock::runStrand();
    EXPECT_EQ(0u, m_stats->instrumentCount()) << "a securities account's deal";
    m_stats->slotUpdatePrice(quote(105.0));
    EXPECT_EQ(0u, m_stats->instrumentCount()) << "a quote of an instrument without deals";
    EXPECT_TRUE(m_batches.empty());

    follow(m_account);
    m_stats->setStopProfitLoss(false);
    push(openDeal(m_account, "T1", ENTRUST_BUY, 3, 100.0, 5.0, 4.0));
    EXPECT_EQ(0u, m_stats->instrumentCount()) << "the switch is off";
}

TEST_F(TaskStatisticsStopsTest, OnlyDealsOfThisSessionAreStopped) {
    follow(m_account);
    COrderCommandPtr other = boost::make_shared<COrderCommand>();
    other->m_nID = 61;
    other->m_eStatus = COMMAND_RUNNING;
    other->m_strSessionTag = "S0";
    COrderCommandPtr mine = boost::dynamic_pointer_cast<COrderCommand>(other->copy());
    mine->m_nID = 62;
    mine->m_strSessionTag = kSession;
    publish(other);
    publish(mine);
    m_stats->init();
    testkit::TestClock::runStrand();
    push(openDeal(m_account, "T1", ENTRUST_BUY, 1, 100.0, 5.0, 4.0, 61));                 // another session's
    push(openDeal(m_account, "T2", ENTRUST_BUY, 1, 100.0, 5.0, 4.0, 62, "S9"));           // the instruction decides
    push(openDeal(m_account, "T3", ENTRUST_BUY, 1, 100.0, 5.0, 4.0, 63));                 // unknown, tagged with ours
    push(openDeal(m_account, "T4", ENTRUST_BUY, 1, 100.0, 5.0, 4.0, 64, ""));             // unknown, no session
    deliver(105.0);
    ASSERT_EQ(1u, m_batches.size());
    std::vector<std::string> trades;
    for (const CClosePositionRequestPtr& r : m_batches[0].requests) trades.push_back(r->m_strTradeID);
    EXPECT_EQ((std::vector<std::string>{"T2", "T3"}), trades);

    // A gateway without a session does not make the untagged deal eligible.
    m_gateway->setSessionTag("");
    deliver(105.0);
    EXPECT_EQ(1u, m_batches.size());
}

TEST_F(TaskStatisticsStopsTest, AStopLossInstructionSuspendsTheStopUntilItEndsWithTheClosedVolume) {
    follow(m_account);
    push(openDeal(m_account, "T1", ENTRUST_BUY, 3, 100.0, 5.0, 4.0));
    CCodeOrderParamPtr param = boost::make_shared<CCodeOrderParam>();
    param->m_account = m_account;
    param->m_stock = boost::make_shared<CStockInfo>();
    param->m_stock->m_strExchangeID = kExchange;
    param->m_stock->m_strProductID = "rb";
    param->m_stock->m_strInstrumentID = kCode;
    param->m_eOperationType = OPT_CLOSE_LONG_TODAY;
    param->m_strRefTradeID = "T1";
    COrderCommandPtr stopLoss = boost::make_shared<COrderCommand>();
    stopLoss->m_nID = 65;
    stopLoss->m_eStatus = COMMAND_RUNNING;
    stopLoss->m_eStopLossType = STOP_LOSS_SYSTEM_FIRST;
    stopLoss->m_stockParams.push_back(param);
    m_stats->init();
    publish(stopLoss);
    testkit::TestClock::runStrand();
    bool handled = false;
    m_stats->remain(instrument(), m_account, longKey("T1"), &handled);
    EXPECT_TRUE(handled) << "running";
    deliver(96.0);
    EXPECT_TRUE(m_batches.empty());

    // It closes one lot and ends with another dealt volume: still suspended.
    CDealDetailPtr closing = closeDeal(m_account, "X1", ENTRUST_SELL, OFFSET_CLOSE_TODAY, 1, "T1");
    push(closing);
    COrderCommandPtr ended = boost::dynamic_pointer_cast<COrderCommand>(stopLoss->copy());
    ended->m_eStatus = COMMAND_COMPLETED;
    ended->m_dDeltNum = 2;
    publish(ended);
    testkit::TestClock::runStrand();
    m_stats->remain(instrument(), m_account, longKey("T1"), &handled);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(m_stats->priceWatchKeys().empty());

    // Ended with the closed volume: the stop resumes for the rest after one poll.
    ended->m_dDeltNum = 1;
    publish(ended);
    testkit::TestClock::runStrand();
    EXPECT_EQ(2, m_stats->remain(instrument(), m_account, longKey("T1"), &handled));
    EXPECT_FALSE(handled);
    EXPECT_EQ(std::vector<std::string>{instrument()}, m_stats->priceWatchKeys());
    m_gateway->setQuote(m_account->m_nPlatformId, kExchange, kCode, quote(96.0));
    m_clock->advance(TaskStatistics::kPriceTimerMs);
    ASSERT_EQ(1u, m_batches.size());
    EXPECT_EQ(2, m_batches[0].requests[0]->m_nVolume);
    EXPECT_EQ(STOP_TYPE_LOSS, m_batches[0].requests[0]->m_nStopType);
    // Failed, then raised again by a quote before the poll: the poll finds nothing to stop and
    // drops the watch without asking the gateway.
    report(0, {utils::YVError(7, "refused")});
    deliver(96.0);
    ASSERT_EQ(2u, m_batches.size());
    const int queries = m_gateway->quoteQueries();
    m_clock->advance(TaskStatistics::kPriceTimerMs);
    EXPECT_EQ(queries, m_gateway->quoteQueries());
    EXPECT_TRUE(m_stats->priceWatchKeys().empty());
}

// Through the real core: the broker's opening deal reaches the account's store, the gateway's
// quote crosses its stop, the receiver places the closing order and its deal settles the stop.
TEST_F(TaskStatisticsStopsTest, AStopIsRaisedOnceAndSettledByItsClosingDeal) {
    follow(m_account);
    m_stats->sigClosePosition.connect([this](ClosePositionRequests requests, int, ClosePositionResultCallback done) {
        for (const CClosePositionRequestPtr& r : requests)
            m_dataCenter->updateData(m_account->getKey(), closeDeal(m_account, "C" + r->m_strTradeID, ENTRUST_SELL,
                                                                    OFFSET_CLOSE_TODAY, r->m_nVolume, r->m_strTradeID));
        done(std::vector<utils::YVError>(requests.size()), bson::BSONObj());
    });
    push(openDeal(m_account, "T1", ENTRUST_BUY, 3, 100.0, 5.0, 4.0));
    push(deal(m_account, "T0", ENTRUST_BUY, OFFSET_OPEN, 1));
    ASSERT_EQ(1u, m_gateway->subscribed().size());
    deliver(106.0);
    deliver(107.0);
    ASSERT_EQ(1u, m_batches.size());
    EXPECT_EQ(-1, m_stats->remain(instrument(), m_account, longKey("T1"))) << "settled";
    EXPECT_EQ(1, m_stats->remain(instrument(), m_account, longKey("T0"))) << "the deal without stops keeps its lot";
    m_stats.reset();
    EXPECT_EQ(1u, m_gateway->unsubscribed().size()) << "the quote subscription ends with the object";
}

}  // namespace
}  // namespace zavodurez
