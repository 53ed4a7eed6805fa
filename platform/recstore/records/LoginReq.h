#pragma once
// LoginReq: a login request for an account: the account and its login parameters (never printed
// in log texts). Plain record; callers sharing one hold IData::Lock.
#include <string>
#include <vector>

#include "recstore/Record.h"
#include "recstore/records/CAccountInfo.h"

namespace zavodurez {

#define ZW_LoginReq_FIELDS(F)                     \
    F(CAccountInfoPtr, m_accountInfo)             \
    F(std::vector<std::string>, m_vecLoginParams)

class LoginReq : public IData {
    ZW_RECORD(LoginReq, IData, 20073, -1, ZW_LoginReq_FIELDS)
};
typedef boost::shared_ptr<LoginReq> LoginReqPtr;

}  // namespace zavodurez
