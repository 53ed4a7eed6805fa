/*
 * Declares a stock-option order answer from one field list, which both the class body and the
 * matching .cpp file pass to their record macros, so that declaration and implementation stay in
 * step.
 */
#pragma once
// StockOptionQueryOrderResp: a broker's order answer for a stock-option account, every code as
// text (status text: its first character counts; traded quantity). Plain record; callers sharing
// one hold IData::Lock.
#include <string>

#include "recstore/Record.h"

namespace zavodurez {

// Quantities are int here, while StockPushOrderResp holds its own as double: a 10.5 carried over
// from there would be cut to 10. Every line of the list but the last needs its trailing backslash,
// or the macro ends early.
#define ZW_StockOptionQueryOrderResp_FIELDS(F) \
    F(bool, m_bSuccess)                        \
    F(std::string, m_strOrderRef)              \
    F(std::string, m_strReplyRef)              \
    F(std::string, m_strExchangeType)          \
    F(std::string, m_strStockCode)             \
    F(std::string, m_strStockName)             \
    F(std::string, m_strEntrustBS)             \
    F(std::string, m_strEntrustBSName)         \
    F(std::string, m_strOffsetFlag)            \
    F(std::string, m_strEntrustProp)           \
    F(std::string, m_strEntrustPropName)       \
    F(std::string, m_strEntrustType)           \
    F(std::string, m_strCoveredFlag)           \
    F(double, m_dEntrustPrice)                 \
    F(int, m_nEntrustAmount)                   \
    F(int, m_nTradeDate)                       \
    F(int, m_nEntrustTime)                     \
    F(std::string, m_strEntrustStatus)         \
    F(std::string, m_strEntrustStatusName)     \
    F(int, m_nBusinessAmount)                  \
    F(int, m_nWithdrawAmount)                  \
    F(double, m_dBusinessPrice)                \
    F(std::string, m_strCancelInfo)

class StockOptionQueryOrderResp : public IData {
    // The class name and field list must be those given to ZW_RECORD_IMPL in the .cpp file.
    ZW_RECORD(StockOptionQueryOrderResp, IData, 20077, -1, ZW_StockOptionQueryOrderResp_FIELDS)
};
typedef boost::shared_ptr<StockOptionQueryOrderResp> StockOptionQueryOrderRespPtr;

}  // namespace zavodurez
