#pragma once
// The trade logics end to end: the root object's task centre on a scripted clock, with the
// broker simulator as the gateway (its pushes reach the core's data centre, as a gateway's do)
// and a funded stock account trading SH 600000 in lots of 100.
#include <vector>

#include <gtest/gtest.h>

#include "Dealcore/Dealcore.h"
#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/scriptbridge/LuaTaskLogic.h"
#include "Dealcore/base/task/trade/TradeLogics.h"
#include "host/broker_sim/BrokerSimulator.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CCodeOrderParamList.h"
#include "recstore/records/CStkExchangeRateLimit.h"
#include "kit/task/TaskCenterFixture.h"
#include "task/trade/TradeKit.h"
#include "toolbox/DateTime.h"

namespace zavodurez {
namespace tradetest {

const double kCash = 1000000.0;

class TradeEndToEndFixture : public tasktest::TaskCenterFixture {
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
        settle();
        if (m_root) {
            // A running task keeps its quote handles, and a handle ends its subscription through
            // the gateway of the moment: stopped here, while this test's broker is installed, so a
            // handle released later never unsubscribes the next test's ids from the next broker.
            for (const TaskImpPtr& task : m_root->getTasks()) {
                if (task->isCompleted()) continue;
                task->dispatch(tasktest::makeOp(TASK_OP_STOP));
                // A stopped task completes once its orders have ended.
                for (const COrderInfoPtr& order : liveOrdersOf(task))
                    task->cancel_async(order, [](const IDataPtr&, const utils::YVError&) {});
            }
            settle();
            m_root->stopServices();
            for (const TaskImpPtr& task : m_root->getTasks()) tasktest::linkedTasks().push_back(task);
            m_root->removeAll();
        }
        TaskCenterFixture::TearDown();
        m_broker.reset();
    }
    // The task's orders not yet ended at the broker.
    static COrderInfoVec liveOrdersOf(const TaskImpPtr& task) {
        COrderInfoVec live;
        for (const COrderInfoPtr& order : task->getOrders())
            if (order && !(order->m_dCompleteTime > PRICE_TOLERANCE)) live.push_back(order);
        return live;
    }
    void settle() {
        m_broker->drain();
        testkit::TestClock::runStrand();
        m_broker->drain();
        testkit::TestClock::runStrand();
    }
    // A quote whose best ask is `ask`; the broker fills resting buys at or above it, up to
    // askVolume (0: no size, the broker's quote offers every volume).
    void publish(double last, const std::string& time, double ask, int askVolume = 0) {
        CPriceDataPtr q = tradetest::ladderQuote("SH", "600000", last);
        q->m_dAskPrice1 = ask;
        q->m_nAskVolume1 = askVolume;
        q->m_strUpdateTime = time;
        m_broker->publishQuote(q);
        settle();
    }

    // A Shanghai quote of the code at `last` offering `askVolume` at `ask` (0: every volume).
    void quoteAt(const std::string& code, double last, double ask, int askVolume = 0) {
        CPriceDataPtr q = tradetest::ladderQuote("SH", code, last);
        q->m_dAskPrice1 = ask;
        q->m_nAskVolume1 = askVolume;
        q->m_strUpdateTime = "09:30:45";
        m_broker->publishQuote(q);
        settle();
    }
    void advance(int ms) {
        m_clock->advance(ms);
        settle();
    }

