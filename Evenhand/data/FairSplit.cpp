/*
 * Holds the arithmetic of the split as functions without state. Rests come from target and frozen
 * volume, shares from the rests and the total, and values from the shares.
 */
#include "Evenhand/data/FairSplit.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "toolbox/StringUtil.h"

namespace KQ {
namespace fair {

namespace {

const int64_t kRepurchaseUnitValue = 100;
const char* const kRepurchasePrefixes[] = {"204", "203", "202", "201", "131"};
// The one "131" code that trades at its price.
const char* const kPricedRepurchaseCode = "131990";

bool startsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

}  // namespace

int64_t restOf(int target, double frozen) {
    const double rest = std::trunc(static_cast<double>(target) - frozen);
    // Target 1000 with 250.5 frozen gives 749; a frozen volume above the target gives 0.
    if (!(rest > 0)) return 0;  // NaN too
    return static_cast<int64_t>(rest);
}

bool isRepurchaseCode(const std::string& code) {
    // Checked first, because the "131" prefix below would match this code too.
    if (code == kPricedRepurchaseCode) return false;
    for (const char* prefix : kRepurchasePrefixes)
        if (startsWith(code, prefix)) return true;
    return false;
}

double shareValue(const std::string& code, int64_t share, double price) {
    if (isRepurchaseCode(code)) return static_cast<double>(share * kRepurchaseUnitValue);
    return static_cast<double>(share) * price;
}

// Rests 300 and 700 with unit 100 and total 500 give 150 and 350, cut to 100 and 300. The 100 lost
// by cutting is not handed out again, so the shares can add up to less than the total.
std::vector<int64_t> splitShares(const std::vector<SplitInput>& rows, int64_t total, bool selling) {
    int64_t sum = 0;
    for (const SplitInput& row : rows) sum += row.rest;
    if (rows.empty() || sum <= 0) return {};
    std::vector<int64_t> shares;
    shares.reserve(rows.size());
    for (const SplitInput& row : rows) {
        // rest <= 1e9-ish and total <= 1e6: the product fits in 64 bits.
        int64_t share = std::min(row.rest, row.rest * total / sum);
        const int64_t unit = std::max(1, row.unit);
        if (!(selling && share == row.rest)) share -= share % unit;
        shares.push_back(share);
    }
    return shares;
}

int commonUnit(const std::vector<int>& units) {
    // Units 100 and 100 give 100; 100 and 200 give 1, as does an empty list.
    std::set<int> distinct(units.begin(), units.end());
    return distinct.size() == 1 ? std::max(1, *distinct.begin()) : 1;
}

}  // namespace fair
}  // namespace KQ
