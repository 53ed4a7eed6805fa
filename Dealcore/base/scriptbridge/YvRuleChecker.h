#pragma once
// What rule-check scripts use beside the general bindings: an account's share of an
// instruction's order parameters, the account of a parameter list and the days since a date.
// The functions keep no state and take no lock; any thread.
#include <string>

#include "Dealcore/DealcoreExport.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CCodeOrderParam.h"

struct lua_State;

namespace zavodurez {

// Copies of the parameters of the account, in their order. For a super account, the
// parameters of its sub-accounts merged per (market, code, operation): each group is its first
// parameter with the group's summed volume. `params` is not changed.
DEALCORE_EXPORT CCodeOrderParamVec getCodeOrderParms(const CCodeOrderParamVec& params, CAccountInfoPtr account);
// The first parameter's account (shared); empty for an empty list.
DEALCORE_EXPORT CAccountInfoPtr getOneAccountInfo(const CCodeOrderParamVec& params);
// Whole days from the start of the date (YYYYMMDD, hyphens allowed) to the gateway's clock,
// never below 0. Throws std::invalid_argument for a date that is not a whole number.
DEALCORE_EXPORT int getPastDays(std::string date);

// Registers the rule-check containers (CFtCombProductPairVec, CFtCombProductPair,
// CFtMarginRateLimitVec, CFtProductComplianceMap), the three functions above and the constants
// of record type ids, directions and script log levels into the global scope of L. Always true.
DEALCORE_EXPORT bool init_yvRuleChecker(lua_State* L);

}  // namespace zavodurez
