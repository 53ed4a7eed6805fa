// A portfolio's deal through the real core: a task's order is queued and flushed to the
// trading-data table, the broker's order and deal are pushed through the data centre into the
// parent's store, and from there reach the sub-account whose order it was and the portfolio
// the order's tag names, each once; the same deal pushed again, also after a restart on the
// same persistence file, changes neither.
#include "Dealcore/ZwConstants.h"

#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "Dealcore/base/data/center/PortfolioDealFeed.h"
#include "Dealcore/base/data/center/PortfolioManager.h"
#include "Dealcore/base/data/center/PortfolioWrapper.h"
#include "Dealcore/base/data/subaccount/SubAccount.h"
#include "Dealcore/base/data/subaccount/SubAccountRouter.h"
#include "Dealcore/base/task/TaskCenter.h"
#include "kit/portfolio/PortfolioKit.h"
#include "keepsake/PersistService.h"
#include "kit/calculator/CalculatorFixture.h"
#include "kit/store/PersistFile.h"
#include "recstore/records/CFtConfigAccount.h"
#include "recstore/records/COrderTag.h"
#include "recstore/records/CPortfolio.h"
#include "recstore/records/CPortfolioIncrement.h"
#include "recstore/records/CPortfolioIncrementDeal.h"
#include "recstore/records/CPortfolioIncrementPosition.h"
#include "kit/task/TaskRoadFixture.h"

namespace zavodurez {
namespace {

const int kPortfolioId = 7;

// The calculator fixture's funds record, whose inputs are all set.
struct FundsRecord : testkit::CalculatorFixture {
    using CalculatorFixture::fundedDetail;
};

class PortfolioDealRoadTest : public tasktest::TaskRoadFixture {
protected:
    void SetUp() override {
        TaskRoadFixture::SetUp();
        m_core->setCalculator(boost::make_shared<Calculator>(boost::make_shared<PositionCalculator>()));
        m_root = m_core->getTaskCenter();
        m_root->load({});
        m_router = m_dataCenter->getSubAccountRouter();
        m_day = m_record->m_zwTag->m_strDate;
        m_record->m_zwTag->m_nPortfolioId = kPortfolioId;
        m_record->m_zwTag->m_strPortfolioDate = m_day;

        m_parent = makeStore(BROKER_TYPE_FUTURE, "PF1");
        m_parent->setTradeDate(m_day);
        m_parent->setData(FundsRecord::fundedDetail(m_parent->getAccountInfo(), 500000.0));
        m_parent->setData(testkit::makeFeeWithRates(m_parent->getAccountInfo(),
                                                    testkit::makeContract("CFFEX", "IF2601", 300, 0.0, 0.0, 100.0)));
        m_parent->setInitialized(true);
        m_parentKey = m_parent->getAccountInfo()->getKey();
    }
    void TearDown() override {
        m_feed.reset();
        m_manager.reset();
        m_router->removeSubAccount(m_parentKey, m_subTag);
        m_router->setOrderInfos(m_parentKey, {});
        m_root->stopServices();
        for (const TaskImpPtr& task : m_root->getTasks()) tasktest::linkedTasks().push_back(task);
        m_root->removeAll();
        TaskRoadFixture::TearDown();
    }

    // What a new process does: its sub-account A over a new store, a portfolio manager that
    // reads the stored portfolios, and the portfolios following the pushed deals.
    void startProcess() {
        m_feed.reset();
        m_sub = makeSubAccountStore(BROKER_TYPE_FUTURE, "PF1", "A");
        CFtConfigAccount config;
        config.m_bEnable = true;
        config.m_dInitialFunds = 100000.0;
        if (!m_subTag.empty()) m_router->removeSubAccount(m_parentKey, m_subTag);
        SubAccountPtr sub = boost::make_shared<SubAccount>(m_sub, config);
        m_subTag = sub->getTag();
        m_router->addSubAccount(m_parentKey, sub);
        m_manager = boost::make_shared<PortfolioManager>();
        m_manager->init();
        m_feed.reset(new PortfolioDealFeed(*m_dataCenter, m_manager));
    }
    // The broker's push, through the data centre; then the strand's work.
    void push(const IDataPtr& record) {
        m_dataCenter->updateData(m_parentKey, record);
        runStrand();
    }
    int subVolume() const {
        int volume = 0;
        for (const IDataPtr& p : m_sub->getVector(CPositionDetail::STORE_ID))
            volume += boost::dynamic_pointer_cast<CPositionDetail>(p)->m_nVolume;
        return volume;
    }
    PortfolioWrapperPtr portfolio() {
        const PortfolioManager::Groups groups = m_manager->getGroupsData();
        auto it = groups.find(PortfolioManager::PortfolioKey(m_day, kPortfolioId));
        return it == groups.end() ? PortfolioWrapperPtr() : it->second;
    }
    static bson::BSONObj stored(const std::string& key) {
        testkit::PersistFile::service()->flush();
        return testkit::PersistFile::service()->readData(TRADE_DATA_TABLE, key);
    }
    // Everything once: the parent's deal, sub-account A's holding and deal, the portfolio's.
    void expectOnce(const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(1u, m_parent->getVector(CDealDetail::STORE_ID).size());
        EXPECT_EQ(2, subVolume());
        EXPECT_EQ(1u, m_sub->getVector(CDealDetail::STORE_ID).size());
        PortfolioWrapperPtr group = portfolio();
        ASSERT_TRUE(group);
        EXPECT_EQ(2, group->getPosition());
        EXPECT_EQ(1u, group->getData()->m_vecDeals.size());
    }

