#pragma once
// CAssetsWeightInfo: one weighted term of an asset rule (category, field, instrument scope,
// weight, grouping, hedge flags). Plain record; callers sharing one hold IData::Lock.
#include <string>
#include <vector>

#include "recstore/Record.h"

namespace zavodurez {

#define ZW_CAssetsWeightInfo_FIELDS(F)   \
    F(bool, m_bFlag)                     \
    F(int, m_nCategoryId)                \
    F(int, m_nFieldId)                   \
    F(int, m_nInstrumentScope)           \
    F(double, m_dWeight)                 \
    F(int, m_nGroupId)                   \
    F(std::string, m_strLabel)           \
    F(std::vector<int>, m_vecHedgeFlags)

class CAssetsWeightInfo : public IData {
    ZW_RECORD(CAssetsWeightInfo, IData, 20008, -1, ZW_CAssetsWeightInfo_FIELDS)
};
typedef boost::shared_ptr<CAssetsWeightInfo> CAssetsWeightInfoPtr;

}  // namespace zavodurez
