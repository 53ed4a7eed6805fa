/*
 * Keys a folded deal total by account, exchange, instrument and three codes.
 */
#include "recstore/records/CDealStatics.h"

#include "recstore/RecordKey.h"

namespace zavodurez {

ZW_RECORD_IMPL(CDealStatics, ZW_CDealStatics_FIELDS)

std::string CDealStatics::genKey(const CAccountInfoPtr& account, const std::string& exchangeId,
                                 const std::string& instrumentId, int direction, int offsetFlag, int hedgeFlag) {
    // The three codes are plain ints, so swapped arguments still compile: direction 1 and offset 2
    // end in "1____2____" plus hedge, not "2____1____".
    return joinKey(account, exchangeId, instrumentId, direction, offsetFlag, hedgeFlag);
}

std::string CDealStatics::getKey() const {
    return genKey(m_accountInfo, m_strExchangeID, m_strInstrumentID, m_nDirection, m_nOffsetFlag, m_nHedgeFlag);
}

}  // namespace zavodurez
