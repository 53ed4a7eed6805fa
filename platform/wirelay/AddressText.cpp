/*
 * Checks and splits textual addresses without throwing on malformed input; splitHostPort leaves
 * the port rules to parsePort.
 */
#include "wirelay/AddressText.h"

namespace net {
namespace detail {

bool parsePort(const std::string& text, unsigned short& port, bool allowZero) {
    // At most five digits reach stoul, so it cannot throw; "70000" passes here and fails the range
    // test.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    const unsigned long v = std::stoul(text);
    if (v > 65535 || (v == 0 && !allowZero)) return false;
    port = static_cast<unsigned short>(v);
    return true;
}

bool splitHostPort(const std::string& address, std::string& host, unsigned short& port) {
    const auto pos = address.rfind(':');
    if (pos == std::string::npos || pos == 0) return false;
    if (!parsePort(address.substr(pos + 1), port, false)) return false;
    host = address.substr(0, pos);
    return true;
}

}  // namespace detail
}  // namespace net
