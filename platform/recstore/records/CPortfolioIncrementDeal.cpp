#include "recstore/records/CPortfolioIncrementDeal.h"

namespace zavodurez {

ZW_RECORD_IMPL(CPortfolioIncrementDeal, ZW_CPortfolioIncrementDeal_FIELDS)

}  // namespace zavodurez
