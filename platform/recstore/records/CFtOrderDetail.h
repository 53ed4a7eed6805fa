#pragma once
// CFtOrderDetail: the futures form of COrderDetail (filed under 542, same key), adding the
// broker's numeric order reference.
#include "recstore/records/COrderDetail.h"

namespace zavodurez {

#define ZW_CFtOrderDetail_FIELDS(F) F(int, m_nRespId3)

class CFtOrderDetail : public COrderDetail {
    ZW_RECORD(CFtOrderDetail, COrderDetail, 10542, 542, ZW_CFtOrderDetail_FIELDS)
};
typedef boost::shared_ptr<CFtOrderDetail> CFtOrderDetailPtr;

}  // namespace zavodurez
