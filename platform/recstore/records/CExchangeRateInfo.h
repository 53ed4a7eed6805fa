#pragma once
// CExchangeRateInfo: Stock Connect currency rates of an account (buy and sell rate with their
// float ratios). Plain record; only the first of an account is used, so the key is "".
// Settled names: the buy reference rate is m_dBuyRate, its float m_dBuyFloatRatio.
#include "recstore/Record.h"

namespace zavodurez {

#define ZW_CExchangeRateInfo_FIELDS(F)    \
    F(double, m_dBuyRate)                 \
    F(double, m_dSellRate)                \
    F(double, m_dBuyFloatRatio)           \
    F(double, m_dSellFloatRatio)

class CExchangeRateInfo : public IData {
    ZW_RECORD(CExchangeRateInfo, IData, 636, -1, ZW_CExchangeRateInfo_FIELDS)
};
typedef boost::shared_ptr<CExchangeRateInfo> CExchangeRateInfoPtr;

}  // namespace zavodurez
