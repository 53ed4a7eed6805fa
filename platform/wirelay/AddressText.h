#pragma once
// Internal: parsing of "host:port" texts of the configuration. Pure functions.
#include <string>

namespace net {
namespace detail {

// Decimal port; allowZero admits 0 (a listening port picked by the system).
bool parsePort(const std::string& text, unsigned short& port, bool allowZero);
// "host:port" (split at the last colon) -> parts; false without a host or a port of 1..65535.
bool splitHostPort(const std::string& address, std::string& host, unsigned short& port);

}  // namespace detail
}  // namespace net
