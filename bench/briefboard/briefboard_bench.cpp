// Instruction panel benchmarks (offscreen):
//  - Load: the panel reads a day of N instructions from the global store into its table.
//  - PushedChange: one instruction of a loaded day changes, is pushed and applied at the tick;
//    the counters show that it costs its row (rows changed in place, column-width passes).
//  - DetailRefresh: the detail dialog's one-second refresh of the progress tab for an
//    instruction on two instruments, with N deals and N/10 orders in the account spread over
//    100 instruments (the refresh reads the instruments' indexes, not every deal).
#include <cstdlib>
#include <memory>

#include <QApplication>
#include <benchmark/benchmark.h>

#include "Briefboard/widgets/CommandPanel.h"
#include "Dealcore/Dealcore.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "host/panel_host/Application.h"
#include "host/panel_host/DemoDay.h"
#include "host/panel_host/HostServices.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CZwOrderTag.h"
#include "toolbox/LogCenter.h"

using namespace zavodurez;

namespace {

const char* const kUser = "trader1";

// A day of `count` running instructions of the user in the global store.
struct Day {
    explicit Day(int count) {
        host::DemoDay::setUpUser(kUser, 200);
        host::DemoDay::addInstruments();
        store = host::DemoDay::openStockAccount("390000001");
        for (int i = 0; i < count; ++i) {
            COrderCommandPtr c = host::DemoDay::makeCommand(1000 + i, COMMAND_RUNNING, store->getAccountInfo(),
                                                            {{"600000", 1000}, {"000001", 500}}, {"fm2", kUser});
            host::PanelHost::fileCommand(c);
        }
    }
    ~Day() {
        DataCenterPtr center = Dealcore::instance()->getDataCenter();
        CAccountDataPtr global = center->getGlobalData();
        for (const IDataPtr& r : global->getVector(COrderCommand::TYPE_ID)) global->removeData(r);
        center->removeAccount(store->getAccountInfo()->getKey());
        store->clear();
    }
    CAccountDataPtr store;
};

std::unique_ptr<KQ::CCommandPanel> makePanel() {
    std::unique_ptr<KQ::CCommandPanel> panel(new KQ::CCommandPanel(1, nullptr));
    panel->setTradeType(TRADER_TYPE_STOCK);
    return panel;
}

void Load(benchmark::State& state) {
    host::PanelHost services;
    Day day(static_cast<int>(state.range(0)));
    std::unique_ptr<KQ::CCommandPanel> panel = makePanel();
    for (auto _ : state) {
        panel->refreshAccounts();
        benchmark::DoNotOptimize(panel->tableWidget()->table()->model()->rowCount());
    }
    state.counters["rows"] = panel->tableWidget()->table()->model()->rowCount();
}
BENCHMARK(Load)->Arg(1000)->Unit(benchmark::kMillisecond);

void PushedChange(benchmark::State& state) {
    host::PanelHost services;
    Day day(static_cast<int>(state.range(0)));
    std::unique_ptr<KQ::CCommandPanel> panel = makePanel();
    panel->resize(1400, 600);
    panel->show();
    panel->refreshAccounts();
    WQ::CBaseHighPerformanceTable* table = panel->tableWidget()->table();
    CAccountDataPtr global = Dealcore::instance()->getDataCenter()->getGlobalData();
    const long long changedBefore = table->qtModel()->changedRows();
    const long long passesBefore = table->widthPasses();
    long long n = 0;
    for (auto _ : state) {
        const int id = 1000 + static_cast<int>(n % state.range(0));
        state.PauseTiming();
        COrderCommandPtr next = boost::dynamic_pointer_cast<COrderCommand>(
            global->getData(COrderCommand::TYPE_ID, COrderCommand::genKey(id))->copy());
        next->m_dDeltNum = static_cast<double>(n % 1500);
        state.ResumeTiming();
        host::PanelHost::fileCommand(next);  // the push
        panel->slotTimeout();                // the tick
        ++n;
    }
    state.counters["rows_changed_per_push"] =
        benchmark::Counter(static_cast<double>(table->qtModel()->changedRows() - changedBefore) / std::max(1LL, n));
    state.counters["width_passes"] = static_cast<double>(table->widthPasses() - passesBefore);
}
BENCHMARK(PushedChange)->Arg(1000)->Unit(benchmark::kMicrosecond);

void DetailRefresh(benchmark::State& state) {
    host::PanelHost services;
    Day day(1);
    const int deals = static_cast<int>(state.range(0));
    const COrderCommandPtr command = boost::dynamic_pointer_cast<COrderCommand>(
        Dealcore::instance()->getDataCenter()->getGlobalData()->getData(COrderCommand::TYPE_ID, COrderCommand::genKey(1000)));
    const CAccountInfoPtr account = day.store->getAccountInfo();
    for (int i = 0; i < deals; ++i) {
        const bool ours = i % 100 == 0;  // the instruction's deals on its first instrument
        const std::string code = ours ? "600000" : std::to_string(600100 + i % 100);
        CZwOrderTagPtr tag = boost::make_shared<CZwOrderTag>();
        tag->m_nCommandID = ours ? command->m_nID : 9;
        tag->m_eOperationType = OPT_BUY;
        tag->m_nRequestID = i;
        tag->m_nGroupID = 3;
        if (i % 10 == 0) {
            COrderDetailPtr order = boost::make_shared<COrderDetail>();
            order->m_accountInfo = account;
            order->m_strOrderRef = std::to_string(i);
            order->m_strExchangeID = "SH";
            order->m_strInstrumentID = code;
            order->m_nOrderStatus = ENTRUST_STATUS_REPORTED;
            order->m_orderTag = tag;
            day.store->updateData(order);
        }
        CDealDetailPtr deal = boost::make_shared<CDealDetail>();
        deal->m_accountInfo = account;
        deal->m_strTradeID = std::to_string(i);
        deal->m_strExchangeID = "SH";
        deal->m_strInstrumentID = code;
        deal->m_nVolume = 100;
        deal->m_dTradeAmount = 1000;
        deal->m_orderTag = tag;
        day.store->updateData(deal);
    }
    KQ::CCommandInfoWidget detail(nullptr);
    detail.setCommand(command);
    for (auto _ : state) detail.slotTimeOut();
    state.counters["deals"] = deals;
}
BENCHMARK(DetailRefresh)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::unique_ptr<QApplication> app = host::makeApplication(argc, argv);
    // Every row update writes an info line; the figures are of the panel, not of the log.
    utils::logCenter()->setLogEnabled(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
