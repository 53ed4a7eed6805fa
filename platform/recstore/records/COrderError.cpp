#include "recstore/records/COrderError.h"

namespace zavodurez {

ZW_RECORD_IMPL(COrderError, ZW_COrderError_FIELDS)

std::string COrderError::genKey(const CZwOrderTagPtr& tag) { return tag ? tag->getKey() : std::string(); }

std::string COrderError::getKey() const { return genKey(m_zwTag); }

}  // namespace zavodurez
