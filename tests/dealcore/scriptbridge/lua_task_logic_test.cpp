// The script-driven task logics on the root object's task centre: a worker script's result
// ends its task, a callback script starts on the strand, orders reach the script or the trade,
// and a script is opened only under the installation's script directory.
#include <atomic>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/scriptbridge/LuaTaskLogic.h"
#include "kit/LogCapture.h"
#include "recstore/records/CCodeOrderParamList.h"
#include "scriptbridge/ScriptKit.h"
#include "support/Wait.h"
#include "kit/task/TaskCenterFixture.h"

namespace zavodurez {
namespace {

// Builds tasks by hand instead of through createTask, so a test can choose the logic object and
// keep hold of it. A start links record, strand, task and logic, dispatches the run operation and
// returns; what follows happens when the test runs the strand. Worker scripts need ended, which
// polls until their result has come through the strand, while callback scripts are driven with
// runStrand directly. Teardown stops flushing, saves the centre's tasks to the shared list and
// then empties the centre, before the base fixture goes down.
class LuaTaskLogicTest : public tasktest::TaskCenterFixture {
protected:
    void SetUp() override {
        TaskCenterFixture::SetUp();
        m_root = m_core->getTaskCenter();
        m_root->load({});
    }
    void TearDown() override {
        m_root->stopFlushing();
        for (const TaskImpPtr& task : m_root->getTasks()) tasktest::linkedTasks().push_back(task);
        m_root->removeAll();
        TaskCenterFixture::TearDown();
    }
    // A running task of the run type with its script logic, as the centre makes it from a record.
    TaskImpPtr start(const std::string& script, ESCRIPT_RUN_TYPE runType) {
        // The first branch names the base pointer type because a conditional expression needs one
        // common type; the callback logic's pointer converts to it.
        return startWith(script, runType, [runType](const TaskStrandPtr& strand, const CTaskDetailPtr& detail) {
            return runType == SCRIPT_RUN_WORKER
                       ? boost::shared_ptr<LuaTaskLogic>(boost::make_shared<LuaTaskLogic>(strand, detail))
                       : boost::make_shared<LuaCallbackTaskLogic>(strand, detail);
        });
    }
    // The same with the logic the test makes.
    typedef std::function<boost::shared_ptr<LuaTaskLogic>(const TaskStrandPtr&, const CTaskDetailPtr&)> LogicMaker;
    // Task and logic share one strand and one record, so what the logic reports shows in the
    // task's detail that the tests read. The run operation goes out last, when script name, logic
    // and back link are in place, since starting the script uses them.
    TaskImpPtr startWith(const std::string& script, ESCRIPT_RUN_TYPE runType, const LogicMaker& make) {
        CTaskDetailPtr detail = record(++m_nextId, TASK_STATUS_0);
        detail->m_strScript = script;
        detail->m_eRunType = runType;
        TaskStrandPtr strand = net::RPCEngine::instance()->getDisPatcherStrand();
        TaskImpPtr task = boost::make_shared<TaskImp>(strand, detail);
        boost::shared_ptr<LuaTaskLogic> logic = make(strand, detail);
        logic->setLuaScript(script);
        task->setTaskLogic(logic);
        // The link is needed in both directions: the task drives its logic, and the logic reports
        // its result or failure to the task.
        logic->setTaskImp(task);
        // Listed before the run is dispatched, so a task whose start fails is on the list as well.
        tasktest::linkedTasks().push_back(task);
        task->dispatch(tasktest::makeOp(TASK_OP_RUN));
        m_clock->advance(0);
        return task;
    }
    // The worker's result reaches the task through the strand, which runs on this thread.
    bool ended(const TaskImpPtr& task) {
        // Running the strand inside the condition is what lets the wait succeed: a result posted
        // to the strand stays there until this thread runs it. False means the time ran out with
        // the task still at or below TASK_STATUS_PAUSED.
        return testsupport::waitUntil([&] {
            testkit::TestClock::runStrand();
            return task->getTaskDetail()->m_eStatus > TASK_STATUS_PAUSED;
        });
    }

