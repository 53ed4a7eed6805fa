// Stock-option volumes: the covered-stock record of a security, and what the funds open.
#include <string>

#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/data/AccountData.h"
#include "recstore/records/CCoveredStockPosition.h"

namespace zavodurez {

CCoveredStockPositionPtr Calculator::getCoveredPosition(AccountPtr account, const std::string& market,
                                                        const std::string& code) {
    if (!account) return CCoveredStockPositionPtr();
    for (const IDataPtr& record : account->getVector(CCoveredStockPosition::TYPE_ID)) {
        CCoveredStockPositionPtr covered = boost::dynamic_pointer_cast<CCoveredStockPosition>(record);
        if (covered && covered->m_strExchangeID == market && covered->m_strInstrumentID == code) return covered;
    }
    return CCoveredStockPositionPtr();
}

// The opening volumes need the commission per option contract, which the option fee helpers do
// not offer yet: until then the volume keeps the caller's value, as without a fee record.
void Calculator::getEnableVolume4BuyOpen_StockOption(int64_t&, double, AccountPtr, const std::string&,
                                                     const std::string&) {}
void Calculator::getEnableVolume4SellOpen_StockOption(int64_t&, double, AccountPtr, const std::string&,
                                                      const std::string&) {}
void Calculator::getEnableVolume4CoveredOpen_StockOption(int64_t&, double, AccountPtr, const std::string&,
                                                         const std::string&) {}

}  // namespace zavodurez
