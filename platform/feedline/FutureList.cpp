/*
 * Returns the exchange id unchanged as the market name.
 */
#include "feedline/FutureList.h"

namespace se {

std::string FutureList::getMarketNameByTraderName(const std::string& exchangeId) { return exchangeId; }

}  // namespace se
