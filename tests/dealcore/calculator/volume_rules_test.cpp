// Sums and differences of volumes stay inside the 64-bit range and never turn into the unknown
// volume by accident.
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "Dealcore/base/calculator/VolumeRules.h"

namespace zavodurez {
namespace {

using volumes::UNKNOWN;

// The lower end is an ordinary volume that results may reach; upwards they stop at UNKNOWN - 1.
const int64_t MIN = std::numeric_limits<int64_t>::min();

// One unknown leg counts as absent, two give UNKNOWN. UNKNOWN - 1 plus 1 would land exactly on the
// marker, so it is held one below.
TEST(VolumeSums, UnknownLegsAreLeftOutAndSumsStopAtTheEndsOfTheRange) {
    struct Case {
        int64_t a, b, sum;
    } cases[] = {
        {3, 5, 8},
        {UNKNOWN, 5, 5},
        {3, UNKNOWN, 3},
        {UNKNOWN, UNKNOWN, UNKNOWN},
        {UNKNOWN - 1, 1, UNKNOWN - 1},
        {UNKNOWN - 1, UNKNOWN - 1, UNKNOWN - 1},
        {UNKNOWN - 2, 1, UNKNOWN - 1},
        {MIN, -1, MIN},
        {-5, 3, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " + " + std::to_string(c.b));
        EXPECT_EQ(c.sum, volumes::addKnown(c.a, c.b));
    }
}

// MIN + 1 - 1 reaches MIN without being cut. 0 - MIN has no positive counterpart in int64_t and
// stops at UNKNOWN - 1.
TEST(VolumeSums, DifferencesStopAtTheEndsOfTheRange) {
    struct Case {
        int64_t a, b, difference;
    } cases[] = {
        {8, 3, 5}, {3, 8, -5}, {UNKNOWN - 1, -5, UNKNOWN - 1}, {MIN, 1, MIN}, {MIN + 1, 1, MIN}, {0, MIN, UNKNOWN - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " - " + std::to_string(c.b));
        EXPECT_EQ(c.difference, volumes::subtractSaturated(c.a, c.b));
    }
}

}  // namespace
}  // namespace zavodurez
