// End to end through the root object's task centre and the broker simulator: a callback script
// under the installation's script directory waits for its price, orders with
// task_helper.order_async, follows its order's deal and completes its task. A native task
// places the same order on a twin account at the same moment; the broker's pushes reach both
// stores, and the script's order, deal, position and funds are the native order's.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Dealcore/Dealcore.h"
#include "host/broker_sim/BrokerSimulator.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CPositionDetail.h"
#include "support/Wait.h"
#include "kit/task/TaskCenterFixture.h"

namespace zavodurez {
namespace {

// One code, level and volume serve the script's parameters, the native order and the published
// quotes, so the two orders can differ in nothing but their account and the road they take. Quotes
// go out relative to the level: 10.5 keeps the script waiting, 9.9 lets it order 100 at 10.0. The
// broker's pushes then travel through settle to the stores, and figures reads both accounts in the
// same way for the comparison.
const char* const kCode = "600000";
const double kLevel = 10.0;
const int kVolume = 100;

// The Lua global "placed" is set before order_async, so a further quote at or below the level
// cannot place a second order while the first is still on its way. A refused order ends the task
// with the error text, which the test prints, instead of leaving it to wait for a deal. The task
// completes from the order subscription once m_nDealNum reaches the volume, not from the answer to
// order_async, which tells nothing of the fill.
const char* const kScript = R"(
function init(params)
    local level = params:getDouble("level")
    local account = g_dealcore:getDataCenter():getAccount(params:getString("account")):getAccountInfo()
    task_helper.subscribePrice(1, "SH", "600000", function(q)
        if placed or q.m_dLastPrice > level then return end
        placed = true
        local o = COrderInfo()
        o.m_accountInfo = account
        o.m_strExchangeId = "SH"
        o.m_strInstrumentId = "600000"
        o.m_eOperationType = params:getInt("op")
        o.m_nDirection = params:getInt("direction")
        o.m_eBrokerPriceType = params:getInt("priceType")
        o.m_dPrice = level
        o.m_nOrderNum = params:getInt("volume")
        task_helper.order_async(o, function(extra, record, err)
            answers = (answers or 0) + 1
            if not err:isSuccess() then task:setCompleted(true, err:errorMsg()) end
        end, "placed")
    end)
    task_helper.subscribe(ZW_COrderInfo, function(order)
        if order.m_nDealNum >= params:getInt("volume") then task:setCompleted(false, "") end
    end)
end
)";

// The figures of one account that an order changes, as the store holds them.
struct AccountFigures {
    // Counts and volumes start at zero and are added up over the records, while traded,
    // orderStatus, dealPrice, balance and available keep the value of the last record read.
    int orders = 0;
    int traded = 0;
    int orderStatus = 0;
    int deals = 0;
    int dealVolume = 0;
    double dealPrice = 0;
    int positionVolume = 0;
    double balance = 0;
    double available = 0;
    double brokerCash = 0;
    int heldVolume = 0;
};

// Puts the broker simulator behind the root object, so orders from a script and from native code
// end at the same counterparty and can be compared there as well as in the stores.
class LuaTaskEndToEndTest : public tasktest::TaskCenterFixture {
protected:
    void SetUp() override {
        TaskCenterFixture::SetUp();
        m_broker = boost::make_shared<host::BrokerSimulator>();
        m_broker->setNow(3000);
        m_broker->start();
        // The core gets the broker before the task centre is loaded and before a task exists that
        // could send an order.
        m_core->setPrimitive(m_broker);
        m_root = m_core->getTaskCenter();
        m_root->load({});
    }
    void TearDown() override {
        // Outstanding broker work is drained while the tasks and stores that receive it still
        // exist.
        m_broker->drain();
        m_root->stopServices();
        // The tasks are copied to the shared list before removeAll takes them out of the centre,
        // where getTasks would no longer find them.
        for (const TaskImpPtr& task : m_root->getTasks()) tasktest::linkedTasks().push_back(task);
        m_root->removeAll();
        m_broker->stop();
        TaskCenterFixture::TearDown();
        // The core was given this broker, so the fixture's own reference is dropped after the base
        // teardown.
        m_broker.reset();
    }
    // The order matters: draining the broker first lets its pushes reach the strand, which is then
    // run. What the strand sends back to the broker waits for the next call, which is why the
    // longer exchanges repeat settle inside waitUntil.
    void settle() {
        m_broker->drain();
        testkit::TestClock::runStrand();
    }
    // Last, ask and bid are the same price, so a buy limited at 10.0 can trade at a quote of 9.9.
    // Each side shows 1000, ten times one order, which leaves room for both accounts' 100. The
    // limits, 20 and 5, lie well away from the prices used.
    void publish(double last) {
        auto q = boost::make_shared<CPriceData>();
        q->m_strExchangeID = "SH";
        q->m_strInstrumentID = kCode;
        q->m_dLastPrice = last;
        q->m_dAskPrice1 = last;
        q->m_dBidPrice1 = last;
        q->m_nAskVolume1 = 10 * kVolume;
        q->m_nBidVolume1 = 10 * kVolume;
        q->m_dUpperLimitPrice = 2 * kLevel;
        q->m_dLowerLimitPrice = kLevel / 2;
        m_broker->publishQuote(q);
        settle();
    }
    // Both accounts are opened at the broker with identical figures; without that the later
    // comparison of cash and funds would mean nothing.
    CAccountDataPtr account(const std::string& id) {
        CAccountDataPtr store = makeStore(BROKER_TYPE_STOCK, id);
        store->setInitialized(true);
        m_broker->addAccount(store->getAccountInfo(), 1e6, 0.0003);
        return store;
    }
    // Gives back null when the centre does not create the task, so callers assert on the result
    // before using it. The run operation is dispatched and the clock advanced by zero, after which
    // the test expects the script task to be running already.
    TaskImpPtr runningTask(const std::string& script, const bson::BSONObj& params) {
        TaskImpPtr task = m_root->createTask(script, dayTag(), params, false, SCRIPT_RUN_CALLBACK);
        if (!task) return task;
        tasktest::linkedTasks().push_back(task);
        task->dispatch(tasktest::makeOp(TASK_OP_RUN));
        m_clock->advance(0);
        return task;
    }
    // Reads one account from both sides: the records in its store, and the cash and holding the
    // broker keeps under the account's key. Deal volumes are summed because an order may fill in
    // parts: deals of 60 and 40 would give deals 2 and dealVolume 100.
    AccountFigures figures(const CAccountDataPtr& store) {
        AccountFigures f;
        const std::string key = store->getAccountInfo()->getKey();
        for (const IDataPtr& record : store->getVector(ZW_COrderDetail)) {
            auto order = boost::dynamic_pointer_cast<COrderDetail>(record);
            ++f.orders;
            // Overwritten, not summed, which is enough here because each account is expected to
            // hold a single order.
            f.traded = order->m_nVolumeTraded;
            f.orderStatus = order->m_nOrderStatus;
        }
        for (const IDataPtr& record : store->getVector(ZW_CDealDetail)) {
            auto deal = boost::dynamic_pointer_cast<CDealDetail>(record);
            ++f.deals;
            f.dealVolume += deal->m_nVolume;
            f.dealPrice = deal->m_dPrice;
        }
        for (const IDataPtr& record : store->getVector(ZW_CPositionDetail))
            f.positionVolume += boost::dynamic_pointer_cast<CPositionDetail>(record)->m_nVolume;
        for (const IDataPtr& record : store->getVector(ZW_CAccountDetail)) {
            auto funds = boost::dynamic_pointer_cast<CAccountDetail>(record);
            f.balance = funds->m_dBalance;
            f.available = funds->m_dAvailable;
        }
        f.brokerCash = m_broker->cash(key);
        f.heldVolume = m_broker->holding(key, "SH", kCode).volume;
        return f;
    }

