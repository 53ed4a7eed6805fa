#include "toolbox/MarketName.h"

#include <map>

namespace utils {

std::string getMarketName(const std::string& market) {
    static const std::map<std::string, std::string> names = {
        {"SH", "上证所"},     {"SZ", "深交所"},     {"SHO", "上证期权"}, {"HGT", "沪港通"},
        {"NEEQ", "股转系统"}, {"SF", "上期所"},     {"SHFE", "上期所"},  {"DF", "大商所"},
        {"DCE", "大商所"},    {"ZF", "郑商所"},     {"CZCE", "郑商所"},  {"IF", "中金所"},
        {"CFFEX", "中金所"},  {"SHGE", "金交所"},   {"WP", "外盘"},
    };
    std::map<std::string, std::string>::const_iterator it = names.find(market);
    return it == names.end() ? market : it->second;
}

}  // namespace utils
