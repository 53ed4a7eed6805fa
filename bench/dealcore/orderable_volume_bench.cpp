// One orderable-volume question (getSingleOpVolume) of a store holding N positions, N orders
// and N fee records, N = 100, 1,000 and 10,000: a buy (18), a sell (19), a close preferring
// today's positions (6) and a bigger-side futures open (0), which reads the store's margin sums of
// the product, also right after an order changed.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include "Dealcore/Dealcore.h"
#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/center/IPrimitive.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CCommissionRateDetail.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/CMarginRateDetail.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/CPositionStatics.h"
#include "recstore/records/CStkExchangeRateLimit.h"

namespace {

using namespace zavodurez;

// Times getSingleOpVolume on a store where each of n instruments has a fee record, a position, a
// statics record and a working order. Four benchmarks go through ask, which repeats one unchanged
// question, and differ only in broker type, market and operation code. The fifth changes an order
// before each question, so it shows what an update costs the next answer. All of them ask about
// the instrument in the middle, and its code must be spelled the same way here as in filledStore,
// "cu" plus 100000 plus the index.
CInstrumentFeePtr feeOf(const CAccountInfoPtr& account, const std::string& market, const std::string& code) {
    CInstrumentFeePtr fee = boost::make_shared<CInstrumentFee>();
    fee->m_accountInfo = account;
    fee->m_instrumentDetail = boost::make_shared<CInstrumentDetail>();
    fee->m_instrumentDetail->m_strExchangeID = market;
    fee->m_instrumentDetail->m_strInstrumentID = code;
    // Fees, statics and orders all carry this one product, so figures summed by product range over
    // all n instruments, not just the one asked about.
    fee->m_instrumentDetail->m_strProductID = "cu";
    fee->m_instrumentDetail->m_nVolumeMultiple = 5;
    fee->m_instrumentDetail->m_eBigSideMargin = '1';
    // The stock rate and the futures margin and commission rates are filled whatever the market,
    // so the same builder serves the SH and the SHFE stores.
    fee->m_stkRate = boost::make_shared<CStkExchangeRateLimit>();
    fee->m_stkRate->m_nTradeUnit = 100;
    fee->m_stkRate->m_dCommissionRate = 0.0003;
    CMarginRateDetailPtr margin = boost::make_shared<CMarginRateDetail>();
    margin->m_nHedgeFlag = '1';
    margin->m_dLongMarginRatioByMoney = margin->m_dShortMarginRatioByMoney = 0.1;
    // Margin, like the opening commission below, is charged by money alone; the parts charged by
    // volume are zero.
    margin->m_dLongMarginRatioByVolume = margin->m_dShortMarginRatioByVolume = 0.0;
    fee->m_marginRates.push_back(margin);
    fee->m_commissionRate = boost::make_shared<CCommissionRateDetail>();
    fee->m_commissionRate->m_dOpenRatioByMoney = 1e-4;
    fee->m_commissionRate->m_dOpenRatioByVolume = 0.0;
    return fee;
}

// A store of broker type `brokerType` on `market` with n of each record over n instruments.
CAccountDataPtr filledStore(int brokerType, const std::string& market, int n) {
    DealcorePtr core = Dealcore::instance();
    // Later stores find the gateway and calculator already in the singleton and reuse them.
    if (!core->getPrimitive()) core->setPrimitive(boost::make_shared<IPrimitive>());
    if (!core->getCalculator()) core->setCalculator(boost::make_shared<Calculator>());
    CAccountDataPtr store = boost::make_shared<CAccountData>(CAccountData::PRICE_UPDATE_OFF);
    CAccountInfoPtr account = boost::make_shared<CAccountInfo>();
    account->m_nBrokerType = brokerType;
    account->m_nPlatformId = 10001;
    account->m_strBrokerId = "8888";
    account->m_strAccountId = "volume-bench";
    store->setAccountInfo(account);
    CAccountDetailPtr detail = boost::make_shared<CAccountDetail>();
    detail->m_accountInfo = account;
    detail->m_dAvailable = 1e7;
    store->setData(detail);
    for (int i = 0; i < n; ++i) {
        // Gives "cu100000" for i = 0 and "cu109999" for i = 9999, so the codes keep one length at
        // all sizes.
        const std::string code = "cu" + std::to_string(100000 + i);
        store->setData(feeOf(account, market, code));
        CPositionDetailPtr position = boost::make_shared<CPositionDetail>();
        position->m_accountInfo = account;
        position->m_strExchangeID = market;
        position->m_strInstrumentID = code;
        position->m_nVolume = position->m_nCanUseVolume = 100;
        position->m_nDirection = '0';
        position->m_nHedgeFlag = '1';
        // Even indexes are today's positions and odd ones are older. The sizes 100, 1000 and 10000
        // put the question at index 50, 500 and 5000, so the instrument asked about holds a
        // position of today.
        position->m_bIsToday = i % 2 == 0;
        store->setData(position);
        CPositionStaticsPtr statics = boost::make_shared<CPositionStatics>();
        statics->m_accountInfo = account;
        statics->m_strExchangeID = market;
        statics->m_strProductID = "cu";
        statics->m_strInstrumentID = code;
        // Alternating directions give both sides the same used margin: with n = 100, fifty records
        // of 1000.0 each, or 50,000 a side.
        statics->m_nDirection = i % 2 == 0 ? '0' : '1';
        statics->m_dUsedMargin = 1000.0;
        store->setData(statics);
        COrderDetailPtr order = boost::make_shared<COrderDetail>();
        order->m_accountInfo = account;
        // The reference is what tells the orders apart besides their instrument.
        order->m_strOrderRef = std::to_string(i);
        order->m_strExchangeID = market;
        order->m_strProductId = "cu";
        order->m_strInstrumentID = code;
        order->m_nDirection = '1';
        order->m_nOffsetFlag = '1';
        order->m_nHedgeFlag = '1';
        order->m_nOrderStatus = '1';
        order->m_nSecondaryStatus = '1';  // working: it holds its volume against the positions
        order->m_nVolumeTotal = 1;
        // BM_BiggerSideOpenAfterOrderChange compares against this exact value, so the two must be
        // changed together.
        order->m_dFrozenMargin = 100.0;
        store->setData(order);
    }
    return store;
}

// The store is filled before the timed loop and not altered inside it, so every iteration asks the
// same question of the same records.
void ask(benchmark::State& state, int brokerType, const std::string& market, int operation) {
    CAccountDataPtr store = filledStore(brokerType, market, static_cast<int>(state.range(0)));
    // Half of the size is a valid index for any n of at least 1: n = 100 gives "cu100050".
    const std::string code = "cu" + std::to_string(100000 + state.range(0) / 2);
    // DoNotOptimize makes the result count as used, so the compiler cannot drop it as dead.
    for (auto _ : state) benchmark::DoNotOptimize(store->getSingleOpVolume(market, code, operation, '1', 10.0, 1e6));
    store->clear();
}

// The bigger-side open asked after each change of one order's frozen margin: the store's margin
// sums take the change without a walk.
void BM_BiggerSideOpenAfterOrderChange(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    CAccountDataPtr store = filledStore(1, "SHFE", n);
    const std::string code = "cu" + std::to_string(100000 + n / 2);
    std::vector<COrderDetailPtr> orders;
    // The cast gives null for a record of another type, and the loop below dereferences without a
    // check; it relies on TYPE_ID selecting orders only.
    for (const IDataPtr& record : store->getVector(COrderDetail::TYPE_ID))
        orders.push_back(boost::dynamic_pointer_cast<COrderDetail>(record));
    size_t next = 0;
    for (auto _ : state) {
        // Goes through the orders in turn and wraps at the end. The vector must not be empty, or
        // the remainder would divide by zero.
        COrderDetailPtr order = orders[next++ % orders.size()];
        // Switches between two values so that each visit is a real change: the first round takes
        // every order from 100.0 to 150.0, the second takes them back. The exact comparison works
        // because only these two constants are ever written.
        order->m_dFrozenMargin = order->m_dFrozenMargin == 100.0 ? 150.0 : 100.0;
        // The record was changed through its pointer, and this call hands the change to the store
        // before the question. It lies inside the timed loop, so the result covers the update and
        // the answer together.
        store->setData(order);
        benchmark::DoNotOptimize(store->getSingleOpVolume("SHFE", code, 0, '1', 10.0, 1e6));
    }
    store->clear();
}

// The only one of the four on a stock market store, with broker type 2 and SH; the others use type
// 1 and SHFE.
void BM_BuyVolume(benchmark::State& state) { ask(state, 2, "SH", 18); }
void BM_SellVolume(benchmark::State& state) { ask(state, 1, "SHFE", 19); }
void BM_CloseTodayFirstVolume(benchmark::State& state) { ask(state, 1, "SHFE", 6); }
// Same store, instrument and operation as BM_BiggerSideOpenAfterOrderChange, so the gap between
// the two is the cost of the order change.
void BM_BiggerSideOpenVolume(benchmark::State& state) { ask(state, 1, "SHFE", 0); }

// Run at three sizes without a complexity fit; growth with the store is read by comparing the
// rows.
BENCHMARK(BM_BuyVolume)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_SellVolume)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_CloseTodayFirstVolume)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_BiggerSideOpenVolume)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_BiggerSideOpenAfterOrderChange)->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace
