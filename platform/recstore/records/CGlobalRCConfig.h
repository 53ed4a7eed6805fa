#pragma once
// CGlobalRCConfig: the global risk rules: black and white lists, asset rules and order price
// limits. Plain record; callers sharing one hold IData::Lock.
#include <string>
#include <vector>

#include "recstore/Record.h"
#include "recstore/records/CStkRestrictCategory.h"
#include "recstore/records/CStkRestrictList.h"
#include "recstore/records/CAssetsRC.h"
#include "recstore/records/COrderPriceLimitRule.h"

namespace zavodurez {

#define ZW_CGlobalRCConfig_FIELDS(F)                                   \
    F(CStkRestrictCategoryPtr, m_restrictCategory)                     \
    F(CStkRestrictListPtr, m_restrictList)                             \
    F(std::vector<CAssetsRCPtr>, m_vecAssetsRC)                        \
    F(std::vector<COrderPriceLimitRulePtr>, m_vecOrderPriceLimitRules)

class CGlobalRCConfig : public IData {
    ZW_RECORD(CGlobalRCConfig, IData, 20034, -1, ZW_CGlobalRCConfig_FIELDS)
};
typedef boost::shared_ptr<CGlobalRCConfig> CGlobalRCConfigPtr;

}  // namespace zavodurez
