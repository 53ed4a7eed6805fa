#pragma once
// CTPConnInfo: an upstream market-data connection: name, display name, broker and investor id,
// password and front addresses. Members are named like their BSON keys. The password is never
// printed in log texts. Plain record; callers sharing one hold IData::Lock.
#include <string>
#include <vector>

#include "recstore/Record.h"

namespace zavodurez {

#define ZW_CTPConnInfo_FIELDS(F)       \
    F(std::string, name)               \
    F(std::string, name_zh)            \
    F(std::string, brokerId)           \
    F(std::string, investorId)         \
    F(std::string, password)           \
    F(std::vector<std::string>, addrs)

class CTPConnInfo : public IData {
    ZW_RECORD(CTPConnInfo, IData, 20069, -1, ZW_CTPConnInfo_FIELDS)
};
typedef boost::shared_ptr<CTPConnInfo> CTPConnInfoPtr;

}  // namespace zavodurez
