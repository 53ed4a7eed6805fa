#pragma once
// CProductRCConfig: the risk rules of a product: asset rules, operation rule sets, order price
// limits and the four stop-losses (sub-types 1 to 4). Plain record; callers sharing one hold
// IData::Lock.
#include <string>
#include <vector>

#include "recstore/Record.h"
#include "recstore/records/CAssetsRC.h"
#include "recstore/records/COperationRuleSet.h"
#include "recstore/records/COrderPriceLimitRule.h"
#include "recstore/records/CStopLossRC.h"

namespace zavodurez {

#define ZW_CProductRCConfig_FIELDS(F)                                  \
    F(int, m_nProductId)                                               \
    F(std::vector<CAssetsRCPtr>, m_vecAssetsRC)                        \
    F(std::vector<COperationRuleSetPtr>, m_vecOperationRuleSets)       \
    F(std::vector<COrderPriceLimitRulePtr>, m_vecOrderPriceLimitRules) \
    F(CStopLossRCPtr, m_netValueStopLoss)                              \
    F(CStopLossRCPtr, m_netValueDropStopLoss)                          \
    F(CStopLossRCPtr, m_intradayDrawdownStopLoss)                      \
    F(CStopLossRCPtr, m_historicDrawdownStopLoss)

class CProductRCConfig : public IData {
    ZW_RECORD(CProductRCConfig, IData, 20050, -1, ZW_CProductRCConfig_FIELDS)
};
typedef boost::shared_ptr<CProductRCConfig> CProductRCConfigPtr;

}  // namespace zavodurez
