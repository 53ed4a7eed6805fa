#pragma once
// StockQueryOrderResp: a broker's order answer for a stock account (status text: its first
// character counts; traded quantity). Plain record; callers sharing one hold IData::Lock.
#include <string>

#include "recstore/Record.h"

namespace zavodurez {

#define ZW_StockQueryOrderResp_FIELDS(F) \
    F(std::string, m_strEntrustStatus)   \
    F(double, m_dBusinessAmount)

class StockQueryOrderResp : public IData {
    ZW_RECORD(StockQueryOrderResp, IData, 20080, -1, ZW_StockQueryOrderResp_FIELDS)
};
typedef boost::shared_ptr<StockQueryOrderResp> StockQueryOrderRespPtr;

}  // namespace zavodurez
