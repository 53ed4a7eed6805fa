// The trade logics under the threads they meet in service: the broker's quotes on its own
// (the gateway's) thread, its order and deal pushes handed to the data centre by a host thread,
// timers and handlers on the strand polled by two I/O threads while the scripted clock moves,
// and a pause and resume from the host. Meant for the ThreadSanitizer tree as much as for the
// normal one (scripts/tsan.sh TradeLogicThreads); each logic adds one case to the suite.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "task/trade/TradeEndToEnd.h"

namespace zavodurez {
namespace {

// Scripted milliseconds per step of the clock thread, and the most steps a run takes.
const int kStepMs = 10;
const int kMaxSteps = 3000;
// Steps whose quotes wander around the trigger before the market fills everything.
const int kWanderingSteps = 300;

class TradeLogicThreadsTest : public tradetest::TradeEndToEndFixture {
protected:
    void SetUp() override {
        TradeEndToEndFixture::SetUp();
        // The broker's pushes wait for the host thread instead of entering the core on its worker.
        m_broker->stop();
        m_broker = boost::make_shared<host::BrokerSimulator>([this](const std::string& key, IDataPtr record) {
            std::lock_guard<std::mutex> lock(m_pushMutex);
            m_pushes.emplace_back(key, record);
            m_pushReady.notify_one();
        });
        m_broker->setNow(utils::d8_datetimeToSecond(20260302, 93045));
        m_broker->start();
        m_core->setPrimitive(m_broker);
    }

    // Account A1 trading SH 600000 and 600036 in orders of at most 200.
    CAccountInfoPtr fund() {
        CAccountDataPtr store = fundedStore("A1", 200);
        tradeInstrument(store, "600036", 200);
        return store->getAccountInfo();
    }
    // A buy of `num` in orders of 200 every 100 ms, cancelled 300 ms after its order time when
    // the market left it, remainders re-ordered.
    CCodeOrderParamPtr busyBuy(const CAccountInfoPtr& account, const std::string& code, int num) {
        CCodeOrderParamPtr p = tradetest::makeParam(account, "SH", code, OPT_BUY, num);
        p->m_dOrderInterval = 0.1;
        p->m_dCancelInterval = 0.3;
        p->m_eUnfilledPriceType = PRICE_TYPE_LATEST;
        p->m_eVolumeType = VOLUME_TYPE_REMAIN;
        return p;
    }
    // The gateway's quote of the code at step i: first around 10.00 (short of an upward trigger
    // there, then past it, filling a lot at a time, then leaving the orders), then one that
    // fills all. Whole lots only: an odd remainder could never be ordered.
    static CPriceDataPtr wanderingQuote(const std::string& code, int i) {
        const double base = code == "600000" ? 10.0 : 20.0;
        const double lasts[] = {base - 0.01, base + 0.01, base + 0.3, base + 0.02};
        const bool filling = i >= kWanderingSteps;
        const double last = filling ? base + 0.05 : lasts[i % 4];
        CPriceDataPtr q = tradetest::ladderQuote("SH", code, last);
        q->m_dAskPrice1 = filling ? base : last + 0.01;
        q->m_nAskVolume1 = filling ? 0 : 100;
        q->m_strUpdateTime = "09:30:45";
        return q;
    }

