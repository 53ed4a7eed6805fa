// The table "task_helper" on a real task and strand: its checks, the deliveries on the strand
// with the extra values first, and a failing callback.
#include <string>

#include <gtest/gtest.h>

#include "kit/LogCapture.h"
#include "recstore/records/CDealDetail.h"
#include "scriptbridge/ScriptKit.h"
#include "kit/task/TaskRoadFixture.h"

namespace zavodurez {
namespace {

using scripttest::ScriptState;

class TaskHelperTableTest : public tasktest::TaskRoadFixture {
protected:
    void SetUp() override {
        TaskRoadFixture::SetUp();
        m_state.reset(new ScriptState());
        luabind::globals(m_state->get())["task"] = m_task;
    }
    void TearDown() override {
        m_state.reset();
        TaskRoadFixture::TearDown();
    }
    std::string run(const std::string& code) { return m_state->run(code); }
    std::unique_ptr<ScriptState> m_state;
};

TEST_F(TaskHelperTableTest, OneShotTimerFiresOnceWithItsExtraValues) {
    ASSERT_EQ("", run(R"(
        fired = {}
        task_helper.startTimer(1000, true, function(s, n) fired[#fired + 1] = s .. n end, "s", 7)
        ticks = 0
        task_helper.startTimer(1000.9, false, function() ticks = ticks + 1 end)
    )"));
    m_clock->advance(999);
    EXPECT_EQ("", run("assert(#fired == 0)"));
    for (int i = 0; i < 3; ++i) m_clock->advance(1000);
    EXPECT_EQ("", run(R"(assert(#fired == 1 and fired[1] == "s7" and ticks == 3, ticks))"));
}

TEST_F(TaskHelperTableTest, OrderAsyncDeliversExactlyOnce) {
    luabind::globals(m_state->get())["order"] = newOrder();
    ASSERT_EQ("", run(R"(
        answers = {}
        task_helper.order_async(order, function(extra, record, err)
            answers[#answers + 1] = {extra = extra, ok = err:isSuccess(), record = record}
        end, "x")
    )"));
    settle();
    settle();
    EXPECT_EQ("", run(R"(assert(#answers == 1 and answers[1].extra == "x" and answers[1].ok, #answers))"));
}

TEST_F(TaskHelperTableTest, CancelOfARecordOfAnotherClassNeverCallsBack) {
    luabind::globals(m_state->get())["deal"] = boost::make_shared<CDealDetail>();
    ASSERT_EQ("", run(R"(
        called = false
        task_helper.cancel_async(deal, function() called = true end)
    )"));
    settle();
    EXPECT_EQ("", run("assert(not called)"));
}

TEST_F(TaskHelperTableTest, ArgumentErrorsCarryTheScriptPosition) {
    const std::pair<const char*, const char*> cases[] = {
        {R"(task_helper.getPrice_async(1, "SH", "600000"))", "param num is not right, must 4"},
        {R"(task_helper.subscribe("544", function() end))", "param 1 must be LUA_TNUMBER"},
        {R"(task_helper.getPrice_async(1, "SH", 600000, function() end))", "param 3 must be LUA_TSTRING"},
        {R"(task_helper.startTimer(1, nil, function() end))", "param 2 must be LUA_TBOOLEAN"},
        {R"(task_helper.order_async(COrderInfo(), "f"))", "param 2 must be LUA_TFUNCTION"},
        {R"(task_helper.cancel_async(5, function() end))", "param 1 must be LUA_TUSERDATA"},
    };
    for (const auto& c : cases) {
        const std::string error = run(c.first);
        EXPECT_EQ(0u, error.find("[string \"task_helper.")) << error;
        EXPECT_NE(std::string::npos, error.find(c.second)) << c.first << " -> " << error;
    }
    // Without the task every call with enough arguments fails the conversion, whatever it is given.
    ASSERT_EQ("", run("task = nil"));
    const std::string error = run(R"(task_helper.subscribe("x", "y"))");
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(std::string::npos, error.find("param 1")) << error;
}

TEST_F(TaskHelperTableTest, RaisingCallbackWarnsAndLaterDeliveriesGoOn) {
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_WARN);
    ASSERT_EQ("", run(R"(
        calls = 0
        task_helper.startTimer(100, false, function() calls = calls + 1; error("bad tick") end)
    )"));
    for (int i = 0; i < 3; ++i) m_clock->advance(100);
    EXPECT_EQ("", run("assert(calls == 3, calls)"));
    // One warning per callback object a second at most, not one per delivery.
    EXPECT_EQ(1, log.count("scriptbridge::TaskLuaCallback::call, "));
    EXPECT_EQ(1, log.count("bad tick"));
    m_clock->advance(1000);
    EXPECT_EQ(2, log.count("scriptbridge::TaskLuaCallback::call, "));
    EXPECT_EQ("", run("assert(select('#', 1) == 1)")) << "the state is still usable";
}

}  // namespace
}  // namespace zavodurez
