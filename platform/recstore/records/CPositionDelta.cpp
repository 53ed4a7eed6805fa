#include "recstore/records/CPositionDelta.h"

#include "toolbox/StringUtil.h"

namespace zavodurez {

ZW_RECORD_IMPL(CPositionDelta, ZW_CPositionDelta_FIELDS)

std::string CPositionDelta::genKey(const std::string& exchangeId, const std::string& instrumentId) {
    return utils::zwStockKey(exchangeId, instrumentId);
}

std::string CPositionDelta::getKey() const { return genKey(m_strExchangeID, m_strInstrumentID); }

}  // namespace zavodurez
