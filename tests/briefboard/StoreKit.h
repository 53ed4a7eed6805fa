/*
 * Registers account stores in the data centre and files tasks, orders and deals, remembering what
 * has to be undone. openStore adds a store under its account key, order and deal write into the
 * store they are given, and task writes into the global store. The destructor works from the two
 * member lists, so it withdraws the stores opened here and the tasks filed here. Orders and deals
 * are on neither list and rely on their store being cleared.
 */
#pragma once
// Account stores registered in the data centre for a test, and instructions' tasks, orders and
// deals in them; everything is taken out again when the kit goes.
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "Dealcore/Dealcore.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CTaskDetail.h"
#include "recstore/records/CZwOrderTag.h"
#include "support/records/RecordBuilders.h"

namespace zavodurez {
namespace bbtest {

class StoreKit {
public:
    // The key is read again from the account info, so a test must not change what it is made of
    // after openStore. The global store is shared, so only the recorded tasks are removed from it,
    // not its whole content.
    ~StoreKit() {
        DataCenterPtr center = Dealcore::instance()->getDataCenter();
        for (const CAccountDataPtr& s : m_stores) {
            center->removeAccount(s->getAccountInfo()->getKey());
            s->clear();
        }
        CAccountDataPtr global = center->getGlobalData();
        for (const IDataPtr& r : m_globalRecords) global->removeData(r);
    }

    CAccountDataPtr openStore(int brokerType, const std::string& accountId) {
        CAccountDataPtr store = boost::make_shared<CAccountData>(CAccountData::PRICE_UPDATE_OFF);
        // Has to come before addAccount, which takes the key from this account info.
        store->setAccountInfo(testkit::makeAccountInfo(brokerType, accountId));
        Dealcore::instance()->getDataCenter()->addAccount(store->getAccountInfo()->getKey(), store);
        m_stores.push_back(store);
        return store;
    }

    static CZwOrderTagPtr tag(int commandId, int operation, int group = 0, int task = 0, int request = 0) {
        CZwOrderTagPtr t = boost::make_shared<CZwOrderTag>();
        t->m_nCommandID = commandId;
        t->m_eOperationType = operation;
        t->m_nGroupID = group;
        t->m_nTaskId = task;
        t->m_nRequestID = request;
        // The same session tag that makeCommand gives its instructions.
        t->m_strSessionTag = "T";
        t->m_strDate = "20261228";
        t->m_eTraderType = TRADER_TYPE_STOCK;
        return t;
    }

    static COrderDetailPtr order(const CAccountDataPtr& store, const std::string& ref, const std::string& market,
                                 const std::string& code, const CZwOrderTagPtr& t, int status = ENTRUST_STATUS_REPORTED) {
        // For ref "7" the builder gets "7" and "S7". The tag and status are filled in before
        // updateData, so the store is handed a complete record.
        COrderDetailPtr o = testkit::makeOrder(store->getAccountInfo(), ref, "S" + ref, market, code);
        o->m_orderTag = t;
        o->m_nOrderStatus = status;
        store->updateData(o);
        return o;
    }

    static CDealDetailPtr deal(const CAccountDataPtr& store, const std::string& id, const std::string& market,
                               const std::string& code, double amount, const CZwOrderTagPtr& t) {
        CDealDetailPtr d = testkit::makeDeal(store->getAccountInfo(), id, "S" + id, 100, market, code);
        // Set after the builder, so the caller's amount stands whatever makeDeal put there; it
        // need not agree with the fixed 100 above.
        d->m_dTradeAmount = amount;
        d->m_orderTag = t;
        store->updateData(d);
        return d;
    }

    // A task of the instruction in the global store with order infos of the given tags.
    CTaskDetailPtr task(int commandId, const CAccountInfoPtr& account, const std::vector<CZwOrderTagPtr>& orderTags,
                        int taskId = 1) {
        CTaskDetailPtr t = boost::make_shared<CTaskDetail>();
        // The task's own tag has OPT_BUY and group 1 whatever the order tags hold. The task id
        // goes into both the tag and the task, so the two agree.
        t->m_zwTag = tag(commandId, OPT_BUY, 1, taskId);
        t->m_nTaskId = taskId;
        for (const CZwOrderTagPtr& ot : orderTags) {
            COrderInfoPtr info = boost::make_shared<COrderInfo>();
            info->m_accountInfo = account;
            info->m_zwTag = ot;
            t->m_orders.push_back(info);
        }
        CAccountDataPtr global = Dealcore::instance()->getDataCenter()->getGlobalData();
        global->updateData(t);
        // Without this entry the task would stay in the global store after the kit is gone.
        m_globalRecords.push_back(t);
        return t;
    }

private:
    std::vector<CAccountDataPtr> m_stores;
    std::vector<IDataPtr> m_globalRecords;
};

}  // namespace bbtest
}  // namespace zavodurez
