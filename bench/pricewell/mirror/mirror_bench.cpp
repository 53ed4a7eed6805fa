// Column encoding of the whole-market mirrors:
//  - EncodeColumn / CopyColumn: one column of 5,000 price-like values (small steps, a few jumps)
//    through the delta block encoder, against a plain copy of the same values into a
//    buffer of the same size; bytes/s of input for both, so the two rows compare directly.
#include <cstring>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "Pricewell/mirror/DeltaBlock.h"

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

}  // namespace
