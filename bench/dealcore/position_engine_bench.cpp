// The position engine's closing road against the number of holdings: one futures close of 1
// over 100, 1,000 and 10,000 holdings of the instrument's opposite side (the holding that
// serves holds enough for every iteration).
#include <string>

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "recstore/RecordCodes.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/CPositionDetail.h"

namespace {

using namespace zavodurez;

void BM_FuturesCloseOverHoldings(benchmark::State& state) {
    const int holdings = static_cast<int>(state.range(0));
    CAccountInfoPtr account = boost::make_shared<CAccountInfo>();
    account->m_nBrokerType = BROKER_TYPE_FUTURE;
    account->m_nPlatformId = 20001;
    account->m_strAccountId = "position-bench";
    PositionCalculator::PositionMap positions;
    for (int i = 0; i < holdings; ++i) {
        CPositionDetailPtr p = boost::make_shared<CPositionDetail>();
        p->m_accountInfo = account;
        p->m_strExchangeID = "CFFEX";
        p->m_strInstrumentID = "IF2601";
        p->m_strTradeID = std::to_string(100000 + i);
        p->m_nDirection = ENTRUST_BUY;
        p->m_nHedgeFlag = HEDGE_SPECULATION;
        p->m_eFutureTradeType = FUTURE_TRADE_COMMON;
        p->m_nVolume = 1000000000;
        p->m_nCloseVolume = 0;
        p->m_dCloseAmount = 0.0;
        p->m_dOpenPrice = 100.0;
        positions[p->getKey()] = p;
    }
    CInstrumentFeePtr fee = boost::make_shared<CInstrumentFee>();
    fee->m_accountInfo = account;
    fee->m_instrumentDetail = boost::make_shared<CInstrumentDetail>();
    fee->m_instrumentDetail->m_nVolumeMultiple = 300;
    CDealDetailPtr deal = boost::make_shared<CDealDetail>();
    deal->m_accountInfo = account;
    deal->m_strExchangeID = "CFFEX";
    deal->m_strInstrumentID = "IF2601";
    deal->m_nDirection = ENTRUST_SELL;
    deal->m_nOffsetFlag = OFFSET_CLOSE;
    deal->m_nHedgeFlag = HEDGE_SPECULATION;
    deal->m_nVolume = 1;
    deal->m_dPrice = 100.0;
    PositionCalculator engine;
    for (auto _ : state) {
        PositionCalculator::ChangedPositions changed;
        double closeProfit = 0.0;
        benchmark::DoNotOptimize(engine.updatePositionByCloseDeal(positions, deal, 1, PositionCalculator::PricePtr(),
                                                                  fee, PositionCalculator::CalcInfoPtr(), closeProfit,
                                                                  changed));
    }
    state.SetComplexityN(holdings);
}
BENCHMARK(BM_FuturesCloseOverHoldings)->Arg(100)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN);

}  // namespace
