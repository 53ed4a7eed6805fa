/*
 * Splits an underscore-separated key into its outer numbers and a head made of its first three
 * pieces.
 */
#include "Dealcore/base/data/helpers/orders/COrderInfoHelper.h"

#include <climits>
#include <cstdlib>
#include <vector>

#include <boost/algorithm/string.hpp>

#include "toolbox/StringUtil.h"

namespace zavodurez {

namespace {
// Leading digits (after blanks and a sign) as an int, clamped; 0 without digits.
int leadingInt(const std::string& text) {
    // strtoll saturates on overlong digits, so the clamp below still sees the right sign.
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}
}  // namespace

void COrderInfoHelper::getKeyInfos(const std::string& key, int& first, int& last, std::string& head) {
    std::vector<std::string> pieces;
    boost::algorithm::split(pieces, key, boost::algorithm::is_any_of("_"), boost::algorithm::token_compress_on);
    // A leading underscore yields an empty first piece, which counts towards the four.
    if (pieces.size() != 4) return;
    first = leadingInt(pieces[0]);
    last = leadingInt(pieces[3]);
    head = pieces[0] + utils::KEY_SPLITTER + pieces[1] + utils::KEY_SPLITTER + pieces[2];
}

}  // namespace zavodurez