    // Runs the task under the threads until it has ended (or the steps run out), then stops
    // every thread. At each step of the clock the gateway sends wanderingQuote of each code; the
    // host pauses the task at step `pauseAtStep` and resumes it a hundred steps later; the clock
    // moves on once the step's quotes are matched and both I/O threads found the strand idle.
    void runThreaded(const TaskImpPtr& task, const std::vector<std::string>& codes, int pauseAtStep) {
        std::atomic<bool> stop(false);
        std::atomic<int> step(0);
        std::atomic<long> idlePasses(0);
        std::atomic<int> quotedStep(-1);
        std::vector<std::thread> io;
        for (int i = 0; i < 2; ++i)
            io.emplace_back([&]() {
                while (!stop.load()) {
                    if (testkit::TestClock::runStrand() != 0) continue;
                    ++idlePasses;
                    std::this_thread::yield();
                }
            });
        std::thread gateway([&]() {
            int sent = -1;
            while (!stop.load()) {
                const int now = step.load();
                if (now == sent) {
                    std::this_thread::yield();
                    continue;
                }
                sent = now;
                for (const std::string& code : codes) m_broker->publishQuote(wanderingQuote(code, now));
                m_broker->drain();
                quotedStep = now;
            }
        });
        std::thread host([&]() {
            bool paused = false;
            bool resumed = false;
            while (!stop.load()) {
                std::unique_lock<std::mutex> lock(m_pushMutex);
                m_pushReady.wait_for(lock, std::chrono::milliseconds(1), [&]() { return !m_pushes.empty(); });
                std::deque<std::pair<std::string, IDataPtr>> batch;
                batch.swap(m_pushes);
                lock.unlock();
                for (const auto& push : batch) m_core->getDataCenter()->updateData(push.first, push.second);
                if (!paused && step.load() >= pauseAtStep) {
                    task->dispatch(tasktest::makeOp(TASK_OP_PAUSE));
                    paused = true;
                } else if (paused && !resumed && step.load() >= pauseAtStep + 100) {
                    task->dispatch(tasktest::makeOp(TASK_OP_RESUME));
                    resumed = true;
                }
            }
        });
        // The clock thread: the test's own, until the task has ended.
        while (step.load() < kMaxSteps && !task->isFinished()) {
            utils::advanceTestTime(kStepMs);
            const int now = ++step;
            while (quotedStep.load() < now) std::this_thread::yield();
            const long seen = idlePasses.load();
            while (idlePasses.load() < seen + 2) std::this_thread::yield();
        }
        stop = true;
        gateway.join();
        host.join();
        for (std::thread& t : io) t.join();
        m_broker->drain();
        for (const auto& push : m_pushes) m_core->getDataCenter()->updateData(push.first, push.second);
        m_pushes.clear();
        settle();
    }

    std::mutex m_pushMutex;
    std::condition_variable m_pushReady;
    std::deque<std::pair<std::string, IDataPtr>> m_pushes;
};

TEST_F(TradeLogicThreadsTest, PriceTriggeredTrade) {
    CCodeOrderParamPtr param = busyBuy(fund(), "600000", 1000);
    param->m_eTriggerType = TRIGGER_UP;
    param->m_dTriggerPrice = 10.0;
    TaskImpPtr task = runTask(param, ORDER_TYPE_ALGORITHM);
    ASSERT_TRUE(task);
    ASSERT_TRUE(boost::dynamic_pointer_cast<CAlgorithmTrade>(tradeOf(task)));
    runThreaded(task, {"600000"}, 50);
    EXPECT_EQ(TASK_STATUS_COMPLETED, task->getTaskDetail()->m_eStatus);
    EXPECT_EQ(1000, task->getTaskDetail()->m_nBusinessNum);
}

TEST_F(TradeLogicThreadsTest, BasketPriceTriggeredTrade) {
    const CAccountInfoPtr account = fund();
    CCodeOrderParamPtr a = busyBuy(account, "600000", 1000);
    a->m_eMITType = TRIGGER_UP;
    a->m_dMITPrice = 10.0;
    TaskImpPtr task = runBasket({a, busyBuy(account, "600036", 500)}, ORDER_TYPE_ALGORITHM);
    ASSERT_TRUE(task);
    ASSERT_TRUE(boost::dynamic_pointer_cast<CBatchAlgorithmTrade>(tradeOf(task)));
    runThreaded(task, {"600000", "600036"}, 50);
    EXPECT_EQ(TASK_STATUS_COMPLETED, task->getTaskDetail()->m_eStatus);
    EXPECT_EQ(1500, task->getTaskDetail()->m_nBusinessNum);
}

}  // namespace
}  // namespace zavodurez