    testkit::PersistFile m_file;
    TaskCenterPtr m_root;
    SubAccountRouterPtr m_router;
    std::string m_day;
    CAccountDataPtr m_parent;
    std::string m_parentKey;
    CAccountDataPtr m_sub;
    std::string m_subTag;
    boost::shared_ptr<PortfolioManager> m_manager;
    std::unique_ptr<PortfolioDealFeed> m_feed;
};

TEST_F(PortfolioDealRoadTest, ATasksDealReachesItsSubAccountAndItsPortfolioOnceAcrossARestart) {
    startProcess();

    // The task's order: answered by the broker, queued by saveOrder, written by the flush.
    COrderInfoPtr order = newOrder(m_parent->getAccountInfo(), 2);
    order->m_strExchangeId = "CFFEX";
    order->m_strInstrumentId = "IF2601";
    order->m_dPrice = 100.0;
    place(order);
    ASSERT_TRUE(order->m_orderTag);
    ASSERT_EQ(kPortfolioId, order->m_zwTag->m_nPortfolioId);
    m_clock->advance(1000);
    const std::string taskKey = m_day + "__tasks" + KEY_SPLITTER + std::to_string(kTaskId);
    const std::string orderKey = taskKey + KEY_SPLITTER + "orders" + KEY_SPLITTER + "SESSION" + KEY_SPLITTER + "7";
    const auto storedOrder = [&]() {
        COrderInfo back;
        back.bsonValueFromObj(stored(orderKey));
        return back.getKey();
    };
    EXPECT_EQ(order->getKey(), storedOrder());

    // Whose the order is: sub-account A's, by the broker identity the answer gave it.
    COrderInfoPtr ofA = boost::dynamic_pointer_cast<COrderInfo>(order->copy());
    ofA->m_accountInfo = m_sub->getAccountInfo();
    m_router->addOrderInfo(m_parentKey, ofA);

    // The broker's order and deal of the parent, tagged as the task tagged the order.
    const CAccountInfoPtr parent = m_parent->getAccountInfo();
    COrderDetailPtr detail = testkit::makeOrder(parent, order->m_orderTag->m_strOrderRef, "ST1", "CFFEX", "IF2601");
    detail->m_nFrontID = order->m_orderTag->m_nRespId1;
    detail->m_nSessionID = order->m_orderTag->m_nRespId2;
    detail->m_nDirection = ENTRUST_BUY;
    detail->m_nOffsetFlag = OFFSET_OPEN;
    detail->m_nHedgeFlag = HEDGE_SPECULATION;
    detail->m_nVolumeTotalOriginal = 2;
    detail->m_nVolumeTraded = 2;
    detail->m_nOrderStatus = ENTRUST_STATUS_FINAL_8;
    detail->m_orderTag = boost::dynamic_pointer_cast<CZwOrderTag>(order->m_zwTag->copy());
    CDealDetailPtr deal = testkit::portfolioDeal(parent, "T1", ENTRUST_BUY, OFFSET_OPEN, 2, m_day);
    deal->m_strOrderSysID = "ST1";
    deal->m_orderTag = boost::dynamic_pointer_cast<CZwOrderTag>(order->m_zwTag->copy());
    push(detail);
    push(deal);
    expectOnce("the deal");
    push(deal->copy());
    m_router->calcNow(m_parentKey);
    expectOnce("the deal again");

    // A new process on the same file: the order, the sub-account's deal and the portfolio are
    // read back, and the deal pushed again changes none of them.
    m_root->stopFlushing();
    m_root->removeAll();
    m_clock->advance(0);
    m_file.restart();
    m_root->load({});
    EXPECT_EQ(order->getKey(), storedOrder());
    startProcess();
    m_router->calcNow(m_parentKey);
    push(deal->copy());
    expectOnce("after the restart");
}

TEST_F(PortfolioDealRoadTest, PushedDealsReachThePortfoliosAloneOrAsABatchUntilTheFeedGoes) {
    startProcess();
    std::vector<int> increments;
    int wholeRecords = 0;
    m_manager->sigPortfolioIncrement.connect([&](int, IDataPtr increment) { increments.push_back(increment->getBaseId()); });
    m_manager->sigPortfolio.connect([&](CPortfolioPtr) { ++wholeRecords; });
    const CAccountInfoPtr parent = m_parent->getAccountInfo();
    auto tagged = [&](const std::string& tradeId) {
        CDealDetailPtr deal = testkit::portfolioDeal(parent, tradeId, ENTRUST_BUY, OFFSET_OPEN, 1, m_day);
        deal->m_orderTag->m_nPortfolioId = kPortfolioId;
        deal->m_orderTag->m_strPortfolioDate = m_day;
        return deal;
    };

    // Alone: the portfolio's increments; other records are not deals and are not looked at.
    push(testkit::makePosition(parent, "CFFEX", "IF2601", 1));
    EXPECT_TRUE(increments.empty());
    push(tagged("T1"));
    EXPECT_EQ(std::vector<int>({CPortfolioIncrement::TYPE_ID, CPortfolioIncrementDeal::TYPE_ID,
                                CPortfolioIncrementPosition::TYPE_ID}),
              increments);
    EXPECT_EQ(0, wholeRecords);

    // Held back and pushed together: one whole record, no increments.
    increments.clear();
    m_parent->startCacheDatas();
    push(tagged("T2"));
    push(tagged("T3"));
    EXPECT_EQ(1, portfolio()->getPosition());
    m_parent->flushDatas();
    EXPECT_TRUE(increments.empty());
    EXPECT_EQ(1, wholeRecords);
    EXPECT_EQ(3, portfolio()->getPosition());

    // Without the feed the portfolios no longer follow.
    m_feed.reset();
    push(tagged("T4"));
    EXPECT_EQ(3, portfolio()->getPosition());
}

}  // namespace
}  // namespace zavodurez
