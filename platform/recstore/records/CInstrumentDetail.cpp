#include "recstore/records/CInstrumentDetail.h"

#include "toolbox/StringUtil.h"

namespace zavodurez {

ZW_RECORD_IMPL(CInstrumentDetail, ZW_CInstrumentDetail_FIELDS)

std::string CInstrumentDetail::genKey(const std::string& exchangeId, const std::string& instrumentId) {
    return utils::zwStockKey(exchangeId, instrumentId);
}

std::string CInstrumentDetail::getKey() const { return genKey(m_strExchangeID, m_strInstrumentID); }

}  // namespace zavodurez
