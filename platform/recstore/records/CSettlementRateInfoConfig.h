#pragma once
// CSettlementRateInfoConfig: an account's Stock Connect settlement-rate setting, held by value
// in the data centre's table. Plain record; copies share the nested rate entry until copy().
#include "recstore/Record.h"
#include "recstore/records/CSettlementRateInfo.h"

namespace zavodurez {

#define ZW_CSettlementRateInfoConfig_FIELDS(F) \
    F(CSettlementRateInfoPtr, m_settlementRate)

class CSettlementRateInfoConfig : public IData {
    ZW_RECORD(CSettlementRateInfoConfig, IData, 90002, -1, ZW_CSettlementRateInfoConfig_FIELDS)
};
typedef boost::shared_ptr<CSettlementRateInfoConfig> CSettlementRateInfoConfigPtr;

}  // namespace zavodurez
