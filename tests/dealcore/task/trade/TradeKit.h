#pragma once
// The trade decisions' tests: the store fixture with a calculator whose orderable and
// single-order volumes are scripted per operation, parameter records and quotes of an
// instrument, and instruments of a market installed for one test.
#include <map>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "Dealcore/base/task/TaskImp.h"
#include "Dealcore/base/task/trade/CCommonTradeFunc.h"
#include "Dealcore/base/task/TaskCenter.h"
#include "kit/store/StoreFixture.h"
#include "recstore/RecordCodes.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/CCodeOrderParam.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/CPriceData.h"
#include "recstore/records/CStockInfo.h"
#include "kit/task/TaskRoadFixture.h"

namespace zavodurez {
namespace tradetest {

// Orderable volume per operation (unset: no figure) and the size of one order (0: the whole rest).
class LegCalculator : public testkit::RecordingCalculator {
public:
    int64_t getCanOrderVolume(AccountPtr account, std::string market, std::string code, int operation, int hedgeFlag,
                              double price) override {
        std::lock_guard<std::mutex> lock(m_legMutex);
        ++m_asked[operation];
        auto it = m_can.find(operation);
        return it == m_can.end() ? NO_VOLUME : it->second;
    }
    int64_t getOpVolume(AccountPtr account, std::string market, std::string code, int operation, int hedgeFlag,
                        int& direction, int& offsetFlag, double price, int64_t volumeLimit,
                        bool furtherLimits) override {
        std::lock_guard<std::mutex> lock(m_legMutex);
        return m_single > 0 && m_single < volumeLimit ? m_single : volumeLimit;
    }
    void canOrder(int operation, int64_t volume) {
        std::lock_guard<std::mutex> lock(m_legMutex);
        m_can[operation] = volume;
    }
    void singleOrder(int64_t volume) {
        std::lock_guard<std::mutex> lock(m_legMutex);
        m_single = volume;
    }
    int asked(int operation) {
        std::lock_guard<std::mutex> lock(m_legMutex);
        return m_asked[operation];
    }

private:
    std::mutex m_legMutex;
    std::map<int, int64_t> m_can;
    std::map<int, int> m_asked;
    int64_t m_single = 0;
};

inline CStockInfoPtr stockOf(const std::string& market, const std::string& code) {
    CStockInfoPtr stock = boost::make_shared<CStockInfo>();
    stock->m_strExchangeID = market;
    stock->m_strInstrumentID = code;
    return stock;
}

// A quote with a full ladder around `last`: asks last + n x step, bids last - n x step.
inline CPriceDataPtr ladderQuote(const std::string& market, const std::string& code, double last, double step = 0.01) {
    CPriceDataPtr q = testkit::makePrice(market, code, last);
    q->m_dAskPrice1 = last + step;
    q->m_dAskPrice2 = last + 2 * step;
    q->m_dAskPrice3 = last + 3 * step;
    q->m_dAskPrice4 = last + 4 * step;
    q->m_dAskPrice5 = last + 5 * step;
    q->m_dBidPrice1 = last - step;
    q->m_dBidPrice2 = last - 2 * step;
    q->m_dBidPrice3 = last - 3 * step;
    q->m_dBidPrice4 = last - 4 * step;
    q->m_dBidPrice5 = last - 5 * step;
    q->m_nAskVolume1 = q->m_nAskVolume2 = q->m_nAskVolume3 = q->m_nAskVolume4 = q->m_nAskVolume5 = 10;
    q->m_nBidVolume1 = q->m_nBidVolume2 = q->m_nBidVolume3 = q->m_nBidVolume4 = q->m_nBidVolume5 = 20;
    q->m_dUpperLimitPrice = last * 1.1;
    q->m_dLowerLimitPrice = last * 0.9;
    q->m_strUpdateTime = "09:30:00";
    return q;
}

// A parameter of the account and instrument at the last price, no limits set.
inline CCodeOrderParamPtr makeParam(const CAccountInfoPtr& account, const std::string& market, const std::string& code,
                                    int operation, int num, int orderType = ORDER_TYPE_ALGORITHM) {
    CCodeOrderParamPtr p = boost::make_shared<CCodeOrderParam>();
    p->m_account = account;
    p->m_stock = stockOf(market, code);
    p->m_eOperationType = operation;
    p->m_nHedgeFlag = 0;
    p->m_nNum = num;
    p->m_ePriceType = PRICE_TYPE_LATEST;
    p->m_eOrderType = orderType;
    p->m_eUnfilledPriceType = PRICE_TYPE_NONE;
    return p;
}

class TradeFixture : public testkit::StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        m_legs = boost::make_shared<LegCalculator>();
        m_core->setCalculator(m_legs);
        m_store = makeStore(BROKER_TYPE_STOCK, "TR1");
        m_store->setInitialized(true);
        m_account = m_store->getAccountInfo();
    }
    void TearDown() override {
        for (const std::string& market : m_markets) m_dataCenter->setInstrumentDetail({market}, {});
        m_dataCenter->setUpToDate(m_oldUpToDate);
        StoreFixture::TearDown();
    }

