#pragma once
// Display names of the service's market codes, as credit contracts and holdings show them.
#include <string>

namespace utils {

// The short Chinese name of a market code ("SH" -> "上证所"); the futures exchanges answer
// under both their short codes and their own names. An unknown code is its own name.
std::string getMarketName(const std::string& market);

}  // namespace utils
