// How a task follows its orders: pushed orders, deals and errors of its account, the
// order-status poll, and the hand-over of each updated order to the logic's handlers.
#include <memory>
#include <string>
#include <vector>

#include <boost/system/error_code.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "recstore/records/CCancelError.h"
#include "recstore/records/COrderError.h"
#include "kit/task/TaskRoadFixture.h"

namespace zavodurez {
namespace {

// Plays the broker after an order is placed: records put into the account's store reach the task
// by its subscriptions, change the matching order and cause it to be handed to the task's
// handlers. Two watchers record this, one taking the orders handed over, the other the business
// number in each published copy of this task's record. push updates the store and runs the strand,
// so its effect can be checked when it returns. The poll test has the task query the broker
// instead and moves the test clock by hand.
class TaskOrderTrackingTest : public tasktest::TaskRoadFixture {
protected:
    void SetUp() override {
        TaskRoadFixture::SetUp();
        m_task->subscribe(COrderInfo::TYPE_ID, [this](const IDataPtr& data) { m_seen.push_back(data); });
        m_published = m_dataCenter->subscribe("", CTaskDetail::TYPE_ID, "", [this](const IDataPtr& data) {
            CTaskDetailPtr record = boost::dynamic_pointer_cast<CTaskDetail>(data);
            // The subscription takes task records in general, so those of other tasks are left out
            // by id.
            if (record && record->m_nTaskId == m_record->m_nTaskId) m_publishedNums.push_back(record->m_nBusinessNum);
        });
    }
    void TearDown() override {
        // The handler holds this and reads m_record, so the subscription ends before the base
        // fixture is taken down.
        m_published.reset();
        TaskRoadFixture::TearDown();
    }

    // The broker's order of a placed order: its tag, system id, traded volume and status.
    COrderDetailPtr brokerOrder(const COrderInfoPtr& order, int traded, int status, const std::string& text = "") {
        COrderDetailPtr detail = testkit::makeOrder(order->m_accountInfo, order->m_orderTag->m_strOrderRef, "S1");
        // The tag is a copy, so marking it "pushed" leaves the order's own tag alone; the order
        // shows that text only if the task took it over.
        detail->m_orderTag = boost::dynamic_pointer_cast<CZwOrderTag>(order->m_zwTag->copy());
        detail->m_orderTag->m_strLocalInfo = "pushed";
        detail->m_nVolumeTraded = traded;
        detail->m_nVolumeTotalOriginal = order->m_nOrderNum;
        detail->m_nOrderStatus = status;
        detail->m_nSecondaryStatus = SECONDARY_STATUS_FROM_ORDER_INFO;  // a secondary status that is not final
        detail->m_strStatusMsg = text;
        return detail;
    }
    CDealDetailPtr brokerDeal(const COrderInfoPtr& order, const std::string& tradeId, int volume) {
        CDealDetailPtr deal = testkit::makeDeal(order->m_accountInfo, tradeId, "S1", volume);
        // Ten per unit: a deal of 100 is worth 1000.
        deal->m_dTradeAmount = volume * 10.0;
        deal->m_orderTag = boost::dynamic_pointer_cast<CZwOrderTag>(order->m_zwTag->copy());
        return deal;
    }
    void push(const IDataPtr& record) {
        m_store->updateData(record);
        runStrand();
    }
    size_t subscriptions() const { return m_task->orderSubscriptionCount(genAccountKey(m_account)); }

