#pragma once
// The task road's tests: the store fixture with the broker simulator installed as the
// gateway (its pushes dropped: the tests make the pushes they need), the test clock, an
// initialised store of a securities account known to the broker and a running task with a
// counting logic. Strand work runs on the test's thread (`runStrand`); the broker's answers
// come from its own thread (`settle` waits for them, then the strand runs).
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "Dealcore/base/task/TaskImp.h"
#include "kit/store/StoreFixture.h"
#include "kit/TestClock.h"
#include "recstore/records/CTaskDetail.h"
#include "host/broker_sim/BrokerSimulator.h"
#include "recstore/records/OrderResp.h"
#include "kit/task/TaskKit.h"

namespace zavodurez {
namespace tasktest {

typedef host::BrokerSimulator::ScriptedAnswer BrokerAnswer;

inline IDataPtr orderResponse(bool success, int id1, int id2, int id3, const std::string& orderRef) {
    OrderRespPtr resp = boost::make_shared<OrderResp>();
    resp->m_bSuccess = success;
    resp->m_nRespId1 = id1;
    resp->m_nRespId2 = id2;
    resp->m_nRespId3 = id3;
    resp->m_strOrderRef = orderRef;
    return resp;
}

// The answer of an accepted cancel.
inline BrokerAnswer cancelAccepted() { return BrokerAnswer{utils::YVError(), orderResponse(true, 1, 1, 1, "C")}; }

class TaskRoadFixture : public testkit::StoreFixture {
protected:
    static const int64_t kNow = 5000;
    // The task's orders are queued for persistence in the root object's centre: an id that
    // no centre of the other suites hands out keeps them apart.
    static const int kTaskId = 9001;

    void SetUp() override {
        StoreFixture::SetUp();
        m_clock.reset(new testkit::TestClock());
        m_broker = boost::make_shared<host::BrokerSimulator>([](const std::string&, IDataPtr) {});
        m_broker->setNow(kNow);
        m_broker->setSessionTag("SESSION");
        m_broker->setNextRequestId(0x100000007LL);  // above 32 bits: the order keeps the low half
        m_broker->start();
        m_core->setPrimitive(m_broker);
        m_store = readyStore(BROKER_TYPE_STOCK, "R1");
        m_account = m_store->getAccountInfo();
        m_record = makeTaskRecord(kTaskId, TASK_STATUS_RUNNING);
        m_task = makeTask(m_record, &m_logic);
    }
    void TearDown() override {
        m_broker->drain();
        runStrand();
        unlinkTasks();
        m_task.reset();
        m_logic.reset();
        m_clock.reset();
        StoreFixture::TearDown();
        m_broker.reset();
    }

    CAccountDataPtr readyStore(int brokerType, const std::string& accountId) {
        CAccountDataPtr store = makeStore(brokerType, accountId);
        store->setInitialized(true);
        m_broker->addAccount(store->getAccountInfo(), 1e9, 0.0, 0.1);
        return store;
    }
    static size_t runStrand() { return net::RPCEngine::instance()->runUntilIdle(); }
    // The broker's answers so far, then what they posted to the strand.
    void settle() {
        m_broker->drain();
        runStrand();
    }

    // A new order of the task's account (a buy the broker can cover; no quote fills it), not yet
    // placed.
    COrderInfoPtr newOrder(const CAccountInfoPtr& account = CAccountInfoPtr(), int volume = 100) {
        COrderInfoPtr order = boost::make_shared<COrderInfo>();
        order->m_accountInfo = account ? account : m_account;
        order->m_strExchangeId = "SH";
        order->m_strInstrumentId = "600000";
        order->m_eOperationType = OPT_OPEN_LONG;
        order->m_nDirection = ENTRUST_BUY;
        order->m_nOffsetFlag = OFFSET_OPEN;
        order->m_eBrokerPriceType = BROKER_PRICE_LIMIT;
        order->m_dPrice = 10.0;
        order->m_nOrderNum = volume;
        return order;
    }

    // What reached a callback of the road.
    struct Outcome {
        int calls = 0;
        IDataPtr data;
        utils::YVError error;
        bool onStrand = false;
    };
    TaskImp::ResultCallback recordInto(const std::shared_ptr<Outcome>& outcome) {
        TaskStrandPtr strand = net::RPCEngine::instance()->getDisPatcherStrand();
        return [outcome, strand](IDataPtr data, const utils::YVError& error) {
            ++outcome->calls;
            outcome->data = data;
            outcome->error = error;
            outcome->onStrand = strand->running_in_this_thread();
        };
    }

    // Places the order and waits for the broker's answer; the order is then sent and known.
    COrderInfoPtr place(const COrderInfoPtr& order) {
        m_task->order_async(order, TaskImp::ResultCallback());
        settle();
        return order;
    }

    std::unique_ptr<testkit::TestClock> m_clock;
    boost::shared_ptr<host::BrokerSimulator> m_broker;
    CAccountDataPtr m_store;
    CAccountInfoPtr m_account;
    CTaskDetailPtr m_record;
    boost::shared_ptr<CountingLogic> m_logic;
    TaskImpPtr m_task;
};

}  // namespace tasktest
}  // namespace zavodurez
