#pragma once
// CStkConfigAccount: the black and white lists of a stock account (account may be null). Plain
// record; callers sharing one hold IData::Lock.
#include <string>

#include "recstore/Record.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CStkRestrictList.h"
#include "recstore/records/CStkRestrictCategory.h"

namespace zavodurez {

#define ZW_CStkConfigAccount_FIELDS(F)             \
    F(CAccountInfoPtr, m_accountInfo)              \
    F(CStkRestrictListPtr, m_restrictList)         \
    F(CStkRestrictCategoryPtr, m_restrictCategory)

class CStkConfigAccount : public IData {
    ZW_RECORD(CStkConfigAccount, IData, 20057, -1, ZW_CStkConfigAccount_FIELDS)
};
typedef boost::shared_ptr<CStkConfigAccount> CStkConfigAccountPtr;

}  // namespace zavodurez
