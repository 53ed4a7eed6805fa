// The stock road against the number of holdings: a sell order's freeze and release over 100,
// 1,000 and 10,000 stock holdings (one of its code), the day change of 1,000 and 10,000
// futures holdings, and the arbitrage rebuild over 100 and 1,000 "DCE" holdings.
#include <string>

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "recstore/RecordCodes.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CPositionDetail.h"

namespace {

using namespace zavodurez;

// The account info goes in before the store is returned because holdingOf and feeOf read it back
// through getAccountInfo() for every record they file. Any broker type other than
// BROKER_TYPE_FUTURE gets platform 10001.
CAccountDataPtr storeOf(int brokerType, const std::string& id) {
    CAccountDataPtr store = boost::make_shared<CAccountData>(CAccountData::PRICE_UPDATE_OFF);
    CAccountInfoPtr info = boost::make_shared<CAccountInfo>();
    info->m_nBrokerType = brokerType;
    info->m_nPlatformId = brokerType == BROKER_TYPE_FUTURE ? 20001 : 10001;
    info->m_strAccountId = id;
    store->setAccountInfo(info);
    return store;
}

// Files a holding that is wholly usable, with nothing frozen. Both cost fields are the volume
// times the open price of 100.0, so 5 lots cost 500.0, and the contract multiple that feeOf sets
// plays no part in them.
CPositionDetailPtr holdingOf(const CAccountDataPtr& store, const std::string& market, const std::string& code,
                             int direction, int volume, const std::string& tradeId) {
    CPositionDetailPtr h = boost::make_shared<CPositionDetail>();
    h->m_accountInfo = store->getAccountInfo();
    h->m_strExchangeID = market;
    h->m_strInstrumentID = code;
    h->m_nDirection = direction;
    h->m_nHedgeFlag = HEDGE_SPECULATION;
    h->m_strTradeID = tradeId;
    h->m_strOpenDate = "20260105";
    h->m_nVolume = h->m_nCanUseVolume = volume;
    h->m_nFrozenVolume = 0;
    h->m_dOpenPrice = 100.0;
    h->m_dOpenCost = h->m_dPositionCost = volume * 100.0;
    h->m_eFutureTradeType = FUTURE_TRADE_COMMON;
    h->m_eSideFlag = SIDE_LONG;
    store->setData(h);
    return h;
}

// The last settlement price of 101.0 lies one point above the 100.0 at which holdingOf opens, so
// the two prices differ for every holding of the code.
void feeOf(const CAccountDataPtr& store, const std::string& market, const std::string& code) {
    CInstrumentFeePtr fee = boost::make_shared<CInstrumentFee>();
    fee->m_accountInfo = store->getAccountInfo();
    fee->m_instrumentDetail = boost::make_shared<CInstrumentDetail>();
    fee->m_instrumentDetail->m_strExchangeID = market;
    fee->m_instrumentDetail->m_strInstrumentID = code;
    fee->m_instrumentDetail->m_nVolumeMultiple = 10;
    fee->m_instrumentDetail->m_dLastSettlementPrice = 101.0;
    store->setData(fee);
}

void BM_SellOrderFreezeAndRelease(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    CAccountDataPtr store = storeOf(BROKER_TYPE_STOCK, "stock-order-bench");
    // Each holding has a code of its own, from 600000 up to 600000 + n - 1, and its volume of
    // 100,000 far exceeds the 1,000 that the order sells.
    for (int i = 0; i < n; ++i) holdingOf(store, "SH", std::to_string(600000 + i), ENTRUST_BUY, 100000, "");
    COrderDetailPtr order = boost::make_shared<COrderDetail>();
    order->m_accountInfo = store->getAccountInfo();
    order->m_strExchangeID = "SH";
    // Picks the holding in the middle of the code range: with n = 100 it is 600050. As n / 2 is
    // below n, the order finds one holding at every size.
    order->m_strInstrumentID = std::to_string(600000 + n / 2);
    order->m_nOffsetFlag = OFFSET_CLOSE;
    order->m_nDirection = ENTRUST_SELL;
    order->m_eEntrustType = ENTRUST_BUY_SELL;
    order->m_eBrokerPriceType = '2';
    order->m_nVolumeTotalOriginal = 1000;
    PositionCalculator engine;
    for (auto _ : state) {
        // The order object is reused, and the round before left its cancel volume at 1,000, so it
        // must return to zero before the freeze. The second call then sees the whole order
        // cancelled, which gives back what the first one froze.
        order->m_dCancelVolume = 0.0;
        engine.updatePositionByStkOrder(store, order, false);
        order->m_dCancelVolume = 1000.0;
        engine.updatePositionByStkOrder(store, order, true);
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_SellOrderFreezeAndRelease)->Arg(100)->Arg(1000)->Arg(10000)->Complexity();

void BM_FuturesDayChange(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    CAccountDataPtr store = storeOf(BROKER_TYPE_FUTURE, "day-change-bench");
    feeOf(store, "SHFE", "rb2605");
    // Even numbers are bought and odd ones sold, so both directions hold half the records.
    // Numbering from 100000 keeps the trade ids distinct and of equal length up to T109999, so
    // they sort as text in the order of their numbers.
    for (int i = 0; i < n; ++i)
        holdingOf(store, "SHFE", "rb2605", i % 2 ? ENTRUST_SELL : ENTRUST_BUY, 5, "T" + std::to_string(100000 + i));
    PositionCalculator engine;
    for (auto _ : state) {
        // The lock comes before the reference to the live records and lasts to the end of the
        // round, so it covers the whole calculation that reads them. Its cost is part of the
        // figure.
        CAccountData::Lock lock(store);
        CAccountData::LiveRecords live = store->getMapDataRef(CPositionDetail::TYPE_ID);
        double removed = 0.0;
        // The new day is the one after the open date 20260105 that holdingOf sets, so every
        // holding dates from an earlier day.
        benchmark::DoNotOptimize(engine.calcPositionForDateChange(*live, "20260106", removed, store));
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_FuturesDayChange)->Arg(1000)->Arg(3000)->Arg(5000)->Arg(10000)->Complexity(benchmark::oNLogN);

void BM_ArbitrageRebuild(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    CAccountDataPtr store = storeOf(BROKER_TYPE_FUTURE, "arbitrage-bench");
    // Both legs and the combination code need a fee record, since the rebuild deals with the legs
    // and with the pair made from them.
    for (const char* code : {"a2609", "a2701", "SP a2609&a2701"}) feeOf(store, "DCE", code);
    // Holdings of one lot: every pair takes two whole holdings and cuts none.
    for (int i = 0; i < n; ++i)
        holdingOf(store, "DCE", i % 2 ? "a2701" : "a2609", i % 2 ? ENTRUST_SELL : ENTRUST_BUY, 1,
                  "T" + std::to_string(100000 + i));
    PositionCalculator engine;
    // The store is not refilled between rounds, so each round after the first starts from what the
    // previous one left. With n = 100 there are 50 bought a2609 lots against 50 sold a2701 lots.
    for (auto _ : state) engine.calcArbitrage(store);
    state.SetComplexityN(n);
}
BENCHMARK(BM_ArbitrageRebuild)->Arg(100)->Arg(1000)->Complexity(benchmark::oNSquared);

}  // namespace
