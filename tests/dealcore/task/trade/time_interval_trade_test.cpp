// The time-interval trade: its plan text read into bands, edges and waits; slice volumes in
// whole units from the band of the order price; the wait chosen by the market's distance; and,
// on the broker simulator with the scripted clock, slices one at a time until the target is
// dealt, refused and part-dealt slices followed by their rest, and a task reloaded half way.
#include <unistd.h>

#include <set>

#include <boost/asio/error.hpp>
#include <boost/filesystem.hpp>

#include <gtest/gtest.h>

#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/task/trade/CTimeIntervalAlgorithmTrade.h"
#include "kit/LogCapture.h"
#include "kit/store/PersistFile.h"
#include "task/trade/TradeEndToEnd.h"

namespace zavodurez {
namespace {

const char kSoh = '\x01';

// Items joined by SOH.
std::string planOf(const std::vector<std::string>& items) {
    // The separator goes in front of every item but the first, so a plan built here never starts
    // or ends with one; rows that need a stray separator add it by hand. No items give an empty
    // string, which is how the plan of a task without a plan text is made.
    std::string plan;
    for (size_t i = 0; i < items.size(); ++i) plan += (i ? std::string(1, kSoh) : std::string()) + items[i];
    return plan;
}

// The plan of the worked example: four price bands, their volume bands, 0.5-1.5 %, 3/10/30 s.
std::vector<std::string> examplePlan() {
    // Price bands and volume bands pair up by position: 6077 with 6081, 6078 with 6082, and so on.
    // The two edges of 6086 are percentages and are read as 0.005 and 0.015. They split the
    // distance into three ranges, one for each of the waits 6088, 6089 and 6090, so a change to
    // the number of edges needs a matching change to the waits.
    return {"6077=10-10.5", "6078=10.5-11", "6079=11-11.5", "6080=11.5-12", "6081=100-500", "6082=200-800",
            "6083=300-1000", "6084=300-300", "6086=0.5-1.5", "6088=3", "6089=10", "6090=30"};
}

// No price type or fixed price is set here, so a price reaches these tests only as an argument of
// getOrderVolume. The volume tests pass an empty plan to that call because the trade already holds
// the bands it read before.
CCodeOrderParam planParam(const std::string& plan, int operation = OPT_BUY, int num = 100000) {
    CCodeOrderParam p;
    p.m_stock = tradetest::stockOf("SH", "600000");
    p.m_eOperationType = operation;
    p.m_nNum = num;
    p.m_strAlgoParam = plan;
    return p;
}

typedef std::vector<std::pair<double, double> > Prices;
typedef std::vector<std::pair<int, int> > Volumes;

TEST(TimeIntervalPlan, TheTagsReadIntoBandsInTagOrderAndEdgesAndWaitsInTextOrder) {
    const std::vector<std::string> example = examplePlan();
    const Prices examplePrices = {{10, 10.5}, {10.5, 11}, {11, 11.5}, {11.5, 12}};
    const Volumes exampleVolumes = {{100, 500}, {200, 800}, {300, 1000}, {300, 300}};
    struct Row {
        const char* what;
        std::string plan;
        Prices prices;
        Volumes volumes;
        std::vector<double> ratios, waits;
        // How often each of three error lines must appear. Fewer than four bands give a band error
        // even when the one band present is good. A split error means that the edge reader gave up
        // at an item it could not split, and an empty error that it ended without edges or waits.
        // With a leading separator it stops at the empty first item, so both lines appear; with a
        // trailing one the edges and waits are already stored and only the split error does.
        int bandErrors, splitErrors, emptyErrors;
    } rows[] = {
        {"the worked example", planOf(example), examplePrices, exampleVolumes, {0.005, 0.015}, {3, 10, 30}, 0, 0, 0},
        {"any item order",
         planOf({"6090=30", "6084=300-300", "6088=3", "6080=11.5-12", "6086=0.5-1.5", "6077=10-10.5", "6081=100-500",
                 "6079=11-11.5", "6089=10", "6083=300-1000", "6078=10.5-11", "6082=200-800"}),
         examplePrices, exampleVolumes, {0.005, 0.015}, {30, 3, 10}, 0, 0, 0},
        {"a repeated band replaces, repeated edges and waits append",
         planOf({"6077=1-2", "6077=10-10.5", "6078=10.5-11", "6079=11-11.5", "6080=11.5-12", "6081=100-500",
                 "6082=200-800", "6083=300-1000", "6084=300-300", "6086=0.5-1.5", "6086=2-3", "6088=3", "6088=4"}),
         examplePrices, exampleVolumes, {0.005, 0.015, 0.02, 0.03}, {3, 4}, 0, 0, 0},
        {"runs of separators count as one, other tags are ignored",
         std::string("6077==10--10.5") + kSoh + kSoh + "6081=100-500" + kSoh + "6085=7" + kSoh + "6087=1" + kSoh +
             "6086=0.5-1.5" + kSoh + "6088=3",
         {{10, 10.5}}, {{100, 500}}, {0.005, 0.015}, {3}, 1, 0, 0},
        {"a separator at the end stops the edge reader after everything",
         planOf(example) + kSoh, examplePrices, exampleVolumes, {0.005, 0.015}, {3, 10, 30}, 0, 1, 0},
        {"a separator at the start: the edge reader reads nothing", kSoh + planOf(example), examplePrices,
         exampleVolumes, {}, {}, 0, 1, 1},
        {"bad numbers are missing items", planOf({"6077=10-x", "6081=100", "6086=0.5", "6088=3"}), {}, {}, {}, {}, 1, 1, 1},
    };
    for (const Row& row : rows) {
        // Each row gets its own trace, log capture and trade. Repeated edges and waits append
        // within a plan, and the error counts are exact, so nothing may carry over from one row to
        // the next.
        SCOPED_TRACE(row.what);
        testkit::ScopedLogCapture log(utils::LOG_LEVEL_ERROR);
        CTimeIntervalAlgorithmTrade trade;
        // The bands and the edges are read by two separate passes over the same text, and they
        // differ in strictness. In the row of bad numbers the band reader drops both bands and
        // logs once, while the edge reader stops at 6086=0.5 and so never reaches the valid wait
        // 6088=3 behind it.
        trade.getOrderPriceAndVolumeInterval(planParam(row.plan));
        trade.getRatioAndTimeInterval(planParam(row.plan));
        EXPECT_EQ(row.prices, trade.priceIntervals());
        EXPECT_EQ(row.volumes, trade.volumeIntervals());
        // The size is asserted first because the loop indexes the trade's list by the row's
        // length. The edges are compared with a small tolerance, as a percentage divided down need
        // not give exactly the same double as the literal.
        ASSERT_EQ(row.ratios.size(), trade.ratios().size());
        for (size_t i = 0; i < row.ratios.size(); ++i) EXPECT_DOUBLE_EQ(row.ratios[i], trade.ratios()[i]);
        EXPECT_EQ(row.waits, trade.timeIntervals());
        EXPECT_EQ(row.bandErrors, log.count("price interval or volume interval size are wrong, check ccodeorderparam..."));
        EXPECT_EQ(row.splitErrors, log.count("boost::algorithm::split error..."));
        EXPECT_EQ(row.emptyErrors, log.count("m_vRatio or time interval are null..."));
    }
}

// At an order price of 10 the edges 0.01 and 0.02 lie at distances of 0.1 and 0.2. A distance of
// 0.15 therefore takes the middle wait, 20, and 0.1 itself already does too. Tiny shortfalls count
// as equal: 0.099995 is treated as 0.1, and -0.000009 as 0. A distance of -0.01 is truly negative
// and chooses nothing.
TEST(TimeIntervalPlan, TheWaitBandByDistanceWithEdgesInTheUpperBand) {
    const std::vector<double> ratios = {0.01, 0.02};
    const std::vector<double> waits = {10, 20, 30};
    struct Row {
        double distance;
        bool chosen;
        double wait;
    } rows[] = {{0, true, 10},     {0.05, true, 10}, {0.1, true, 20},      {0.15, true, 20},  {0.2, true, 30},
                {0.25, true, 30},  {-0.000009, true, 10}, {0.099995, true, 20}, {-0.01, false, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.distance);
        double wait = 0;
        EXPECT_EQ(row.chosen, chooseSliceWait(row.distance, 10.0, ratios, waits, wait));
        EXPECT_DOUBLE_EQ(row.wait, wait);
    }
    // The 7 is a marker: a failed choice must leave the caller's wait untouched. One edge with
    // three waits fails even for distance 0, which the first edge alone could have placed.
    double wait = 7;
    EXPECT_FALSE(chooseSliceWait(0, 10.0, {0.01}, waits, wait)) << "a short plan chooses nothing";
    EXPECT_DOUBLE_EQ(7, wait);
}

// SH 600000 trades in lots of 100.
class TimeIntervalVolumeTest : public tradetest::TradeFixture {
protected:
    // The volumes of `draws` slices of a band for the price, each from a fresh remainder.
    std::set<int> draws(const std::string& prices, const std::string& volumes, double price, int count) {
        std::set<int> seen;
        CTimeIntervalAlgorithmTrade trade;
        trade.getOrderPriceAndVolumeInterval(planParam(planOf({"6077=" + prices, "6081=" + volumes})));
        for (int i = 0; i < count; ++i) {
            // The remainder is set again before each draw because getOrderVolume takes what it
            // returns off it, and a shrinking remainder would cap later draws and add volumes that
            // do not belong to the band.
            trade.setRemainNum(100000);
            seen.insert(trade.getOrderVolume(planParam(""), price));
        }
        return seen;
    }
};

// For a ranged band the low end is rounded up to whole lots and the high end down: 150-420 becomes
// 2 to 4 lots, so 200, 300 or 400. With 150-180 that gives 2 and 1, and the upper count is lifted
// to 2. A band with equal ends is rounded down instead, 350 to 300, but never below one lot, so 50
// gives 100. A price of 10.50002 is already outside a band that ends at 10.5.
TEST_F(TimeIntervalVolumeTest, SlicesAreWholeUnitsOfTheBandThatHoldsTheOrderPrice) {
    struct Row {
        const char* what;
        std::string prices, volumes;
        double price;
        std::set<int> volumesSeen;
    } rows[] = {
        {"a band's high belongs to it", "10-10.5", "150-420", 10.5, {200, 300, 400}},
        {"its low does not", "10-10.5", "150-420", 10.0, {-1}},
        {"above the high", "10-10.5", "150-420", 10.50002, {-1}},
        {"the upper count is raised to the lower one", "10-10.5", "150-180", 10.2, {200}},
        {"a fixed band", "10-10.5", "300-300", 10.2, {300}},
        {"a fixed band rounded down to the unit", "10-10.5", "350-350", 10.2, {300}},
        {"a fixed band below the unit is one unit", "10-10.5", "50-50", 10.2, {100}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // 200 draws of three values: each shows up unless the draw is broken.
        EXPECT_EQ(row.volumesSeen, draws(row.prices, row.volumes, row.price, 200));
    }

    // The worked example's bands: 10.8 in band 2, 11.7 exactly 300, 10 and 12.5 in none.
    CTimeIntervalAlgorithmTrade trade;
    trade.getOrderPriceAndVolumeInterval(planParam(planOf(examplePlan())));
    // Neighbouring bands share an edge, and the lower band owns it: 10.5 draws from 100-500, not
    // from 200-800. The low end of the first band, 10.0, has no band below it and so gives -1, as
    // does 12.5 above the last.
    const std::pair<double, std::set<int> > prices[] = {
        {10.8, {200, 300, 400, 500, 600, 700, 800}}, {11.7, {300}}, {10.0, {-1}}, {12.5, {-1}}, {10.5, {100, 200, 300, 400, 500}}};
    for (const auto& entry : prices) {
        SCOPED_TRACE(entry.first);
        std::set<int> seen;
        for (int i = 0; i < 400; ++i) {
            // 400 draws from 200-800 average about 500 and would use up some 200000, twice this
            // remainder, so it is renewed for each draw.
            trade.setRemainNum(100000);
            seen.insert(trade.getOrderVolume(planParam(""), entry.first));
        }
        EXPECT_EQ(entry.second, seen);
    }
}

// The band asks for 300 each time, and the remainder limits it. From 700 come 300, 300 and then
// the last 100. From 250 comes 200, the whole lots that fit; the 50 left over is sent by a sell
// but stays in the remainder of a buy. The final call of each row expects 0, which shows that an
// exhausted trade keeps returning nothing.
TEST_F(TimeIntervalVolumeTest, TheLastSlicesTakeWholeUnitsOfTheRestAndOnlyASellItsOddLot) {
    struct Row {
        const char* what;
        int operation;
        int remain;
        std::vector<int> slices;
        int left;
    } rows[] = {
        {"a rest of whole units", OPT_BUY, 700, {300, 300, 100, 0}, 0},
        {"a buy leaves an odd lot", OPT_BUY, 250, {200, 0, 0}, 50},
        {"a sell sends its odd lot last", OPT_SELL, 250, {200, 50, 0}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CTimeIntervalAlgorithmTrade trade;
        trade.getOrderPriceAndVolumeInterval(planParam(planOf({"6077=10-10.5", "6081=300-300"})));
        trade.setRemainNum(row.remain);
        std::vector<int> slices;
        for (size_t i = 0; i < row.slices.size(); ++i)
            slices.push_back(trade.getOrderVolume(planParam("", row.operation), 10.2));
        EXPECT_EQ(row.slices, slices);
        EXPECT_EQ(row.left, trade.remainNum());
    }
    // The two empty results differ: 0 means the remainder has nothing that can be ordered, -1 that
    // no band holds the price. The second must leave the remainder as it was, so that the volume
    // can still be sliced when the price comes back.
    CTimeIntervalAlgorithmTrade outside;
    outside.getOrderPriceAndVolumeInterval(planParam(planOf({"6077=10-10.5", "6081=300-300"})));
    outside.setRemainNum(500);
    EXPECT_EQ(-1, outside.getOrderVolume(planParam(""), 11.0));
    EXPECT_EQ(500, outside.remainNum()) << "a price outside the bands takes nothing";
}

class TimeIntervalTradeTest : public tradetest::TradeEndToEndFixture {
protected:
    // A buy of SH 600000 sliced by the plan, on a funded account.
    CCodeOrderParamPtr buy(int num, const std::vector<std::string>& plan) {
        // The account is funded once and then shared by all tasks of a test, so a second call to
        // buy does not set it up again.
        if (!m_account) m_account = fundedStore("T1", 100000)->getAccountInfo();
        CCodeOrderParamPtr param = tradetest::makeParam(m_account, "SH", "600000", OPT_BUY, num);
        param->m_strAlgoParam = planOf(plan);
        return param;
    }
    // A buy at the fixed price 10.1 (band 2 of the worked example).
    CCodeOrderParamPtr fixedBuy(int num) {
        // The fixed price picks the volume band and is the base of the distance; the order itself
        // still goes out at the last price of the quote.
        CCodeOrderParamPtr param = buy(num, examplePlan());
        param->m_ePriceType = PRICE_TYPE_FIX;
        param->m_dFixPrice = 10.1;
        return param;
    }
    TaskImpPtr start(const CCodeOrderParamPtr& param) {
        return runTask(param, ORDER_TYPE_TIME_SLICED, TRADE_PLATFORM_TIME_SLICED);
    }
    // An ask volume of 0 sets no cap, so a slice is filled whole. A positive one limits the fill:
    // with 100 on offer, a slice of 300 deals 100 and rests with 200.
    void quote(double last, double ask, int askVolume = 0) { publish(last, "09:30:45", ask, askVolume); }
    void advance(int ms) {
        m_clock->advance(ms);
        settle();
    }
    // The result is null when the task runs some other kind of trade, so callers assert it before
    // use.
    boost::shared_ptr<CTimeIntervalAlgorithmTrade> sliced(const TaskImpPtr& task) {
        return boost::dynamic_pointer_cast<CTimeIntervalAlgorithmTrade>(tradeOf(task));
    }
    // The first live order is enough, because the trade has at most one slice out at a time. Null
    // means that none is resting.
    COrderInfoPtr liveOrder(const TaskImpPtr& task) const {
        const COrderInfoVec live = liveOrdersOf(task);
        return live.empty() ? COrderInfoPtr() : live.front();
    }

    // Empty until buy has run once. Code that reads it directly, such as the error table of the
    // fatal error test, must build its parameter first.
    CAccountInfoPtr m_account;
};

TEST_F(TimeIntervalTradeTest, SlicesOfTheBandOneAtATimeWithTheWaitOfTheDistanceUntilDealt) {
    // A fixed order price of 10.1 with the last price at 10: 0.1 from the order price, between
    // 0.5 % (0.0505) and 1.5 % (0.1515) of it: 10 s between slices.
    CCodeOrderParamPtr param = fixedBuy(1000);
    TaskImpPtr task = start(param);
    ASSERT_TRUE(task);
    boost::shared_ptr<CTimeIntervalAlgorithmTrade> trade = sliced(task);
    ASSERT_TRUE(trade);
    const CTaskDetailPtr record = task->getTaskDetail();
    ASSERT_EQ(TASK_STATUS_RUNNING, record->m_eStatus);
    // Starting the task orders nothing by itself; the first slice waits for a quote.
    EXPECT_TRUE(m_broker->orders().empty());

    quote(10.0, 10.0);
    std::vector<int> volumes = orderedVolumes();
    ASSERT_EQ(1u, volumes.size());
    EXPECT_GE(volumes[0], 100);
    EXPECT_LE(volumes[0], 500);
    EXPECT_EQ(0, volumes[0] % 100);
    EXPECT_DOUBLE_EQ(10.0, boost::dynamic_pointer_cast<COrderInfo>(m_broker->orders()[0])->m_dPrice);
    EXPECT_DOUBLE_EQ(10.0, trade->waitTime());

    // Filled at once; quotes meanwhile place nothing; the next slice 10 s after the fill.
    quote(10.0, 10.0);
    // The two steps pin the pause to the millisecond: nothing at 9.999 s, the slice at 10 s.
    advance(9999);
    EXPECT_EQ(1u, m_broker->orders().size());
    advance(1);
    ASSERT_EQ(2u, m_broker->orders().size());

    // A slice is at least 100, so 1000 takes ten slices at most and two are already out. Twenty
    // rounds are ample, and the bound keeps a stuck task from hanging the test.
    for (int i = 0; i < 20 && record->m_eStatus != TASK_STATUS_COMPLETED; ++i) advance(10000);
    EXPECT_EQ(TASK_STATUS_COMPLETED, record->m_eStatus);
    EXPECT_EQ(1000, record->m_nBusinessNum);
    int total = 0;
    for (int volume : orderedVolumes()) {
        EXPECT_EQ(0, volume % 100);
        total += volume;
    }
    EXPECT_EQ(1000, total) << "nothing ordered beyond the target";
}

TEST_F(TimeIntervalTradeTest, ARefusedSliceAndOneCancelledPartDealtAreFollowedByTheRest) {
    // Slices of 300 at 10.0 (band 1), the order price the last price: band 0's 2.9 s, 2 s whole.
    CCodeOrderParamPtr param =
        buy(1000, {"6077=9.5-10.5", "6081=300-300", "6086=0.5-1.5", "6088=2.9", "6089=10", "6090=30"});
    TaskImpPtr task = start(param);
    ASSERT_TRUE(task);
    const CTaskDetailPtr record = task->getTaskDetail();

    host::BrokerSimulator::ScriptedAnswer refusal;
    refusal.error = utils::YVError(host::BROKER_SIM_REFUSED, "可用资金不足");
    // The answer must be scripted before the quote, since the quote sends the order at once. It
    // serves one order only, so the next slice is accepted.
    m_broker->scriptOrder(refusal);
    quote(10.0, 10.0);
    // The simulator's list holds requests, refused ones included, so the refused 300 counts here
    // although nothing of it was dealt.
    ASSERT_EQ(std::vector<int>({300}), orderedVolumes());
    EXPECT_EQ("可用资金不足", record->m_strMsg);
    advance(1999);
    EXPECT_EQ(1u, m_broker->orders().size());
    advance(1);
    ASSERT_EQ(std::vector<int>({300, 300}), orderedVolumes()) << "the whole target is left after the refusal";
    EXPECT_EQ(300, record->m_nBusinessNum);

    // The third slice meets 100 on offer and rests with 200; cancelled, its 200 go back.
    quote(10.0, 10.0, 100);
    advance(2000);
    ASSERT_EQ(3u, m_broker->orders().size());
    EXPECT_EQ(400, record->m_nBusinessNum);
    const COrderInfoPtr resting = liveOrder(task);
    ASSERT_TRUE(resting);
    bool cancelled = false;
    // The callback writes to a local by reference, so the queues are settled before the flag is
    // read and while it still exists.
    task->cancel_async(resting, [&cancelled](const IDataPtr&, const utils::YVError& e) { cancelled = e.isSuccess(); });
    settle();
    ASSERT_TRUE(cancelled);
    // This quote lifts the cap of 100, so the next slice can be filled whole.
    quote(10.0, 10.0);
    advance(2000);
    ASSERT_EQ(std::vector<int>({300, 300, 300, 300}), orderedVolumes());
    for (int i = 0; i < 5 && record->m_eStatus != TASK_STATUS_COMPLETED; ++i) advance(2000);
    EXPECT_EQ(TASK_STATUS_COMPLETED, record->m_eStatus);
    EXPECT_EQ(1000, record->m_nBusinessNum);
    // Five requests of 300 add up to 1500 while only 1000 is dealt: 0 from the refused one, 300,
    // then 100 from the cancelled one, 300 and 300.
    EXPECT_EQ(std::vector<int>({300, 300, 300, 300, 300}), orderedVolumes());
}

TEST_F(TimeIntervalTradeTest, ATimerErrorArmsTheWaitAgainAndIsLoggedOnce) {
    // Slices draw 100 to 500: two of them never reach 2000, so a third always follows.
    TaskImpPtr task = start(fixedBuy(2000));
    ASSERT_TRUE(task);
    boost::shared_ptr<CTimeIntervalAlgorithmTrade> trade = sliced(task);
    ASSERT_TRUE(trade);
    quote(10.0, 10.0);
    ASSERT_EQ(1u, m_broker->orders().size());
    // The capture starts after the first slice, so the count covers only the two errors passed in
    // below.
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_ERROR);
    // Two failed waits of the pause: each armed again, one line.
    const boost::system::error_code failed = boost::asio::error::make_error_code(boost::asio::error::timed_out);
    trade->onHandleNextOrder(failed);
    trade->onHandleNextOrder(failed);
    EXPECT_EQ(1, log.count("timer error..."));
    advance(10000);
    // Several waits are now pending for the same pause and fall due together. Exactly two orders
    // shows that only one of them sends a slice.
    EXPECT_EQ(2u, m_broker->orders().size()) << "the pause ends once, whichever of its waits fires";
    advance(10000);
    EXPECT_EQ(3u, m_broker->orders().size());
}

TEST_F(TimeIntervalTradeTest, AFatalOrderErrorStopsTheTaskWithItsText) {
    // The style is a process-wide flag, so it is saved here and put back at the end. The
    // threadsafe style runs the statement in a newly started copy of the test program. That copy
    // reports only through its exit code, so all conditions are folded into one value, and as
    // _exit runs no destructors, the install directory is removed by hand first. Moving 30 s, past
    // the 10 s pause, shows that no second slice follows the fatal error.
    const std::string style = ::testing::FLAGS_gtest_death_test_style;
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The error tables are read once per process: the stop is shown in a fresh one.
    EXPECT_EXIT(
        {
            CCodeOrderParamPtr param = fixedBuy(1000);
            m_install.write("Error.lua", "g_trade_fatal_errors = { [" + std::to_string(m_account->m_nPlatformId) +
                                             "] = { [" + std::to_string(host::BROKER_SIM_REFUSED) + "] = \"fatal\" } }\n");
            TaskImpPtr task = start(param);
            host::BrokerSimulator::ScriptedAnswer refusal;
            refusal.error = utils::YVError(host::BROKER_SIM_REFUSED, "资金账号已冻结");
            m_broker->scriptOrder(refusal);
            quote(10.0, 10.0);
            advance(30000);
            const CTaskDetailPtr record = task ? task->getTaskDetail() : CTaskDetailPtr();
            const bool stopped = record && record->m_eStatus == TASK_STATUS_STOPPED &&
                                 record->m_strMsg == "资金账号已冻结" && m_broker->orders().size() == 1u;
            boost::filesystem::remove_all(m_install.dir().root());
            _exit(stopped ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    ::testing::FLAGS_gtest_death_test_style = style;
}

TEST_F(TimeIntervalTradeTest, HeldSlicesSayWhyAndAPlanWithoutAccountOrTextIsRefused) {
    CCodeOrderParamPtr param = fixedBuy(1000);
    TaskImpPtr task = start(param);
    ASSERT_TRUE(task);
    const CTaskDetailPtr record = task->getTaskDetail();
    const std::string tag = paramLogTag(*param);
    quote(10.2, 10.2);
    EXPECT_EQ(tag + " 最新价 10.2 高于委托价格 10.1，暂缓报单!", record->m_strMsg);
    quote(0.0, 10.2);
    EXPECT_EQ(tag + " 最新价非法，暂缓报单", record->m_strMsg);
    EXPECT_TRUE(m_broker->orders().empty());
    // The buy has to stop before the sell is tried: the quote of 9.5 lies below its 10.1, so it
    // would order and break the check for no orders at the end.
    task->dispatch(tasktest::makeOp(TASK_OP_STOP));
    settle();

    CCodeOrderParamPtr outside = buy(1000, examplePlan());
    outside->m_eOperationType = OPT_SELL;
    outside->m_ePriceType = PRICE_TYPE_FIX;
    outside->m_dFixPrice = 9.0;
    TaskImpPtr seller = start(outside);
    ASSERT_TRUE(seller);
    // 9.5 is acceptable to a sell at 9, so the price check passes and the bands decide: they start
    // above 10, and 9 is in none of them.
    quote(9.5, 9.5);
    EXPECT_EQ("委托价格9不在四档价格范围，暂缓报单!", seller->getTaskDetail()->m_strMsg);
    // Now both reasons to hold apply, since 9 is still outside the bands. The message shows that
    // the last price is checked before the bands.
    quote(8.9, 8.9);
    EXPECT_EQ(paramLogTag(*outside) + " 最新价 8.9 低于委托价格 9!，暂缓报单", seller->getTaskDetail()->m_strMsg);
    EXPECT_TRUE(m_broker->orders().empty());

    CCodeOrderParamPtr planless = buy(1000, {});
    TaskImpPtr refused = start(planless);
    ASSERT_TRUE(refused);
    EXPECT_EQ("运行参数为空", refused->getTaskDetail()->m_strMsg);
    EXPECT_NE(TASK_STATUS_RUNNING, refused->getTaskDetail()->m_eStatus);
}

TEST_F(TimeIntervalTradeTest, AReloadedTaskContinuesFromWhatWasDealtAndOrdersNothingTwice) {
    testkit::PersistFile file;
    CCodeOrderParamPtr param =
        buy(900, {"6077=9.5-10.5", "6081=300-300", "6086=0.5-1.5", "6088=5", "6089=10", "6090=30"});
    TaskImpPtr task = start(param);
    ASSERT_TRUE(task);
    // The id is the only link to the task after the reload, which creates a new object.
    const int id = task->getTaskDetail()->m_nTaskId;
    quote(10.0, 10.0);
    ASSERT_EQ(std::vector<int>({300}), orderedVolumes());
    ASSERT_EQ(300, task->getTaskDetail()->m_nBusinessNum);

    // A new process on the same file, within the first pause.
    m_root->flushQueues();
    m_root->stopFlushing();
    m_root->removeAll();
    m_clock->advance(0);
    file.restart();
    m_root->load({});
    TaskImpPtr back = m_root->getTaskById(id);
    ASSERT_TRUE(back);
    ASSERT_NE(task, back);
    tasktest::linkedTasks().push_back(back);
    const CTaskDetailPtr record = back->getTaskDetail();
    ASSERT_EQ(1u, record->m_orders.size());
    // The host brings the task's orders up to date from the account and starts it again.
    back->onAccountInited(m_account);
    back->dispatch(tasktest::makeOp(TASK_OP_RUN));
    m_clock->advance(0);
    settle();
    ASSERT_EQ(TASK_STATUS_RUNNING, record->m_eStatus);
    boost::shared_ptr<CTimeIntervalAlgorithmTrade> trade = sliced(back);
    ASSERT_TRUE(trade);
    // Its first slice goes out at once at the broker's last quote, and is recognised when filled.
    EXPECT_EQ(std::vector<int>({300, 300}), orderedVolumes()) << "the reloaded trade slices the rest";
    // 300 from before the reload plus 300 from the new slice. The fill has to be matched to that
    // slice, or sliceOut would stay true and the last 300 would never be sent.
    EXPECT_EQ(600, trade->dealtNum());
    EXPECT_FALSE(trade->sliceOut());
    for (int i = 0; i < 5 && record->m_eStatus != TASK_STATUS_COMPLETED; ++i) advance(5000);
    EXPECT_EQ(TASK_STATUS_COMPLETED, record->m_eStatus);
    EXPECT_EQ(900, record->m_nBusinessNum);
    // 30 s is the longest wait in the plan, so any timer left over from the finished task would
    // have fired by now.
    advance(30000);
    EXPECT_EQ(std::vector<int>({300, 300, 300}), orderedVolumes()) << "nothing ordered twice";
}

}  // namespace
}  // namespace zavodurez
