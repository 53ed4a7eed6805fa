#pragma once
// Building blocks of the record log texts: a boost::format text filled with arguments that
// print as the stream prints them (enumeration codes as decimal numbers, doubles in general
// notation with six significant digits). Internal to the record helpers; no state.
#include <string>

#include <boost/format.hpp>

#include "recstore/records/CZwOrderTag.h"

namespace zavodurez {
namespace logtext {

inline void feed(boost::format&) {}
template <class First, class... Rest>
void feed(boost::format& f, const First& first, const Rest&... rest) {
    f % first;
    feed(f, rest...);
}

// The format text filled with the arguments in order.
template <class... Args>
std::string fill(const char* pattern, const Args&... args) {
    boost::format f(pattern);
    feed(f, args...);
    return f.str();
}

inline const char* boolText(bool b) { return b ? "true" : "false"; }

// Lists of order parameters longer than this are abbreviated.
const size_t MAX_LOGGED_PARAMS = 10;

// What a record without an order tag prints for the tag's fields.
const int NO_TAG_COMMAND_ID = -1;
inline int tagCommandId(const CZwOrderTagPtr& tag) { return tag ? tag->m_nCommandID : NO_TAG_COMMAND_ID; }
inline std::string tagDate(const CZwOrderTagPtr& tag) { return tag ? tag->m_strDate : std::string(); }
inline std::string tagLocalInfo(const CZwOrderTagPtr& tag) { return tag ? tag->m_strLocalInfo : std::string(); }

}  // namespace logtext
}  // namespace zavodurez
