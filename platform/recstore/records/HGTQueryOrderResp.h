#pragma once
// HGTQueryOrderResp: a broker's order answer for a Stock Connect account (status text: its first
// character counts; traded quantity). Plain record; callers sharing one hold IData::Lock.
#include <string>

#include "recstore/Record.h"

namespace zavodurez {

#define ZW_HGTQueryOrderResp_FIELDS(F) \
    F(std::string, m_strReplyRef)      \
    F(std::string, m_strExchangeType)  \
    F(std::string, m_strStockCode)     \
    F(std::string, m_strStockName)     \
    F(double, m_dEntrustPrice)         \
    F(int, m_nEntrustAmount)           \
    F(std::string, m_strEntrustStatus) \
    F(int, m_nBusinessAmount)          \
    F(int, m_nWithdrawAmount)          \
    F(double, m_dBusinessPrice)

class HGTQueryOrderResp : public IData {
    ZW_RECORD(HGTQueryOrderResp, IData, 20072, -1, ZW_HGTQueryOrderResp_FIELDS)
};
typedef boost::shared_ptr<HGTQueryOrderResp> HGTQueryOrderRespPtr;

}  // namespace zavodurez
