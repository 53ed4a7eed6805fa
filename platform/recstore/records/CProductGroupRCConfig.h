#pragma once
// CProductGroupRCConfig: the risk rules of a product group: asset rules and the net value
// stop-losses. Plain record; callers sharing one hold IData::Lock.
#include <string>
#include <vector>

#include "recstore/Record.h"
#include "recstore/records/CAssetsRC.h"
#include "recstore/records/CStopLossRC.h"

namespace zavodurez {

#define ZW_CProductGroupRCConfig_FIELDS(F)      \
    F(int, m_nGroupId)                          \
    F(std::vector<CAssetsRCPtr>, m_vecAssetsRC) \
    F(CStopLossRCPtr, m_netValueStopLoss)       \
    F(CStopLossRCPtr, m_netValueDropStopLoss)

class CProductGroupRCConfig : public IData {
    ZW_RECORD(CProductGroupRCConfig, IData, 20048, -1, ZW_CProductGroupRCConfig_FIELDS)
};
typedef boost::shared_ptr<CProductGroupRCConfig> CProductGroupRCConfigPtr;

}  // namespace zavodurez
