// A task's cancels: which orders can be identified, the throttle of repeated cancels of one
// order, the gateway's answers and the cancel by record key.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "recstore/RecordConstants.h"
#include "kit/task/TaskRoadFixture.h"

namespace zavodurez {
namespace {

// Orders are placed through the fixture, then cancelled by cancel_async, cancel or cancelByKey,
// and the simulated broker lists what reached it in cancels(). Answers are scripted before the
// call, and settle() lets them come back to the callback that recordInto stores in an Outcome. Two
// clocks matter for postponed cancels: m_broker holds the gateway's seconds, and m_clock drives
// the timers in milliseconds. A test moves them together.
class TaskCancelTest : public tasktest::TaskRoadFixture {
protected:
    // A placed order of the account whose broker tag holds the given identifiers (which the
    // broker does not know: a cancel the test wants accepted is scripted).
    COrderInfoPtr sentOrder(const CAccountInfoPtr& account, const std::string& sysId, const std::string& ref,
                            int respId = INVALID_INT) {
        // The order is placed first and its tag rewritten afterwards, so the identifiers a test
        // passes in replace those of the placing.
        COrderInfoPtr order = place(newOrder(account));
        order->m_orderTag->m_strOrderSysID = sysId;
        order->m_orderTag->m_strOrderRef = ref;
        order->m_orderTag->m_nRespId1 = respId;
        order->m_orderTag->m_nRespId2 = respId;
        order->m_orderTag->m_nRespId3 = respId;
        return order;
    }
};

TEST_F(TaskCancelTest, OrdersTheGatewayCannotIdentifyAreRefused) {
    CAccountInfoPtr futures = readyStore(BROKER_TYPE_FUTURE, "F1")->getAccountInfo();
    struct Row {
        const char* what;
        CAccountInfoPtr account;
        std::string sysId;
        std::string ref;
        int respId;
        bool asyncSent;
        bool syncSent;
    };
    // For futures the asynchronous cancel is content with a reference or response ids, while the
    // synchronous one needs the system id. Securities go by the reference alone on both paths:
    // "SYS" together with id 3 is still refused.
    const Row rows[] = {
        {"futures, nothing", futures, "", "", INVALID_INT, false, false},
        {"futures, reference only", futures, "", "REF", INVALID_INT, true, false},
        {"futures, ids only", futures, "", "", 3, true, false},
        {"futures, system id", futures, "SYS", "", INVALID_INT, true, true},
        {"securities without reference", m_account, "SYS", "", 3, false, false},
        {"securities with reference", m_account, "", "REF", INVALID_INT, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        COrderInfoPtr order = sentOrder(row.account, row.sysId, row.ref, row.respId);
        auto outcome = std::make_shared<Outcome>();
        // cancels() keeps growing over the rows and over both calls of a row, so only the
        // difference counts.
        size_t before = m_broker->cancels().size();
        // An answer is scripted only where a cancel will go out, so none is left over for a later
        // row.
        if (row.asyncSent) m_broker->scriptCancel(tasktest::cancelAccepted());
        m_task->cancel_async(order, recordInto(outcome));
        settle();
        EXPECT_EQ(row.asyncSent ? 1u : 0u, m_broker->cancels().size() - before);
        EXPECT_EQ(1, outcome->calls);
        // A refused order still gets its callback exactly once, with the general error, so a
        // caller waiting for an answer is not left hanging.
        EXPECT_EQ(row.asyncSent ? ORDER_ERROR_NONE : ORDER_ERROR_GENERAL, outcome->error.errorID());
        before = m_broker->cancels().size();
        if (row.syncSent) m_broker->scriptCancel(tasktest::cancelAccepted());
        const int number = m_task->cancel(order);
        EXPECT_EQ(row.syncSent ? 1u : 0u, m_broker->cancels().size() - before);
        EXPECT_EQ(row.syncSent, number > 0);
    }
}

TEST_F(TaskCancelTest, FromTheFourthCancelOnTheIntervalIsKept) {
    COrderInfoPtr order = sentOrder(m_account, "", "REF");
    order->m_dCancelInterval = 5.0;
    auto outcome = std::make_shared<Outcome>();
    // The first three find counts 0, 1 and 2 and go out at once. The fourth finds 3 and has to
    // wait until 5.0 seconds have passed since the last cancel.
    for (int i = 0; i < 4; ++i) m_task->cancel_async(order, recordInto(outcome));
    settle();
    EXPECT_EQ(3u, m_broker->cancels().size());
    EXPECT_EQ(3, outcome->calls) << "the fourth is postponed, its callback with it";
    EXPECT_EQ(3, order->m_nCancelCount);

    // The gateway's time is set before the timers advance, because a timer that fires compares
    // against it. At 4 of 5 seconds the cancel is still held back.
    m_broker->setNow(kNow + 4);
    m_clock->advance(4 * 1000);
    EXPECT_EQ(3u, m_broker->cancels().size());
    m_broker->setNow(kNow + 5);
    m_clock->advance(1000);  // the interval's end, measured on the gateway's clock
    settle();
    EXPECT_EQ(4u, m_broker->cancels().size());
    EXPECT_EQ(4, outcome->calls);
    // The cancel time is that of the real sending, not of the moment the fourth cancel was asked
    // for.
    EXPECT_EQ(double(kNow + 5), order->m_dCancelTime);
}

TEST_F(TaskCancelTest, ManyCancelsWaitAtLeastThirtySecondsAndAPostponedOneIsDroppedWhenOvertaken) {
    COrderInfoPtr order = sentOrder(m_account, "", "REF");
    // The order's own interval of 2 seconds is too short for a count of 10, so 30 seconds apply:
    // nothing goes out at 29, one cancel at 30.
    order->m_dCancelInterval = 2.0;
    order->m_nCancelCount = 10;
    order->m_dCancelTime = double(kNow);
    auto first = std::make_shared<Outcome>();
    auto second = std::make_shared<Outcome>();
    m_task->cancel_async(order, recordInto(first));
    m_task->cancel_async(order, recordInto(second));
    m_broker->setNow(kNow + 29);
    m_clock->advance(29 * 1000);
    EXPECT_TRUE(m_broker->cancels().empty());
    m_broker->setNow(kNow + 30);
    m_clock->advance(1000);
    settle();
    // Both were armed at count 10: the first to fire sends, the other finds the count grown.
    EXPECT_EQ(1u, m_broker->cancels().size());
    // The dropped cancel does not call back. The sum is checked because it does not matter which
    // of the two timers fires first.
    EXPECT_EQ(1, first->calls + second->calls);
    EXPECT_EQ(11, order->m_nCancelCount);
}

TEST_F(TaskCancelTest, APausedTaskHandsTheOrderBackButStillSendsTheSynchronousCancel) {
    COrderInfoPtr order = sentOrder(m_account, "", "REF");
    setTaskStatus(*m_record, TASK_STATUS_PAUSED);
    auto outcome = std::make_shared<Outcome>();
    m_task->cancel_async(order, recordInto(outcome));
    runStrand();
    EXPECT_EQ(1, outcome->calls);
    // A pause hands the order itself to the callback, whereas a gateway failure leaves the data
    // empty. Nothing was sent, so the cancel count stays 0 and the throttle is not used up.
    EXPECT_EQ(order, outcome->data);
    EXPECT_EQ(ORDER_ERROR_STATE_FORBIDS, outcome->error.errorID());
    EXPECT_EQ(0, order->m_nCancelCount);
    m_broker->scriptCancel(tasktest::cancelAccepted());
    EXPECT_GT(m_task->cancel(order), 0);
    EXPECT_EQ(1, order->m_nCancelCount);
}

TEST_F(TaskCancelTest, GatewayAnswersOfACancel) {
    struct Row {
        const char* what;
        tasktest::BrokerAnswer answer;
        int errorId;
        std::string errorText;
    };
    // The gateway's own error passes through unchanged. An answer with neither error nor data is
    // turned into an error by the task, with its own id and text.
    const Row rows[] = {
        {"gateway error", {utils::YVError(31, "closed"), IDataPtr()}, 31, "closed"},
        {"no response", {utils::YVError(), IDataPtr()}, ORDER_ERROR_CANCEL_NO_RESPONSE, "撤单无数据响应!"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        COrderInfoPtr order = sentOrder(m_account, "", "REF");
        auto outcome = std::make_shared<Outcome>();
        m_broker->scriptCancel(row.answer);
        m_task->cancel_async(order, recordInto(outcome));
        settle();
        EXPECT_FALSE(outcome->data);
        EXPECT_EQ(row.errorId, outcome->error.errorID());
        EXPECT_EQ(row.errorText, outcome->error.errorMsg());
        EXPECT_EQ(row.errorId, order->m_nErrorID);
        EXPECT_EQ(row.errorText, order->m_strErrorMsg);

        // The same order is cancelled again synchronously with the same answer. That makes the
        // count 2, one for each path, still below the throttle.
        m_broker->scriptCancel(row.answer);
        EXPECT_EQ(-1, m_task->cancel(order));
        EXPECT_EQ(row.errorId, order->m_nErrorID);
        EXPECT_EQ(2, order->m_nCancelCount) << "a failed send still counts";
    }
}

TEST_F(TaskCancelTest, CancelByKey) {
    COrderInfoPtr open = sentOrder(m_account, "", "REF");
    COrderInfoPtr over = sentOrder(m_account, "", "REF2");
    // A completion time other than zero is what makes the order count as over.
    over->m_dCompleteTime = 1.0;
    struct Row {
        std::string key;
        int errorId;
        std::string text;
        size_t sent;
    };
    // The error is preset to 55 before the call. A cancel that goes out leaves it alone, so 55 in
    // the last row means that cancelByKey reported nothing; a failed look-up overwrites it.
    const Row rows[] = {{"no-such-key", ORDER_ERROR_GENERAL, "not find order", 0},
                        {over->getKey(), ORDER_ERROR_GENERAL, "order is over", 0},
                        {open->getKey(), 55, "untouched", 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        const size_t before = m_broker->cancels().size();
        utils::YVError error(55, "untouched");
        m_task->cancelByKey(row.key, error);
        settle();
        EXPECT_EQ(row.errorId, error.errorID());
        EXPECT_EQ(row.text, error.errorMsg());
        EXPECT_EQ(row.sent, m_broker->cancels().size() - before);
    }
}

}  // namespace
}  // namespace zavodurez
