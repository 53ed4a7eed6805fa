#include "recstore/records/CPositionStatics.h"

#include <cassert>

#include "recstore/RecordKey.h"

namespace zavodurez {

ZW_RECORD_IMPL(CPositionStatics, ZW_CPositionStatics_FIELDS)

std::string CPositionStatics::genKey(const CAccountInfoPtr& account, const std::string& exchangeId,
                                     const std::string& instrumentId, int direction, int hedgeFlag, bool isToday,
                                     const std::string& expireDate, int sideFlag) {
    return joinKey(account, exchangeId, instrumentId, direction, hedgeFlag, isToday, expireDate, sideFlag);
}

void CPositionStatics::keepKey(const std::string& key) { keepKey(std::make_shared<const std::string>(key)); }

void CPositionStatics::keepKey(const SharedKeyText& key) {
    assert(key && *key == genKey(m_accountInfo, m_strExchangeID, m_strInstrumentID, m_nDirection, m_nHedgeFlag,
                                 m_bIsToday, m_strExpireDate, m_eSideFlag));
    m_keyMemo.keep(key, memoPart(m_accountInfo), m_strExchangeID, m_strInstrumentID, m_nDirection, m_nHedgeFlag,
                   m_bIsToday, m_strExpireDate, m_eSideFlag);
}

std::string CPositionStatics::getKey() const { return *keptKey(); }

SharedKeyText CPositionStatics::keptKey() const {
    return m_keyMemo.shared(
        [this] {
            return genKey(m_accountInfo, m_strExchangeID, m_strInstrumentID, m_nDirection, m_nHedgeFlag, m_bIsToday,
                          m_strExpireDate, m_eSideFlag);
        },
        memoPart(m_accountInfo), m_strExchangeID, m_strInstrumentID, m_nDirection, m_nHedgeFlag, m_bIsToday,
        m_strExpireDate, m_eSideFlag);
}

}  // namespace zavodurez
