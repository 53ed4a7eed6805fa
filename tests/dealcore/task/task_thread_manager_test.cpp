/*
 * Drives the thread pool with bodies that block until the test releases them, which holds the pool
 * in a known state while its counts, queue texts and log lines are checked. addRunnable() either
 * starts a body or queues it; a queued body hears how many wait ahead of it, then again as the
 * queue moves. The Board records starts, ends and texts under one mutex, and tests wait on it
 * before they compare. The bodies point to their board, so it has to outlive them, and a blocked
 * body has to be released before the pool can be destroyed.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Dealcore/base/task/TaskThreadManager.h"
#include "kit/LogCapture.h"
#include "support/Wait.h"
#include "toolbox/Configuration.h"

using namespace zavodurez;
using namespace zavodurez::testkit;

namespace {

// Bodies that block until the test releases them, and what they and the queue texts showed.
// Every wait is on a condition; the bound only ends a broken test.
class Board {
public:
    // The name is copied into the closure, but the board is held by plain pointer. Start and end
    // are recorded inside the body, so waitEnded() can return before the pool's worker has done
    // its own work after the body.
    TaskThreadManager::RunFunc body(const std::string& name) {
        return [this, name] {
            std::unique_lock<std::mutex> lk(m_mutex);
            m_started.push_back(name);
            // Keeps the peak, so that a brief excess over the bound is still seen at the end of a
            // test.
            if (++m_running > m_maxRunning) m_maxRunning = m_running;
            m_cv.notify_all();
            // Waiting gives up the mutex, so other bodies can start meanwhile. A name released
            // before its body starts passes straight through.
            m_cv.wait(lk, [&] { return m_released.count(name) != 0; });
            --m_running;
            m_ended.push_back(name);
            m_cv.notify_all();
        };
    }
    TaskThreadManager::NotifyFunc notify(const std::string& name) {
        return [this, name](const std::string& text) {
            std::lock_guard<std::mutex> lk(m_mutex);
            m_texts[name].push_back(text);
        };
    }
    // A release is remembered and repeating it changes nothing. All waiters are woken because they
    // share one condition variable with different conditions; waking a single one could pick a
    // thread whose condition is still false.
    void release(const std::string& name) {
        std::lock_guard<std::mutex> lk(m_mutex);
        m_released.insert({name, true});
        m_cv.notify_all();
    }
    bool waitStarted(const std::string& name) {
        return waitFor([&] { return contains(m_started, name); });
    }
    bool waitEnded(const std::string& name) {
        return waitFor([&] { return contains(m_ended, name); });
    }
    std::vector<std::string> started() {
        std::lock_guard<std::mutex> lk(m_mutex);
        return m_started;
    }
    // An unknown name yields an empty list, so a body that was never told anything compares equal
    // to Texts().
    std::vector<std::string> texts(const std::string& name) {
        std::lock_guard<std::mutex> lk(m_mutex);
        return m_texts[name];
    }
    int maxRunning() {
        std::lock_guard<std::mutex> lk(m_mutex);
        return m_maxRunning;
    }

private:
    // The caller must hold m_mutex; waitFor() does so whenever it evaluates its condition.
    static bool contains(const std::vector<std::string>& v, const std::string& name) {
        for (const std::string& s : v)
            if (s == name) return true;
        return false;
    }
    // The condition runs with m_mutex held, so it must read the members directly: started() or
    // texts() would lock the same non-recursive mutex again. The result is false if the condition
    // still fails after ten seconds.
    template <class Pred>
    bool waitFor(Pred pred) {
        std::unique_lock<std::mutex> lk(m_mutex);
        return m_cv.wait_for(lk, std::chrono::seconds(10), pred);
    }

    // Guards all the members below; bodies and texts may arrive on different threads.
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<std::string> m_started, m_ended;
    // Only the presence of a name counts, the value is not read.
    std::map<std::string, bool> m_released;
    std::map<std::string, std::vector<std::string> > m_texts;
    int m_running = 0;
    int m_maxRunning = 0;
};

// The number counts waiting bodies only. With "a" and "b" running, "c" is told 0 although two
// bodies are busy.
std::string queueText(int ahead) {
    return "任务排队等待执行, 前面还有" + std::to_string(ahead) + "个任务在等待中";
}

typedef std::vector<std::string> Texts;

}  // namespace

TEST(TaskThreadManager, QueuedBodiesAreToldTheirPlaceAndStartInOrder) {
    // Declared before the inner block, so it still captures while the pool's destructor joins the
    // workers. The log is counted after that block, when the last end lines have been written.
    ScopedLogCapture log(utils::LOG_LEVEL_INFO);
    Board board;
    {
        TaskThreadManager pool(2, 1);
        pool.init();
        std::map<std::string, int> ids;
        for (const char* name : {"a", "b", "c", "d", "e"}) {
            bool started = false;
            ids[name] = pool.addRunnable(board.body(name), board.notify(name), started);
            // Ids count up from 1, so with a bound of two the ids 1 and 2 start and 3 to 5 wait.
            EXPECT_EQ(started, ids[name] <= 2) << name;
        }
        EXPECT_EQ(ids["a"], 1);
        EXPECT_EQ(ids["e"], 5);
        ASSERT_TRUE(board.waitStarted("a") && board.waitStarted("b"));
        EXPECT_EQ(board.texts("a"), Texts());
        // Read without waiting for a text, so a body must have been told its place by the time
        // addRunnable() returns.
        EXPECT_EQ(board.texts("c"), Texts({queueText(0)}));
        EXPECT_EQ(board.texts("d"), Texts({queueText(1)}));
        EXPECT_EQ(board.texts("e"), Texts({queueText(2)}));

        // The head of the queue gets no text when the queue moves; position k gets k - 1.
        board.release("a");
        // The texts are compared as soon as "c" has started, so the pool must send them before it
        // runs the body it took from the queue.
        ASSERT_TRUE(board.waitStarted("c"));
        EXPECT_EQ(board.texts("c"), Texts({queueText(0)}));
        EXPECT_EQ(board.texts("d"), Texts({queueText(1), queueText(0)}));
        EXPECT_EQ(board.texts("e"), Texts({queueText(2), queueText(1)}));

        board.release("b");
        ASSERT_TRUE(board.waitStarted("d"));
        EXPECT_EQ(board.texts("e"), Texts({queueText(2), queueText(1), queueText(0)}));
        for (const char* name : {"c", "d", "e"}) board.release(name);
        ASSERT_TRUE(board.waitEnded("e"));
        // "a" and "b" start at once on the two threads, in either order; the queue after them.
        Texts started = board.started();
        ASSERT_EQ(started.size(), 5u);
        // Only the first two are sorted; sorting more would hide a wrong order in the queue.
        std::sort(started.begin(), started.begin() + 2);
        EXPECT_EQ(started, Texts({"a", "b", "c", "d", "e"}));
        EXPECT_LE(board.maxRunning(), 2);
    }
    EXPECT_EQ(log.count("run new task thread, index: 1, now: 1, total: 2"), 1);
    EXPECT_EQ(log.count("run new task thread, index: 2, now: 2, total: 2"), 1);
    // "a" ends while "b" still runs, which leaves one; "c" then brings the number back to two, as
    // the next line expects.
    EXPECT_EQ(log.count("task thread end, index: 1, now: 1, total: 2"), 1);
    EXPECT_EQ(log.count("run new task thread, index: 3, now: 2, total: 2"), 1);
    EXPECT_EQ(log.count("run new task thread, index: "), 5);
    EXPECT_EQ(log.count("task thread end, index: "), 5);
}

TEST(TaskThreadManager, WithdrawingTouchesOnlyWaitingBodies) {
    Board board;
    TaskThreadManager pool(1, 1);
    pool.init();
    bool started = false;
    const int running = pool.addRunnable(board.body("run"), board.notify("run"), started);
    const int gone = pool.addRunnable(board.body("gone"), board.notify("gone"), started);
    pool.addRunnable(board.body("next"), board.notify("next"), started);
    pool.addRunnable(board.body("last"), board.notify("last"), started);
    ASSERT_TRUE(board.waitStarted("run"));

    // Only the waiting body may go: the others are the id of a running body and three ids that
    // belong to none. Three waiting bodies become two.
    for (int id : {gone, running, 0, -1, 99}) pool.removeRunnable(id);
    EXPECT_EQ(pool.waitingCount(), 2);
    board.release("run");
    ASSERT_TRUE(board.waitStarted("next"));
    // The withdrawn body no longer counts ahead of the others and hears nothing more.
    EXPECT_EQ(board.texts("gone"), Texts({queueText(0)}));
    // "last" is queued behind "gone" and "next", so it hears 2. The withdrawal itself sends no
    // text; when "next" is taken, nobody is ahead and it hears 0, with no 1 in between.
    EXPECT_EQ(board.texts("last"), Texts({queueText(2), queueText(0)}));
    board.release("next");
    board.release("last");
    ASSERT_TRUE(board.waitEnded("last"));
    EXPECT_EQ(board.started(), Texts({"run", "next", "last"}));
}

TEST(TaskThreadManager, NotifyMayWithdrawItsOwnBodyWhileTheQueueMoves) {
    Board board;
    TaskThreadManager pool(1, 1);
    pool.init();
    bool started = false;
    // Neither this body nor the next has a notify function, so the pool must pass over an empty
    // one when it tells places.
    pool.addRunnable(board.body("run"), TaskThreadManager::NotifyFunc(), started);
    pool.addRunnable(board.body("head"), TaskThreadManager::NotifyFunc(), started);
    // Captured by reference, because the id is not known until addRunnable() returns. The first
    // text arrives during that call, while this is still 0, so the callback can withdraw the body
    // only from its second text on.
    int quitter = 0;
    int heard = 0;
    quitter = pool.addRunnable(board.body("quitter"),
                               [&](const std::string&) {
                                   // Stays for its first place, leaves when the queue moves.
                                   if (++heard == 2) pool.removeRunnable(quitter);
                               },
                               started);
    pool.addRunnable(board.body("tail"), board.notify("tail"), started);
    ASSERT_TRUE(board.waitStarted("run"));

    // The pool calls notify while the queue moves, and that call comes back into removeRunnable().
    // Holding a plain mutex that both need would hang the test here.
    board.release("run");
    ASSERT_TRUE(board.waitStarted("head"));
    EXPECT_EQ(heard, 2);
    // "tail" is first behind "head" and "quitter". When "head" is taken it still hears 1, the
    // place it had with the quitter in the queue. Later it becomes the head itself and starts
    // without another text.
    EXPECT_EQ(board.texts("tail"), Texts({queueText(2), queueText(1)}));
    board.release("head");
    ASSERT_TRUE(board.waitStarted("tail"));
    board.release("tail");
    ASSERT_TRUE(board.waitEnded("tail"));
    EXPECT_EQ(board.started(), Texts({"run", "head", "tail"}));
}

TEST(TaskThreadManager, AFailingBodyOrNotifyFreesItsSlotAndTheWorkerGoesOn) {
    struct Case {
        const char* name;
        TaskThreadManager::RunFunc body;
        TaskThreadManager::NotifyFunc notify;
    };
    // The thrown int is no std::exception, so a handler for that type alone would miss it. The
    // throwing notify already fires while a body is being queued, so its exception must not come
    // out of addRunnable() either.
    const Case cases[] = {
        {"standard exception", [] { throw std::runtime_error("script broke"); }, {}},
        {"other exception", [] { throw 42; }, {}},
        {"throwing notify", [] {}, [](const std::string&) { throw std::runtime_error("report broke"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedLogCapture log(utils::LOG_LEVEL_ERROR);
        Board board;
        TaskThreadManager pool(1, 1);
        pool.init();
        bool started = false;
        pool.addRunnable(board.body("first"), {}, started);
        pool.addRunnable(c.body, c.notify, started);
        // Shares the notify of the case, so in the last case a text fails again when the queue
        // moves past the body before it.
        pool.addRunnable(board.body("after"), c.notify, started);
        ASSERT_TRUE(board.waitStarted("first"));
        board.release("first");
        // With one slot and one thread, "after" can start only if the failing body gave back its
        // slot and the worker lived on. An exception that left the thread's function would end the
        // whole program.
        ASSERT_TRUE(board.waitStarted("after"));
        EXPECT_EQ(pool.runningCount(), 1);
        EXPECT_EQ(pool.threadCount(), 1);
        board.release("after");
        ASSERT_TRUE(board.waitEnded("after"));
        // A lower limit, because the throwing notify is called more than once.
        EXPECT_GE(log.lines().size(), 1u);
    }
}

TEST(TaskThreadManager, PoolGrowsOneThreadPerHandOverUpToTheBoundAndNeverShrinks) {
    struct Case {
        int maxRunning, minThreads, bodies;
        int threadsAfterInit, threadsWhileRunning;
    };
    const Case cases[] = {
        {3, 1, 2, 1, 2},  // grows with the bodies running at once
        {3, 1, 5, 1, 3},  // not past the bound
        {3, 0, 1, 0, 1},  // no initial thread: the first hand-over starts one
        {2, 4, 3, 4, 4},  // more initial threads than the bound: kept, still two bodies at once
        {3, 2, 1, 2, 2},  // enough threads: none added
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "max " << c.maxRunning << " min " << c.minThreads << " bodies "
                                          << c.bodies);
        Board board;
        TaskThreadManager pool(c.maxRunning, c.minThreads);
        pool.init();
        EXPECT_EQ(pool.threadCount(), c.threadsAfterInit);
        std::vector<std::string> names;
        for (int i = 0; i < c.bodies; ++i) {
            names.push_back("body" + std::to_string(i));
            bool started = false;
            pool.addRunnable(board.body(names.back()), {}, started);
        }
        // The smaller number rules: 5 bodies with a bound of 3 give 3 running and 2 waiting, while
        // 3 bodies with a bound of 2 give 2 and 1, even with four threads at hand.
        const int atOnce = std::min(c.bodies, c.maxRunning);
        for (int i = 0; i < atOnce; ++i) ASSERT_TRUE(board.waitStarted(names[i]));
        EXPECT_EQ(pool.threadCount(), c.threadsWhileRunning);
        EXPECT_EQ(pool.runningCount(), atOnce);
        EXPECT_EQ(pool.waitingCount(), c.bodies - atOnce);
        // Includes bodies still in the queue; their release is remembered, so they pass through
        // once started.
        for (const std::string& name : names) board.release(name);
        // The last body starts last but need not end last. The checks that follow hold even if an
        // earlier one is still finishing.
        ASSERT_TRUE(board.waitEnded(names.back()));
        EXPECT_EQ(pool.threadCount(), c.threadsWhileRunning);
        EXPECT_LE(board.maxRunning(), c.maxRunning);
    }
}

TEST(TaskThreadManager, WorkersRunOnTheirOwnSmallStack) {
    TaskThreadManager pool(1, 1);
    pool.init();
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    size_t stack = 0;
    bool started = false;
    pool.addRunnable(
        [&] {
            pthread_attr_t attr;
            size_t size = 0;
            // Asks for the attributes of the running thread, a GNU extension, so it has to be
            // called on the worker itself. If it fails, the size stays 0 and the lower limit below
            // reports it.
            if (pthread_getattr_np(pthread_self(), &attr) == 0) {
                pthread_attr_getstacksize(&attr, &size);
                pthread_attr_destroy(&attr);
            }
            std::lock_guard<std::mutex> lk(m);
            stack = size;
            done = true;
            cv.notify_all();
        },
        {}, started);
    std::unique_lock<std::mutex> lk(m);
    ASSERT_TRUE(cv.wait_for(lk, std::chrono::seconds(10), [&] { return done; }));
    EXPECT_GE(stack, TaskThreadManager::kWorkerStackBytes);
    // The upper limit leaves room for rounding by the thread library but catches a worker that got
    // a much larger stack.
    EXPECT_LT(stack, 2 * TaskThreadManager::kWorkerStackBytes);
}

TEST(TaskThreadManager, DestructionDropsWaitingBodiesAndJoinsRunningOnes) {
    Board board;
    std::atomic<bool> destroyed(false);
    std::atomic<bool> endedAfterDestruction(false);
    std::atomic<bool> waitingRan(false);
    std::unique_ptr<TaskThreadManager> pool(new TaskThreadManager(1, 1));
    pool->init();
    bool started = false;
    // reset() clears the unique_ptr before it runs the destructor, so the pool can be watched
    // during destruction only through this pointer. It may be used until "running" is released,
    // because that body keeps the destructor from finishing.
    TaskThreadManager* const raw = pool.get();
    TaskThreadManager::RunFunc blocked = board.body("running");
    pool->addRunnable(
        [&, blocked] {
            blocked();
            // Reads false if the destructor is still waiting for this body, as the flag is set
            // only after reset() has returned.
            endedAfterDestruction = destroyed.load();
        },
        {}, started);
    pool->addRunnable([&] { waitingRan = true; }, board.notify("waiting"), started);
    ASSERT_TRUE(board.waitStarted("running"));

    // On a thread of its own, because reset() blocks until the running body ends and this thread
    // is the one that releases it.
    std::thread destroyer([&] {
        pool.reset();
        destroyed = true;
    });
    // The running body ends only once the destructor has dropped the waiting one.
    EXPECT_TRUE(testsupport::waitUntil([&] { return raw->waitingCount() == 0; }));
    board.release("running");
    destroyer.join();
    EXPECT_TRUE(board.waitEnded("running"));
    EXPECT_FALSE(endedAfterDestruction.load());
    EXPECT_FALSE(waitingRan.load());
    // The one text is from being queued; being dropped sends none.
    EXPECT_EQ(board.texts("waiting"), Texts({queueText(0)}));
}

TEST(TaskThreadManager, ConcurrentAddsNeverRunMoreThanTheBound) {
    const int kBound = 3;
    const int kAdders = 50;
    TaskThreadManager pool(kBound, 1);
    pool.init();
    std::mutex m;
    std::condition_variable cv;
    int running = 0, maxRunning = 0, finished = 0;
    // Holds the adders back until all of them exist, so that their calls collide instead of coming
    // one by one.
    bool go = false;
    auto body = [&] {
        {
            std::lock_guard<std::mutex> lk(m);
            maxRunning = std::max(maxRunning, ++running);
        }
        // Yields without the lock, so bodies can overlap; under the lock they would run one at a
        // time and the peak would prove nothing.
        for (int i = 0; i < 50; ++i) std::this_thread::yield();
        std::lock_guard<std::mutex> lk(m);
        --running;
        ++finished;
        cv.notify_all();
    };
    std::vector<std::thread> adders;
    // Atomic because texts can arrive on several threads at once; the number itself is not
    // checked.
    std::atomic<int> texts(0);
    for (int i = 0; i < kAdders; ++i) {
        adders.emplace_back([&] {
            {
                std::unique_lock<std::mutex> lk(m);
                cv.wait(lk, [&] { return go; });
            }
            bool started = false;
            pool.addRunnable(body, [&](const std::string&) { ++texts; }, started);
        });
    }
    {
        std::lock_guard<std::mutex> lk(m);
        go = true;
    }
    cv.notify_all();
    // Once the adders are joined all 50 bodies are handed over, and only then is their end
    // awaited. When finished reaches 50 nothing can be left in the queue.
    for (std::thread& t : adders) t.join();
    std::unique_lock<std::mutex> lk(m);
    ASSERT_TRUE(cv.wait_for(lk, std::chrono::seconds(30), [&] { return finished == kAdders; }));
    EXPECT_LE(maxRunning, kBound);
    EXPECT_EQ(pool.waitingCount(), 0);
    EXPECT_LE(pool.threadCount(), kBound);
}

TEST(TaskThreadManager, SettingsComeFromSectionApp) {
    struct Case {
        const char* text;
        int maxRunning, minThreads;
    };
    // Each setting falls back on its own, to 500 and 10: the third row sets only the minimum and
    // keeps the bound of 500. Its 0 is taken as a value, not as missing, and the same key in
    // another section has no effect.
    const Case cases[] = {
        {"", 500, 10},
        {"[app]\nmax_running_task_thread=2\nmin_running_task_thread=1\n", 2, 1},
        {"[app]\nmin_running_task_thread=0\n", 500, 0},
        {"[other]\nmax_running_task_thread=2\n", 500, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        utils::Configuration config("", true);
        config.parse(c.text);
        // The bound shows as the total of the hand-over line. The capture outlives the pool, whose
        // workers still log after a body ends.
        ScopedLogCapture log(utils::LOG_LEVEL_INFO);
        TaskThreadManagerPtr pool = TaskThreadManager::createFromConfig(config);
        // No init() call here: the created pool already has its initial threads.
        EXPECT_EQ(pool->threadCount(), c.minThreads);
        Board board;
        bool started = false;
        pool->addRunnable(board.body("one"), {}, started);
        board.release("one");
        ASSERT_TRUE(board.waitEnded("one"));
        // Matches the start line only, since after the single body ends the number running is 0.
        // For the second row the text is "now: 1, total: 2".
        EXPECT_EQ(log.count("now: 1, total: " + std::to_string(c.maxRunning)), 1);
    }
}
