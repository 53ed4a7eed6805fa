#pragma once
// CPortfolio: one portfolio of an instruction: its applied deals and current positions (each a
// key list in ascending order with the records beside it, see KeyedList.h), the running amount (a
// sum, so it starts at 0) and the identity of the instruction. Persisted whole. Plain record;
// callers sharing one hold IData::Lock.
// Key: m_strPortfolioDate ____ m_nPortfolioId.
#include <string>
#include <vector>

#include "recstore/Record.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/KeyedList.h"

namespace zavodurez {

// The figures a portfolio shares with its increments, and the identity of the increments.
#define ZW_PORTFOLIO_FIGURES(F)        \
    F(double, m_dAmount, 0.0)          \
    F(int, m_nProductId)               \
    F(int, m_eTradeType)               \
    F(std::string, m_strPortfolioDate) \
    F(int, m_eZwHedgeType)             \
    F(int, m_nWorkflowId)              \
    F(int, m_nStartTime)               \
    F(std::string, m_strPortfolioText)

#define ZW_PORTFOLIO_IDENTITY(F)       \
    F(int, m_nPortfolioId)             \
    F(int, m_nProductId)               \
    F(std::string, m_strPortfolioDate)

#define ZW_CPortfolio_FIELDS(F)                        \
    F(int, m_nPortfolioId)                             \
    F(std::vector<std::string>, m_vecDealKeys)         \
    F(std::vector<CDealDetailPtr>, m_vecDeals)         \
    F(std::vector<std::string>, m_vecPositionKeys)     \
    F(std::vector<CPositionDetailPtr>, m_vecPositions) \
    ZW_PORTFOLIO_FIGURES(F)

class CPortfolio : public IData {
    ZW_RECORD(CPortfolio, IData, 20045, -1, ZW_CPortfolio_FIELDS)
public:
    std::string getKey() const override;
    static std::string genKey(const std::string& portfolioDate, int portfolioId);
};
typedef boost::shared_ptr<CPortfolio> CPortfolioPtr;

}  // namespace zavodurez
