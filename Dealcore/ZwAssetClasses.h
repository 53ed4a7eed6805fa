#pragma once
// Asset-class keys of the exchange-rate and order limits; included only where used.
#include <string>

namespace zavodurez {

static const std::string ASSET_CLASS_STOCK = "STOCK";
static const std::string ASSET_CLASS_LOAN = "LOAN";
static const std::string ASSET_CLASS_FUND = "FUND";
static const std::string ASSET_CLASS_ETF = "ETF";
static const std::string ASSET_CLASS_IPO = "IPO";
static const std::string ASSET_CLASS_REPURCHASE = "REPURCHASE";
static const std::string ASSET_CLASS_DEF = "DEF";

}  // namespace zavodurez
