// A task's order road: checks, stamping, registration, the gateway's answers in both forms and
// the per-account push subscriptions.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Dealcore/DebugCategories.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "kit/LogCapture.h"
#include "recstore/RecordConstants.h"
#include "recstore/records/CExchangeStatus.h"
#include "recstore/records/CInstrumentDetail.h"
#include "kit/task/TaskRoadFixture.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {
namespace {

// Sends orders through the task's asynchronous and synchronous forms and checks the order, the
// task's record and the broker afterwards. order_async stamps and registers an order inside the
// call and leaves the callback to the strand; order returns a request number, or -1 with the
// reason on the order. Broker answers are scripted before the order they are meant for. Tests that
// look between call and answer use order_async and then settle, while place serves where only the
// end result counts.
class TaskOrderPlacingTest : public tasktest::TaskRoadFixture {};

TEST_F(TaskOrderPlacingTest, AnAcceptedOrderIsStampedRegisteredSubscribedAndCalledBackOnTheStrand) {
    auto outcome = std::make_shared<Outcome>();
    COrderInfoPtr order = newOrder();
    order->m_strOrderExtra = "T-1";
    m_task->order_async(order, recordInto(outcome));
    EXPECT_EQ(0, outcome->calls);  // never inside the call

    ASSERT_TRUE(order->m_zwTag);
    EXPECT_EQ("SESSION", order->m_zwTag->m_strSessionTag);
    EXPECT_EQ("sim-6-9001", order->m_zwTag->m_strLocalInfo);  // (tag group, task id)
    EXPECT_EQ(7, order->m_zwTag->m_nRequestID);             // the low 32 bits of 0x100000007
    EXPECT_EQ(OPT_OPEN_LONG, order->m_zwTag->m_eOperationType);
    EXPECT_EQ("T-1", order->m_zwTag->m_strOrderExtra);
    EXPECT_EQ(5, order->m_zwTag->m_nCommandID);  // the rest is a copy of the task's tag
    EXPECT_EQ(double(kNow), order->m_dOrderTime);
    // Registration happens inside the call, before any answer. The record holds the order object
    // itself, not a copy, so what an answer writes into the order shows in the record too.
    ASSERT_EQ(1u, m_record->m_orders.size());
    EXPECT_EQ(order, m_record->m_orders[0]);
    EXPECT_EQ(1u, m_task->orderMapSize());
    EXPECT_EQ(4u, m_task->orderSubscriptionCount(genAccountKey(m_account)));

    settle();
    EXPECT_EQ(1, outcome->calls);
    EXPECT_TRUE(outcome->onStrand);
    EXPECT_TRUE(outcome->error.isSuccess());
    EXPECT_EQ(order, outcome->data);
    EXPECT_EQ("1", order->m_orderTag->m_strOrderRef);
    EXPECT_EQ(1, order->m_orderTag->m_nRespId3);
    EXPECT_NE(INVALID_DOUBLE, order->m_dResponseTime);
    // Accepted is not finished: the response time is set, while the completion time stays unset
    // until the order ends.
    EXPECT_FALSE(order->m_dCompleteTime > 0.0);
    EXPECT_EQ(1, m_task->requestCount());

    // A second order of the same account reuses the subscriptions.
    place(newOrder());
    // Subscriptions belong to the account, not to the order: a second set would make the count 8.
    EXPECT_EQ(4u, m_task->orderSubscriptionCount(genAccountKey(m_account)));
    EXPECT_EQ(2u, m_task->orderMapSize());
}

TEST_F(TaskOrderPlacingTest, RefusalsCompleteTheOrderAndLeaveTheTaskAlone) {
    // A store that exists but is not loaded, against an account with no store at all: two
    // different errors in the rows below.
    CAccountDataPtr unready = makeStore(BROKER_TYPE_STOCK, "U1");
    const CAccountInfoPtr unknown = testkit::makeAccountInfo(BROKER_TYPE_STOCK, "X9");
    struct Row {
        const char* what;
        int status;
        CAccountInfoPtr account;
        bool noOperation;
        int asyncId;
        std::string asyncText;
        int syncId;
        std::string syncText;
    };
    // Each row carries an id and a text for either form, since the two can differ: for a stopped
    // task the asynchronous form gives ORDER_ERROR_TASK_REFUSED and the synchronous one
    // ORDER_ERROR_STATE_FORBIDS.
    const Row rows[] = {
        {"paused", TASK_STATUS_PAUSED, m_account, false, ORDER_ERROR_TASK_REFUSED, "任务状态非运行中, 委托失败",
         ORDER_ERROR_STATE_FORBIDS, "当前状态不能下单!"},
        {"stopped", TASK_STATUS_STOPPED, m_account, false, ORDER_ERROR_TASK_REFUSED, "任务状态非运行中, 委托失败",
         ORDER_ERROR_STATE_FORBIDS, "当前状态不能下单!"},
        {"no operation", TASK_STATUS_RUNNING, m_account, true, ORDER_ERROR_TASK_REFUSED, "错误的下单操作类型!",
         ORDER_ERROR_TASK_REFUSED, "错误的下单操作类型!"},
        {"no store", TASK_STATUS_RUNNING, unknown, false, ORDER_ERROR_NO_ACCOUNT_DATA, "账号X9数据无效!",
         ORDER_ERROR_NO_ACCOUNT_DATA, "账号 [X9] 无有效数据!"},
        {"store not loaded", TASK_STATUS_RUNNING, unready->getAccountInfo(), false, ORDER_ERROR_ACCOUNT_NOT_READY,
         "账号U1尚未初始化!", ORDER_ERROR_ACCOUNT_NOT_READY, "账号 [U1] 尚未初始化!"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The task and its record are shared by the rows, so the status is set anew for each.
        setTaskStatus(*m_record, row.status);
        auto outcome = std::make_shared<Outcome>();
        COrderInfoPtr async = newOrder(row.account);
        if (row.noOperation) async->m_eOperationType = OPT_NONE;
        m_task->order_async(async, recordInto(outcome));
        runStrand();
        EXPECT_EQ(1, outcome->calls);
        EXPECT_EQ(async, outcome->data);
        EXPECT_EQ(row.asyncId, outcome->error.errorID());
        EXPECT_EQ(row.asyncText, outcome->error.errorMsg());
        EXPECT_EQ(row.asyncId, async->m_nErrorID);
        EXPECT_EQ(row.asyncText, async->m_strErrorMsg);
        EXPECT_EQ(double(kNow), async->m_dCompleteTime);

        COrderInfoPtr sync = newOrder(row.account);
        if (row.noOperation) sync->m_eOperationType = OPT_NONE;
        // A paused task's synchronous order waits for the task to run (its own test).
        if (row.status != TASK_STATUS_PAUSED) {
            EXPECT_EQ(-1, m_task->order(sync));
            EXPECT_EQ(row.syncId, sync->m_nErrorID);
            EXPECT_EQ(row.syncText, sync->m_strErrorMsg);
            EXPECT_EQ(double(kNow), sync->m_dCompleteTime);
        }
        // Nothing was registered or sent. These checks add up over the rows, so an order left by
        // one row would also fail the rows after it.
        EXPECT_TRUE(m_record->m_orders.empty());
        EXPECT_EQ(0u, m_task->orderMapSize());
        EXPECT_TRUE(m_broker->orders().empty());
    }
}

TEST_F(TaskOrderPlacingTest, AnEmptyOrderIsAnsweredWithAnEmptyRecord) {
    auto outcome = std::make_shared<Outcome>();
    m_task->order_async(COrderInfoPtr(), recordInto(outcome));
    // An empty callback is allowed too: the single counted call comes from the line above.
    m_task->order_async(COrderInfoPtr(), TaskImp::ResultCallback());
    runStrand();
    EXPECT_EQ(1, outcome->calls);
    EXPECT_FALSE(outcome->data);
    EXPECT_EQ(ORDER_ERROR_GENERAL, outcome->error.errorID());
    EXPECT_EQ(-1, m_task->order(COrderInfoPtr()));
}

TEST_F(TaskOrderPlacingTest, GatewayAnswersAreWrittenIntoTheOrder) {
    struct Row {
        const char* what;
        tasktest::BrokerAnswer answer;
        bool callback;
        int errorId;
        std::string errorText;
        bool complete;
    };
    // Of these answers only ORDER_ERROR_GATEWAY_COMPLETE ends the order; the others leave its
    // completion time unset, even a response that reports failure.
    const Row rows[] = {
        {"error 100009 completes", {utils::YVError(ORDER_ERROR_GATEWAY_COMPLETE, "gone"), IDataPtr()}, true,
         ORDER_ERROR_GATEWAY_COMPLETE, "gone", true},
        {"error 100010 does not", {utils::YVError(ORDER_ERROR_QUERY_FAILED, "later"), IDataPtr()}, true,
         ORDER_ERROR_QUERY_FAILED, "later", false},
        {"no response", {utils::YVError(), IDataPtr()}, true, ORDER_ERROR_NO_RESPONSE, "委托无数据响应!", false},
        {"failed response", {utils::YVError(), tasktest::orderResponse(false, 1, 1, 1, "R")}, true,
         ORDER_ERROR_BAD_RESPONSE, "委托数据响应异常!", false},
        // A securities order is identified by its reference alone: without one, no callback.
        {"incomplete identity", {utils::YVError(), tasktest::orderResponse(true, 1, 1, 1, "")}, false, INVALID_INT,
         "", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        m_broker->scriptOrder(row.answer);
        auto outcome = std::make_shared<Outcome>();
        COrderInfoPtr order = newOrder();
        m_task->order_async(order, recordInto(outcome));
        settle();
        EXPECT_EQ(row.callback ? 1 : 0, outcome->calls);
        if (row.callback) {
            EXPECT_EQ(row.errorId, outcome->error.errorID());
            EXPECT_EQ(row.errorText, outcome->error.errorMsg());
        }
        // INVALID_INT marks the row without a callback; its order must carry no error either, so
        // it is compared with ORDER_ERROR_NONE.
        EXPECT_EQ(row.errorId == INVALID_INT ? ORDER_ERROR_NONE : row.errorId, order->m_nErrorID);
        EXPECT_EQ(row.errorText, order->m_strErrorMsg);
        EXPECT_EQ(row.complete, order->m_dCompleteTime > 0.0);
    }
}

TEST_F(TaskOrderPlacingTest, TheSynchronousOrderReturnsItsRequestNumber) {
    COrderInfoPtr order = newOrder();
    COrderTagPtr own = boost::make_shared<COrderTag>();
    order->m_orderTag = own;
    const int first = m_task->order(order);
    EXPECT_EQ(1, first);
    EXPECT_EQ(own, order->m_orderTag);  // the synchronous form keeps a tag the order has
    EXPECT_EQ("1", own->m_strOrderRef);
    EXPECT_EQ(BROKER_PRICE_LIMIT, order->m_eBrokerPriceType);
    EXPECT_EQ(1u, m_record->m_orders.size());

    m_broker->scriptOrder({utils::YVError(), tasktest::orderResponse(false, 1, 1, 1, "")});
    COrderInfoPtr refused = newOrder();
    EXPECT_EQ(-1, m_task->order(refused));
    EXPECT_EQ(ORDER_ERROR_BAD_RESPONSE, refused->m_nErrorID);
    // The failed order leaves no gap in the returned numbers: 1, then -1, then 2.
    EXPECT_EQ(2, m_task->order(newOrder()));
}

TEST_F(TaskOrderPlacingTest, AScriptPlatformTagIsKeptAndStillStamped) {
    COrderInfoPtr order = newOrder();
    CZwOrderTagPtr own = tasktest::makeTag(kTaskId, "20260302", 99, "OWN");
    // With this platform the order keeps its own tag object: the session tag and the local info
    // stay as given, while the request id and the extra text are still written by the task.
    own->m_eTradePlatform = TRADE_PLATFORM_SCRIPT;
    own->m_strLocalInfo = "mine";
    order->m_zwTag = own;
    order->m_strOrderExtra = "X";
    place(order);
    EXPECT_EQ(own, order->m_zwTag);
    EXPECT_EQ("OWN", own->m_strSessionTag);
    EXPECT_EQ("mine", own->m_strLocalInfo);
    EXPECT_EQ(7, own->m_nRequestID);
    EXPECT_EQ("X", own->m_strOrderExtra);
}

TEST_F(TaskOrderPlacingTest, TheHgtPriceTypeFollowsTheInstrumentAndTheExchange) {
    // A market of the test's own, so that no other suite's instruments are touched.
    const std::string kMarket = "TASKHGT";
    CAccountDataPtr hgt = readyStore(BROKER_TYPE_HGT, "H1");
    boost::shared_ptr<CInstrumentDetail> lot = boost::make_shared<CInstrumentDetail>();
    lot->m_strExchangeID = kMarket;
    lot->m_strInstrumentID = "00700";
    lot->m_nVolumeMultiple = 100;
    m_dataCenter->setInstrumentDetail({kMarket}, {lot});
    struct Row {
        const char* what;
        std::string code;
        int offset;
        int volume;
        int exchangeStatus;
        int priceType;
    };
    // Closing 50 of a 100 lot is an odd lot and takes the odd-close type even with the exchange
    // closed. Closing 100 is a whole lot and opening 50 is no close, so both go by the exchange
    // status, continuous here. For 09999 no lot size is known, so a close of 50 cannot be told as
    // odd and goes by the status as well, giving the other type.
    const Row rows[] = {
        {"small close of a known instrument", "00700", OFFSET_CLOSE, 50, EXCHANGE_CLOSED, BROKER_PRICE_HGT_ODD_CLOSE},
        {"whole-lot close, continuous", "00700", OFFSET_CLOSE, 100, EXCHANGE_CONTINUOUS, BROKER_PRICE_HGT_CONTINUOUS},
        {"open in continuous trading", "00700", OFFSET_OPEN, 50, EXCHANGE_CONTINUOUS, BROKER_PRICE_HGT_CONTINUOUS},
        {"unknown instrument, closed", "09999", OFFSET_CLOSE, 50, EXCHANGE_CLOSED, BROKER_PRICE_HGT_OTHER},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The status has to be in the account's store before the order is placed, because the
        // price type is chosen while placing.
        boost::shared_ptr<CExchangeStatus> status = boost::make_shared<CExchangeStatus>();
        status->m_strExchangeID = kMarket;
        status->m_eExchangeStatus = row.exchangeStatus;
        hgt->setData(status);
        COrderInfoPtr order = newOrder(hgt->getAccountInfo(), row.volume);
        order->m_strExchangeId = kMarket;
        order->m_strInstrumentId = row.code;
        order->m_nOffsetFlag = row.offset;
        place(order);
        EXPECT_EQ(row.priceType, order->m_eBrokerPriceType);
    }
    // Empties the market again, so its instrument does not outlast the test in the data center.
    m_dataCenter->setInstrumentDetail({kMarket}, {});
}

TEST_F(TaskOrderPlacingTest, AnswersAfterTheTaskCompletedReachTheOrderOnly) {
    auto outcome = std::make_shared<Outcome>();
    COrderInfoPtr order = newOrder();
    m_broker->scriptOrder({utils::YVError(ORDER_ERROR_GATEWAY_COMPLETE, "gone"), IDataPtr()});
    m_task->order_async(order, recordInto(outcome));
    // Takes the logic away while the answer is still out. The answer then still writes its error
    // into the order, but the caller's callback stays uncalled.
    m_task->setTaskLogic(BaseTaskLogicPtr());  // as the task's completion does
    settle();
    EXPECT_EQ(0, outcome->calls);
    EXPECT_EQ(ORDER_ERROR_GATEWAY_COMPLETE, order->m_nErrorID);
}

TEST_F(TaskOrderPlacingTest, ScriptOrdersGoToTheLogic) {
    utils::YVError error;
    COrderInfoPtr order = newOrder();
    // With a logic in place the call hands back the order; without one it returns an empty pointer
    // and fills the error.
    EXPECT_EQ(order, m_task->wbrnOrder(order, error));
    m_task->setTaskLogic(BaseTaskLogicPtr());
    EXPECT_FALSE(m_task->wbrnOrder(order, error));
    EXPECT_EQ(ORDER_ERROR_GENERAL, error.errorID());
    EXPECT_EQ("m_taskLogicPtr is NULL", error.errorMsg());
}

TEST_F(TaskOrderPlacingTest, OrderLogLinesShowNoSecretOfTheAccount) {
    m_account->m_vecLoginParams = {"password=hunter2"};
    // The category must be on for the order line to be written; the count of 1 below proves that
    // it was, which gives the count of 0 its meaning.
    utils::logCenter()->setFileLogCategory(DBG_TASK_ORDER, true);
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_DEBUG, utils::LOGGER_DBG);
    place(newOrder());
    EXPECT_EQ(1, log.count("[order] success : (order time = "));
    EXPECT_EQ(0, log.count("hunter2"));
    // The category is set on the shared log center, so it is switched off again for the tests that
    // follow.
    utils::logCenter()->setFileLogCategory(DBG_TASK_ORDER, false);
    m_account->m_vecLoginParams.clear();
}

}  // namespace
}  // namespace zavodurez
