/*
 * Recognises the three kinds of portfolio increment and merges them into a full portfolio record.
 * A listener can test a record with isPortfolioIncrementData, read its id and date to find the
 * portfolio it belongs to, and then apply it with setPortfolioIncrement. The concrete type is
 * found by dynamic casts, so an unrelated record falls through unharmed.
 */
#include "Dealcore/base/data/center/CPortfolioHelper.h"

#include "Dealcore/ZwConstants.h"
#include "recstore/records/CPortfolio.h"
#include "recstore/records/CPortfolioIncrement.h"
#include "recstore/records/CPortfolioIncrementDeal.h"
#include "recstore/records/CPortfolioIncrementPosition.h"
#include "recstore/records/KeyedList.h"

namespace zavodurez {
namespace CPortfolioHelper {

// The date in front keeps deals apart whose own keys repeat on another trading day.
std::string dealKey(const CDealDetail& deal) { return deal.m_strTradeDate + KEY_SPLITTER + deal.getKey(); }

bool isPortfolioIncrementData(const IDataPtr& data) {
    if (!data) return false;
    // Relies on the three type ids being consecutive: 653, 654 and 655 give offsets 0, 1 and 2,
    // and any other id falls outside.
    const int offset = data->getBaseId() - CPortfolioIncrement::TYPE_ID;
    return offset >= 0 && offset <= CPortfolioIncrementPosition::TYPE_ID - CPortfolioIncrement::TYPE_ID;
}

void getPortfolioIncrementInfo(const IDataPtr& data, int& portfolioId, std::string& portfolioDate) {
    if (auto figures = boost::dynamic_pointer_cast<CPortfolioIncrement>(data)) {
        portfolioId = figures->m_nPortfolioId;
        portfolioDate = figures->m_strPortfolioDate;
    } else if (auto deals = boost::dynamic_pointer_cast<CPortfolioIncrementDeal>(data)) {
        portfolioId = deals->m_nPortfolioId;
        portfolioDate = deals->m_strPortfolioDate;
    } else if (auto positions = boost::dynamic_pointer_cast<CPortfolioIncrementPosition>(data)) {
        portfolioId = positions->m_nPortfolioId;
        portfolioDate = positions->m_strPortfolioDate;
    } else {
        // Also reached for a null record. The date keeps the caller's old value, so test the id
        // before using it.
        portfolioId = -1;
    }
}

void setPortfolioIncrement(boost::shared_ptr<CPortfolio> portfolio, IDataPtr data) {
    if (!portfolio || !data) return;
    if (auto figures = boost::dynamic_pointer_cast<CPortfolioIncrement>(data)) {
        portfolio->m_nPortfolioId = figures->m_nPortfolioId;
        portfolio->m_strPortfolioDate = figures->m_strPortfolioDate;
        portfolio->m_nProductId = figures->m_nProductId;
        portfolio->m_dAmount = figures->m_dAmount;
        portfolio->m_eTradeType = figures->m_eTradeType;
        portfolio->m_eZwHedgeType = figures->m_eZwHedgeType;
        portfolio->m_nWorkflowId = figures->m_nWorkflowId;
        portfolio->m_nStartTime = figures->m_nStartTime;
        // An increment without text leaves the stored text in place, unlike the other figures,
        // which overwrite even with zero or empty values.
        if (!figures->m_strPortfolioText.empty()) portfolio->m_strPortfolioText = figures->m_strPortfolioText;
    } else if (auto deals = boost::dynamic_pointer_cast<CPortfolioIncrementDeal>(data)) {
        // Null entries are skipped. Deals not named in the increment stay, so increments add up
        // over time.
        for (const CDealDetailPtr& deal : deals->m_vecDeals)
            if (deal)
                keyedSet(portfolio->m_vecDealKeys, portfolio->m_vecDeals, dealKey(*deal), deal);
    } else if (auto positions = boost::dynamic_pointer_cast<CPortfolioIncrementPosition>(data)) {
        for (const CPositionDetailPtr& position : positions->m_vecPositions)
            if (position) keyedSet(portfolio->m_vecPositionKeys, portfolio->m_vecPositions, position->getKey(), position);
    }
}

}  // namespace CPortfolioHelper
}  // namespace zavodurez
