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
// Items joined with `sep` between them (nothing before the first or after the last).
std::string joinString(const std::vector<std::string>& items, const std::string& sep);

// ASCII letters upper-cased byte by byte; other bytes (UTF-8 included) unchanged.
std::string toUpper(const std::string& text);

// Replaces every occurrence of `from` in `text` by `to`, scanning left to right past each
// replacement (so `to` may contain `from`). An empty `from` changes nothing.
std::string& string_replace(std::string& text, const std::string& from, const std::string& to);

// Removes one pair of matching quotes (" or ') around the text; otherwise returns it as is.
std::string trimQuotation(const std::string& text);

// Copy without the character `sep` and without ASCII control characters (0x00-0x1f, 0x7f),
// so that the result can stand as one field of a `sep`-separated record.
std::string convKeyword(const std::string& text, char sep);

// Separator inside every composite key of the system (instrument, record, account and
// persistence keys). The one definition: the record library and the core use it by this name.
static const std::string KEY_SPLITTER = "____";
// Instrument key: market + "____" + code. Equal pairs give equal keys; pairs differ in the
// key as long as the market holds no "____" (no market code does).
std::string zwStockKey(const std::string& market, const std::string& code);

// Splits "host:port", "[v6-host]:port" or "scheme://host:port" (a trailing "/..." ignored).
// Returns false, leaving host and port untouched, when there is no host or the port is not
// a number 1..65535.
bool getIpPort(const std::string& address, std::string& host, int& port);

// Wide text (UCS-4 code points) to UTF-8; a value that is no code point becomes '?'.
std::string wsToString(const std::wstring& text);

}  // namespace utils
