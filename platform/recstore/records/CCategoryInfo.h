#pragma once
// CCategoryInfo: one instrument category of the category engine (id, display name, futures
// product code, system type, trade type). Plain record; callers sharing one hold IData::Lock.
// Key: the category id in decimal.
#include <string>

#include "recstore/Record.h"

namespace zavodurez {

#define ZW_CCategoryInfo_FIELDS(F) \
    F(int, m_nCategoryId)          \
    F(std::string, m_strName)      \
    F(std::string, m_strCode)      \
    F(int, m_eSysType)             \
    F(int, m_eTradeType)

class CCategoryInfo : public IData {
    ZW_RECORD(CCategoryInfo, IData, 20010, -1, ZW_CCategoryInfo_FIELDS)
public:
    std::string getKey() const override;
    static std::string genKey(int categoryId);
};
typedef boost::shared_ptr<CCategoryInfo> CCategoryInfoPtr;

}  // namespace zavodurez
