#include "recstore/records/CCategoryInfo.h"

#include "recstore/RecordKey.h"

namespace zavodurez {

ZW_RECORD_IMPL(CCategoryInfo, ZW_CCategoryInfo_FIELDS)

std::string CCategoryInfo::genKey(int categoryId) { return keyPart(categoryId); }

std::string CCategoryInfo::getKey() const { return genKey(m_nCategoryId); }

}  // namespace zavodurez
