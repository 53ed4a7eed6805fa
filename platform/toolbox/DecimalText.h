#pragma once
// Strict readers of decimal number texts: the whole text must be the number, with nothing
// around it (no blanks, no "+", no hexadecimal, no "inf" or "nan"). They never throw; on a
// text that is not such a number they answer false and leave the value untouched.
#include <string>

namespace utils {

// An optional "-" and one or more digits, within the range of int.
bool parseDecimalInt(const std::string& text, int& value);
// An optional "-", digits with an optional fraction (a digit on at least one side of the
// point), and an optional exponent: "e" or "E", an optional sign and one or more digits; the
// value must be finite.
bool parseDecimalDouble(const std::string& text, double& value);

}  // namespace utils