    CCodeOrderParamPtr param(const std::string& market, const std::string& code, int operation, int num) {
        return makeParam(m_account, market, code, operation, num);
    }
    // The instruments of the market for this test (a later call replaces them).
    void installInstruments(const std::string& market, const std::vector<CInstrumentDetailPtr>& details) {
        m_dataCenter->setInstrumentDetail({market}, details);
        m_markets.push_back(market);
    }
    void setUpToDate(bool upToDate) { m_dataCenter->setUpToDate(upToDate); }

    boost::shared_ptr<LegCalculator> m_legs;
    CAccountDataPtr m_store;
    CAccountInfoPtr m_account;

private:
    std::vector<std::string> m_markets;
    bool m_oldUpToDate = Dealcore::instance()->getDataCenter()->isUpToDate();
};

// An order of a map: ordered and dealt volume, live or ended, with an error id.
inline COrderInfoPtr mapOrder(int ordered, int dealt, bool live, int errorId = ORDER_ERROR_NONE,
                              int cancels = 0) {
    COrderInfoPtr o = boost::make_shared<COrderInfo>();
    o->m_nOrderNum = ordered;
    o->m_nBusinessNum = dealt;
    o->m_dCompleteTime = live ? 0.0 : 100.0;
    o->m_nErrorID = errorId;
    o->m_nCancelCount = cancels;
    o->m_bUnfilledHandled = false;
    return o;
}

// Ends a test's task while its gateway is installed: its orders finished, the task stopped and
// torn down, so that it drops its quote subscriptions now rather than in a later test.
inline void endTask(const TaskImpPtr& task) {
    if (!task) return;
    for (const COrderInfoPtr& order : task->getOrders()) {
        if (!order) continue;
        if (!(order->m_dCompleteTime > 0)) order->m_dCompleteTime = 1.0;
        order->m_nDealNum = order->m_nBusinessNum;
    }
    setTaskStatus(*task->getTaskDetail(), TASK_STATUS_STOPPED);
    task->complete();
}

inline OrderMap mapOf(const std::vector<COrderInfoPtr>& orders) {
    OrderMap map;
    for (size_t i = 0; i < orders.size(); ++i) map["k" + std::to_string(i)] = orders[i];
    return map;
}


// The decisions on running tasks and the broker simulator (TaskRoadFixture), with the scripted
// volumes; every task the test made is ended while the broker is still the gateway.
class TradeRoadFixture : public tasktest::TaskRoadFixture {
protected:
    void SetUp() override {
        TaskRoadFixture::SetUp();
        m_legs = boost::make_shared<LegCalculator>();
        m_core->setCalculator(m_legs);
        m_legs->canOrder(OPT_BUY, 100000);
        m_tasks = m_core->getTaskCenter();
        m_oldCheck = m_tasks->isCheckExchange();
        m_oldUpToDate = m_dataCenter->isUpToDate();
        m_dataCenter->setUpToDate(false);
    }
    void TearDown() override {
        m_tasks->setCheckExchange(m_oldCheck);
        m_dataCenter->setUpToDate(m_oldUpToDate);
        settle();
        for (const TaskImpPtr& task : m_made) endTask(task);
        endTask(m_task);
        m_made.clear();
        TaskRoadFixture::TearDown();
    }
    TaskImpPtr newTask(int taskId, int status = TASK_STATUS_RUNNING) {
        TaskImpPtr task = tasktest::makeTask(tasktest::makeTaskRecord(taskId, status));
        m_made.push_back(task);
        return task;
    }

    boost::shared_ptr<LegCalculator> m_legs;
    TaskCenterPtr m_tasks;
    bool m_oldCheck = false;
    bool m_oldUpToDate = false;
    std::vector<TaskImpPtr> m_made;
};

}  // namespace tradetest
}  // namespace zavodurez
