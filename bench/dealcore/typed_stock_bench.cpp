// Classification of 10,000 instruments of mixed kinds (shares, bonds, funds, repos, options,
// futures): the code predicates alone, and isTypedStock for rules that need only the code, the
// instrument detail or the gateway's date. Reported per call.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include "Dealcore/Dealcore.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "Dealcore/base/data/center/IPrimitive.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/plugin/TypedStock.h"
#include "recstore/records/CInstrumentDetail.h"

namespace {

using namespace zavodurez;

const int INSTRUMENTS = 10000;

struct Instrument {
    std::string market, code, name;
};

// Ten kinds in turn, each with its own run of codes.
const std::vector<Instrument>& instruments() {
    static const std::vector<Instrument> list = [] {
        static const char* const kinds[][2] = {{"SH", "600"}, {"SZ", "000"}, {"SZ", "300"}, {"SH", "010"},
                                               {"SZ", "128"}, {"SH", "510"}, {"SZ", "159"}, {"SH", "204"},
                                               {"SHO", "100"}, {"SHFE", "cu2"}};
        std::vector<Instrument> out;
        for (int i = 0; i < INSTRUMENTS; ++i) {
            const int kind = i % 10;
            std::string serial = std::to_string(1000 + i / 10);
            out.push_back({kinds[kind][0], kinds[kind][1] + serial.substr(1), i % 7 ? "A" : "N"});
        }
        return out;
    }();
    return list;
}

// The data centre knows every instrument, a tenth of them not listed yet.
void installInstruments() {
    static bool done = false;
    if (done) return;
    done = true;
    DealcorePtr core = Dealcore::instance();
    if (!core->getPrimitive()) core->setPrimitive(boost::make_shared<IPrimitive>());
    std::vector<CInstrumentDetailPtr> details;
    std::vector<std::string> markets{"SH", "SZ", "SHO", "SHFE"};
    for (size_t i = 0; i < instruments().size(); ++i) {
        CInstrumentDetailPtr d = boost::make_shared<CInstrumentDetail>();
        d->m_strExchangeID = instruments()[i].market;
        d->m_strInstrumentID = instruments()[i].code;
        d->m_nDayCountFromIPO = i % 10 == 1 ? -1 : 300;
        d->m_strExpireDate = "20300101";
        details.push_back(d);
    }
    core->getDataCenter()->setInstrumentDetail(markets, details);
}

void BM_CodePredicates(benchmark::State& state) {
    const std::vector<Instrument>& list = instruments();
    size_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        const Instrument& x = list[i++ % list.size()];
        hits += isStockCode(x.market, x.code) + isBondCode(x.market, x.code) + isEtfCode(x.market, x.code) +
                isListedFundCode(x.market, x.code) + isReverseRepoCode(x.market, x.code) +
                isCodeOfKnownSecurityKind(x.market, x.code);
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("six predicates per call");
}
BENCHMARK(BM_CodePredicates);

// Category ids: 1003 code only, 1002 code and (for SZ shares) the instrument, 1062 the
// instrument, 2014 the instrument and the gateway's date.
void BM_IsTypedStock(benchmark::State& state) {
    installInstruments();
    const int categoryId = static_cast<int>(state.range(0));
    const std::vector<Instrument>& list = instruments();
    size_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        const Instrument& x = list[i++ % list.size()];
        hits += isTypedStock(categoryId, x.market, x.code, x.name);
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IsTypedStock)->Arg(1003)->Arg(1002)->Arg(1062)->Arg(2014);

}  // namespace
