// The position engine against the size of an account: one futures close of 1 over 100, 1,000
// and 10,000 holdings of the instrument's opposite side, on the engine's own map and through
// the store's deal road (the holding that serves holds enough for every iteration); and the
// futures instrument rebuild of the statistics with 1,000 and 10,000 stored deals and orders.
#include <string>

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include "Dealcore/Dealcore.h"
#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "Dealcore/base/data/center/IPrimitive.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "recstore/RecordCodes.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CPositionDetail.h"

namespace {

using namespace zavodurez;

// Times the position engine in three settings built from the same account, holding, fee and deal
// helpers: a close against a plain position map, the same close through an account store, and a
// rebuild of one instrument's statistics among many deals and orders. The helpers have to agree on
// account, exchange, code and hedge flag, so that the deal is a close of those very holdings.
// Closes are not undone between iterations, so a holding carries its reduced volume into the next
// one. All setup stays outside the timed loops.
CAccountInfoPtr futuresAccount() {
    CAccountInfoPtr account = boost::make_shared<CAccountInfo>();
    account->m_nBrokerType = BROKER_TYPE_FUTURE;
    account->m_nPlatformId = 20001;
    account->m_strAccountId = "position-bench";
    return account;
}

// A long holding of the instrument, large enough for every close of a run.
CPositionDetailPtr longHolding(const CAccountInfoPtr& account, int i) {
    CPositionDetailPtr p = boost::make_shared<CPositionDetail>();
    p->m_accountInfo = account;
    p->m_strExchangeID = "CFFEX";
    p->m_strInstrumentID = "IF2601";
    // Distinct for each i, which keeps the holdings apart although their other fields are equal.
    // The IDs have six digits throughout (100000 to 109999 for 10,000 holdings), so their text
    // order is also their number order.
    p->m_strTradeID = std::to_string(100000 + i);
    // Equal to the trade date that futuresStore sets, in line with the today flag below; change
    // the two dates together.
    p->m_strOpenDate = "20260105";
    p->m_bIsToday = true;
    p->m_eSideFlag = SIDE_LONG;
    p->m_nDirection = ENTRUST_BUY;
    p->m_nHedgeFlag = HEDGE_SPECULATION;
    p->m_eFutureTradeType = FUTURE_TRADE_COMMON;
    p->m_nVolume = 1000000000;
    p->m_nCloseVolume = 0;
    p->m_dCloseAmount = 0.0;
    // Both prices equal the price of closingDeal, so the price difference of a close is 0
    // whichever of them it is measured from.
    p->m_dOpenPrice = p->m_dPreSettlementPrice = 100.0;
    return p;
}

CInstrumentFeePtr feeOf(const CAccountInfoPtr& account, const std::string& code) {
    CInstrumentFeePtr fee = boost::make_shared<CInstrumentFee>();
    fee->m_accountInfo = account;
    fee->m_instrumentDetail = boost::make_shared<CInstrumentDetail>();
    fee->m_instrumentDetail->m_strExchangeID = "CFFEX";
    fee->m_instrumentDetail->m_strInstrumentID = code;
    // With this multiplier a volume of 1 at 100.0 is worth 100.0 * 1 * 300 = 30,000.
    fee->m_instrumentDetail->m_nVolumeMultiple = 300;
    return fee;
}

CDealDetailPtr closingDeal(const CAccountInfoPtr& account) {
    CDealDetailPtr deal = boost::make_shared<CDealDetail>();
    deal->m_accountInfo = account;
    deal->m_strExchangeID = "CFFEX";
    deal->m_strInstrumentID = "IF2601";
    // A fixed ID: the two close benchmarks pass one and the same deal object in each iteration,
    // while the rebuild gives each deal its own ID.
    deal->m_strTradeID = "close";
    deal->m_nDirection = ENTRUST_SELL;
    deal->m_nOffsetFlag = OFFSET_CLOSE;
    deal->m_nHedgeFlag = HEDGE_SPECULATION;
    deal->m_nVolume = 1;
    deal->m_dPrice = 100.0;
    return deal;
}

// A started futures store of the account with the instrument's fee and the given holdings.
CAccountDataPtr futuresStore(const CAccountInfoPtr& account, int holdings) {
    DealcorePtr core = Dealcore::instance();
    if (!core->getPrimitive()) core->setPrimitive(boost::make_shared<IPrimitive>());
    if (!core->getCalculator()) core->setCalculator(boost::make_shared<Calculator>());
    CAccountDataPtr store = boost::make_shared<CAccountData>(CAccountData::PRICE_UPDATE_OFF);
    store->setAccountInfo(account);
    // The account, the date and the fee go in before the holdings, and the store is marked
    // initialized only when it is complete. Unlike the store of the portfolio benchmark, it is not
    // added to the data centre.
    store->setTradeDate("20260105");
    store->setData(feeOf(account, "IF2601"));
    for (int i = 0; i < holdings; ++i) store->setData(longHolding(account, i));
    store->setInitialized(true);
    return store;
}

void BM_FuturesCloseOverHoldings(benchmark::State& state) {
    const int holdings = static_cast<int>(state.range(0));
    CAccountInfoPtr account = futuresAccount();
    PositionCalculator::PositionMap positions;
    for (int i = 0; i < holdings; ++i) {
        CPositionDetailPtr p = longHolding(account, i);
        // The map shares the holding objects, and a repeated key would replace an entry, so the
        // distinct trade IDs are what make the map's size equal to holdings.
        positions[p->getKey()] = p;
    }
    CInstrumentFeePtr fee = feeOf(account, "IF2601");
    CDealDetailPtr deal = closingDeal(account);
    PositionCalculator engine;
    for (auto _ : state) {
        // The list of changes and the profit start afresh for each close, so neither grows over
        // the run; the positions map does persist.
        PositionCalculator::ChangedPositions changed;
        double closeProfit = 0.0;
        // No price and no calculation info are given: both pointers are null, and the engine gets
        // only the map, the deal, its volume of 1 and the fee.
        benchmark::DoNotOptimize(engine.updatePositionByCloseDeal(positions, deal, 1, PositionCalculator::PricePtr(),
                                                                  fee, PositionCalculator::CalcInfoPtr(), closeProfit,
                                                                  changed));
    }
    state.SetComplexityN(holdings);
}
BENCHMARK(BM_FuturesCloseOverHoldings)->Arg(100)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN);

