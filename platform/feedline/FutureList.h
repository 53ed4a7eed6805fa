#pragma once
// Market names of exchanges. The stock, option, NEEQ and Stock Connect exchange ids are their
// own market names; the futures exchanges are known to the data server by their exchange ids
// as well.
#include <string>

namespace se {

class FutureList {
public:
    static std::string getMarketNameByTraderName(const std::string& exchangeId);
};

}  // namespace se
