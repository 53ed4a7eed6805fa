#pragma once
// The settings of one market-data connection of a data-source module, as "reloadConfig"
// gives them in "infos" and as "reload" hands them over.
#include <string>
#include <vector>

#include "toolbox/Bson.h"

namespace mdquoter {

struct CTPConnInfo {
    std::string name;
    std::string name_zh;
    std::string brokerId;
    std::string investorId;
    std::string password;  // plain
    std::vector<std::string> addrs;

    // Texts only from strings, "addrs" only from an array (its strings); the rest stays empty.
    static CTPConnInfo fromBson(const bson::BSONObj& obj);
};

// Whether a text may name part of a directory: no path separator and no "..".
bool isPlainName(const std::string& text);

}  // namespace mdquoter