    TaskCenterPtr m_root;
    // Incremented before use, so the first task is 9401, clear of the ids 9301 and 9302 that two
    // tests give to records of their own.
    int m_nextId = 9400;
};

// An empty string is the one result that counts as success. Another string becomes the task's
// message, and a result or error value that is not a string gives the fixed text 未知错误. The number
// 5 belongs to the last group although Lua would readily convert it to a string.
TEST_F(LuaTaskLogicTest, WorkerScriptResultEndsTheTask) {
    struct Case {
        const char* body;
        int status;
        const char* message;
    } cases[] = {
        {"return ''", TASK_STATUS_COMPLETED, ""},
        {"return 'boom'", TASK_STATUS_EXCEPTION_STOPPED, "boom"},
        {"return 5", TASK_STATUS_EXCEPTION_STOPPED, "未知错误"},
        {"return nil", TASK_STATUS_EXCEPTION_STOPPED, "未知错误"},
        {"return {}", TASK_STATUS_EXCEPTION_STOPPED, "未知错误"},
        {"error('raised here')", TASK_STATUS_EXCEPTION_STOPPED, "raised here"},
        {"error({})", TASK_STATUS_EXCEPTION_STOPPED, "未知错误"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets a file of its own, run0.lua to run6.lua, so no task can pick up the body
        // of another case.
        const std::string script =
            m_install.write("run" + std::to_string(n++) + ".lua", std::string("function run(params) ") + c.body + " end");
        TaskImpPtr task = start(script, SCRIPT_RUN_WORKER);
        ASSERT_TRUE(ended(task)) << c.body;
        EXPECT_EQ(c.status, task->getTaskDetail()->m_eStatus) << c.body;
        // Searched for, not compared, because Lua puts the script position before a raised string.
        // For the first case the search text is empty and is found in any message, so there the
        // status is the real check.
        EXPECT_NE(std::string::npos, task->getTaskDetail()->m_strMsg.find(c.message))
            << c.body << " -> " << task->getTaskDetail()->m_strMsg;
    }
}

// Names are judged by where they lead, not by how they are spelled: a path that climbs out and
// returns to luaScripts is accepted, while a link inside the directory that points outside is
// refused.
TEST_F(LuaTaskLogicTest, ScriptsAreOpenedOnlyUnderTheScriptDirectory) {
    const std::string outside = m_install.dir().file("outside.lua");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // link to it is made.
    std::ofstream(outside) << "function run() return '' end";
    boost::filesystem::create_symlink(outside, m_install.dir().file("luaScripts/task/link.lua"));
    m_install.write("inside.lua", "function run() return '' end");
    // Relative names start at luaScripts. "../outside.lua" and "task/../../outside.lua" therefore
    // both reach the existing file beside that directory, and their refusal comes from the
    // location, not from a missing file.
    const std::pair<std::string, bool> names[] = {
        {"task/inside.lua", true},          {"../luaScripts/task/inside.lua", true},
        {outside, false},                   {"../outside.lua", false},
        {"task/../../outside.lua", false},  {"task/link.lua", false},
        {"", false},
    };
    for (const auto& n : names) {
        std::string path, error;
        EXPECT_EQ(n.second, taskScriptPath(n.first, path, error)) << n.first << ": " << error;
        if (!n.second) {
            EXPECT_NE(std::string::npos, error.find("script directory")) << error;
        }
    }
    // A task whose script leads out ends with the refusal.
    TaskImpPtr linked = start("task/link.lua", SCRIPT_RUN_WORKER);
    // The same refusal has to arrive as the task's end, with its text in the message, and not just
    // from the path helper.
    ASSERT_TRUE(ended(linked));
    EXPECT_EQ(TASK_STATUS_EXCEPTION_STOPPED, linked->getTaskDetail()->m_eStatus);
    EXPECT_NE(std::string::npos, linked->getTaskDetail()->m_strMsg.find("outside the installation's script directory"))
        << linked->getTaskDetail()->m_strMsg;
    // This name lies inside the directory and passes the path check, so the failure comes from
    // opening the file and carries a different message.
    TaskImpPtr missing = start("task/none.lua", SCRIPT_RUN_WORKER);
    ASSERT_TRUE(ended(missing));
    EXPECT_NE(std::string::npos, missing->getTaskDetail()->m_strMsg.find("cannot open"))
        << missing->getTaskDetail()->m_strMsg;
}

// The script's init stores 77 in a global and wbrnOrder hands it back in an order. Seeing 77
// proves that init ran before the call and that both ran in the same Lua state.
TEST_F(LuaTaskLogicTest, CallbackScriptInitRunsOnTheStrandAndALoadFailureEndsTheTask) {
    const std::string script = m_install.write("cb.lua", R"(
        function init(params) inited = 77 end
        function wbrnOrder(doc) local o = COrderInfo(); o.m_nOrderNum = inited; return o end
    )");
    TaskImpPtr task = start(script, SCRIPT_RUN_CALLBACK);
    testkit::TestClock::runStrand();
    EXPECT_EQ(TASK_STATUS_RUNNING, task->getTaskDetail()->m_eStatus);
    utils::YVError error;
    COrderInfoPtr given = boost::make_shared<COrderInfo>();
    COrderInfoPtr chosen = task->getTaskLogic()->wbrnOrder(given, error);
    // The order that comes back is the one the script built; the given order was left without a
    // number.
    ASSERT_TRUE(chosen);
    EXPECT_EQ(77, chosen->m_nOrderNum);
    EXPECT_TRUE(error.isSuccess());

    // A chunk that fails and a file that is not there: the task ends with the loader's message,
    // logged once.
    const std::pair<std::string, const char*> failing[] = {
        {m_install.write("broken.lua", "this is not lua"), "broken.lua"},
        {"task/none.lua", "cannot open"},
    };
    for (const auto& f : failing) {
        // The capture starts before the task does and lasts for one round, so the count of 1
        // belongs to this failure alone.
        testkit::ScopedLogCapture log(utils::LOG_LEVEL_WARN);
        TaskImpPtr broken = start(f.first, SCRIPT_RUN_CALLBACK);
        testkit::TestClock::runStrand();
        EXPECT_EQ(TASK_STATUS_EXCEPTION_STOPPED, broken->getTaskDetail()->m_eStatus) << f.first;
        EXPECT_NE(std::string::npos, broken->getTaskDetail()->m_strMsg.find(f.second))
            << f.first << " -> " << broken->getTaskDetail()->m_strMsg;
        EXPECT_EQ(1, log.count("zavodurez::LuaCallbackTaskLogic::doRun, ")) << f.first;
    }
}

// A script that answers with 5 has not given an order. The caller then gets back the very order it
// passed in, compared here by pointer, so it still holds one to go on with, and the error tells
// that the script failed.
TEST_F(LuaTaskLogicTest, WbrnOrderOfAFailingScriptGivesTheOrderBackWithItsError) {
    const std::string script = m_install.write("bad.lua", R"(
        function init() end
        function wbrnOrder(doc) return 5 end
    )");
    TaskImpPtr task = start(script, SCRIPT_RUN_CALLBACK);
    testkit::TestClock::runStrand();
    utils::YVError error;
    COrderInfoPtr given = boost::make_shared<COrderInfo>();
    EXPECT_EQ(given, task->getTaskLogic()->wbrnOrder(given, error));
    EXPECT_EQ(-1, error.errorID());
    EXPECT_EQ("lua exception", error.errorMsg());
}

// A trade that records what it was started with.
class RecordingTrade : public CTrade {
public:
    // The type id names the kind of parameter record the trade expects; the logic is to pass init
    // a record of that kind.
    RecordingTrade() : CTrade(TRADE_KIND_OTHER, CCodeOrderParamList::TYPE_ID) {}
    void init(IDataPtr param) override {
        ++inits;
        received = param;
    }
    int inits = 0;
    IDataPtr received;
};

// With a trade set and no script name, run leads to the trade's init. The trade gets a
// CCodeOrderParamList with no entries rather than a null pointer, so init can read it without a
// check for null.
TEST_F(LuaTaskLogicTest, TradeLogicGetsItsParameterRecordWithoutAScript) {
    CTaskDetailPtr detail = record(9301, TASK_STATUS_RUNNING);
    auto logic = boost::make_shared<LuaCallbackTaskLogic>(net::RPCEngine::instance()->getDisPatcherStrand(), detail);
    auto trade = boost::make_shared<RecordingTrade>();
    logic->setTrade(trade);
    logic->run();
    // Called before the strand has run, so the logic must count as running from the first call on,
    // not from the moment init is reached.
    logic->run();
    testkit::TestClock::runStrand();
    EXPECT_EQ(1, trade->inits) << "a second run while running does nothing";
    auto list = boost::dynamic_pointer_cast<CCodeOrderParamList>(trade->received);
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->m_params.empty());
}

// The state of the first start is closed when the second takes its own: the sanitizer tree's
// leak check sees a state left open.
TEST_F(LuaTaskLogicTest, RestartTakesANewStateAndLeavesNoneOpen) {
    const std::string script = m_install.write("again.lua", "function init() end");
    CTaskDetailPtr detail = record(9302, TASK_STATUS_RUNNING);
    auto logic = boost::make_shared<LuaCallbackTaskLogic>(net::RPCEngine::instance()->getDisPatcherStrand(), detail);
    logic->setLuaScript(script);
    logic->run();
    testkit::TestClock::runStrand();
    utils::YVError error;
    // The script defines no wbrnOrder, yet an order is still expected back. The question is put
    // while the state of the first start is open.
    EXPECT_FALSE(logic->wbrnOrder(boost::make_shared<COrderInfo>(), error) == nullptr);
    // Without this stop the second run would do nothing, as for a logic that is already running,
    // and no new state would be taken.
    logic->stop();
    logic->run();
    testkit::TestClock::runStrand();
    EXPECT_TRUE(logic->isRunning());
    EXPECT_TRUE(logic->wbrnOrder(boost::make_shared<COrderInfo>(), error));
}

// A callback script's handlers on a real task: quotes pushed on the gateway's thread, records and
// orders handed over by a host thread, while the task's strand runs on the test's thread. The
// script counts what reached it; under ThreadSanitizer every entry into the state is ordered.
TEST_F(LuaTaskLogicTest, QuotesRecordsAndHostOrdersFromTheirOwnThreadsEnterTheStateOneAtATime) {
    // The script's counters are plain Lua globals, so two threads inside the state at once could
    // lose an increment. They come back in the fields of the returned order: quotes in
    // m_nOrderNum, records in m_nDealNum and calls to wbrnOrder in m_nBusinessNum.
    const int kPushes = 200;
    const std::string script = m_install.write("threads.lua", R"(
        function init(params)
            quotes, records, asked = 0, 0, 0
            task_helper.subscribePrice(1, "SH", "600000", function(q) quotes = quotes + 1 end)
            task_helper.subscribe(ZW_COrderInfo, function(o) records = records + 1 end)
        end
        function wbrnOrder(doc)
            asked = asked + 1
            local o = COrderInfo()
            o.m_nOrderNum, o.m_nDealNum, o.m_nBusinessNum = quotes, records, asked
            return o
        end
    )");
    TaskImpPtr task = start(script, SCRIPT_RUN_CALLBACK);
    testkit::TestClock::runStrand();
    ASSERT_EQ(TASK_STATUS_RUNNING, task->getTaskDetail()->m_eStatus) << task->getTaskDetail()->m_strMsg;

    // Starts at 2 before either thread exists, so the loop that runs the strand cannot end before
    // both have finished.
    std::atomic<int> running(2);
    std::thread gateway([&] {
        scripttest::deliverQuotes(*m_gateway, kPushes);
        --running;
    });
    std::thread host([&] {
        for (int i = 0; i < kPushes; ++i) {
            // A record is pushed and an order asked for in turn, so both kinds of entry from this
            // thread compete with the quotes and with the strand.
            task->pushData(boost::make_shared<COrderInfo>());
            utils::YVError error;
            task->wbrnOrder(boost::make_shared<COrderInfo>(), error);
        }
        --running;
    });
    while (running.load() > 0) testkit::TestClock::runStrand();
    gateway.join();
    host.join();
    // Declared outside the condition because the failure text reads it after the wait; -1 stands
    // for no order returned.
    COrderInfoPtr counts;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        testkit::TestClock::runStrand();
        utils::YVError error;
        // Threads that have finished may leave records or quotes on the strand, so the counts are
        // asked for again until both reach 200. Each poll is itself one more call to wbrnOrder.
        counts = task->wbrnOrder(boost::make_shared<COrderInfo>(), error);
        return counts && counts->m_nOrderNum == kPushes && counts->m_nDealNum == kPushes;
    })) << (counts ? counts->m_nOrderNum : -1) << " quotes, " << (counts ? counts->m_nDealNum : -1) << " records";
    // The host thread asked 200 times and the wait at least once, so 201 is the least possible; if
    // the third poll succeeds the count is 203. An exact number would depend on timing.
    EXPECT_LE(kPushes + 1, counts->m_nBusinessNum);
}

