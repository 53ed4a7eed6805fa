#pragma once
// CGetUserInfoResp: the answer to the user-information request: the user's products, accounts and
// the two order-server numbers. Plain record; callers sharing one hold IData::Lock.
#include <string>
#include <vector>

#include "recstore/Record.h"
#include "recstore/records/CProduct.h"
#include "recstore/records/CAccountInfo.h"

namespace zavodurez {

#define ZW_CGetUserInfoResp_FIELDS(F)              \
    F(std::vector<CProductPtr>, m_vecProducts)     \
    F(std::vector<CAccountInfoPtr>, m_vecAccounts) \
    F(int, m_nOrderServerNum1)                     \
    F(int, m_nOrderServerNum2)

class CGetUserInfoResp : public IData {
    ZW_RECORD(CGetUserInfoResp, IData, 20033, -1, ZW_CGetUserInfoResp_FIELDS)
};
typedef boost::shared_ptr<CGetUserInfoResp> CGetUserInfoRespPtr;

}  // namespace zavodurez
