// Parent and child accounts against the size of the parent: a futures parent with 1,000 and
// 10,000 deals of the day and as many holdings, spread over a hundred contracts, and 10
// children that each hold one lot of every tenth deal. Measured: the parent's adjustable volume
// (getParentCanAdjust), one today move of a lot handed over as a deal to a child
// (adjustPositionOfChildByParent), and one overnight move up and back (the direct road); then
// the broker check (checkParentAccount) and the statistics on request (getPositionStatics)
// on 1,000 and 10,000 holdings. The deal road of the calculator answers at once, so the
// figures are the parent-child work (free deals, adjustable table, carving, the saves). The
// child's save writes every record the child holds: at 10,000 it is most of a move's time, and
// the persistence writer copies each saved document into the store on another core meanwhile.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include "SubAccountBench.h"
#include "kit/calculator/AdjustItems.h"

#include "Dealcore/Dealcore.h"
#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "Dealcore/base/data/center/IPrimitive.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/subaccount/SubAccount.h"
#include "keepsake/PersistService.h"
#include "recstore/RecordCodes.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/CPositionStatics.h"
#include "recstore/records/ParentStatics.h"
#include "recstore/records/PositionAdjustItem.h"

namespace {

using namespace zavodurez;

const int CHILDREN = 10;
const int CONTRACTS = 100;

using benchsub::account;
using benchsub::install;

// A started store whose funds record has every input of the recalculation that moves set.
CAccountDataPtr store(const CAccountInfoPtr& info) {
    CAccountDataPtr s = benchsub::store(info);
    CAccountDetailPtr d = s->getAccountDetail();
    d->m_dDeposit = d->m_dWithdraw = d->m_dCommission = d->m_dCurrMargin = d->m_dFrozenMargin = 0.0;
    s->setInitialized(true);
    return s;
}

std::string contract(int i) { return "cu" + std::to_string(1000 + i % CONTRACTS); }

CDealDetailPtr deal(const CAccountInfoPtr& info, int i, int volume) {
    CDealDetailPtr d = boost::make_shared<CDealDetail>();
    d->m_accountInfo = info;
    d->m_strExchangeID = "SHFE";
    d->m_strInstrumentID = contract(i);
    d->m_strTradeID = "T" + std::to_string(100000 + i);
    d->m_strOrderSysID = "S" + std::to_string(100000 + i);
    d->m_nDirection = ENTRUST_BUY;
    d->m_nOffsetFlag = OFFSET_OPEN;
    d->m_nHedgeFlag = HEDGE_SPECULATION;
    d->m_nVolume = volume;
    d->m_dPrice = 100.0;
    d->m_dTradeAmount = 1000.0 * volume;
    d->m_dComssion = 1.0 * volume;
    d->m_strTradeDate = "20260302";
    return d;
}

// Holding i: today's of deal i, or one of an earlier day (odd i) with the same trade id.
CPositionDetailPtr holding(const CAccountInfoPtr& info, int i, int volume, bool today) {
    CPositionDetailPtr p = boost::make_shared<CPositionDetail>();
    p->m_accountInfo = info;
    p->m_strExchangeID = "SHFE";
    p->m_strInstrumentID = contract(i);
    p->m_strTradeID = "T" + std::to_string(100000 + i);
    p->m_strOpenDate = today ? "20260302" : "20260227";
    p->m_bIsToday = today;
    p->m_eSideFlag = SIDE_LONG;
    p->m_nDirection = ENTRUST_BUY;
    p->m_nHedgeFlag = HEDGE_SPECULATION;
    p->m_eFutureTradeType = FUTURE_TRADE_COMMON;
    p->m_nVolume = volume;
    p->m_nYesterdayVolume = today ? 0 : volume;
    p->m_nCanUseVolume = volume;
    p->m_nOnRoadVolume = 0;
    p->m_nCloseVolume = 0;
    p->m_dCloseAmount = p->m_dCloseProfit = 0.0;
    p->m_dOpenPrice = p->m_dLastPrice = p->m_dPreSettlementPrice = 100.0;
    p->m_dOpenCost = p->m_dPositionCost = 1000.0 * volume;
    p->m_dMargin = 100.0 * volume;
    p->m_dMarketValue = p->m_dInstrumentValue = 1000.0 * volume;
    p->m_dFloatProfit = p->m_dPositionProfit = 0.0;
    p->m_dProfitRate = 0.0;
    return p;
}

PositionAdjustItem item(const std::string& code, int volume, bool today) {
    return testkit::adjustItem("SHFE", code, volume, today);
}

// The parent of `records` deals of 2 lots and holdings (today's of 2, earlier ones of 4 for
// odd i); child c holds one lot of every deal i with i % 10 == c, by deal and by holding.
struct Family {
    CAccountDataPtr parent;
    std::vector<SubAccountPtr> subs;
    std::vector<CAccountDataPtr> children;

