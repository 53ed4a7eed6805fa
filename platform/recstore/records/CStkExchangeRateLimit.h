#pragma once
// CStkExchangeRateLimit: the stock fee setting of an instrument. The first seven members keep
// this order (the configuration gives them as a list). A default setting holds zeros: it stands
// in when there is no fee record. m_dMinTransFee is an int (shares per transfer-fee block)
// despite its prefix. Plain record; callers sharing one hold IData::Lock.
#include <string>

#include "recstore/Record.h"

namespace zavodurez {

#define ZW_CStkExchangeRateLimit_FIELDS(F) \
    F(double, m_dCommissionRate, 0.0)      \
    F(double, m_dMinCommission, 0.0)       \
    F(double, m_dTransFee, 0.0)            \
    F(int, m_dMinTransFee, 0)              \
    F(double, m_dBidStampTax, 0.0)         \
    F(double, m_dAskStampTax, 0.0)         \
    F(int, m_nRateOption, 0)               \
    F(int, m_nTradeUnit, 0)

class CStkExchangeRateLimit : public IData {
    ZW_RECORD(CStkExchangeRateLimit, IData, 20058, -1, ZW_CStkExchangeRateLimit_FIELDS)
};
typedef boost::shared_ptr<CStkExchangeRateLimit> CStkExchangeRateLimitPtr;

}  // namespace zavodurez
