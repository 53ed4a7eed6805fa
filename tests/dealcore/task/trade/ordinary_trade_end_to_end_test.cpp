// The ordinary trade end to end: a run-on-server task of the root object's task centre picks
// the trade from its tag, starts it with its parameter record, waits below the trigger, sends
// the target in orders of the instrument's largest size once the trigger is met, and completes
// when the broker simulator's deals (pushed through the data centre) reach the target; the
// account's holding and funds are the core's own figures of those deals.
#include <gtest/gtest.h>

#include "Dealcore/Dealcore.h"
#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/scriptbridge/LuaTaskLogic.h"
#include "Dealcore/base/task/trade/CTrade.h"
#include "host/broker_sim/BrokerSimulator.h"
#include "kit/store/PersistFile.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CStkExchangeRateLimit.h"
#include "kit/task/TaskCenterFixture.h"
#include "task/trade/TradeKit.h"
#include "toolbox/DateTime.h"

namespace zavodurez {
namespace {

const double kCash = 1000000.0;

class OrdinaryTradeEndToEndTest : public tasktest::TaskCenterFixture {
protected:
    void SetUp() override {
        TaskCenterFixture::SetUp();
        m_core->setCalculator(boost::make_shared<Calculator>());
        // The broker's pushes reach the core's data centre, as a gateway's do.
        m_broker = boost::make_shared<host::BrokerSimulator>();
        m_broker->setNow(utils::d8_datetimeToSecond(20260302, 93045));
        m_broker->start();
        m_core->setPrimitive(m_broker);
    }
    void TearDown() override {
        m_broker->drain();
        testkit::TestClock::runStrand();
        if (m_root) {
            m_root->stopServices();
            for (const TaskImpPtr& task : m_root->getTasks()) tasktest::linkedTasks().push_back(task);
            m_root->removeAll();
        }
        TaskCenterFixture::TearDown();
        m_broker.reset();
    }
    void settle() {
        m_broker->drain();
        testkit::TestClock::runStrand();
        m_broker->drain();
        testkit::TestClock::runStrand();
    }
    // A quote whose best ask is `ask`; the broker fills resting buys at or above it.
    void publish(double last, const std::string& time, double ask) {
        CPriceDataPtr q = tradetest::ladderQuote("SH", "600000", last);
        q->m_dAskPrice1 = ask;
        q->m_nAskVolume1 = 0;  // no size: the broker's quote offers every volume
        q->m_strUpdateTime = time;
        m_broker->publishQuote(q);
        settle();
    }

    boost::shared_ptr<host::BrokerSimulator> m_broker;
    TaskCenterPtr m_root;
};

TEST_F(OrdinaryTradeEndToEndTest, BuyOnAnUpwardTriggerInTwoOrdersUntilFilled) {
    testkit::PersistFile file;
    CAccountDataPtr store = makeStore(BROKER_TYPE_STOCK, "A1");
    const CAccountInfoPtr account = store->getAccountInfo();
    CAccountDetailPtr detail = testkit::makeAccountDetail(account);
    detail->m_dAvailable = kCash;
    store->setData(detail);
    CInstrumentFeePtr fee = testkit::makeFeeWithoutRates("SH", "600000", 1);
    fee->m_accountInfo = account;
    fee->m_stkRate = boost::make_shared<CStkExchangeRateLimit>();
    fee->m_stkRate->m_dCommissionRate = 0.0;
    fee->m_stkRate->m_dTransFee = 0.0;
    fee->m_stkRate->m_dMinTransFee = 1;
    fee->m_stkRate->m_nTradeUnit = 100;
    fee->m_instrumentDetail->m_nMaxOrderVolume = 500;  // the single-order limit
    store->setData(fee);
    store->setInitialized(true);
    m_broker->addAccount(account, kCash, 0.0);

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
