#pragma once
// Reading and applying the portfolio increment records (653 figures, 654 deals, 655 positions)
// that the portfolio manager sends; for the listeners that keep a portfolio record of their own.
#include <string>

#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"
#include "recstore/IData.h"

namespace zavodurez {

class CDealDetail;
class CPortfolio;

namespace CPortfolioHelper {

// Key of a deal in a portfolio's deal map: its trade date, the separator, its key.
DEALCORE_EXPORT std::string dealKey(const CDealDetail& deal);

DEALCORE_EXPORT bool isPortfolioIncrementData(const IDataPtr& data);
// The increment's portfolio id and date; for any other record the id is -1 and the date unchanged.
DEALCORE_EXPORT void getPortfolioIncrementInfo(const IDataPtr& data, int& portfolioId, std::string& portfolioDate);
// Figures are copied (the text only when set), deals and positions stored under their keys
// replacing what was there; positions are never removed this way.
DEALCORE_EXPORT void setPortfolioIncrement(boost::shared_ptr<CPortfolio> portfolio, IDataPtr data);

}  // namespace CPortfolioHelper
}  // namespace zavodurez
