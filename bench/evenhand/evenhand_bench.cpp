// Fair-trade rows benchmarks (no display):
//  - ChangeOfOneInstruction: N rows shown (N instructions of one parameter over 100
//    instruments); one instruction changes its target, the rows are rebuilt and split again.
//    The counters show that it costs the row: rows repainted, rows made anew, detail look-ups.
//  - SplitOnly: a new total over N rows (the total cell's change).
#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include "Evenhand/data/FairRows.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/CCodeOrderParam.h"
#include "recstore/records/COrderCommand.h"

using namespace zavodurez;
using namespace KQ::fair;

namespace {

// Instructions share instruments through id % kInstruments, so 1,000 rows put 10 on each.
const int kInstruments = 100;

struct Shown {
    // The look-up captures this and reads details when called, so the map may be filled after rows
    // is built, but a copied Shown would still look into the first one's map. An unknown key gives
    // a null detail.
    explicit Shown(int count)
        : rows([this](const std::string& key) {
              auto found = details.find(key);
              return found == details.end() ? CInstrumentDetailPtr() : found->second;
          }) {
        account = boost::make_shared<CAccountInfo>();
        account->m_nBrokerType = BROKER_TYPE_STOCK;
        account->m_strAccountId = "390000001";
        for (int i = 0; i < kInstruments; ++i) {
            CInstrumentDetailPtr d = boost::make_shared<CInstrumentDetail>();
            d->m_strExchangeID = "SH";
            d->m_strInstrumentID = std::to_string(600000 + i);
            d->m_strInstrumentName = "stock" + std::to_string(i);
            d->m_dPriceTick = 0.01;
            details["SH" + d->m_strInstrumentID] = d;
        }
        // Needs details filled first, since makeCommand reads the instrument from it. Id 250, for
        // example, gets code 600050 and volume 1250.
        for (int id = 1; id <= count; ++id) commands[id] = makeCommand(id, 1000 + id);
        filter = RowFilter{QString::fromUtf8(ALL_NAMES), QString::fromUtf8(BUY_TEXT), {}, PRICE_GREATER, 0};
        rows.rebuild(commands, filter);
        rows.split(total, false);
    }
    COrderCommandPtr makeCommand(int id, int volume) {
        CCodeOrderParamPtr p = boost::make_shared<CCodeOrderParam>();
        p->m_account = account;
        p->m_stock = boost::make_shared<CStockInfo>();
        const CInstrumentDetailPtr& d = details["SH" + std::to_string(600000 + id % kInstruments)];
        p->m_stock->m_strExchangeID = d->m_strExchangeID;
        p->m_stock->m_strInstrumentID = d->m_strInstrumentID;
        p->m_stock->m_strInstrumentName = d->m_strInstrumentName;
        p->m_eOperationType = OPT_BUY;
        p->m_nNum = volume;
        p->m_dFrozenNum = 0;
        p->m_dFixPrice = 10.0;
        COrderCommandPtr c = boost::make_shared<COrderCommand>();
        c->m_nID = id;
        c->m_eTradeType = TRADER_TYPE_STOCK;
        c->m_eStatus = COMMAND_RUNNING;
        // One parameter per instruction, which is what makes instructions and rows equal in
        // number.
        c->m_stockParams.push_back(p);
        return c;
    }

    CAccountInfoPtr account;
    // Declared before rows, so it outlives the look-up that reads it.
    std::map<std::string, CInstrumentDetailPtr> details;
    FairRows::Commands commands;
    RowFilter filter;
    FairRows rows;
    int64_t total = 100000;
};

void ChangeOfOneInstruction(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Shown shown(count);
    WQ::HpfChangeCounts counts;
    // Attached after the constructor has built the first rows, so only the changes made in the
    // loop are counted.
    shown.rows.model().setListener(&counts);
    const int lookupsBefore = shown.rows.lookups();
    long long rounds = 0;
    for (auto _ : state) {
        const int id = 1 + static_cast<int>(rounds % count);
        // A new object replaces the old one under the same id. The volume differs at each visit:
        // with 1,000 rows, id 1 gets 2000 in round 0 and 2600 in round 1000, as 1000 % 7 is 6.
        shown.commands[id] = shown.makeCommand(id, 2000 + static_cast<int>(rounds % 7) * 100);
        shown.rows.rebuild(shown.commands, shown.filter);
        shown.rows.split(shown.total, false);
        ++rounds;
    }
    // counts is destroyed before shown, so the model must let go of it first.
    shown.rows.model().setListener(nullptr);
    state.counters["rows"] = count;
    state.counters["made/change"] = static_cast<double>(counts.inserted) / rounds;
    state.counters["repainted/change"] = static_cast<double>(counts.changed) / rounds;
    // Resets and look-ups are totals of the run, unlike the two counters per change above.
    state.counters["resets"] = static_cast<double>(counts.resets);
    state.counters["lookups"] = shown.rows.lookups() - lookupsBefore;
}
BENCHMARK(ChangeOfOneInstruction)->Arg(1000)->Unit(benchmark::kMicrosecond);

void SplitOnly(benchmark::State& state) {
    Shown shown(static_cast<int>(state.range(0)));
    long long rounds = 0;
    for (auto _ : state) {
        // The total alternates between 50000 and 50100, so no split repeats the one before it.
        shown.rows.split(50000 + (rounds++ % 2) * 100, false);
        benchmark::DoNotOptimize(shown.rows.stats());
    }
}
BENCHMARK(SplitOnly)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
