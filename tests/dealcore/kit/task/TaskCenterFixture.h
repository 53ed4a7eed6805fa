#pragma once
// A task centre of the test's own beside the root object's, on the test clock so that its
// flush timers fire only when the test moves the clock; a trade day that the test may set; an
// installation whose script directory holds the records' script.
// Everything is undone in TearDown.
#include <algorithm>
#include <memory>
#include <string>

#include <boost/make_shared.hpp>

#include "Dealcore/base/task/TaskCenter.h"
#include "Dealcore/base/task/TaskImp.h"
#include "kit/store/StoreFixture.h"
#include "kit/TestClock.h"
#include "recstore/records/CExchangeDetail.h"
#include "kit/task/TaskKit.h"
#include "scriptbridge/ScriptInstallation.h"

namespace zavodurez {
namespace tasktest {

class TaskCenterFixture : public testkit::StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        m_clock.reset(new testkit::TestClock());
        m_gateway->setNow(3000);
        m_center = boost::make_shared<TaskCenter>();
        // Other suites may leave a later day behind: the tests' day is never before it.
        m_day = std::max(m_dataCenter->getMaxTradeDay(), std::string("20260302"));
        setTradeDay(m_day);
    }
    void TearDown() override {
        m_center->stopFlushing();
        for (const TaskImpPtr& task : m_center->getTasks()) linkedTasks().push_back(task);
        testkit::TestClock::runStrand();
        unlinkTasks();
        m_center.reset();
        setTradeDay("");
        m_clock.reset();
        StoreFixture::TearDown();
    }
    // The largest trade day of the data centre (an exchange of the tests' own).
    void setTradeDay(const std::string& day) {
        boost::shared_ptr<CExchangeDetail> exchange = boost::make_shared<CExchangeDetail>();
        exchange->m_strExchangeID = "TASKTEST";
        exchange->m_strTradingDay = day;
        m_dataCenter->setExchanges({exchange});
    }
    TaskImpPtr create(const CZwOrderTagPtr& tag, bool runOnServer = false,
                      const bson::BSONObj& params = bson::BSONObj(), const std::string& script = "task/run.lua") {
        TaskImpPtr task = m_center->createTask(script, tag, params, runOnServer, SCRIPT_RUN_WORKER);
        if (task) linkedTasks().push_back(task);
        return task;
    }

    CTaskDetailPtr record(int taskId, int status) { return makeTaskRecord(taskId, status, m_day); }
    CZwOrderTagPtr dayTag() { return makeTag(0, m_day); }

    // The tasks' scripts (task/run.lua among them), for the whole test.
    scripttest::ScriptInstallation m_install;
    std::string m_day;
    std::unique_ptr<testkit::TestClock> m_clock;
    TaskCenterPtr m_center;
};

}  // namespace tasktest
}  // namespace zavodurez
