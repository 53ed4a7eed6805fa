#pragma once
// Code-page conversions and JSON. The system's internal code page is UTF-8: the "to GBK"
// conversions keep their names but only make a text valid UTF-8, replacing every byte that
// does not belong to a well-formed sequence by '?'. Texts that arrive in GBK from outside
// are converted with gbkToUtf8 where they enter. Pure functions, callable from any thread.
#include <string>

#include "toolbox/Bson.h"

namespace utils {

// Whether the text is well-formed UTF-8 (no overlong forms, surrogates or code points
// above U+10FFFF).
bool isValidUtf8(const std::string& text);

void safeUtf82Gbk(std::string& text);
std::string safeUtf82Gbk(const std::string& text);
// The second pass over definition texts; the same repair, the identity on valid UTF-8.
void safeUFormatToString(std::string& text);

// GBK (as extended by GB18030) to UTF-8; an undecodable byte becomes '?', the rest is kept.
std::string gbkToUtf8(const std::string& text);

// Parses a JSON document into BSON; throws std::exception (the BSON library's assertion)
// when the text is not one JSON object.
bson::BSONObj utf8StringToBson(const std::string& json);

}  // namespace utils
