// Queued hash writes of the persistence service (queue bound at its default, and switched off)
// against plain SQLite inserts of the same rows into the same table in the same journal mode
// (WAL, synchronous FULL, the store's connection flags), prepared once, 1,000 rows a
// transaction, on the same file system in the same run. The plain benchmark reports
// keepsake_over_plain (and, for the unbounded queue, unbounded_over_plain): the median Keepsake
// rows per second over plain rows per second, and cpu_over_plain: the median CPU per row of the
// whole process (the service's writer thread included) over plain's. Each reports its
// cpu_us_per_row.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include <boost/filesystem.hpp>

#include "keepsake/PersistService.h"

namespace {

const int kRowsPerIteration = 1000;

// A scratch directory for the run's database files, removed at exit.
class Scratch {
public:
    Scratch()
        : m_dir(boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("keepsake-bench-%%%%%%")) {
        boost::filesystem::create_directories(m_dir);
    }
    ~Scratch() {
        boost::system::error_code ec;
        boost::filesystem::remove_all(m_dir, ec);
    }
    std::string file(const char* name) const { return (m_dir / name).string(); }

private:
    boost::filesystem::path m_dir;
};

const Scratch& scratch() {
    static const Scratch s;
    return s;
}

bson::BSONObj costDoc(int i) {
    bson::BSONObjBuilder b(512);
    b.append("singleCost", 10.5 + i).append("totalCost", 1050.0 + i).append("volume", 100 + i);
    return b.obj();
}

std::string fieldOf(int i) { return "SH____" + std::to_string(600000 + i); }

const char* const kHashKey = "99999999____acc____newcost";
const char* const kTable = "ZwTradeData";

// Rows per second of each Keepsake repetition so far (bound at its default, bound off); the
// ratios take their median, as the aggregates do.
std::vector<double> g_keepsakeRates;
std::vector<double> g_unboundedRates;
// CPU microseconds per row of each repetition so far: Keepsake with its bound at the default, plain.
std::vector<double> g_keepsakeCpu;
std::vector<double> g_plainCpu;

// CPU seconds the process (every thread) has used.
double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs `iteration` (which writes kRowsPerIteration rows) under the benchmark loop; rows per
// second, and the process's CPU microseconds per row into `cpuPerRow`.
template <class F>
double timedRows(benchmark::State& state, std::vector<double>& cpuPerRow, F iteration) {
    long long rows = 0;
    const double cpuStart = processCpuSeconds();
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        iteration();
        rows += kRowsPerIteration;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = rows > 0 ? (processCpuSeconds() - cpuStart) * 1e6 / rows : 0;
    cpuPerRow.push_back(cpu);
    state.counters["rows_per_s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
    state.counters["cpu_us_per_row"] = cpu;
    return seconds > 0 ? rows / seconds : 0;
}

// range(0): 1 with the queue bound at its default, 0 with it switched off.
void BM_KeepsakeAsyncHashWrites(benchmark::State& state) {
    persist::CPersistService service;
    const bool bounded = state.range(0) != 0;
    if (!service.init(scratch().file(bounded ? "keepsake.db" : "keepsake-unbounded.db")).isSuccess()) {
        state.SkipWithError("cannot open the store");
        return;
    }
    if (!bounded) service.setQueueBound(0);
    std::vector<double> unboundedCpu;
    const double rate = timedRows(state, bounded ? g_keepsakeCpu : unboundedCpu, [&] {
        for (int i = 0; i < kRowsPerIteration; ++i)
            service.asyncWriteHashDatas(kHashKey, {fieldOf(i)}, {costDoc(i)}, false, kTable, false);
        service.flush();  // a row counts once it is committed
    });
    (bounded ? g_keepsakeRates : g_unboundedRates).push_back(rate);
}
BENCHMARK(BM_KeepsakeAsyncHashWrites)->ArgName("bounded")->Arg(1)->Arg(0)->UseRealTime();

bool exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

void BM_PlainSqliteWalBatchedInserts(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;
    // The store's own connection settings and table.
    if (sqlite3_open_v2(scratch().file("plain.db").c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK ||
        !exec(db, "PRAGMA journal_mode=WAL") || !exec(db, "PRAGMA synchronous=FULL") ||
        !exec(db, "CREATE TABLE IF NOT EXISTS kv_hash(tbl BLOB NOT NULL, key BLOB NOT NULL, field BLOB NOT NULL,"
                  " value BLOB NOT NULL, PRIMARY KEY(tbl, key, field)) WITHOUT ROWID") ||
        sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO kv_hash VALUES(?1, ?2, ?3, ?4)", -1, &insert, nullptr) !=
            SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_close(db);
        return;
    }
    const std::string table = kTable, key = kHashKey;
    double rate = timedRows(state, g_plainCpu, [&] {
        exec(db, "BEGIN IMMEDIATE");
        for (int i = 0; i < kRowsPerIteration; ++i) {
            const std::string field = fieldOf(i);
            const bson::BSONObj doc = costDoc(i);
            sqlite3_bind_blob(insert, 1, table.data(), static_cast<int>(table.size()), SQLITE_STATIC);
            sqlite3_bind_blob(insert, 2, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            sqlite3_bind_blob(insert, 3, field.data(), static_cast<int>(field.size()), SQLITE_STATIC);
            sqlite3_bind_blob(insert, 4, doc.objdata(), doc.objsize(), SQLITE_STATIC);
            if (sqlite3_step(insert) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(db));
            sqlite3_reset(insert);
        }
        if (!exec(db, "COMMIT")) state.SkipWithError(sqlite3_errmsg(db));
    });
    if (rate > 0) {
        if (!g_keepsakeRates.empty()) state.counters["keepsake_over_plain"] = median(g_keepsakeRates) / rate;
        if (!g_unboundedRates.empty()) state.counters["unbounded_over_plain"] = median(g_unboundedRates) / rate;
    }
    const double plainCpu = median(g_plainCpu);
    if (plainCpu > 0 && !g_keepsakeCpu.empty()) state.counters["cpu_over_plain"] = median(g_keepsakeCpu) / plainCpu;
    sqlite3_finalize(insert);
    sqlite3_close(db);
}
BENCHMARK(BM_PlainSqliteWalBatchedInserts)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
