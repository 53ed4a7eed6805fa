#pragma once
// CPortfolioIncrementPosition: the positions of a portfolio that changed, published to the host.
// Plain record; callers sharing one hold IData::Lock.
#include <string>
#include <vector>

#include "recstore/Record.h"
#include "recstore/records/CPositionDetail.h"

namespace zavodurez {

#define ZW_CPortfolioIncrementPosition_FIELDS(F)       \
    F(int, m_nPortfolioId)                             \
    F(int, m_nProductId)                               \
    F(std::string, m_strPortfolioDate)                 \
    F(std::vector<CPositionDetailPtr>, m_vecPositions)

class CPortfolioIncrementPosition : public IData {
    ZW_RECORD(CPortfolioIncrementPosition, IData, 655, -1, ZW_CPortfolioIncrementPosition_FIELDS)
};
typedef boost::shared_ptr<CPortfolioIncrementPosition> CPortfolioIncrementPositionPtr;

}  // namespace zavodurez
