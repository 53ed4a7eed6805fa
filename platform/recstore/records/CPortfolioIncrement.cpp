#include "recstore/records/CPortfolioIncrement.h"


namespace zavodurez {

ZW_RECORD_IMPL(CPortfolioIncrement, ZW_CPortfolioIncrement_FIELDS)

std::string CPortfolioIncrement::getKey() const { return genKey(m_strPortfolioDate, m_nPortfolioId); }

}  // namespace zavodurez
