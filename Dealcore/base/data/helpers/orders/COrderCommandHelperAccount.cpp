// The account an instruction trades for and whether its status is final.
#include "Dealcore/base/data/helpers/orders/COrderCommandHelper.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CCodeOrderParam.h"
#include "recstore/records/CFutureHedgeLeg.h"
#include "recstore/records/CFutureHedgeParam.h"
#include "recstore/records/CFutureHedgeParamPair.h"
#include "recstore/records/COrderCommand.h"

namespace zavodurez {

namespace {

// An empty BSON document takes 5 bytes; anything larger holds a hedge parameter pair.
const int EMPTY_BSON_SIZE = 5;
const int STATUS_FIRST_FINAL = 1;
const int STATUS_FINAL_FROM = 4;

void collectKeys(const CFutureHedgeParamPtr& rule, std::vector<std::string>& keys) {
    if (!rule) return;
    if (rule->m_leg1) keys.push_back(rule->m_leg1->m_strAccountKey);
    if (rule->m_leg2) keys.push_back(rule->m_leg2->m_strAccountKey);
}

}  // namespace

CAccountInfoPtr COrderCommandHelper::getDefaultAccount(const COrderCommandPtr& command) {
    if (!command) return CAccountInfoPtr();
    if (!command->m_stockParams.empty()) {
        const CCodeOrderParamPtr& first = command->m_stockParams.front();
        return first ? first->m_account : CAccountInfoPtr();
    }
    if (command->m_hedgeParam.objsize() <= EMPTY_BSON_SIZE) return CAccountInfoPtr();
    CFutureHedgeParamPair pair;
    pair.bsonValueFromObj(command->m_hedgeParam);
    std::vector<std::string> keys;
    collectKeys(pair.m_rule1, keys);
    collectKeys(pair.m_rule2, keys);
    for (const std::string& key : keys)
        if (!key.empty()) return keyToAccountInfo(key);
    return CAccountInfoPtr();
}

bool COrderCommandHelper::isEnd(int status) { return status == STATUS_FIRST_FINAL || status >= STATUS_FINAL_FROM; }

}  // namespace zavodurez
