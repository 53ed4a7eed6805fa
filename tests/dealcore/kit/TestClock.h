#pragma once
// Sets the toolbox test clock for its lifetime. advance() moves it on and runs the work the
// dispatcher strand then has (price ticks), on the test thread; the RPC engine must have
// no threads of its own (the test programs never init it).
#include <stdint.h>

#include "toolbox/Clock.h"
#include "wirelay/RPCEngine.h"

namespace zavodurez {
namespace testkit {

class TestClock {
public:
    // 2026-03-02 09:30:00 in the exchanges' zone by default.
    explicit TestClock(int64_t epochMs = 1772415000000LL) { utils::setTestTime(epochMs); }
    ~TestClock() {
        utils::clearTestTime();
        runStrand();
    }
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

    void advance(int64_t ms) {
        utils::advanceTestTime(ms);
        runStrand();
    }
    static size_t runStrand() { return net::RPCEngine::instance()->runUntilIdle(); }
};

}  // namespace testkit
}  // namespace zavodurez
