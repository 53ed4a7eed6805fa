#include "toolbox/DecimalText.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <locale>
#include <sstream>

namespace utils {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Moves past a run of digits; answers how many there were.
size_t skipDigits(const std::string& text, size_t& at) {
    const size_t from = at;
    while (at < text.size() && isDigit(text[at])) ++at;
    return at - from;
}

}  // namespace

bool parseDecimalInt(const std::string& text, int& value) {
    size_t at = text.empty() || text[0] != '-' ? 0 : 1;
    if (skipDigits(text, at) == 0 || at != text.size()) return false;
    errno = 0;
    const long long parsed = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX) return false;
    value = static_cast<int>(parsed);
    return true;
}

bool parseDecimalDouble(const std::string& text, double& value) {
    size_t at = text.empty() || text[0] != '-' ? 0 : 1;
    size_t digits = skipDigits(text, at);
    if (at < text.size() && text[at] == '.') {
        ++at;
        digits += skipDigits(text, at);
    }
    if (digits == 0) return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        if (skipDigits(text, at) == 0) return false;
    }
    if (at != text.size()) return false;
    // Read in the classic locale, whatever the process's numeric locale says of the point.
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double parsed = 0.0;
    in >> parsed;
    if (in.fail() || !std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

}  // namespace utils
