#pragma once
// The sub-account fixture of the core's tests. Sub-accounts over real stores: parents registered
// in the data centre, their sub-accounts' stores, started sub-accounts, configurations, the
// tasks' order information and the parents' deals (SubAccountKit); and the host's road (SubAccountRoad): a real calculator and position
// engine, the sub-accounts registered at the data centre's router, records pushed through the
// data centre with the strand run after each. Saved into a scratch persistence file.
#include <string>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>

#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/subaccount/SubAccount.h"
#include "Dealcore/base/data/subaccount/SubAccountRouter.h"
#include "kit/calculator/CalculatorFixture.h"
#include "kit/store/PersistFile.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/CFtConfigAccount.h"
#include "recstore/records/COrderInfo.h"
#include "recstore/records/COrderTag.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/CZwOrderTag.h"
#include "support/records/RecordBuilders.h"
#include "wirelay/RPCEngine.h"

namespace zavodurez {
namespace testkit {

class SubAccountKit : public CalculatorFixture {
protected:
    CAccountDataPtr parentStore(int brokerType, const std::string& id) {
        CAccountDataPtr parent = makeStore(brokerType, id);
        parent->setTradeDate("20260302");
        parent->setData(fundedDetail(parent->getAccountInfo(), 500000.0));
        return parent;
    }
    CAccountDataPtr subStore(const CAccountDataPtr& parent, const std::string& sub) {
        const CAccountInfoPtr p = parent->getAccountInfo();
        return makeSubAccountStore(p->m_nBrokerType, p->m_strAccountId, sub);
    }
    // A started store of a secondary id (never a super account) with 100,000 in funds, as the
    // sub-account of an enabled configuration of as much, without credit quotas.
    SubAccountPtr subAccount(int brokerType, const std::string& id) {
        CAccountDataPtr store = startedStore(brokerType, id);
        CAccountInfoPtr info = boost::make_shared<CAccountInfo>(*store->getAccountInfo());
        info->m_strSubAccountId = "S1";
        store->setAccountInfo(info);
        store->setData(fundedDetail(info, 100000.0));
        store->setTradeDate("20260302");
        CFtConfigAccount plain;  // no credit quotas
        plain.m_bEnable = true;
        plain.m_dInitialFunds = 100000.0;
        return boost::make_shared<SubAccount>(store, plain);
    }
    static CFtConfigAccount config(double funds, bool enabled = true) {
        CFtConfigAccount c;
        c.m_bEnable = enabled;
        c.m_dInitialFunds = funds;
        c.m_dFinMaxQuota = 7.0;
        c.m_dSloMaxQuota = 8.0;
        return c;
    }
    // A task's order of the sub-account: the broker identity of the parent's order ref (front
    // and session 1, as makeOrder gives them), with or without its broker order id.
    static COrderInfoPtr info(const CAccountDataPtr& sub, const std::string& ref, const std::string& sysId = "",
                              int operation = OPT_BUY) {
        COrderInfoPtr i = boost::make_shared<COrderInfo>();
        i->m_accountInfo = sub->getAccountInfo();
        i->m_orderTag = boost::make_shared<COrderTag>();
        i->m_orderTag->m_nRespId1 = 1;
        i->m_orderTag->m_nRespId2 = 1;
        i->m_orderTag->m_strOrderRef = ref;
        i->m_orderTag->m_strOrderSysID = sysId;
        i->m_zwTag = boost::make_shared<CZwOrderTag>();
        i->m_zwTag->m_strUser = "trader-" + ref;
        i->m_eOperationType = operation;
        return i;
    }
    static CDealDetailPtr dealOf(const CAccountDataPtr& parent, const std::string& tradeId, const std::string& sysId,
                                 const std::string& market = "SH", const std::string& code = "600000") {
        CDealDetailPtr d = makeDeal(parent->getAccountInfo(), tradeId, sysId, 100, market, code);
        d->m_nOffsetFlag = OFFSET_OPEN;
        d->m_strTradeDate = "20260302";
        d->m_dPrice = 10.0;
        d->m_dTradeAmount = 1000.0;
        d->m_dComssion = 0.0;
        return d;
    }
    // A futures opening deal of the parent: 2 lots at 100 of "cu2605", 10 a point, no commission.
    static CDealDetailPtr futuresDealOf(const CAccountDataPtr& parent, const std::string& tradeId,
                                        const std::string& sysId) {
        CDealDetailPtr d = dealOf(parent, tradeId, sysId, "SHFE", "cu2605");
        d->m_nVolume = 2;
        d->m_nHedgeFlag = HEDGE_SPECULATION;
        d->m_eBrokerPriceType = BROKER_PRICE_LIMIT;
        d->m_eFutureTradeType = FUTURE_TRADE_COMMON;
        d->m_strTradeTime = "09:30:00";
        d->m_dPrice = 100.0;
        d->m_dTradeAmount = 2000.0;
        return d;
    }
    template <class T>
    static std::vector<boost::shared_ptr<T> > records(const CAccountDataPtr& store) {
        std::vector<boost::shared_ptr<T> > out;
        for (const IDataPtr& d : store->getVector(T::STORE_ID)) out.push_back(boost::dynamic_pointer_cast<T>(d));
        return out;
    }

    PersistFile m_persist;
};

class SubAccountRoad : public SubAccountKit {
protected:
    void SetUp() override {
        SubAccountKit::SetUp();
        m_core->setCalculator(boost::make_shared<Calculator>(boost::make_shared<PositionCalculator>()));
        m_router = m_dataCenter->getSubAccountRouter();
    }
    void TearDown() override {
        for (const auto& added : m_added) {
            m_router->removeSubAccount(added.first, added.second);
            m_router->setOrderInfos(added.first, {});
        }
        SubAccountKit::TearDown();
    }
    SubAccountPtr add(const std::string& parentKey, const SubAccountPtr& sub) {
        m_router->addSubAccount(parentKey, sub);
        m_added.push_back(std::make_pair(parentKey, sub->getTag()));
        return sub;
    }
    SubAccountPtr add(const SubAccountPtr& sub) { return add(m_parentKey, sub); }
    // What the gateway pushes: through the data centre, then the strand runs.
    void push(const std::string& parentKey, const IDataPtr& record) {
        m_dataCenter->updateData(parentKey, record);
        net::RPCEngine::instance()->runUntilIdle();
    }
    void push(const IDataPtr& record) { push(m_parentKey, record); }
    static int volumeOf(const CAccountDataPtr& store) {
        int volume = 0;
        for (const CPositionDetailPtr& p : records<CPositionDetail>(store)) volume += p->m_nVolume;
        return volume;
    }

    SubAccountRouterPtr m_router;
    // The parent of add(sub) and push(record).
    std::string m_parentKey;

private:
    std::vector<std::pair<std::string, std::string> > m_added;
};

}  // namespace testkit
}  // namespace zavodurez
