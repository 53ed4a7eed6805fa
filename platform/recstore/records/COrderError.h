#pragma once
// COrderError: the broker's refusal of an order, pushed with the order's tag. Plain record.
// Key: the tag's key ("" without a tag), so that each order files one error.
#include <string>

#include "recstore/Record.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CZwOrderTag.h"

namespace zavodurez {

#define ZW_COrderError_FIELDS(F)          \
    F(CAccountInfoPtr, m_accountInfo)     \
    F(CZwOrderTagPtr, m_zwTag)            \
    F(int, ErrorID)                       \
    F(std::string, ErrorMsg)

class COrderError : public IData {
    ZW_RECORD(COrderError, IData, 556, -1, ZW_COrderError_FIELDS)
public:
    std::string getKey() const override;
    static std::string genKey(const CZwOrderTagPtr& tag);
};
typedef boost::shared_ptr<COrderError> COrderErrorPtr;

}  // namespace zavodurez
