/*
 * Declares one delivery row from a single field list, which the class body and the matching .cpp
 * file both use, and ties the row to its account through a pointer.
 */
#pragma once
// StockQueryDeliveryResp: one delivery (settlement) row of a stock account as the broker gives
// it. Plain record; callers sharing one hold IData::Lock.
#include <string>

#include "recstore/Record.h"
#include "recstore/records/CAccountInfo.h"

namespace zavodurez {

// The listed names are the member names themselves and come in two styles, such as m_strEntrustBS
// beside stockCode, so code must spell each one as it stands here. Amounts, prices, fees and
// balances are double, so compare them with a tolerance rather than for equality.
#define ZW_StockQueryDeliveryResp_FIELDS(F) \
    F(int, m_nInitDate)                     \
    F(int, m_nSerialNo)                     \
    F(std::string, m_strBusinessName)       \
    F(std::string, exchangeName)            \
    F(std::string, stockAccount)            \
    F(std::string, stockCode)               \
    F(std::string, stockName)               \
    F(std::string, m_strEntrustBS)          \
    F(std::string, m_strMoneyType)          \
    F(double, bizAmount)                    \
    F(double, bizPrice)                     \
    F(double, bizBalance)                   \
    F(double, m_dFareBalance)               \
    F(double, m_dStampTax)                  \
    F(std::string, bizNo)                   \
    F(double, m_dTransferFee)               \
    F(double, m_dOtherFee)                  \
    F(double, m_dPostBalance)               \
    F(std::string, entrustNo)               \
    F(CAccountInfoPtr, m_accountInfo)

class StockQueryDeliveryResp : public IData {
    ZW_RECORD(StockQueryDeliveryResp, IData, 20079, -1, ZW_StockQueryDeliveryResp_FIELDS)
};
typedef boost::shared_ptr<StockQueryDeliveryResp> StockQueryDeliveryRespPtr;

}  // namespace zavodurez