// The script's "destroy" is reached only through doStop, which no road of the service takes.
class DestroyingLogic : public LuaCallbackTaskLogic {
public:
    using LuaCallbackTaskLogic::LuaCallbackTaskLogic;
    // Gives the test a public way to a step that it could not otherwise call on the logic.
    void destroyNow() { doStop(); }
};

// The script counts its destroy calls and reports the number, so the text "destroyed 1" shows that
// the call happened and that it happened once. A second call would change it to "destroyed 2".
TEST_F(LuaTaskLogicTest, DoStopCallsTheScriptsDestroyAndAStopDoesNot) {
    const std::string script = m_install.write("destroy.lua", R"(
        function init(params) end
        function destroy() destroyed = (destroyed or 0) + 1; task:reportRunningStatus("destroyed " .. destroyed) end
    )");
    boost::shared_ptr<DestroyingLogic> logic;
    // The maker also stores the logic in the test's variable, captured by reference. When the
    // plain script is started later with the same maker, the variable moves on to that task's
    // logic.
    auto make = [&logic](const TaskStrandPtr& strand, const CTaskDetailPtr& detail) {
        logic = boost::make_shared<DestroyingLogic>(strand, detail);
        return boost::shared_ptr<LuaTaskLogic>(logic);
    };
    TaskImpPtr task = startWith(script, SCRIPT_RUN_CALLBACK, make);
    testkit::TestClock::runStrand();
    ASSERT_EQ(TASK_STATUS_RUNNING, task->getTaskDetail()->m_eStatus);
    EXPECT_EQ(std::string::npos, task->getTaskDetail()->m_strMsg.find("destroyed")) << "started, not destroyed";
    logic->destroyNow();
    // The script's report reaches the task's record through the strand, so it is read after a run.
    testkit::TestClock::runStrand();
    EXPECT_EQ("destroyed 1", task->getTaskDetail()->m_strMsg);

    // A stop closes the state without "destroy"; with no state there is nothing to call.
    logic->stop();
    logic->destroyNow();
    testkit::TestClock::runStrand();
    EXPECT_EQ("destroyed 1", task->getTaskDetail()->m_strMsg);

    // A script without "destroy": a warning, and the task goes on.
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_WARN);
    TaskImpPtr plain = startWith(m_install.write("plain.lua", "function init(params) end"), SCRIPT_RUN_CALLBACK, make);
    testkit::TestClock::runStrand();
    // This now acts on the plain script's logic. Its missing destroy is expected to give one
    // warning and leave the task running.
    logic->destroyNow();
    testkit::TestClock::runStrand();
    EXPECT_EQ(1, log.count("zavodurez::LuaCallbackTaskLogic::doStop"));
    EXPECT_EQ(TASK_STATUS_RUNNING, plain->getTaskDetail()->m_eStatus);
}

}  // namespace
}  // namespace zavodurez
