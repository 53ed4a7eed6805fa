/*
 * Declares the pushed stock order answer from a single field list, shared by the class body and
 * the matching .cpp file, so a new member is added in the list and nowhere else.
 */
#pragma once
// StockPushOrderResp: an order answer of a stock account as the service pushes it, every code as
// text. Plain record; callers sharing one hold IData::Lock.
#include <string>

#include "recstore/Record.h"

namespace zavodurez {

// Ordered, traded and withdrawn quantities are double, unlike the int ones of the stock-option
// answer, so code handling both kinds must not assume one type. Trade date and entrust time are
// plain int values, not text.
#define ZW_StockPushOrderResp_FIELDS(F)    \
    F(bool, m_bSuccess)                    \
    F(std::string, m_strOrderRef)          \
    F(std::string, m_strReplyRef)          \
    F(std::string, m_strExchangeType)      \
    F(std::string, m_strStockAccount)      \
    F(std::string, m_strStockCode)         \
    F(std::string, m_strStockName)         \
    F(std::string, m_strEntrustBS)         \
    F(std::string, m_strEntrustBSName)     \
    F(std::string, m_strEntrustProp)       \
    F(std::string, m_strEntrustPropName)   \
    F(double, m_dEntrustPrice)             \
    F(double, m_dEntrustAmount)            \
    F(int, m_nTradeDate)                   \
    F(int, m_nEntrustTime)                 \
    F(std::string, m_strEntrustStatus)     \
    F(std::string, m_strEntrustStatusName) \
    F(double, m_dBusinessAmount)           \
    F(double, m_dWithdrawAmount)           \
    F(std::string, m_strBatchNo)           \
    F(std::string, m_strEntrustNo)         \
    F(std::string, m_strCancelInfo)        \
    F(double, m_dBusinessPrice)

class StockPushOrderResp : public IData {
    ZW_RECORD(StockPushOrderResp, IData, 20078, -1, ZW_StockPushOrderResp_FIELDS)
};
// Copies of this pointer share one record, so a change made through one is seen through the
// others.
typedef boost::shared_ptr<StockPushOrderResp> StockPushOrderRespPtr;

}  // namespace zavodurez
