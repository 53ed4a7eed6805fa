/*
 * Classifies an operation number by where it falls in the enum's order, and finds a composite
 * operation's legs by table row. Both depend on the numeric order of the constants, so inserting
 * or renumbering one shifts the family bounds and the rows.
 */
#include "Dealcore/base/calculator/OperationTypes.h"

#include "recstore/RecordEnums.h"

namespace zavodurez {

bool isValidOperation(int operation) { return operation >= OPT_OPEN_LONG && operation <= OPT_NEEQ_LIMIT_SELL; }

EOperationFamily operationFamily(int operation) {
    // The bounds below are tested in ascending order, each relying on the earlier ones having
    // failed: 24 passes 17 and 19, stops at 25 and is credit.
    if (!isValidOperation(operation)) return OPERATION_FAMILY_NONE;
    if (operation <= OPT_CLOSE) return OPERATION_FAMILY_FUTURES;
    if (operation <= OPT_SELL) return OPERATION_FAMILY_SECURITIES;
    if (operation <= OPT_DIRECT_CASH_REPAY) return OPERATION_FAMILY_CREDIT;
    if (operation <= OPT_FUND_SPLIT) return OPERATION_FAMILY_FUND;
    if (operation <= OPT_PLEDGE_OUT) return OPERATION_FAMILY_PLEDGE;
    if (operation <= OPT_OPTION_SECU_UNLOCK) return OPERATION_FAMILY_STOCK_OPTION;
    return OPERATION_FAMILY_NEEQ;
}

const std::vector<int>& compositeOperationLegs(int operation) {
    static const std::vector<int> none;
    static const std::vector<int> legs[] = {
        {OPT_CLOSE_LONG_TODAY, OPT_CLOSE_LONG_HISTORY},                    // 6
        {OPT_CLOSE_LONG_HISTORY, OPT_CLOSE_LONG_TODAY},                    // 7
        {OPT_CLOSE_SHORT_TODAY, OPT_CLOSE_SHORT_HISTORY},                  // 8
        {OPT_CLOSE_SHORT_HISTORY, OPT_CLOSE_SHORT_TODAY},                  // 9
        {OPT_CLOSE_LONG_TODAY, OPT_CLOSE_LONG_HISTORY, OPT_OPEN_SHORT},    // 10
        {OPT_CLOSE_LONG_HISTORY, OPT_CLOSE_LONG_TODAY, OPT_OPEN_SHORT},    // 11
        {OPT_CLOSE_SHORT_TODAY, OPT_CLOSE_SHORT_HISTORY, OPT_OPEN_LONG},   // 12
        {OPT_CLOSE_SHORT_HISTORY, OPT_CLOSE_SHORT_TODAY, OPT_OPEN_LONG},   // 13
    };
    if (operation < OPT_CLOSE_LONG_TODAY_FIRST || operation > OPT_OPEN_LONG_CLOSE_HISTORY_FIRST) return none;
    // Row 0 belongs to operation 6, so 12 reads row 6. The check above keeps the index within 0 to
    // 7.
    return legs[operation - OPT_CLOSE_LONG_TODAY_FIRST];
}

}  // namespace zavodurez
