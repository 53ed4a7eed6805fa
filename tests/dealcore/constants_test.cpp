/*
 * Pins shared constants and the tolerance used to compare doubles. Keys are joined and split with
 * one splitter, so the round trip must give the parts back. Repo terms are checked as a table, in
 * order of days and with each market's code prefix. The comparisons share a tolerance of 1e-5 and
 * answer false for NaN.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Dealcore/ZwConstants.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "recstore/RecordKey.h"
#include "toolbox/StringUtil.h"

using namespace zavodurez;

TEST(SharedConstants, KeySplitterJoinsAndSplitsBack) {
    EXPECT_EQ(KEY_SPLITTER, "____");
    // A part may hold single underscores: only the full splitter separates.
    const std::string key = joinKey("a", "b_c", 7, "d");
    EXPECT_EQ(key, "a____b_c____7____d");
    EXPECT_EQ(utils::splitString(key, KEY_SPLITTER), (std::vector<std::string>{"a", "b_c", "7", "d"}));
}

TEST(SharedConstants, MarkersAndRepoCodes) {
    EXPECT_EQ(LOCAL_INFO_SEPARATOR, "|");
    EXPECT_TRUE(SUPER_ACCOUNT_SUB_ID.empty());
    EXPECT_EQ(SYSTEM_OPERATOR, "系统");
    // Shenzhen's 3- and 4-day codes break the numeric order.
    EXPECT_EQ(SZ_REPO_3D, "131800");
    EXPECT_EQ(SZ_REPO_4D, "131809");
    // Starting from 0 also demands a positive first term; equal or falling days fail.
    int previous = 0;
    for (const RepoTerm& t : REPO_TERMS) {
        EXPECT_GT(t.days, previous);
        previous = t.days;
        EXPECT_EQ(t.shCode->substr(0, 3), "204");
        EXPECT_EQ(t.szCode->substr(0, 3), "131");
    }
    EXPECT_EQ(REPO_TERMS[8].days, 182);
}

// A gap must exceed 1e-5 to count: 2e-5 does, 1e-5 does not.
TEST(Tolerance, DifferenceOfExactlyTheToleranceIsNotGreater) {
    struct Case {
        double a, b;
        bool greater;
    } cases[] = {
        {10.00001, 10.0, false},  // 1e-5 apart, within rounding of the tolerance
        {10.0, 10.0, false},
        {10.00002, 10.0, true},
        {9.99999, 10.0, false},
        {std::nan(""), 1.0, false},
        {1.0, std::nan(""), false},
        {INVALID_DOUBLE, 0.0, true},
    };
    for (const Case& c : cases) EXPECT_EQ(isGreaterThan(c.a, c.b), c.greater) << c.a << " vs " << c.b;
    EXPECT_FALSE(isGreaterThan(1e-5, 0.0));
    EXPECT_FALSE(isPositive(1e-5));
    EXPECT_TRUE(isPositive(2e-5));
    EXPECT_FALSE(isPositive(std::nan("")));
}