// The whole deal road of the store: the instrument's holdings from the index, the close, the
// write-back and the account detail.
void BM_FuturesCloseDealThroughTheStore(benchmark::State& state) {
    const int holdings = static_cast<int>(state.range(0));
    CAccountInfoPtr account = futuresAccount();
    CAccountDataPtr store = futuresStore(account, holdings);
    CDealDetailPtr deal = closingDeal(account);
    PositionCalculator engine;
    for (auto _ : state) {
        // Held while the engine works on the store and released at the end of each iteration, so
        // locking and unlocking count in the measured time.
        CAccountData::Lock lock(store);
        benchmark::DoNotOptimize(engine.calcPositionByDeal(store, deal, 1));
    }
    state.SetComplexityN(holdings);
}
BENCHMARK(BM_FuturesCloseDealThroughTheStore)->Arg(100)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN);

// The statistics of one instrument (10 holdings) rebuilt among n stored deals and n orders,
// half of them of the instrument.
void BM_FuturesInstrumentRebuild(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    CAccountInfoPtr account = futuresAccount();
    CAccountDataPtr store = futuresStore(account, 10);
    // futuresStore supplies only the fee of IF2601; half of the records below are of IF2603, which
    // needs its own.
    store->setData(feeOf(account, "IF2603"));
    for (int i = 0; i < records; ++i) {
        const std::string code = i % 2 == 0 ? "IF2601" : "IF2603";
        CDealDetailPtr deal = closingDeal(account);
        deal->m_strInstrumentID = code;
        deal->m_strTradeID = "D" + std::to_string(i);
        // The order made in the same pass gets the same system ID, so deal i and order i form a
        // pair.
        deal->m_strOrderSysID = "S" + std::to_string(i);
        // Turns the closing deal from the helper into an opening one, so that all stored deals are
        // buys that open.
        deal->m_nDirection = ENTRUST_BUY;
        deal->m_nOffsetFlag = OFFSET_OPEN;
        deal->m_dComssion = 1.0;
        store->setData(deal);
        COrderDetailPtr order = boost::make_shared<COrderDetail>();
        order->m_accountInfo = account;
        order->m_nFrontID = order->m_nSessionID = 1;
        order->m_strOrderRef = "O" + std::to_string(i);
        order->m_strOrderSysID = "S" + std::to_string(i);
        order->m_strExchangeID = "CFFEX";
        order->m_strInstrumentID = code;
        // Pairs of records alternate so that both instruments get both kinds: i = 0 and 1 open
        // IF2601 and IF2603, i = 2 and 3 close them. Using i % 2 here would tie each instrument to
        // one kind.
        order->m_nDirection = i % 4 < 2 ? ENTRUST_BUY : ENTRUST_SELL;
        order->m_nOffsetFlag = i % 4 < 2 ? OFFSET_OPEN : OFFSET_CLOSE;
        order->m_nHedgeFlag = HEDGE_SPECULATION;
        // The pattern repeats every 12 records. Among the IF2601 orders of the first 12, numbers 0
        // and 6 are cancelled, 4 and 8 are reported opens, and 2 and 10 are reported closes.
        order->m_nOrderStatus = i % 3 == 0 ? ENTRUST_STATUS_CANCELED_5 : ENTRUST_STATUS_REPORTED;
        order->m_nVolumeTotalOriginal = order->m_nVolumeTotal = 1;
        order->m_nVolumeTraded = 0;
        order->m_dLimitPrice = 100.0;
        store->setData(order);
    }
    PositionCalculator engine;
    for (auto _ : state) engine.updatePositionStatics(store, "CFFEX", "IF2601", false);
    // N is the number of stored deals, with as many orders; the holdings stay at 10, so the fitted
    // curve shows the cost of the records alone.
    state.SetComplexityN(records);
}
BENCHMARK(BM_FuturesInstrumentRebuild)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN);

}  // namespace
