/*
 * Defines the names declared for both ends and compares two secrets without an early exit.
 */
#include "wirelay/WireDefs.h"

namespace net {

const char* const FUNC_CONNECT = "connect";
const char* const FUNC_DISCONNECT = "disconnect";
const char* const FUNC_ON_CONNECTED = "onConnected";
const char* const FUNC_ON_ERROR = "onError";
const char* const HELLO_SECRET = "secret";

bool sameSecret(const std::string& a, const std::string& b) {
    // Length counts by itself: "a" and "a" followed by a zero byte would otherwise XOR to 0
    // throughout.
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    const std::string& longer = a.size() >= b.size() ? a : b;
    const std::string& other = &longer == &a ? b : a;
    for (std::size_t i = 0; i < longer.size(); ++i)
        diff |= static_cast<unsigned char>(longer[i] ^ (i < other.size() ? other[i] : 0));
    return diff == 0;
}

}  // namespace net
