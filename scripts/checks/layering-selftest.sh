#!/usr/bin/env bash
# Shows that check-layering.sh passes on this tree and fails on a planted upward include of the
# store or the rules: a source copied to a scratch tree with the include put first, one at a time.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/plant-kit.bash"
kit_start "layering selftest" "$here/../check-layering.sh" Dealcore/base/data/store/RecordTable.cpp

kit_plant "the store including the data centre" '#include "Dealcore/base/data/center/DataCenter.h"' first
kit_plant "the store including a helper" '#include "Dealcore/base/data/helpers/DataHelper.h"' first
kit_plant "the store including the costs" '#include "Dealcore/base/data/cost/CostData.h"' first
kit_allow '#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/store/StoreHost.h"' first


kit_switch Dealcore/base/data/rules/ZwTradingRules.cpp
kit_plant "the rules including the data centre" '#include "Dealcore/base/data/center/CoreAccess.h"' first
kit_plant "the rules including the store" '#include "Dealcore/base/data/store/AccountData.h"' first
kit_plant "the rules including the category engine" '#include "Dealcore/base/plugin/TypedStock.h"' first
kit_allow '#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "recstore/records/CProduct.h"' first

kit_end
