#pragma once
// The numeric categories of the debug-file log, named once: YV_DBGLOG / YV_DBGLOGF
// (toolbox/LogCenter.h) write a line of a category while the log centre has it on.
namespace zavodurez {

// The task centre's start-up load.
constexpr int DBG_TASK_LOAD = 37;
// The task statistics: loading, instruction updates and task stops, the stop-profit and
// stop-loss road.
constexpr int DBG_TASK_STATS = 45;
// The task statistics' upload test and status cache.
constexpr int DBG_TASK_UPLOAD = 51;
// Task records and task orders written to persistence.
constexpr int DBG_TASK_PERSIST = 56;
// A task's orders and cancels (the order road, the cancels, the pushes of its orders).
constexpr int DBG_TASK_ORDER = 10005;
// The task statistics' tasks by instruction.
constexpr int DBG_TASK_MAP = 60;
// The funds recalculation.
constexpr int DBG_RECALC = 81;
// Pledge and repurchase deals and records.
constexpr int DBG_PLEDGE = 94;
// The price path: quotes of a store and the prices of its positions.
constexpr int DBG_PRICE = 103;
// The data server's stock lists.
constexpr int DBG_STOCK_LIST = 105;
// The settlement-price look-up.
constexpr int DBG_SETTLEMENT = 111;
// The calculator's console lines.
constexpr int DBG_CONSOLE = 112;
// Structured-fund merge volumes.
constexpr int DBG_FUND_MERGE = 1123;

}  // namespace zavodurez
