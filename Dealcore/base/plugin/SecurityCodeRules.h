#pragma once
// The security-code rules live with the market rules in one header.
#include "Dealcore/base/data/rules/MarketPredicates.h"
