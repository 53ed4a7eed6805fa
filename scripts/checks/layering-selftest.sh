#!/usr/bin/env bash
# Shows that check-layering.sh passes on this tree and fails on a planted upward include of the
# store: a store source copied to a scratch tree with the include put first, one at a time.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/plant-kit.bash"
kit_start "layering selftest" "$here/../check-layering.sh" Dealcore/base/data/store/RecordTable.cpp

kit_plant "the store including the data centre" '#include "Dealcore/base/data/center/DataCenter.h"' first
kit_plant "the store including a helper" '#include "Dealcore/base/data/helpers/DataHelper.h"' first
kit_plant "the store including the costs" '#include "Dealcore/base/data/cost/CostData.h"' first
kit_allow '#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/store/StoreHost.h"' first

kit_end
