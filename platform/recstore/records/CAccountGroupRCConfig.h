#pragma once
// CAccountGroupRCConfig: the asset rules of an account group. Plain record; callers sharing one
// hold IData::Lock.
#include <string>
#include <vector>

#include "recstore/Record.h"
#include "recstore/records/CAssetsRC.h"

namespace zavodurez {

#define ZW_CAccountGroupRCConfig_FIELDS(F)      \
    F(int, m_nGroupId)                          \
    F(std::vector<CAssetsRCPtr>, m_vecAssetsRC)

class CAccountGroupRCConfig : public IData {
    ZW_RECORD(CAccountGroupRCConfig, IData, 20004, -1, ZW_CAccountGroupRCConfig_FIELDS)
};
typedef boost::shared_ptr<CAccountGroupRCConfig> CAccountGroupRCConfigPtr;

}  // namespace zavodurez
