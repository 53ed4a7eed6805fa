/*
 * Builds the database connection text, escaping the text values so that the separators stay
 * unambiguous: a database name a;b is written a\;b.
 */
#include "toolbox/CMySQLConf.h"

namespace utils {

namespace {
std::string escaped(const std::string& v) {
    std::string out;
    for (char c : v) {
        if (c == '\\' || c == ';' || c == '=') out += '\\';
        out += c;
    }
    return out;
}
}  // namespace

std::string CMySQLConf::toParam() const {
    return "host=" + escaped(m_strHost) + ";port=" + std::to_string(m_nPort) + ";db=" + escaped(m_strDbName) +
           ";user=" + escaped(m_strUser);
}

}  // namespace utils
