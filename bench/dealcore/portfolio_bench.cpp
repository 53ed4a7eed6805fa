// The portfolio manager against the size of its work: one deal on a portfolio of 450, 1,000
// and 4,500 deals and positions (the record is written whole on each deal; a deal's document
// takes about 1.5 KB and a position's 1.8 KB, so 4,500 of each is near the store's 16 MB
// document limit and 10,000 positions alone are past it: the counters show the sizes), the
// instruction check over 1,000 and 10,000 portfolios, and the hourly rollover over 1,000 and
// 10,000 portfolios that all still hold a position.
#include "Dealcore/ZwConstants.h"

#include <climits>
#include <string>

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include "Dealcore/Dealcore.h"
#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "Dealcore/base/data/center/IPrimitive.h"
#include "Dealcore/base/data/center/PortfolioManager.h"
#include "Dealcore/base/data/center/PortfolioWrapper.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "keepsake/PersistService.h"
#include "recstore/RecordCodes.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/COrderCommand.h"
#include "recstore/records/CPortfolio.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/CZwOrderTag.h"
#include "recstore/records/KeyedList.h"

namespace {

using namespace zavodurez;

// Times three jobs of the portfolio manager on records loaded from the process's record service:
// taking a deal, checking an instruction and changing the trade date. Before its timed loop, each
// benchmark has loadedManager clear the old portfolio documents, write new ones and start a
// manager on them. The service and the Dealcore instance are shared by the whole process, so what
// one benchmark leaves there is still present for the next. This date ties records, deals and
// order tags together, and is the day before the one the rollover passes.
const char* const kDay = "20300105";

persist::CPersistService* persistence() {
    // One service serves the whole process: it is opened in memory only if nothing has opened it
    // yet, and later calls see the data already in it.
    persist::CPersistService* service = persist::CPersistService::instance();
    if (!service->isOpen()) service->init(":memory:");
    return service;
}

CAccountInfoPtr benchAccount() {
    CAccountInfoPtr info = boost::make_shared<CAccountInfo>();
    info->m_nBrokerType = BROKER_TYPE_FUTURE;
    info->m_nPlatformId = 20001;
    info->m_strBrokerId = "8888";
    info->m_strAccountId = "portfolio-bench";
    return info;
}

// A registered futures store with the fee of IF2601, the gateway and calculator installed.
CAccountDataPtr registeredStore() {
    DealcorePtr core = Dealcore::instance();
    // The gateway and the calculator sit on the shared Dealcore instance and are set only when
    // absent, so repeated calls keep the first pair.
    if (!core->getPrimitive()) core->setPrimitive(boost::make_shared<IPrimitive>());
    if (!core->getCalculator()) core->setCalculator(boost::make_shared<Calculator>());
    CAccountDataPtr store = boost::make_shared<CAccountData>(CAccountData::PRICE_UPDATE_OFF);
    store->setAccountInfo(benchAccount());
    CInstrumentFeePtr fee = boost::make_shared<CInstrumentFee>();
    fee->m_accountInfo = store->getAccountInfo();
    fee->m_instrumentDetail = boost::make_shared<CInstrumentDetail>();
    fee->m_instrumentDetail->m_strExchangeID = "CFFEX";
    fee->m_instrumentDetail->m_strInstrumentID = "IF2601";
    fee->m_instrumentDetail->m_nVolumeMultiple = 300;
    store->setData(fee);
    core->getDataCenter()->addAccount(store->getAccountInfo()->getKey(), store);
    // Set last, once the fee is in and the store is registered under its account key.
    store->setInitialized(true);
    return store;
}

CPositionDetailPtr holding(const CAccountInfoPtr& account, const std::string& code, int volume) {
    CPositionDetailPtr p = boost::make_shared<CPositionDetail>();
    p->m_accountInfo = account;
    p->m_strExchangeID = "CFFEX";
    p->m_strInstrumentID = code;
    // Derived from the code, so holdings of different codes also differ in trade ID: IF3001 gives
    // HIF3001.
    p->m_strTradeID = "H" + code;
    p->m_nDirection = ENTRUST_BUY;
    p->m_nHedgeFlag = HEDGE_SPECULATION;
    p->m_eFutureTradeType = FUTURE_TRADE_COMMON;
    p->m_nVolume = volume;
    p->m_nCanUseVolume = volume;
    p->m_nCloseVolume = 0;
    p->m_dCloseAmount = 0.0;
    p->m_dOpenPrice = 100.0;
    p->m_strTradingDay = kDay;
    return p;
}

CDealDetailPtr closingDeal(const CAccountInfoPtr& account, const std::string& tradeId, int portfolioId) {
    CDealDetailPtr deal = boost::make_shared<CDealDetail>();
    deal->m_accountInfo = account;
    deal->m_strTradeID = tradeId;
    deal->m_strExchangeID = "CFFEX";
    deal->m_strInstrumentID = "IF2601";
    // A sell that closes is the counterpart of the buy direction in holding, so the deal reduces a
    // long position.
    deal->m_nDirection = ENTRUST_SELL;
    deal->m_nOffsetFlag = OFFSET_CLOSE;
    deal->m_nHedgeFlag = HEDGE_SPECULATION;
    deal->m_eFutureTradeType = FUTURE_TRADE_COMMON;
    deal->m_nVolume = 1;
    deal->m_dPrice = 100.0;
    deal->m_strTradeDate = kDay;
    deal->m_orderTag = boost::make_shared<CZwOrderTag>();
    deal->m_orderTag->m_eOperationType = OPT_CLOSE_LONG_TODAY;
    // The tag names the deal's portfolio: this ID and date must equal m_nPortfolioId and
    // m_strPortfolioDate of a record written by loadedManager.
    deal->m_orderTag->m_nPortfolioId = portfolioId;
    deal->m_orderTag->m_strPortfolioDate = kDay;
    return deal;
}

// Stores `portfolios` documents, each holding `positions` positions and `deals` deals (the
// first portfolio's first position a large IF2601 holding), and has a new manager load them.
boost::shared_ptr<PortfolioManager> loadedManager(const CAccountInfoPtr& account, int portfolios, int positions,
                                                  int deals) {
    persist::CPersistService* service = persistence();
    // Without this, a small run after a large one would load too much: after 10,000 portfolios,
    // writing 1,000 would renew numbers 0 to 999 and leave the other 9,000 for the manager to
    // read.
    for (const auto& stale : service->readAllData(TRADE_DATA_TABLE, "portfolio.*"))
        service->removeData(TRADE_DATA_TABLE, stale.first);
    for (int n = 0; n < portfolios; ++n) {
        CPortfolio record;
        record.m_nPortfolioId = n;
        record.m_strPortfolioDate = kDay;
        record.m_nProductId = n % 10;
        for (int i = 0; i < positions; ++i) {
            // Position 0 has the code that the closing deals name. The others run from IF3001 to
            // IF7499 for 4,500 positions, so none repeats IF2601. A volume of 1,000,000,000
            // outlasts a run of closes of 1 each.
            CPositionDetailPtr p = holding(account, i == 0 ? "IF2601" : "IF" + std::to_string(3000 + i), 1000000000);
            keyedSet(record.m_vecPositionKeys, record.m_vecPositions, p->getKey(), p);
        }
        for (int i = 0; i < deals; ++i) {
            CDealDetailPtr d = closingDeal(account, "D" + std::to_string(i), n);
            // The key is day, splitter and deal key, and BM_PortfolioOneDeal builds the same form
            // to take its deal out. IDs here start with D and there with B, so the two sets never
            // collide.
            keyedSet(record.m_vecDealKeys, record.m_vecDeals, kDay + std::string(KEY_SPLITTER) + d->getKey(), d);
        }
        bson::BSONObjBuilder builder;
        record.appendElements(builder);
        service->writeData(TRADE_DATA_TABLE, "portfolio" + std::string(KEY_SPLITTER) + record.getKey(), builder.obj(),
                           false);
    }
    // Created only after all documents are written, because init is the step that reads them.
    boost::shared_ptr<PortfolioManager> manager = boost::make_shared<PortfolioManager>();
    manager->init();
    return manager;
}

// The size of the record's document, and what one deal and one position add to it.
void countDocument(benchmark::State& state, const CPortfolio& record) {
    bson::BSONObjBuilder builder;
    record.appendElements(builder);
    // Built by the same appendElements call as the stored document, so the counter shows the size
    // of what is written.
    state.counters["document_bytes"] = builder.obj().objsize();
    // The first element stands for the rest; an empty list leaves its counter unset instead of
    // being indexed.
    if (!record.m_vecDeals.empty()) state.counters["deal_bytes"] = record.m_vecDeals[0]->toBson().objsize();
    if (!record.m_vecPositions.empty())
        state.counters["position_bytes"] = record.m_vecPositions[0]->toBson().objsize();
}

void BM_PortfolioOneDeal(benchmark::State& state) {
    const int positions = static_cast<int>(state.range(0));
    const int deals = static_cast<int>(state.range(1));
    CAccountDataPtr store = registeredStore();
    boost::shared_ptr<PortfolioManager> manager = loadedManager(store->getAccountInfo(), 1, positions, deals);
    // Only one portfolio was stored, with ID 0, so the first group is the one the deals tagged 0
    // belong to.
    PortfolioWrapperPtr wrapper = manager->getGroupsData().begin()->second;
    countDocument(state, *wrapper->getData());
    long long n = 0;
    for (auto _ : state) {
        // A new trade ID each time (B1, B2 and so on), so no deal repeats an earlier one of the
        // run.
        CDealDetailPtr deal = closingDeal(store->getAccountInfo(), "B" + std::to_string(++n), 0);
        manager->onDeals({deal});
        state.PauseTiming();
        {
            // The portfolio keeps its size: the deal comes out again.
            std::unique_lock<std::recursive_mutex> lock = wrapper->lockData();
            // Fetched under the lock, which lasts to the end of the block, so keys and deals
            // change together. The lock is released before timing resumes.
            CPortfolioPtr record = wrapper->getData();
            keyedErase(record->m_vecDealKeys, record->m_vecDeals, kDay + std::string(KEY_SPLITTER) + deal->getKey());
        }
        state.ResumeTiming();
    }
    persistence()->flush();
    // The key comes from the store's account info, so this is done before clear. Otherwise the
    // shared data centre would still hold this store in the next run.
    Dealcore::instance()->getDataCenter()->removeAccount(store->getAccountInfo()->getKey());
    store->clear();
    state.SetComplexityN(positions);
}
BENCHMARK(BM_PortfolioOneDeal)->Args({450, 450})->Args({1000, 1000})->Args({4500, 4500})->Unit(benchmark::kMicrosecond);

void BM_PortfolioCheckCommand(benchmark::State& state) {
    const int portfolios = static_cast<int>(state.range(0));
    boost::shared_ptr<PortfolioManager> manager = loadedManager(benchAccount(), portfolios, 1, 1);
    boost::shared_ptr<COrderCommand> command = boost::make_shared<COrderCommand>();
    // Stored IDs run from 0 to portfolios - 1, so none matches: with 1,000 portfolios the last is
    // 999 and the command asks for 1001. Product 3 does occur, in one record out of ten, as
    // m_nProductId is n % 10.
    command->m_nPortfolioId = portfolios + 1;
    command->m_strPortfolioDate = kDay;
    command->m_nProductID = 3;
    command->m_bPortfolioFlag = true;
    for (auto _ : state) {
        std::string error;
        benchmark::DoNotOptimize(manager->checkCommand(command, -1, INT_MAX, error));
    }
    state.SetComplexityN(portfolios);
}
BENCHMARK(BM_PortfolioCheckCommand)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);

void BM_PortfolioRollover(benchmark::State& state) {
    const int portfolios = static_cast<int>(state.range(0));
    boost::shared_ptr<PortfolioManager> manager = loadedManager(benchAccount(), portfolios, 1, 1);
    for (auto _ : state) manager->onTradeDateChange("20300106");
    // A dropped portfolio would mean that the time covers fewer records than the N reported, so
    // the run ends as an error instead of giving a figure.
    if (manager->getGroupsData().size() != static_cast<size_t>(portfolios)) state.SkipWithError("a portfolio expired");
    state.SetComplexityN(portfolios);
}
BENCHMARK(BM_PortfolioRollover)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);

}  // namespace
