#pragma once
// CCancelError: the broker's refusal of a cancel, pushed with the order's tag. Plain record.
// Key: the tag's key ("" without a tag).
#include <string>

#include "recstore/Record.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CZwOrderTag.h"

namespace zavodurez {

#define ZW_CCancelError_FIELDS(F)         \
    F(CAccountInfoPtr, m_accountInfo)     \
    F(CZwOrderTagPtr, m_zwTag)            \
    F(int, ErrorID)                       \
    F(std::string, ErrorMsg)

class CCancelError : public IData {
    ZW_RECORD(CCancelError, IData, 557, -1, ZW_CCancelError_FIELDS)
public:
    std::string getKey() const override;
    static std::string genKey(const CZwOrderTagPtr& tag);
};
typedef boost::shared_ptr<CCancelError> CCancelErrorPtr;

}  // namespace zavodurez
