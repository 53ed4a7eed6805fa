// Category engine: one membership test per category kind, and a full reload (init) of the
// engine over 10,000 instruments with a script that answers at once.
#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>

#include "Dealcore/Dealcore.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "Dealcore/base/scriptbridge/LuaScripts.h"
#include "Dealcore/base/plugin/CppCategory.h"
#include "recstore/records/CExchangeDetail.h"
#include "toolbox/Singleton.h"

using namespace zavodurez;

namespace {

// Fixed answers to the engine's script queries: no entries in the first list, then two custom ids,
// each named by putting "c" before the id.
const char* const kScript = R"lua(
function queryFtCategories() return '{"content": []}' end
function queryCustomCategoryIds() return '{"ids": [10001, 10002]}' end
function queryCategoryName(id) return "c" .. id end
function queryCategoryType() return "0" end
)lua";

// 2,000 futures contracts over 200 products of four exchanges and 8,000 shares.
struct CategoryWorld {
    CategoryWorld() {
        char pattern[] = "/tmp/ts_category_bench_XXXXXX";
        // mkdtemp writes the final name over the X characters, so the pattern must be a writable
        // array and not a string literal.
        m_root = mkdtemp(pattern);
        boost::filesystem::create_directories(m_root + "/bin");
        boost::filesystem::create_directories(m_root + "/config");
        // The temporary stream closes at the end of the statement, so the script is complete on
        // disk before an engine can load it.
        std::ofstream(m_root + "/config/configForRiskControl.lua") << kScript;
        setProgramDirectory(m_root + "/bin");

        m_dataCenter = Dealcore::instance()->getDataCenter();
        const char* exchanges[] = {"SHFE", "DCE", "CZCE", "CFFEX"};
        std::vector<boost::shared_ptr<CExchangeDetail> > details;
        std::vector<CInstrumentDetailPtr> instruments;
        for (const char* e : exchanges) {
            details.push_back(boost::make_shared<CExchangeDetail>());
            details.back()->m_strExchangeID = e;
        }
        for (int i = 0; i < 2000; ++i) {
            CInstrumentDetailPtr d = boost::make_shared<CInstrumentDetail>();
            // As 200 is a multiple of 4, a product stays on one exchange: p0, p4 and p8 are on
            // SHFE. Each product gets ten contracts.
            d->m_strExchangeID = exchanges[i % 4];
            d->m_strProductID = "p" + std::to_string(i % 200);
            // The number is a running one: contract 0 is "p02601", the code the futures benchmarks
            // ask for, and contract 200 is "p02801".
            d->m_strInstrumentID = d->m_strProductID + std::to_string(2601 + i);
            instruments.push_back(d);
        }
        for (int i = 0; i < 8000; ++i) {
            CInstrumentDetailPtr d = boost::make_shared<CInstrumentDetail>();
            d->m_strExchangeID = i % 2 ? "SH" : "SZ";
            // Odd numbers become Shanghai codes, so share 1 is "600001", the one the built-in
            // benchmark looks up.
            d->m_strInstrumentID = std::to_string(i % 2 ? 600000 + i : i);
            instruments.push_back(d);
        }
        m_dataCenter->setExchanges(details);
        m_dataCenter->setInstrumentDetail({"SHFE", "DCE", "CZCE", "CFFEX", "SH", "SZ"}, instruments);
    }
    ~CategoryWorld() {
        // The engine is released while its script and program directory still exist; the files go
        // last.
        utils::CSingletonT<CppCategory>::release();
        setProgramDirectory("");
        boost::filesystem::remove_all(m_root);
    }
    std::string m_root;
    boost::shared_ptr<DataCenter> m_dataCenter;
};

// Built on the first call and kept until the program ends, so callers that ask for it before their
// loop keep its cost out of the timing.
CategoryWorld& world() {
    static CategoryWorld w;
    return w;
}

CppCategory* readyEngine() {
    world();
    CppCategory* engine = utils::CSingletonT<CppCategory>::instance();
    // A missing category 1 is taken to mean a fresh engine, which then gets its load and the two
    // extra categories. Later calls return it unchanged.
    if (!engine->getCategory(1)) {
        engine->init(utils::CMySQLConf("h", 1, "d", "u"));
        engine->updateConditionalCategory(
            50001, R"({"description": {"m_nBaseCategoryId": 2101, "m_nConditionKind": 2003,
                       "m_valueRange": {"_typeId": 20071, "m_nValueKind": 1, "m_dValue1": 0.0, "m_nCompare1": 4}}})");
        // The tokens read 2102 || (2101 && !1062). The raw string needs its x delimiter because
        // the quoted closing parenthesis inside would end a plain one.
        engine->updateLogicGroupingCategory(70001, R"x({"m_logicCategory": ["2102", "||", "(", "2101", "&&", "!", "1062", ")"]})x");
    }
    return engine;
}

// The engine and the strings are prepared before the loop, so the lookup is what gets timed;
// DoNotOptimize keeps its unused result from being dropped.
void membership(benchmark::State& state, int categoryId, const char* market, const char* code) {
    CppCategory* engine = readyEngine();
    const std::string m = market, c = code, name;
    for (auto _ : state) benchmark::DoNotOptimize(engine->isStockInCppCategory(m, c, name, categoryId));
}

void BM_MembershipBuiltIn(benchmark::State& state) { membership(state, 1062, "SH", "600001"); }
void BM_MembershipFuturesProduct(benchmark::State& state) { membership(state, 2101, "SHFE", "p02601"); }
void BM_MembershipConditional(benchmark::State& state) { membership(state, 50001, "SHFE", "p02601"); }
void BM_MembershipLogicGroup(benchmark::State& state) { membership(state, 70001, "SHFE", "p02601"); }

void BM_FullReload10000Instruments(benchmark::State& state) {
    world();
    for (auto _ : state) {
        // Forces instance() to make a new engine, so each timed pass covers tearing down the old
        // one and building the next as well as init.
        utils::CSingletonT<CppCategory>::release();
        utils::CSingletonT<CppCategory>::instance()->init(utils::CMySQLConf("h", 1, "d", "u"));
    }
    state.counters["categories"] = static_cast<double>(utils::CSingletonT<CppCategory>::instance()->getCategories().size());
}

}  // namespace

BENCHMARK(BM_MembershipBuiltIn);
BENCHMARK(BM_MembershipFuturesProduct);
BENCHMARK(BM_MembershipConditional);
BENCHMARK(BM_MembershipLogicGroup);
// Keep this registered last: it leaves an engine without 50001 and 70001, and readyEngine adds
// those only when category 1 is missing.
BENCHMARK(BM_FullReload10000Instruments)->Unit(benchmark::kMillisecond);
