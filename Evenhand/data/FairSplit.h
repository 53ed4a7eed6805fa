#pragma once
// The fair split: one total volume shared over the shown rows in proportion to what each still
// lacks, cut to each instrument's trading unit, and the figures that follow from it (values,
// the statistics row, the step of the total cell). No widgets.
#include <cstdint>
#include <string>
#include <vector>

namespace KQ {
namespace fair {

// What a row still lacks: the target less the frozen volume, cut toward zero, never negative.
int64_t restOf(int target, double frozen);

// Reverse-repurchase codes are counted at 100 a unit whatever their price.
bool isRepurchaseCode(const std::string& code);
double shareValue(const std::string& code, int64_t share, double price);

struct SplitInput {
    int64_t rest = 0;
    int unit = 1;  // below 1 counts as 1
};

// The shares in row order: min(rest, floor(rest * total / sum of rests)), then cut to the unit
// unless the row sells its whole rest. Empty when there is nothing to split (no rows, or
// nothing left to trade), so the caller keeps the cells it has.
std::vector<int64_t> splitShares(const std::vector<SplitInput>& rows, int64_t total, bool selling);

// The step of the total cell: the one unit all rows share, else 1.
int commonUnit(const std::vector<int>& units);

struct SplitStats {
    int64_t target = 0;
    int64_t rest = 0;
    int64_t share = 0;
    double value = 0;
};

}  // namespace fair
}  // namespace KQ