    boost::shared_ptr<host::BrokerSimulator> m_broker;
    TaskCenterPtr m_root;
};

TEST_F(LuaTaskEndToEndTest, AScriptOrdersAtItsLevelFollowsTheDealAndCompletesAsANativeOrderDoes) {
    CAccountDataPtr scripted = account("LUA-E2E");
    CAccountDataPtr native = account("NATIVE-E2E");
    bson::BSONObjBuilder params;
    params.append("account", scripted->getAccountInfo()->getKey());
    params.append("level", kLevel);
    // The enumerators go in as int because the script reads them with getInt and assigns them to
    // the order's fields unchanged.
    params.append("op", static_cast<int>(OPT_OPEN_LONG));
    params.append("direction", static_cast<int>(ENTRUST_BUY));
    params.append("priceType", static_cast<int>(BROKER_PRICE_LIMIT));
    params.append("volume", kVolume);
    TaskImpPtr task = runningTask(m_install.write("e2e.lua", kScript), params.obj());
    ASSERT_TRUE(task);
    ASSERT_EQ(TASK_STATUS_RUNNING, task->getTaskDetail()->m_eStatus) << task->getTaskDetail()->m_strMsg;
    // The twin is there to own the native order; its own script gets empty parameters and plays no
    // part in the comparison.
    TaskImpPtr twin = runningTask("task/run.lua", bson::BSONObj());
    ASSERT_TRUE(twin);

    publish(kLevel + 0.5);
    EXPECT_TRUE(m_broker->orders().empty()) << "above its level the script waits";

    // At its level the script orders; the native task places the same order on its twin.
    publish(kLevel - 0.1);
    // Waiting for exactly one order matters: the native order is placed after this, so the one
    // seen here must be the script's.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        settle();
        return m_broker->orders().size() == 1u;
    }));
    COrderInfoPtr order = boost::make_shared<COrderInfo>();
    order->m_accountInfo = native->getAccountInfo();
    order->m_strExchangeId = "SH";
    order->m_strInstrumentId = kCode;
    order->m_eOperationType = OPT_OPEN_LONG;
    order->m_nDirection = ENTRUST_BUY;
    order->m_eBrokerPriceType = BROKER_PRICE_LIMIT;
    order->m_dPrice = kLevel;
    order->m_nOrderNum = kVolume;
    int nativeAnswers = 0;
    // Adds 1 for a successful answer and 0 for a failed one, so the later check for 1 proves both
    // that an answer came and that it was a success.
    twin->order_async(order, [&](IDataPtr, const utils::YVError& error) { nativeAnswers += error.isSuccess(); });
    settle();
    ASSERT_EQ(2u, m_broker->orders().size());
    EXPECT_EQ(1, nativeAnswers);

    // The broker fills both at the quote that reached the level; the script sees its order's
    // deal and completes its task.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        settle();
        // The wait ends at any status from TASK_STATUS_COMPLETED upwards; the exact status is
        // checked afterwards, with the task's message in the output. The twin's fill is awaited
        // too, since comparing the accounts while one order is still open would fail by timing
        // alone.
        return task->getTaskDetail()->m_eStatus >= TASK_STATUS_COMPLETED &&
               twin->getTaskDetail()->m_orders.size() == 1u &&
               twin->getTaskDetail()->m_orders[0]->m_nDealNum == kVolume;
    })) << task->getTaskDetail()->m_eStatus << " " << task->getTaskDetail()->m_strMsg;
    EXPECT_EQ(TASK_STATUS_COMPLETED, task->getTaskDetail()->m_eStatus) << task->getTaskDetail()->m_strMsg;

    const CTaskDetailPtr record = task->getTaskDetail();
    ASSERT_EQ(1u, record->m_orders.size());
    EXPECT_EQ(kVolume, record->m_orders[0]->m_nDealNum);
    EXPECT_GT(record->m_orders[0]->m_dCompleteTime, 0.0);
    // With no deals this loop would check nothing; the later check that mine.dealVolume is 100
    // rules that case out.
    for (const IDataPtr& deal : scripted->getVector(ZW_CDealDetail)) {
        auto d = boost::dynamic_pointer_cast<CDealDetail>(deal);
        ASSERT_TRUE(d->m_orderTag);
        EXPECT_EQ(record->m_nTaskId, d->m_orderTag->m_nTaskId) << "the deal is the script task's";
    }

    // The funds as the host asks for them after a deal.
    for (const CAccountDataPtr& store : {scripted, native})
        m_broker->queryFund(store->getAccountInfo(), IDataPtr(), PrimitiveCallback(), false, false);
    // The fund answers have to reach the stores before figures reads them.
    settle();
    const AccountFigures mine = figures(scripted);
    const AccountFigures theirs = figures(native);
    // The script's account is checked against fixed numbers as well as against its twin, because
    // two accounts in which nothing happened would also be equal.
    EXPECT_EQ(1, mine.orders);
    EXPECT_EQ(kVolume, mine.traded);
    EXPECT_EQ(kVolume, mine.dealVolume);
    EXPECT_EQ(kVolume, mine.heldVolume);
    EXPECT_EQ(theirs.orders, mine.orders);
    EXPECT_EQ(theirs.traded, mine.traded);
    EXPECT_EQ(theirs.orderStatus, mine.orderStatus);
    EXPECT_EQ(theirs.deals, mine.deals);
    EXPECT_EQ(theirs.dealVolume, mine.dealVolume);
    EXPECT_DOUBLE_EQ(theirs.dealPrice, mine.dealPrice);
    EXPECT_EQ(kVolume, mine.positionVolume);
    EXPECT_EQ(theirs.positionVolume, mine.positionVolume);
    EXPECT_GT(mine.available, 0.0);
    EXPECT_DOUBLE_EQ(theirs.balance, mine.balance);
    EXPECT_DOUBLE_EQ(theirs.available, mine.available);
    EXPECT_DOUBLE_EQ(theirs.brokerCash, mine.brokerCash);
    EXPECT_EQ(theirs.heldVolume, mine.heldVolume);
}

}  // namespace
}  // namespace zavodurez
