#pragma once
// COrderTag: the broker's identification of one order: order system id, three integer ids
// (2147483647 until known) and the order reference. Made new for each order. Plain record;
// callers sharing one hold IData::Lock.
#include <string>

#include "recstore/Record.h"

namespace zavodurez {

#define ZW_COrderTag_FIELDS(F)      \
    F(std::string, m_strOrderSysID) \
    F(int, m_nRespId1)              \
    F(int, m_nRespId2)              \
    F(int, m_nRespId3)              \
    F(std::string, m_strOrderRef)

class COrderTag : public IData {
    ZW_RECORD(COrderTag, IData, 20041, -1, ZW_COrderTag_FIELDS)
};
typedef boost::shared_ptr<COrderTag> COrderTagPtr;

}  // namespace zavodurez
