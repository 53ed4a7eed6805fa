#pragma once
// OrderResp: the broker gateway's answer to an order: verdict, the broker's integer ids and the
// order's references. Plain record; callers sharing one hold IData::Lock.
#include <string>

#include "recstore/Record.h"

namespace zavodurez {

#define ZW_OrderResp_FIELDS(F)    \
    F(bool, m_bSuccess)           \
    F(int, m_nRespId1)            \
    F(int, m_nRespId2)            \
    F(int, m_nRespId3)            \
    F(std::string, m_strOrderRef) \
    F(std::string, m_strReplyRef)

class OrderResp : public IData {
    ZW_RECORD(OrderResp, IData, 20074, -1, ZW_OrderResp_FIELDS)
};
typedef boost::shared_ptr<OrderResp> OrderRespPtr;

}  // namespace zavodurez
