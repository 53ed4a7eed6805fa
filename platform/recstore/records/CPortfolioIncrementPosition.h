#pragma once
// CPortfolioIncrementPosition: the positions of a portfolio that changed, published to the host.
// Plain record; callers sharing one hold IData::Lock.
#include <string>
#include <vector>

#include "recstore/Record.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/CPortfolio.h"

namespace zavodurez {

#define ZW_CPortfolioIncrementPosition_FIELDS(F)       \
    ZW_PORTFOLIO_IDENTITY(F)                           \
    F(std::vector<CPositionDetailPtr>, m_vecPositions)

class CPortfolioIncrementPosition : public IData {
    ZW_RECORD(CPortfolioIncrementPosition, IData, 655, -1, ZW_CPortfolioIncrementPosition_FIELDS)
};
typedef boost::shared_ptr<CPortfolioIncrementPosition> CPortfolioIncrementPositionPtr;

}  // namespace zavodurez
