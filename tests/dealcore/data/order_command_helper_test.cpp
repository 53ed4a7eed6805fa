// Instruction accounts and final states, task counts and log tags, deal-statistics keys.
#include <string>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/data/helpers/deals/CDealStaticsHelper.h"
#include "Dealcore/base/data/helpers/orders/COrderCommandHelper.h"
#include "Dealcore/base/data/helpers/tasks/CTaskHelper.h"
#include "recstore/records/CCodeOrderParam.h"
#include "recstore/records/CDealStatics.h"
#include "recstore/records/CFutureHedgeLeg.h"
#include "recstore/records/CFutureHedgeParam.h"
#include "recstore/records/CFutureHedgeParamPair.h"
#include "recstore/records/COrderCommand.h"
#include "recstore/records/COrderInfo.h"
#include "recstore/records/CTaskDetail.h"
#include "support/records/RecordBuilders.h"

namespace zavodurez {
namespace {

CFutureHedgeParamPtr rule(const std::string& key1, const std::string& key2) {
    CFutureHedgeParamPtr r = boost::make_shared<CFutureHedgeParam>();
    r->m_leg1 = boost::make_shared<CFutureHedgeLeg>();
    r->m_leg1->m_strAccountKey = key1;
    r->m_leg2 = boost::make_shared<CFutureHedgeLeg>();
    r->m_leg2->m_strAccountKey = key2;
    return r;
}

TEST(OrderCommandTest, DefaultAccountPrefersTheFirstOrderParameter) {
    const CAccountInfoPtr paramAccount = testkit::makeAccountInfo(BROKER_TYPE_STOCK, "param");
    const CAccountInfoPtr hedgeAccount = testkit::makeAccountInfo(BROKER_TYPE_FUTURE, "hedge");
    CFutureHedgeParamPair pair;
    pair.m_rule1 = rule("", "");
    pair.m_rule2 = rule(hedgeAccount->getKey(), "");

    COrderCommandPtr command = boost::make_shared<COrderCommand>();
    command->m_hedgeParam = pair.toBson();
    CAccountInfoPtr fromHedge = COrderCommandHelper::getDefaultAccount(command);
    ASSERT_TRUE(fromHedge);
    EXPECT_EQ("hedge", fromHedge->m_strAccountId);

    CCodeOrderParamPtr param = boost::make_shared<CCodeOrderParam>();
    param->m_account = paramAccount;
    command->m_stockParams.push_back(param);
    EXPECT_EQ(paramAccount, COrderCommandHelper::getDefaultAccount(command));

    COrderCommandPtr none = boost::make_shared<COrderCommand>();
    EXPECT_FALSE(COrderCommandHelper::getDefaultAccount(none));
    EXPECT_FALSE(COrderCommandHelper::getDefaultAccount(COrderCommandPtr()));
}

TEST(OrderCommandTest, FinalStatuses) {
    struct Case {
        int status;
        bool end;
    } cases[] = {{-1, false}, {0, false}, {1, true}, {2, false}, {3, false}, {4, true}, {9, true}};
    for (const Case& c : cases) EXPECT_EQ(c.end, COrderCommandHelper::isEnd(c.status)) << c.status;
}

TEST(TaskHelperTest, EmptyOrderEntriesCountForNothing) {
    CTaskDetailPtr task = boost::make_shared<CTaskDetail>();
    task->m_nTaskId = 12;
    for (double complete : {0.0, 0.00001, 1700000000.0}) {
        COrderInfoPtr order = boost::make_shared<COrderInfo>();
        order->m_dCompleteTime = complete;
        order->m_nBusinessNum = 5;
        task->m_orders.push_back(order);
    }
    task->m_orders.push_back(COrderInfoPtr());
    EXPECT_EQ(2, CTaskHelper::runningOrder(*task));
    EXPECT_EQ(15, CTaskHelper::businessNum(*task));
}

TEST(TaskHelperTest, LogTagNeedsBothTaskAndTag) {
    CTaskDetailPtr task = boost::make_shared<CTaskDetail>();
    task->m_nTaskId = 12;
    EXPECT_EQ("[cmd|?] [task|?-?]", CTaskHelper::logTag(task));
    EXPECT_EQ("[cmd|?] [task|?-?]", CTaskHelper::logTag(CTaskDetailPtr()));
    task->m_zwTag = boost::make_shared<CZwOrderTag>();
    task->m_zwTag->m_nCommandID = 7;
    task->m_zwTag->m_nGroupID = 3;
    EXPECT_EQ("[cmd|7] [task|3-12]", CTaskHelper::logTag(task));
}

TEST(DealStaticsTest, KeyAndReset) {
    CDealDetail deal;
    deal.m_strInstrumentID = "600000";
    deal.m_nDirection = ENTRUST_BUY;
    deal.m_nOffsetFlag = OFFSET_OPEN;
    EXPECT_EQ("600000____48____48", CDealStaticsHelper::keyFromDetail(deal));
    CDealStatics statics;
    statics.m_dAveragePrice = 10.0;
    statics.m_nVolume = 100;
    statics.m_dTradeAmount = 1000.0;
    statics.m_dCommission = 5.0;
    CDealStaticsHelper::clear(statics);
    EXPECT_DOUBLE_EQ(0.0, statics.m_dAveragePrice);
    EXPECT_EQ(0, statics.m_nVolume);
    EXPECT_DOUBLE_EQ(0.0, statics.m_dTradeAmount);
    EXPECT_DOUBLE_EQ(5.0, statics.m_dCommission);
}

}  // namespace
}  // namespace zavodurez
