// BSON round trip of a filled order (toBson, then TypeManager::parse), and its encoding alone
// into a builder that outlives the rounds, as a save writes records; an order's key read
// again (kept), after its reference changed (built again) and built from the members
// without the kept text.
#include <benchmark/benchmark.h>

#include "recstore/TypeManager.h"
#include "recstore/records/COrderDetail.h"

namespace {

using namespace zavodurez;

COrderDetailPtr filledOrder() {
    COrderDetailPtr o(new COrderDetail());
    o->m_accountInfo.reset(new CAccountInfo());
    o->m_accountInfo->m_nBrokerType = 1;
    o->m_accountInfo->m_nPlatformId = 21001;
    o->m_accountInfo->m_strBrokerId = "9999";
    o->m_accountInfo->m_nAccountType = 1;
    o->m_accountInfo->m_strAccountId = "80001234";
    o->m_orderTag.reset(new CZwOrderTag());
    o->m_orderTag->m_nCommandID = 17;
    o->m_orderTag->m_strSessionTag = "127.0.0.1____51234";
    o->m_orderTag->m_strDate = "20240105";
    o->m_strExchangeID = "SHFE";
    o->m_strProductId = "rb";
    o->m_strInstrumentID = "rb2405";
    o->m_nDirection = '0';
    o->m_nOffsetFlag = '0';
    o->m_nHedgeFlag = '1';
    o->m_dLimitPrice = 3875.0;
    o->m_nVolumeTotalOriginal = 10;
    o->m_nVolumeTraded = 4;
    o->m_nVolumeTotal = 6;
    o->m_nOrderStatus = '2';
    o->m_strOrderSysID = "   123456";
    o->m_strOrderRef = "42";
    o->m_nFrontID = 1;
    o->m_nSessionID = 7788;
    o->m_strInsertDate = "20240105";
    o->m_strInsertTime = "09:31:02";
    return o;
}

void BM_OrderBsonRoundTrip(benchmark::State& state) {
    COrderDetailPtr order = filledOrder();
    for (auto _ : state) {
        IDataPtr back = TypeManager::instance()->parse(order->toBson());
        benchmark::DoNotOptimize(back);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OrderBsonRoundTrip);

void BM_OrderEncodeInPlace(benchmark::State& state) {
    COrderDetailPtr order = filledOrder();
    bson::BSONObjBuilder b(1 << 20);
    const int start = b.bb().len();
    int written = 0;
    for (auto _ : state) {
        // Back to the start every thousand records: the buffer's pages stay warm.
        if (++written == 1000) {
            b.bb().setlen(start);
            written = 0;
        }
        bson::BSONObjBuilder sub(b.subobjStart("0"));
        order->appendElements(sub);
        sub.done();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OrderEncodeInPlace);

void BM_OrderKeyReadAgain(benchmark::State& state) {
    COrderDetailPtr order = filledOrder();
    for (auto _ : state) benchmark::DoNotOptimize(order->getKey());
}
BENCHMARK(BM_OrderKeyReadAgain);

void BM_OrderKeyAfterItsReferenceChanged(benchmark::State& state) {
    COrderDetailPtr order = filledOrder();
    int i = 0;
    for (auto _ : state) {
        order->m_strOrderRef = (++i & 1) ? "42" : "43";
        benchmark::DoNotOptimize(order->getKey());
    }
}
BENCHMARK(BM_OrderKeyAfterItsReferenceChanged);

void BM_OrderKeyBuiltFromTheMembers(benchmark::State& state) {
    COrderDetailPtr o = filledOrder();
    for (auto _ : state)
        benchmark::DoNotOptimize(COrderDetail::genKey(o->m_accountInfo, o->m_nFrontID, o->m_nSessionID, o->m_strOrderRef));
}
BENCHMARK(BM_OrderKeyBuiltFromTheMembers);

}  // namespace
