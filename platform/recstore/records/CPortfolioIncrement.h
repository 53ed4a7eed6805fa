#pragma once
// CPortfolioIncrement: the changed figures of a portfolio, published to the host (start time -1
// and text "removed" when the portfolio was removed). Plain record; callers sharing one hold
// IData::Lock.
// Key: as the portfolio's, m_strPortfolioDate ____ m_nPortfolioId.
#include <string>

#include "recstore/Record.h"
#include "recstore/records/CPortfolio.h"

namespace zavodurez {

#define ZW_CPortfolioIncrement_FIELDS(F) \
    F(int, m_nPortfolioId)               \
    ZW_PORTFOLIO_FIGURES(F)

class CPortfolioIncrement : public IData {
    ZW_RECORD(CPortfolioIncrement, IData, 653, -1, ZW_CPortfolioIncrement_FIELDS)
public:
    std::string getKey() const override;
    static std::string genKey(const std::string& portfolioDate, int portfolioId) {
        return CPortfolio::genKey(portfolioDate, portfolioId);
    }
};
typedef boost::shared_ptr<CPortfolioIncrement> CPortfolioIncrementPtr;

}  // namespace zavodurez
