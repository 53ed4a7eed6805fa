#pragma once
// Runs a benchmark's road with the standard log's info level off: its info lines then cost
// nothing. A road is measured both ways, as the lines are written by default.
#include <benchmark/benchmark.h>
#include <log4cxx/logger.h>

#include "toolbox/LogCenter.h"

namespace benchtick {

template <void (*Road)(benchmark::State&)>
void withInfoOff(benchmark::State& state) {
    log4cxx::LoggerPtr standard = log4cxx::Logger::getLogger(utils::LOGGER_STD);
    const log4cxx::LevelPtr before = standard->getLevel();
    standard->setLevel(log4cxx::Level::getWarn());
    Road(state);
    standard->setLevel(before);
}

}  // namespace benchtick
