#include "recstore/records/CPortfolioIncrementPosition.h"

namespace zavodurez {

ZW_RECORD_IMPL(CPortfolioIncrementPosition, ZW_CPortfolioIncrementPosition_FIELDS)

}  // namespace zavodurez
