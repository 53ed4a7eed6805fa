// Sub-accounts against the size of the trading day: one new deal with its save on a
// sub-account that holds 1,000 and 10,000 deals of the day, and one calculation of 10
// sub-accounts from a parent of 1,000 and 10,000 orders and deals (each sub-account owning a
// tenth). The position engine answers at once, so the figures are the sub-account's own work
// (routing, the applied-deal set, the documents it saves and loads).
#include <list>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include "SubAccountBench.h"

#include "Dealcore/Dealcore.h"
#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "Dealcore/base/data/center/IPrimitive.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/subaccount/SubAccount.h"
#include "keepsake/PersistService.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/COrderInfo.h"
#include "recstore/records/COrderTag.h"
#include "recstore/records/CZwOrderTag.h"

namespace {

using namespace zavodurez;

using benchsub::account;
using benchsub::install;
using benchsub::store;

// The number i ties the records together: deal i carries the order system id "S" + i, the same
// that order(info, i) sets, so deal 7 belongs to order 7 through "S7". A different i gives a
// different trade id.
CDealDetailPtr deal(const CAccountInfoPtr& info, int i) {
    CDealDetailPtr d = boost::make_shared<CDealDetail>();
    d->m_accountInfo = info;
    d->m_strExchangeID = "SHFE";
    d->m_strInstrumentID = "cu2605";
    d->m_strTradeID = "T" + std::to_string(i);
    d->m_strOrderSysID = "S" + std::to_string(i);
    d->m_nDirection = ENTRUST_BUY;
    d->m_nOffsetFlag = OFFSET_OPEN;
    d->m_nHedgeFlag = HEDGE_SPECULATION;
    d->m_nVolume = 1;
    d->m_dPrice = 100.0;
    d->m_dTradeAmount = 1000.0;
    d->m_dComssion = 0.0;
    d->m_strTradeDate = "20260302";
    return d;
}

// Front 1, session 1 and the reference i are what the order tags in BM_CalcTenSubAccounts repeat;
// change them in both places together.
COrderDetailPtr order(const CAccountInfoPtr& info, int i) {
    COrderDetailPtr o = boost::make_shared<COrderDetail>();
    o->m_accountInfo = info;
    o->m_nFrontID = 1;
    o->m_nSessionID = 1;
    o->m_strOrderRef = std::to_string(i);
    o->m_strOrderSysID = "S" + std::to_string(i);
    o->m_strExchangeID = "SHFE";
    o->m_strInstrumentID = "cu2605";
    o->m_nDirection = ENTRUST_BUY;
    o->m_nOffsetFlag = OFFSET_OPEN;
    o->m_nOrderStatus = ENTRUST_STATUS_REPORTED;
    return o;
}

void BM_OnDealWithSave(benchmark::State& state) {
    install();
    const int records = static_cast<int>(state.range(0));
    // The record count is part of the id, so the two sizes work on accounts with different ids.
    const CAccountInfoPtr info = account("bench-deal-" + std::to_string(records), "A");
    CAccountDataPtr own = store(info);
    SubAccount sub(own, CFtConfigAccount());
    // The deals of the day are taken over with the second argument false; the measured call passes
    // true. The store is marked initialized only after this loop.
    for (int i = 0; i < records; ++i) sub.onDeal(deal(info, i), false);
    own->setInitialized(true);
    // Numbering goes on where the preload ended: with 1,000 records those are T0 to T999 and the
    // first measured deal is T1000, so it is new to the sub-account.
    int next = records;
    for (auto _ : state) {
        const int r = sub.onDeal(deal(info, next), true);
        benchmark::DoNotOptimize(r);
        state.PauseTiming();
        // Takes the deal just added out again by its order id, which no other deal shares, so
        // every round starts beside the same number of deals. The increment happens here, after
        // onDeal has used the number, and makes the next deal a new one.
        sub.reomveDeals("S" + std::to_string(next++));
        state.ResumeTiming();
    }
    own->clear();
}
BENCHMARK(BM_OnDealWithSave)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_CalcTenSubAccounts(benchmark::State& state) {
    install();
    const int records = static_cast<int>(state.range(0));
    const std::string id = "bench-calc-" + std::to_string(records);
    const CAccountInfoPtr parentInfo = account(id, "");
    CAccountDataPtr parent = store(parentInfo);
    for (int i = 0; i < records; ++i) {
        parent->setData(order(parentInfo, i));
        parent->setData(deal(parentInfo, i));
    }
    std::vector<SubAccountPtr> subs;
    // One list holds the orders of all ten sub-accounts, and every calculation receives the whole
    // of it, so the picking out of its own orders is part of the work.
    std::list<COrderInfoPtr> infos;
    for (int s = 0; s < 10; ++s) {
        const CAccountInfoPtr info = account(id, "S" + std::to_string(s));
        subs.push_back(boost::make_shared<SubAccount>(store(info), CFtConfigAccount()));
        // Deals the orders out by last digit: sub-account 3 gets 3, 13, 23 and so on, 100 of
        // 1,000, and no order goes to two sub-accounts.
        for (int i = s; i < records; i += 10) {
            COrderInfoPtr o = boost::make_shared<COrderInfo>();
            o->m_accountInfo = info;
            o->m_orderTag = boost::make_shared<COrderTag>();
            // These two ids and the reference below equal the front, session and reference of
            // order(parentInfo, i), which lets the order be matched to its record in the parent.
            o->m_orderTag->m_nRespId1 = 1;
            o->m_orderTag->m_nRespId2 = 1;
            o->m_orderTag->m_strOrderRef = std::to_string(i);
            o->m_zwTag = boost::make_shared<CZwOrderTag>();
            infos.push_back(o);
        }
    }
    const std::map<std::string, double> settlements;
    // The first run takes every deal over; the measured runs find them all taken.
    for (const SubAccountPtr& sub : subs) sub->calcAccount(parent, infos, settlements);
    // One iteration runs all ten calculations, so the reported time is for the ten together and
    // not for one sub-account.
    for (auto _ : state)
        for (const SubAccountPtr& sub : subs) sub->calcAccount(parent, infos, settlements);
    for (const SubAccountPtr& sub : subs) sub->getData()->clear();
    parent->clear();
}
BENCHMARK(BM_CalcTenSubAccounts)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
