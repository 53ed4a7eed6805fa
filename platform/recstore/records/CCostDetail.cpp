/*
 * Builds the record's text key by joining exchange and instrument, so exchange "A" with instrument
 * "B" gives "A____B".
 */
#include "recstore/records/CCostDetail.h"

#include "recstore/RecordKey.h"

namespace zavodurez {

ZW_RECORD_IMPL(CCostDetail, ZW_CCostDetail_FIELDS)

std::string CCostDetail::genKey(const std::string& exchangeId, const std::string& instrumentId) {
    return joinKey(exchangeId, instrumentId);
}

std::string CCostDetail::getKey() const { return genKey(m_strExchangeID, m_strInstrumentID); }

}  // namespace zavodurez