    // A funded stock account of the broker, its store initialised; orders of at most maxOrder.
    CAccountDataPtr fundedStore(const std::string& id, int maxOrder) {
        CAccountDataPtr store = makeStore(BROKER_TYPE_STOCK, id);
        const CAccountInfoPtr account = store->getAccountInfo();
        CAccountDetailPtr detail = testkit::makeAccountDetail(account);
        detail->m_dAvailable = kCash;
        store->setData(detail);
        addStock(store, "600000", maxOrder);
        store->setInitialized(true);
        m_broker->addAccount(account, kCash, 0.0);
        return store;
    }
    // An SH stock of the account's store, traded in lots of 100, orders of at most maxOrder.
    void addStock(const CAccountDataPtr& store, const std::string& code, int maxOrder) {
        CInstrumentFeePtr fee = testkit::makeFeeWithoutRates("SH", code, 1);
        fee->m_accountInfo = store->getAccountInfo();
        fee->m_stkRate = boost::make_shared<CStkExchangeRateLimit>();
        fee->m_stkRate->m_dCommissionRate = 0.0;
        fee->m_stkRate->m_dTransFee = 0.0;
        fee->m_stkRate->m_dMinTransFee = 1;
        fee->m_stkRate->m_nTradeUnit = 100;
        fee->m_instrumentDetail->m_nMaxOrderVolume = maxOrder;
        store->setData(fee);
    }
    // A run-on-server task of the root centre for the parameter, running.
    TaskImpPtr runTask(const CCodeOrderParamPtr& param, int orderType, int platform = TRADE_PLATFORM_BUILTIN) {
        CZwOrderTagPtr tag = dayTag();
        tag->m_eOrderType = orderType;
        tag->m_eTradePlatform = platform;
        return runTagged(tag, param->toBson());
    }
    // A run-on-server task of the root centre with the tag and the parameter record, running.
    TaskImpPtr runTagged(const CZwOrderTagPtr& tag, const bson::BSONObj& param) {
        if (!m_root) {
            m_root = m_core->getTaskCenter();
            m_root->load({});
        }
        TaskImpPtr task = m_root->createTask("", tag, BSON("m_param" << param), true, SCRIPT_RUN_CALLBACK);
        if (!task) return task;
        tasktest::linkedTasks().push_back(task);
        task->dispatch(tasktest::makeOp(TASK_OP_RUN));
        m_clock->advance(0);
        settle();
        return task;
    }
    // The same with the task's own tag (platform, basket).
    TaskImpPtr runTask(const IDataPtr& param, const CZwOrderTagPtr& tag) { return runTagged(tag, param->toBson()); }
    // The same for any parameter record (a basket's list) and order tag.
    TaskImpPtr runTaskOf(const IDataPtr& param, const CZwOrderTagPtr& tag) { return runTagged(tag, param->toBson()); }
    void tradeInstrument(const CAccountDataPtr& store, const std::string& code, int maxOrder) {
        addStock(store, code, maxOrder);
    }
    // A basket task of the legs, of the order type (algorithmic, ordinary), running.
    TaskImpPtr runBasket(const CCodeOrderParamVec& legs, int orderType) {
        CCodeOrderParamListPtr list = boost::make_shared<CCodeOrderParamList>();
        list->m_params = legs;
        CZwOrderTagPtr tag = dayTag();
        tag->m_eOrderType = orderType;
        tag->m_eTraderType = TRADER_TYPE_BASKET;
        tag->m_eZwHedgeType = ZW_HEDGE_BASKET;
        return runTaskOf(list, tag);
    }
    // The volume of every order the broker received, in order (-1 for a request of no order).
    std::vector<int> orderedVolumes() const {
        std::vector<int> volumes;
        for (const IDataPtr& request : m_broker->orders()) {
            COrderInfoPtr order = boost::dynamic_pointer_cast<COrderInfo>(request);
            volumes.push_back(order ? order->m_nOrderNum : -1);
        }
        return volumes;
    }
    CTradePtr tradeOf(const TaskImpPtr& task) {
        auto logic = boost::dynamic_pointer_cast<LuaCallbackTaskLogic>(task->getTaskLogic());
        return logic ? logic->getTrade() : CTradePtr();
    }

    boost::shared_ptr<host::BrokerSimulator> m_broker;
    TaskCenterPtr m_root;
};

}  // namespace tradetest
}  // namespace zavodurez