    std::vector<IDataPtr> m_seen;
    SubRequestPtr m_published;
    std::vector<int> m_publishedNums;
};

TEST_F(TaskOrderTrackingTest, AFilledOrderAndItsDealSettleTheOrderAndEndTheSubscriptions) {
    COrderInfoPtr order = place(newOrder());
    // Moves the clock off the placing time, so the completion time can be told from the order
    // time.
    m_broker->setNow(kNow + 7);
    push(brokerOrder(order, 100, ENTRUST_STATUS_FINAL_8, "filled"));
    EXPECT_EQ("S1", order->m_orderTag->m_strOrderSysID);
    EXPECT_EQ("pushed", order->m_zwTag->m_strLocalInfo);
    EXPECT_EQ(100, order->m_nBusinessNum);
    EXPECT_EQ("filled", order->m_strErrorMsg);
    EXPECT_EQ(double(kNow + 7), order->m_dCompleteTime);
    ASSERT_EQ(1u, m_seen.size());
    EXPECT_EQ(order, m_seen[0]);
    ASSERT_FALSE(m_publishedNums.empty());
    EXPECT_EQ(100, m_publishedNums.back());
    EXPECT_EQ(4u, subscriptions()) << "the deal is still to come";

    push(brokerDeal(order, "T1", 100));
    EXPECT_EQ(100, order->m_nDealNum);
    EXPECT_DOUBLE_EQ(1000.0, order->m_dDealAmount);
    EXPECT_EQ(2u, m_seen.size());
    // The broker's next final push finds every order settled: the subscriptions go.
    push(brokerOrder(order, 100, ENTRUST_STATUS_FINAL_8, ""));
    EXPECT_EQ(0u, subscriptions());
    EXPECT_EQ("", order->m_strErrorMsg) << "an empty status text clears the message";
}

TEST_F(TaskOrderTrackingTest, PushesOfOtherOrdersAndLowerVolumesChangeNothing) {
    COrderInfoPtr order = place(newOrder());
    push(brokerOrder(order, 60, ENTRUST_STATUS_REPORTED));
    EXPECT_EQ(60, order->m_nBusinessNum);
    push(brokerOrder(order, 40, ENTRUST_STATUS_REPORTED));
    EXPECT_EQ(60, order->m_nBusinessNum) << "the traded volume never goes down";

    // Same account, a full volume and a final status: taken for this order, the push would finish
    // it. What tells it apart is the request id and the order reference.
    COrderDetailPtr stranger = brokerOrder(order, 100, ENTRUST_STATUS_FINAL_8);
    stranger->m_orderTag->m_nRequestID = 4242;
    stranger->m_strOrderRef = "other";
    const size_t seen = m_seen.size();
    push(stranger);
    EXPECT_EQ(seen, m_seen.size());
    EXPECT_EQ(60, order->m_nBusinessNum);
    EXPECT_EQ(4u, subscriptions());
}

TEST_F(TaskOrderTrackingTest, ErrorsOfTheOrder) {
    COrderInfoPtr order = place(newOrder());
    boost::shared_ptr<CCancelError> cancelError = boost::make_shared<CCancelError>();
    cancelError->m_accountInfo = m_account;
    cancelError->m_zwTag = boost::dynamic_pointer_cast<CZwOrderTag>(order->m_zwTag->copy());
    cancelError->ErrorID = 77;
    cancelError->ErrorMsg = "too late";
    push(cancelError);
    EXPECT_EQ(77, order->m_nErrorID);
    EXPECT_EQ("too late", order->m_strErrorMsg);
    EXPECT_FALSE(order->m_dCompleteTime > 0.0) << "a failed cancel leaves the order open";

    boost::shared_ptr<COrderError> orderError = boost::make_shared<COrderError>();
    orderError->m_accountInfo = m_account;
    orderError->m_zwTag = boost::dynamic_pointer_cast<CZwOrderTag>(order->m_zwTag->copy());
    orderError->m_zwTag->m_strLocalInfo = "from-error";
    orderError->ErrorID = 88;
    orderError->ErrorMsg = "refused";
    m_broker->setNow(kNow + 3);
    push(orderError);
    EXPECT_EQ(88, order->m_nErrorID);
    EXPECT_EQ("from-error", order->m_zwTag->m_strLocalInfo);
    EXPECT_EQ(double(kNow + 3), order->m_dCompleteTime);
    m_broker->setNow(kNow + 9);
    // The second error arrives at kNow + 9. Its number replaces 88, while the end stays at kNow +
    // 3.
    orderError->ErrorID = 89;
    push(orderError);
    EXPECT_EQ(89, order->m_nErrorID);
    EXPECT_EQ(double(kNow + 3), order->m_dCompleteTime) << "an order error keeps an earlier end";
    // Each of the three pushes is handed on, the failed cancel included.
    EXPECT_EQ(3u, m_seen.size());
}

TEST_F(TaskOrderTrackingTest, ALateDealEndsAStoppedTask) {
    int ended = 0;
    m_task->sigComplete.connect([&](CTaskDetailPtr) { ++ended; });
    COrderInfoPtr order = place(newOrder());
    push(brokerOrder(order, 100, ENTRUST_STATUS_FINAL_8));
    // All 100 are traded but none has come as a deal, so the stop sets the status and the task's
    // end waits for the deal.
    m_task->dispatch(tasktest::makeOp(TASK_OP_STOP));
    runStrand();
    ASSERT_EQ(TASK_STATUS_STOPPED, m_record->m_eStatus);
    EXPECT_EQ(0, ended) << "the traded volume has not arrived as deals";

    // Updates the store directly instead of through push, to look before the strand runs: the deal
    // ends the task only from there.
    m_store->updateData(brokerDeal(order, "T1", 100));
    EXPECT_EQ(0, ended);
    runStrand();
    EXPECT_EQ(1, ended);
    EXPECT_FALSE(m_task->getTaskLogic());
}

TEST_F(TaskOrderTrackingTest, ThePollGivesUpAfterItsLimitOfFailedQueries) {
    struct Row {
        int brokerType;
        int limit;
    };
    const Row rows[] = {{BROKER_TYPE_FUTURE, 3}, {BROKER_TYPE_STOCK, 10}};
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "broker type " << row.brokerType);
        CAccountDataPtr store = readyStore(row.brokerType, "P" + std::to_string(row.brokerType));
        COrderInfoPtr order = place(newOrder(store->getAccountInfo()));
        const tasktest::BrokerAnswer failed{utils::YVError(ORDER_ERROR_QUERY_FAILED, "no answer"), IDataPtr()};
        // Two failures, an answer with the order (the count starts again), then the limit.
        m_broker->scriptQuery(failed);
        m_broker->scriptQuery(failed);
        m_broker->scriptQuery({utils::YVError(), brokerOrder(order, 0, ENTRUST_STATUS_3)});
        // This error does not count as a failed query. The poll makes 2 + 1 + 1 + limit queries, 7
        // for futures and 14 for stock; if it counted, the end would come one query sooner.
        m_broker->scriptQuery({utils::YVError(-3, "busy"), IDataPtr()});
        for (int i = 0; i < row.limit; ++i) m_broker->scriptQuery(failed);
        // The broker's list also holds the queries of an earlier row, so only the difference is
        // counted.
        const size_t before = m_broker->queries().size();
        m_task->onQueryTimer(order, 1, 0, boost::system::error_code());
        m_broker->drain();  // the order is read only once the broker's answers are in
        // Bounded, so a poll that never gives up fails the check below instead of hanging; 30
        // rounds are more than the 14 queries the longer row needs.
        for (int attempt = 0; attempt < 30 && !(order->m_dCompleteTime > 0.0); ++attempt) {
            m_clock->advance(30 * 1000);
            m_broker->drain();
        }
        EXPECT_TRUE(order->m_dCompleteTime > 0.0);
        EXPECT_EQ(size_t(4 + row.limit), m_broker->queries().size() - before);
        // Another 30 seconds would let a timer still pending ask again; the unchanged count shows
        // that none did.
        m_clock->advance(30 * 1000);
        EXPECT_EQ(size_t(4 + row.limit), m_broker->queries().size() - before) << "no attempt after the end";
    }
}

}  // namespace
}  // namespace zavodurez
