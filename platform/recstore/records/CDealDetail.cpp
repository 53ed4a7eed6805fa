/*
 * Builds a deal's key from seven parts and keeps the text, so repeated reads share it; getKey
 * returns a copy of that kept text.
 */
#include "recstore/records/CDealDetail.h"

#include "recstore/RecordKey.h"

namespace zavodurez {

ZW_RECORD_IMPL(CDealDetail, ZW_CDealDetail_FIELDS)

std::string CDealDetail::genKey(const CAccountInfoPtr& account, const std::string& exchangeId,
                                const std::string& instrumentId, const std::string& tradeId,
                                const std::string& tradeSubId, const std::string& orderSysId, int direction) {
    return joinKey(account, exchangeId, instrumentId, tradeId, tradeSubId, orderSysId, direction);
}

std::string CDealDetail::getKey() const { return *keptKey(); }

SharedKeyText CDealDetail::keptKey() const {
    // The lambda builds the text, and the arguments after it name the same seven parts in genKey's
    // order. A part added to the key belongs in both places and in m_keyMemo's type list.
    return m_keyMemo.shared(
        [this] {
            return genKey(m_accountInfo, m_strExchangeID, m_strInstrumentID, m_strTradeID, m_strTradeSubID,
                          m_strOrderSysID, m_nDirection);
        },
        memoPart(m_accountInfo), m_strExchangeID, m_strInstrumentID, m_strTradeID, m_strTradeSubID, m_strOrderSysID,
        m_nDirection);
}

}  // namespace zavodurez
