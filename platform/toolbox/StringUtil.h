#pragma once
// Text helpers: trimming, splitting, case, replacement, keys and cleaning. Pure functions,
// callable from any thread.
#include <string>
#include <vector>

namespace utils {

// Copy without leading and trailing blanks, tabs, CR and LF.
std::string trim(const std::string& text);

// Splits at every occurrence of `sep`: n separators give n+1 items, so adjacent separators
// or one at either end give empty items and an empty text gives one empty item. An empty
// `sep` gives the whole text as one item.
std::vector<std::string> splitString(const std::string& text, const std::string& sep);
// Items joined with `sep` between them.
std::string joinString(const std::vector<std::string>& items, const std::string& sep);

}  // namespace utils
