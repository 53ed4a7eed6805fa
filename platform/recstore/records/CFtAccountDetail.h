#pragma once
// CFtAccountDetail: the funds record of a futures account; no members beyond
// CAccountDetail's, a class of its own so that callers can tell it by cast. Filed under 543.
#include "recstore/records/CAccountDetail.h"

namespace zavodurez {

#define ZW_CFtAccountDetail_FIELDS(F)

class CFtAccountDetail : public CAccountDetail {
    ZW_RECORD(CFtAccountDetail, CAccountDetail, 20543, 543, ZW_CFtAccountDetail_FIELDS)
};
typedef boost::shared_ptr<CFtAccountDetail> CFtAccountDetailPtr;

}  // namespace zavodurez
