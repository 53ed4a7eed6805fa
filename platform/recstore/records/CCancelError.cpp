#include "recstore/records/CCancelError.h"

#include "recstore/records/COrderError.h"

namespace zavodurez {

ZW_RECORD_IMPL(CCancelError, ZW_CCancelError_FIELDS)

std::string CCancelError::genKey(const CZwOrderTagPtr& tag) { return COrderError::genKey(tag); }

std::string CCancelError::getKey() const { return genKey(m_zwTag); }

}  // namespace zavodurez
