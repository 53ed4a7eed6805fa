#pragma once
// The security-code predicates live with the other market and code rules.
#include "Dealcore/base/data/MarketPredicates.h"