    Family(const std::string& id, int records) {
        const CAccountInfoPtr parentInfo = account(id, "");
        parent = store(parentInfo);
        for (int c = 0; c < CHILDREN; ++c) {
            const CAccountInfoPtr info = account(id, "C" + std::to_string(c));
            children.push_back(store(info));
            subs.push_back(boost::make_shared<SubAccount>(children.back(), CFtConfigAccount()));
        }
        for (int i = 0; i < records; ++i) {
            parent->setData(deal(parentInfo, i, 2));
            const bool today = i % 2 == 0;
            parent->setData(holding(parentInfo, i, today ? 2 : 4, today));
            const CAccountDataPtr& child = children[i % CHILDREN];
            child->setData(deal(child->getAccountInfo(), i, 1));
            child->setData(holding(child->getAccountInfo(), i, 1, today));
        }
    }
    ~Family() {
        for (const CAccountDataPtr& c : children) c->clear();
        parent->clear();
    }
};

void BM_ParentCanAdjust(benchmark::State& state) {
    install();
    Family family("bench-pca-" + std::to_string(state.range(0)), static_cast<int>(state.range(0)));
    PositionCalculator positions;
    std::vector<ParentStatics> result;
    for (auto _ : state) {
        positions.getParentCanAdjust(family.parent, family.children, result, false);
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["entries"] = static_cast<double>(result.size());
}
BENCHMARK(BM_ParentCanAdjust)->Arg(1000)->Arg(3000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A today lot of a contract the child holds no deal of: the free deals are worked out and one
// is handed over (and saved); the handed deal leaves the child again between iterations.
void BM_AdjustChildByDeal(benchmark::State& state) {
    install();
    const int records = static_cast<int>(state.range(0));
    Family family("bench-acd-" + std::to_string(records), records);
    PositionCalculator positions;
    const std::vector<PositionAdjustItem> items = {item(contract(CONTRACTS - 2), 1, true)};
    const SubAccountPtr& sub = family.subs[1];
    int handed = 0;
    for (auto _ : state) {
        const bool ok = positions.adjustPositionOfChildByParent(family.parent, family.children, sub, items);
        benchmark::DoNotOptimize(ok);
        state.PauseTiming();
        handed += ok;
        // The child held no deal of the contract: every deal it took over leaves again.
        std::vector<std::string> taken;
        for (const auto& d : sub->deals()) taken.push_back(d.second->m_strOrderSysID);
        for (const std::string& sys : taken) sub->reomveDeals(sys);
        state.ResumeTiming();
    }
    state.counters["handed"] = handed;
}
BENCHMARK(BM_AdjustChildByDeal)->Arg(1000)->Arg(3000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

// An earlier day's lot moved up into a child and back: checks, carving, the take-back.
void BM_AdjustChildDirect(benchmark::State& state) {
    install();
    const int records = static_cast<int>(state.range(0));
    Family family("bench-acx-" + std::to_string(records), records);
    PositionCalculator positions;
    const std::string code = contract(CONTRACTS - 1);
    const std::vector<PositionAdjustItem> up = {item(code, 1, false)};
    const std::vector<PositionAdjustItem> down = {item(code, -1, false)};
    const SubAccountPtr& sub = family.subs[1];
    for (auto _ : state) {
        const bool ok = positions.adjustPositionOfChildByParent(family.parent, family.children, sub, up) &&
                        positions.adjustPositionOfChildByParent(family.parent, family.children, sub, down);
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_AdjustChildDirect)->Arg(1000)->Arg(3000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

// An account's holdings, with the broker's answer the same holdings.
struct Checked {
    CAccountDataPtr held;
    std::vector<IDataPtr> queried;

    Checked(const std::string& id, int records) {
        const CAccountInfoPtr info = account(id, "C0");
        held = store(info);
        for (int i = 0; i < records; ++i) {
            const bool today = i % 2 == 0;
            held->setData(holding(info, i, 2, today));
            queried.push_back(holding(info, i, 2, today));
            if (today) held->setData(deal(info, i, 2));
            if (i % 10 == 0) {
                COrderDetailPtr o = boost::make_shared<COrderDetail>();
                o->m_accountInfo = info;
                o->m_nFrontID = 1;
                o->m_nSessionID = 1;
                o->m_strOrderRef = std::to_string(i);
                o->m_strExchangeID = "SHFE";
                o->m_strInstrumentID = contract(i);
                o->m_nDirection = ENTRUST_BUY;
                o->m_nOffsetFlag = OFFSET_OPEN;
                o->m_nHedgeFlag = HEDGE_SPECULATION;
                o->m_nOrderStatus = ENTRUST_STATUS_REPORTED;
                o->m_nVolumeTotalOriginal = o->m_nVolumeTotal = 1;
                o->m_dLimitPrice = 100.0;
                held->setData(o);
            }
        }
    }
    ~Checked() { held->clear(); }
};

void BM_CheckParentAccount(benchmark::State& state) {
    install();
    Checked checked("bench-check-" + std::to_string(state.range(0)), static_cast<int>(state.range(0)));
    PositionCalculator positions;
    bool same = false;
    for (auto _ : state) {
        same = positions.checkParentAccount(checked.held, checked.queried, "");
        benchmark::DoNotOptimize(same);
    }
    state.counters["same"] = same;
}
BENCHMARK(BM_CheckParentAccount)->Arg(1000)->Arg(3000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PositionStaticsOnRequest(benchmark::State& state) {
    install();
    Checked checked("bench-statics-" + std::to_string(state.range(0)), static_cast<int>(state.range(0)));
    PositionCalculator positions;
    size_t records = 0;
    for (auto _ : state) {
        const std::vector<boost::shared_ptr<CPositionStatics> > statics = positions.getPositionStatics(checked.held);
        records = statics.size();
        benchmark::DoNotOptimize(records);
    }
    state.counters["statics"] = static_cast<double>(records);
}
BENCHMARK(BM_PositionStaticsOnRequest)->Arg(1000)->Arg(3000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
