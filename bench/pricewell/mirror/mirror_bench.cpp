// Column encoding of the whole-market mirrors:
//  - EncodeColumn / CopyColumn: one column of 5,000 price-like values (small steps, a few jumps)
//    through the delta block encoder, against a plain copy of the same values into a
//    buffer of the same size; bytes/s of input for both, so the two rows compare directly.
//  - Increment / ZlibOfIncrementColumns: one increment of a 5,000-instrument market with 10%
//    changed (columns encoded, the document compressed with zlib), against zlib alone over
//    the same column values as plain 32-bit words; "wire_bytes" gives each one's output size.
//  - Snapshot: the whole 5,000-instrument image, encoded and compressed.
#include <cstring>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "Pricewell/mirror/DeltaBlock.h"
#include "Pricewell/mirror/MirrorDocuments.h"
#include "toolbox/Compress.h"

namespace {

constexpr int kInstruments = 5000;

std::vector<int32_t> priceColumn(int n) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int32_t> step(-20, 20);
    std::uniform_int_distribution<int> jump(0, 99);
    std::vector<int32_t> values(static_cast<std::size_t>(n));
    int32_t level = 350000;
    for (auto& v : values) {
        level += step(rng);
        v = jump(rng) == 0 ? level * 3 : level;
    }
    return values;
}

void EncodeColumn(benchmark::State& state) {
    const std::vector<int32_t> values = priceColumn(static_cast<int>(state.range(0)));
    std::vector<unsigned char> block(values.size() * 8 + 500);
    std::size_t length = 0;
    for (auto _ : state) {
        std::memset(block.data(), 0, block.size());  // the callers zero-fill their scratch too
        length = 0;
        quoter::encodeColumn(1, block.data(), length, values.data(), static_cast<uint32_t>(values.size()),
                             quoter::kExceptionRatio);
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(values.size() * sizeof(int32_t)));
    state.counters["block_bytes"] = static_cast<double>(length);
}
BENCHMARK(EncodeColumn)->Arg(kInstruments)->Arg(kInstruments * 5);

void CopyColumn(benchmark::State& state) {
    const std::vector<int32_t> values = priceColumn(static_cast<int>(state.range(0)));
    std::vector<unsigned char> block(values.size() * 8 + 500);
    for (auto _ : state) {
        std::memset(block.data(), 0, block.size());
        std::memcpy(block.data(), values.data(), values.size() * sizeof(int32_t));
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(values.size() * sizeof(int32_t)));
}
BENCHMARK(CopyColumn)->Arg(kInstruments)->Arg(kInstruments * 5);

// A market of futures-like instruments: prices around 3,500 ticks, ladders one tick apart.
quoter::MirrorEntries market(int n) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> level(3000, 4000), volume(1, 500);
    quoter::MirrorEntries entries;
    char code[16];
    for (int i = 0; i < n; ++i) {
        std::snprintf(code, sizeof code, "c%05d", i);
        quoter::QuoterInfo e;
        e.m_nId = i;
        e.m_nTime = 1766885400 + i % 60;
        e.m_nMillisec = 500;
        e.m_nLast = level(rng);
        e.m_nOpen = e.m_nLast - 3;
        e.m_nLow = e.m_nLast - 10;
        e.m_nHigh = e.m_nLast + 8;
        e.m_nAvgPrice = e.m_nLast - 1;
        e.m_nVol = volume(rng) * 100;
        e.m_nOpenInterest = volume(rng) * 1000;
        for (int k = 0; k < quoter::QuoterInfo::kLevels; ++k) {
            e.m_nBidPrice[k] = e.m_nLast - 1 - k;
            e.m_nAskPrice[k] = e.m_nLast + 1 + k;
            e.m_nBidVolume[k] = volume(rng);
            e.m_nAskVolume[k] = volume(rng);
        }
        entries[code] = e;
    }
    return entries;
}

// Every tenth instrument traded a little since the stored state.
quoter::MirrorEntries tenthChanged(const quoter::MirrorEntries& stored) {
    quoter::MirrorEntries changes;
    int i = 0;
    for (const auto& kv : stored) {
        if (i++ % 10 != 0) continue;
        quoter::QuoterInfo e = kv.second;
        e.m_nTime += 1;
        e.m_nLast += (i % 3) - 1;
        e.m_nVol += 300;
        e.m_nBidVolume[0] += 5;
        e.m_nAskVolume[0] -= 3;
        changes[kv.first] = e;
    }
    return changes;
}

void Increment(benchmark::State& state) {
    const quoter::MirrorEntries stored = market(kInstruments);
    const quoter::MirrorEntries changes = tenthChanged(stored);
    bson::BSONObj envelope;
    for (auto _ : state) {
        quoter::compress(quoter::MIRROR_ZLIB, quoter::buildIncrement(changes, stored), envelope);
        benchmark::DoNotOptimize(envelope.objdata());
    }
    state.counters["wire_bytes"] = envelope.objsize();
}
BENCHMARK(Increment);

void ZlibOfIncrementColumns(benchmark::State& state) {
    // The increment's values as they stand before encoding: what zlib alone would carry.
    const quoter::MirrorEntries stored = market(kInstruments);
    const quoter::MirrorEntries changes = tenthChanged(stored);
    std::vector<int32_t> words;
    for (const auto& kv : quoter::incrementColumns(changes, stored))
        words.insert(words.end(), kv.second.values.begin(), kv.second.values.end());
    std::vector<char> out;
    for (auto _ : state) {
        out.clear();
        utils::zlibCompress(reinterpret_cast<const char*>(words.data()), words.size() * sizeof(int32_t), out, -1);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["wire_bytes"] = static_cast<double>(out.size());
}
BENCHMARK(ZlibOfIncrementColumns);

void Snapshot(benchmark::State& state) {
    const quoter::MirrorEntries stored = market(kInstruments);
    bson::BSONObj envelope;
    for (auto _ : state) {
        quoter::compress(quoter::MIRROR_ZLIB, quoter::buildSnapshot(stored, "SF"), envelope);
        benchmark::DoNotOptimize(envelope.objdata());
    }
    state.counters["wire_bytes"] = envelope.objsize();
}
BENCHMARK(Snapshot);

}  // namespace
