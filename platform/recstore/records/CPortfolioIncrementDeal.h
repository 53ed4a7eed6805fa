#pragma once
// CPortfolioIncrementDeal: the deals newly applied to a portfolio, published to the host. Plain
// record; callers sharing one hold IData::Lock.
#include <string>
#include <vector>

#include "recstore/Record.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/CPortfolio.h"

namespace zavodurez {

#define ZW_CPortfolioIncrementDeal_FIELDS(F)   \
    ZW_PORTFOLIO_IDENTITY(F)                   \
    F(std::vector<CDealDetailPtr>, m_vecDeals)

class CPortfolioIncrementDeal : public IData {
    ZW_RECORD(CPortfolioIncrementDeal, IData, 654, -1, ZW_CPortfolioIncrementDeal_FIELDS)
};
typedef boost::shared_ptr<CPortfolioIncrementDeal> CPortfolioIncrementDealPtr;

}  // namespace zavodurez
