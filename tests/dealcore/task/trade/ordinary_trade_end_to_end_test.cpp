// The ordinary trade end to end: a run-on-server task of the root object's task centre picks
// the trade from its tag, starts it with its parameter record, waits below the trigger, sends
// the target in orders of the instrument's largest size once the trigger is met, and completes
// when the broker simulator's deals (pushed through the data centre) reach the target; the
// account's holding and funds are the core's own figures of those deals.
#include "kit/store/PersistFile.h"
#include "task/trade/TradeEndToEnd.h"

namespace zavodurez {
namespace {

using tradetest::kCash;

class OrdinaryTradeEndToEndTest : public tradetest::TradeEndToEndFixture {};

TEST_F(OrdinaryTradeEndToEndTest, BuyOnAnUpwardTriggerInTwoOrdersUntilFilled) {
    testkit::PersistFile file;
    CAccountDataPtr store = fundedStore("A1", 500);  // 500: the single-order limit
    const CAccountInfoPtr account = store->getAccountInfo();

    CCodeOrderParamPtr param = tradetest::makeParam(account, "SH", "600000", OPT_BUY, 1000, ORDER_TYPE_ORDINARY);
    param->m_eTriggerType = TRIGGER_UP;
    param->m_dTriggerPrice = 10.5;

    m_root = m_core->getTaskCenter();
    m_root->load({});
    CZwOrderTagPtr tag = dayTag();
    TaskImpPtr task =
        m_root->createTask("", tag, BSON("m_param" << param->toBson()), true, SCRIPT_RUN_CALLBACK);
    ASSERT_TRUE(task);
    tasktest::linkedTasks().push_back(task);
    auto logic = boost::dynamic_pointer_cast<LuaCallbackTaskLogic>(task->getTaskLogic());
    ASSERT_TRUE(logic);
    ASSERT_TRUE(boost::dynamic_pointer_cast<COrdinaryTrade>(logic->getTrade()));
    const CTaskDetailPtr record = task->getTaskDetail();
    task->dispatch(tasktest::makeOp(TASK_OP_RUN));
    m_clock->advance(0);
    settle();
    ASSERT_EQ(TASK_STATUS_RUNNING, record->m_eStatus);

    publish(10.4999, "09:30:00", 10.51);
    EXPECT_EQ("[A1] [SH____600000] 最新价10.4999, 向上触价10.5000未达到, 暂缓报单!", record->m_strMsg);
    EXPECT_TRUE(m_broker->orders().empty());

    // 45 s old when it reaches the trade; within the comparison step of the trigger. Its ask is
    // above the orders' price, so that they rest until the next quote.
    publish(10.499995, "09:30:00", 10.51);
    EXPECT_EQ("[A1] [SH____600000] 目标量已按价格10.5000全部委托! 但报价所用行情已45秒未更新!", record->m_strMsg);
    EXPECT_EQ(2u, m_broker->orders().size());

    publish(10.5, "09:30:45", 10.5);
    for (int i = 0; i < 5 && record->m_eStatus != TASK_STATUS_COMPLETED; ++i) settle();
    EXPECT_EQ(TASK_STATUS_COMPLETED, record->m_eStatus);
    EXPECT_EQ(1000, record->m_nBusinessNum);
    EXPECT_EQ(2u, m_broker->orders().size()) << "one round only";

    // The core's own figures of the deals.
    EXPECT_EQ(1000, sumPositionVolume(store, "SH", "600000", ENTRUST_BUY, false, false));
    CAccountDetailPtr funds = store->getAccountDetail();
    ASSERT_TRUE(funds);
    EXPECT_NEAR(kCash - 10500.0, funds->m_dAvailable, 1.0);
}

}  // namespace
}  // namespace zavodurez
