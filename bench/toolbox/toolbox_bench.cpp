// What one line of the standard log costs its writer: a line the size of a deal's info line
// through the default set-up (the console, standard error), and the gate of a level that is off.
// Run with standard error sent where the lines should go (/dev/null, a file, a terminal).
#include <string>

#include <benchmark/benchmark.h>

#include "toolbox/LogCenter.h"

namespace {

const std::string kLine =
    "[subaccount on deal]:  2____10001____8888____2147483647____bench : SH600000 bizNo B35633 ref  entrustNo S0 "
    "offset 48 dir 48 price 10 vol 10 comssion 1";

void BM_StandardLogInfoLine(benchmark::State& state) {
    for (auto _ : state) utils::writeLog(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, kLine, __FILE__, __func__, __LINE__);
}
BENCHMARK(BM_StandardLogInfoLine);

void BM_StandardLogGateOfALevelOff(benchmark::State& state) {
    bool on = false;
    for (auto _ : state) {
        on = utils::logOn(utils::LOGGER_STD, utils::LOG_LEVEL_DEBUG);
        benchmark::DoNotOptimize(on);
    }
}
BENCHMARK(BM_StandardLogGateOfALevelOff);

}  // namespace
