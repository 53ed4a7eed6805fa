#pragma once
// Every trade logic a task may carry, for the task centre that picks one.
#include "Dealcore/base/task/trade/CAlgorithmTrade.h"
#include "Dealcore/base/task/trade/CBatchAlgorithmTrade.h"
#include "Dealcore/base/task/trade/CBatchOrdinaryTrade.h"
#include "Dealcore/base/task/trade/CTimeIntervalAlgorithmTrade.h"
#include "Dealcore/base/task/trade/CTrade.h"
#include "Dealcore/base/task/trade/CWbrnTrades.h"
