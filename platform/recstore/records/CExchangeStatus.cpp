/*
 * Keys a trading status by exchange, product and instrument, in that order. A status for product
 * "P" of exchange "A" without an instrument gives "A____P____".
 */
#include "recstore/records/CExchangeStatus.h"

#include "recstore/RecordKey.h"

namespace zavodurez {

ZW_RECORD_IMPL(CExchangeStatus, ZW_CExchangeStatus_FIELDS)

std::string CExchangeStatus::genKey(const std::string& exchangeId, const std::string& productId,
                                    const std::string& instrumentId) {
    return joinKey(exchangeId, productId, instrumentId);
}

std::string CExchangeStatus::getKey() const { return genKey(m_strExchangeID, m_strProductID, m_strInstrumentID); }

}  // namespace zavodurez
