#include "recstore/records/CPositionDetail.h"

#include "recstore/RecordKey.h"

namespace zavodurez {

ZW_RECORD_IMPL(CPositionDetail, ZW_CPositionDetail_FIELDS)

std::string CPositionDetail::genKey(const CAccountInfoPtr& account, const std::string& exchangeId,
                                    const std::string& instrumentId, int hedgeFlag, int direction,
                                    const std::string& openDate, const std::string& tradeId,
                                    const std::string& subKey, int sideFlag) {
    return joinKey(account, exchangeId, instrumentId, hedgeFlag, direction, openDate, tradeId, subKey, sideFlag);
}

std::string CPositionDetail::getKey() const { return *keptKey(); }

SharedKeyText CPositionDetail::keptKey() const {
    return m_keyMemo.shared(
        [this] {
            return genKey(m_accountInfo, m_strExchangeID, m_strInstrumentID, m_nHedgeFlag, m_nDirection, m_strOpenDate,
                          m_strTradeID, m_strSubKey, m_eSideFlag);
        },
        memoPart(m_accountInfo), m_strExchangeID, m_strInstrumentID, m_nHedgeFlag, m_nDirection, m_strOpenDate,
        m_strTradeID, m_strSubKey, m_eSideFlag);
}

}  // namespace zavodurez
