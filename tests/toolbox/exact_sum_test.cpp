// A running sum that values go into and come out of again: exact whatever the order, rounded
// once when read.
#include <cfloat>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "toolbox/ExactSum.h"

namespace utils {
namespace {

TEST(ExactSumTest, TheTotalIsRoundedOnceAndDoesNotDependOnTheOrder) {
    ExactSum tenths;
    // The double nearest 0.1 is slightly more than a tenth, so ten of them total about 1 +
    // 5.6e-17, which rounds once to 1.0.
    for (int i = 0; i < 10; ++i) tenths.add(0.1);
    EXPECT_EQ(1.0, tenths.value()) << "ten steps of 0.1 added one by one would give 0.9999999999999999";

    ExactSum cancelled;
    // Doubles near 1e16 are 2 apart, so a plain sum would lose the 1 before the large value is
    // cancelled.
    cancelled.add(1e16);
    cancelled.add(1.0);
    cancelled.add(-1e16);
    EXPECT_EQ(1.0, cancelled.value());

    const double twoTo53 = 9007199254740992.0;
    ExactSum tie;
    tie.add(twoTo53);
    tie.add(1.0);
    EXPECT_EQ(twoTo53, tie.value()) << "halfway rounds to even";
    // From 2^53 upwards doubles are 2 apart; this tiny amount moves the total past the midpoint
    // 2^53 + 1, so it now rounds up.
    tie.add(std::ldexp(1.0, -40));
    EXPECT_EQ(twoTo53 + 2.0, tie.value()) << "above halfway, however far below the last bit";
}

TEST(ExactSumTest, TakingOutWhatWasAddedRestoresTheTotalExactly) {
    ExactSum sum;
    EXPECT_EQ(0.0, sum.value());
    for (double v : {0.1, 0.2, 1234.56, -7.25, 1e-300, DBL_MIN / 4}) sum.add(v);
    // Takes out everything except 0.2, including values too small to show in the rounded total.
    for (double v : {0.1, 1234.56, -7.25, 1e-300, DBL_MIN / 4}) sum.remove(v);
    EXPECT_EQ(0.2, sum.value());
    sum.remove(2.7);
    EXPECT_EQ(0.2 - 2.7, sum.value()) << "a negative total";
    sum.remove(0.2);
    sum.add(2.7);
    EXPECT_EQ(0.0, sum.value());

    ExactSum tiny;
    tiny.add(std::numeric_limits<double>::denorm_min());
    EXPECT_EQ(std::numeric_limits<double>::denorm_min(), tiny.value());
}

TEST(ExactSumTest, OverflowInfinitiesAndNaNsReadAsIeeeAdditionGivesThem) {
    const double inf = std::numeric_limits<double>::infinity();
    ExactSum big;
    big.add(DBL_MAX);
    // Too small to change the rounded DBL_MAX, but the sum still has to hold it exactly.
    big.add(1000.0);
    EXPECT_EQ(DBL_MAX, big.value());
    big.add(DBL_MAX);
    EXPECT_EQ(inf, big.value()) << "beyond the largest double";
    // Overflow appears only on reading; had infinity been stored, the finite total could not come
    // back.
    big.remove(DBL_MAX);
    EXPECT_EQ(DBL_MAX, big.value()) << "and back";

    ExactSum sum;
    sum.add(5.0);
    sum.add(inf);
    EXPECT_EQ(inf, sum.value());
    sum.add(-inf);
    EXPECT_TRUE(std::isnan(sum.value()));
    // A plain double would stay NaN from here on. Taking values out again works only if infinities
    // and NaNs are tracked apart from the finite total.
    sum.remove(inf);
    EXPECT_EQ(-inf, sum.value());
    sum.remove(-inf);
    sum.add(std::nan(""));
    EXPECT_TRUE(std::isnan(sum.value()));
    sum.remove(std::nan(""));
    EXPECT_EQ(5.0, sum.value());
}

}  // namespace
}  // namespace utils
