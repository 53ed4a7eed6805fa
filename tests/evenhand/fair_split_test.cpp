// The split, the values, the price comparison and the column filters, as tables of worked cases.
#include <gtest/gtest.h>

#include "Evenhand/data/FairFilter.h"
#include "Evenhand/data/FairSplit.h"

namespace KQ {
namespace fair {
namespace {

// Each share is total * rest / sum of rests, with the total capped at that sum, and is then cut
// down to the row's unit. What the cut leaves over is not handed to other rows, so the shares may
// add up to less than the total.
TEST(FairSplitTest, SharesFollowWhatEachRowLacksCutToTheUnit) {
    struct Case {
        const char* name;
        // Each entry is a rest followed by its unit. With units below 1, a total of 5 over rests
        // of 7 and 3 gives 3.5 and 1.5, cut to 3 and 1.
        std::vector<SplitInput> rows;
        int64_t total;
        bool selling;
        std::vector<int64_t> shares;
    };
    const Case cases[] = {
        // 150 and 50 are cut to the unit; the sum (400) falls short of the total.
        {"proportional buy", {{300, 100}, {100, 100}, {600, 100}}, 500, false, {100, 0, 300}},
        {"buy never takes an odd rest", {{150, 100}}, 1000000, false, {100}},
        {"a sale may take its whole rest", {{150, 100}}, 1000000, true, {150}},
        {"a sale's part of its rest is cut", {{150, 100}, {150, 100}}, 200, true, {100, 100}},
        {"a total above the rests gives each its rest", {{300, 100}, {250, 10}}, 5000, false, {300, 250}},
        {"no total, no shares", {{300, 100}, {100, 100}}, 0, false, {0, 0}},
        {"a unit below 1 counts as 1", {{7, 0}, {3, -5}}, 5, false, {3, 1}},
        // 2^31-1 rest times a total of 10^6 overflows 32 bits, not 64.
        {"large rests", {{2147483647, 1}, {2147483647, 1}}, 1000000, false, {500000, 500000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.shares, splitShares(c.rows, c.total, c.selling));
    }
}

// Without any rest there is no proportion to work with, and the result is empty instead of a list
// of zeros. A total of 0 does give a zero for each row, so a caller must check the size before it
// indexes by row.
TEST(FairSplitTest, NothingToSplitGivesNoShares) {
    EXPECT_TRUE(splitShares({}, 500, false).empty());
    EXPECT_TRUE(splitShares({{0, 100}, {0, 100}}, 500, false).empty());
}

TEST(FairSplitTest, RestIsTargetLessFrozenCutTowardZero) {
    EXPECT_EQ(700, restOf(1000, 300.0));
    // 1000 - 300.5 = 699.5 loses its half, so a part of a share is never offered.
    EXPECT_EQ(699, restOf(1000, 300.5));
    EXPECT_EQ(0, restOf(100, 150.0));
    // A frozen volume that is not a number gives 0; converting NaN to an integer directly would be
    // undefined in C++.
    EXPECT_EQ(0, restOf(100, std::numeric_limits<double>::quiet_NaN()));
}

// The start of the code decides: 204001 is worth 10 * 100 = 1000 whatever its price, whereas
// 131990 begins like 131810 only for three digits and is worth 4 * 3 = 12. 020401 contains 204 but
// does not begin with it, so it counts 10 * 2 = 20.
TEST(FairSplitTest, RepurchaseCodesAreValuedAtAHundredAUnit) {
    struct Case {
        const char* code;
        int64_t share;
        double price;
        double value;
    };
    const Case cases[] = {
        {"204001", 10, 2.5, 1000}, {"203007", 3, 1.0, 300},  {"202001", 1, 9.0, 100},
        {"201000", 2, 9.0, 200},   {"131810", 4, 3.0, 400},  {"131990", 4, 3.0, 12},
        {"600000", 100, 10.5, 1050}, {"020401", 10, 2.0, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_DOUBLE_EQ(c.value, shareValue(c.code, c.share, c.price));
    }
}

TEST(FairSplitTest, StepIsTheOneSharedUnit) {
    EXPECT_EQ(100, commonUnit({100, 100}));
    EXPECT_EQ(10, commonUnit({10}));
    // Mixed units give 1 and not their common divisor of 10; an empty list gives 1 too, so the
    // step is never 0.
    EXPECT_EQ(1, commonUnit({100, 10}));
    EXPECT_EQ(1, commonUnit({}));
}

// The strict comparisons need a difference beyond the tolerance and the inclusive ones accept a
// shortfall within it: 10.000005 is not greater than 10, yet 9.999995 counts as at least 10. A
// comparison code outside the known ones fails even for equal prices.
TEST(FairFilterTest, PriceComparisonsAllowTheTolerance) {
    struct Case {
        int compare;
        double price;
        double value;
        bool pass;
    };
    const Case cases[] = {
        {PRICE_GREATER, 10.00002, 10, true},   {PRICE_GREATER, 10.000005, 10, false},
        {PRICE_GREATER, 0, 0, false},          // the initial (">", 0) hides rows without a price
        {PRICE_GREATER_EQUAL, 9.999995, 10, true}, {PRICE_GREATER_EQUAL, 9.99998, 10, false},
        {PRICE_LESS, 9.99998, 10, true},       {PRICE_LESS, 9.999995, 10, false},
        {PRICE_LESS_EQUAL, 10.000001, 10, true}, {PRICE_LESS_EQUAL, 10.00002, 10, false},
        {4, 10, 10, false},                    {-1, 10, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.compare << " " << c.price << " " << c.value);
        EXPECT_EQ(c.pass, passPrice(c.compare, c.price, c.value));
    }
}

// The key of a filter is an index into cells, and an index outside them filters nothing. An empty
// list of texts also passes, but a contains filter whose only text is empty matches no cell and
// fails.
TEST(FairFilterTest, ColumnFilters) {
    const std::vector<QString> cells = {"7", "600000", "浦发银行", "ABC123"};
    struct Case {
        const char* name;
        ColumnFilters filters;
        bool pass;
    };
    const Case cases[] = {
        {"exact hit", {{1, {FILTER_EXACT, {"600000", "000001"}}}}, true},
        {"exact miss", {{1, {FILTER_EXACT, {"60000"}}}}, false},
        {"contains ignores case", {{3, {FILTER_CONTAINS, {"abc"}}}}, true},
        {"contains skips empty texts", {{3, {FILTER_CONTAINS, {""}}}}, false},
        {"unknown kind fails", {{1, {2, {"600000"}}}}, false},
        {"no texts passes", {{1, {FILTER_EXACT, {}}}}, true},
        {"negative column passes", {{-1, {FILTER_EXACT, {"x"}}}}, true},
        {"column past the cells passes", {{12, {FILTER_EXACT, {"x"}}}}, true},
        {"every entry must pass", {{1, {FILTER_EXACT, {"600000"}}}, {2, {FILTER_EXACT, {"x"}}}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.pass, passColumns(c.filters, cells));
    }
}

TEST(FairFilterTest, RowNeedsNameDirectionColumnsAndPrice) {
    const std::vector<QString> cells = {"7", "600000", "浦发银行"};
    // The row keeps a pointer to cells, so the vector has to live as long as the row and its
    // copies are in use.
    RowFacts row{QString::fromUtf8("浦发银行"), QString::fromUtf8(BUY_TEXT), 10.0, &cells};
    RowFilter all{QString::fromUtf8(ALL_NAMES), QString::fromUtf8(BUY_TEXT), {}, PRICE_GREATER, 0};
    EXPECT_TRUE(passRow(all, row));

    RowFilter other = all;
    other.name = QString::fromUtf8("平安银行");
    EXPECT_FALSE(passRow(other, row));
    other.name = row.name;
    EXPECT_TRUE(passRow(other, row));

    RowFilter selling = all;
    selling.direction = QString::fromUtf8(SELL_TEXT);
    EXPECT_FALSE(passRow(selling, row));
    RowFacts margin = row;
    // This text contains the word for buying, so the row would pass if the direction were searched
    // for instead of compared whole.
    margin.operation = QString::fromUtf8("融资买入");  // only exact "买入" or "卖出" show
    EXPECT_FALSE(passRow(all, margin));

    RowFilter columns = all;
    columns.columns[1] = {FILTER_EXACT, {"000001"}};
    EXPECT_FALSE(passRow(columns, row));

    RowFilter priced = all;
    // The row's price is exactly 10 and the comparison is strict, so an equal price fails.
    priced.value = 10.0;
    EXPECT_FALSE(passRow(priced, row));
}

}  // namespace
}  // namespace fair
}  // namespace KQ
