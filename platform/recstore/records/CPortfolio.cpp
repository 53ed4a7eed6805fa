#include "recstore/records/CPortfolio.h"

#include "recstore/RecordKey.h"

namespace zavodurez {

ZW_RECORD_IMPL(CPortfolio, ZW_CPortfolio_FIELDS)

std::string CPortfolio::genKey(const std::string& portfolioDate, int portfolioId) {
    return joinKey(portfolioDate, portfolioId);
}

std::string CPortfolio::getKey() const { return genKey(m_strPortfolioDate, m_nPortfolioId); }

}  // namespace zavodurez
