// The time-interval trade on the threads it meets in service: its next-slice waits and the
// task's strand on the RPC engine's I/O threads, quotes handed to it on a gateway thread, and
// the broker's order and deal pushes on the broker's own thread, while a host thread keeps the
// market moving; the target is dealt in slices, each one out at a time. Run under
// ThreadSanitizer by scripts/tsan.sh.
#include <atomic>
#include <future>
#include <thread>

#include <boost/asio/executor_work_guard.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/task/trade/CTimeIntervalAlgorithmTrade.h"
#include "task/trade/TradeEndToEnd.h"
#include "wirelay/RPCEngine.h"

namespace zavodurez {
namespace {

class TimeIntervalTradeThreadsTest : public tradetest::TradeEndToEndFixture {};

TEST_F(TimeIntervalTradeThreadsTest, SlicesGoOutOneAtATimeWhateverThreadRunsTheirHandlers) {
    const int kTarget = 2000;
    CCodeOrderParamPtr param =
        tradetest::makeParam(fundedStore("TS1", 100000)->getAccountInfo(), "SH", "600000", OPT_BUY, kTarget);
    // Slices of 100 to 300, no pause between them.
    param->m_strAlgoParam =
        "6077=9.5-10.5\x01" "6081=100-300\x01" "6086=0.5-1.5\x01" "6088=0\x01" "6089=0\x01" "6090=0";
    // Real waits from here on, served by the I/O threads once they run.
    utils::clearTestTime();
    TaskImpPtr task = runTask(param, ORDER_TYPE_TIME_SLICED, TRADE_PLATFORM_TIME_SLICED);
    ASSERT_TRUE(task);
    std::promise<void> completed;
    std::atomic<bool> signalled(false);
    auto connection = task->sigComplete.connect([&](CTaskDetailPtr) {
        if (!signalled.exchange(true)) completed.set_value();
    });
    boost::asio::io_context& io = net::RPCEngine::instance()->getIOService();
    if (io.stopped()) io.restart();
    auto work = boost::asio::make_work_guard(io);
    std::vector<std::thread> ioThreads;
    for (int i = 0; i < 2; ++i) ioThreads.emplace_back([&io]() { io.run(); });

    std::atomic<bool> done(false);
    auto quote = [](double ask) {
        CPriceDataPtr q = tradetest::ladderQuote("SH", "600000", 10.0);
        q->m_dAskPrice1 = ask;
        q->m_nAskVolume1 = 0;
        q->m_strUpdateTime = "09:30:45";
        return q;
    };
    // Bounded loops: they stop at the task's end or after their rounds.
    std::thread gateway([&]() {
        for (int i = 0; i < 200000 && !done.load(); ++i) {
            m_broker->deliverQuote(quote(10.0));
            std::this_thread::yield();
        }
    });
    std::thread host([&]() {
        for (int i = 0; i < 200000 && !done.load(); ++i) {
            m_broker->publishQuote(quote(10.0));
            m_broker->drain();
        }
    });
    const bool finished = completed.get_future().wait_for(std::chrono::seconds(120)) == std::future_status::ready;
    done.store(true);
    gateway.join();
    host.join();
    m_broker->drain();
    work.reset();
    io.stop();
    for (std::thread& t : ioThreads) t.join();
    testkit::TestClock::runStrand();
    connection.disconnect();

    ASSERT_TRUE(finished) << "the task did not complete";
    EXPECT_EQ(kTarget, task->getTaskDetail()->m_nBusinessNum);
    int ordered = 0;
    for (const IDataPtr& request : m_broker->orders()) {
        COrderInfoPtr order = boost::dynamic_pointer_cast<COrderInfo>(request);
        ASSERT_TRUE(order);
        EXPECT_EQ(0, order->m_nOrderNum % 100);
        EXPECT_LE(order->m_nOrderNum, 300);
        ordered += order->m_nOrderNum;
    }
    EXPECT_EQ(kTarget, ordered) << "one slice out at a time: nothing beyond the target";
}

}  // namespace
}  // namespace zavodurez
