// Stock-option volumes: the covered-stock record of a security, and what the funds open.
#include <algorithm>
#include <cmath>
#include <string>

#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/calculator/VolumeRules.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/helpers/instruments/StockOptionFeeDataHelper.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CCoveredStockPosition.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/CInstrumentFee.h"

namespace zavodurez {

using namespace volumes;

CCoveredStockPositionPtr Calculator::getCoveredPosition(AccountPtr account, const std::string& market,
                                                        const std::string& code) {
    if (!account) return CCoveredStockPositionPtr();
    for (const IDataPtr& record : account->getVector(CCoveredStockPosition::TYPE_ID)) {
        CCoveredStockPositionPtr covered = boost::dynamic_pointer_cast<CCoveredStockPosition>(record);
        if (covered && isSameMarket(covered->m_strExchangeID, market) && covered->m_strInstrumentID == code)
            return covered;
    }
    return CCoveredStockPositionPtr();
}

namespace {

// The option's fee record and its contract unit (underlying units per contract, truncated);
// empty when the account has no fee record with an instrument for it.
CInstrumentFeePtr optionFee(CAccountData& account, const std::string& market, const std::string& code, int& unit) {
    CInstrumentFeePtr fee = account.getInstrumentFee(market, code);
    if (!fee || !fee->m_instrumentDetail) return CInstrumentFeePtr();
    unit = truncToInt32(fee->m_instrumentDetail->m_dContractUnit);
    return fee;
}

// Contracts the account's funds pay for at `cost` each; the volume is left alone without a funds
// record or for a cost of nothing.
void contractsPaidFor(CAccountData& account, double cost, int64_t& volume) {
    CAccountDetailPtr detail = account.getAccountDetail();
    if (!detail || isZero(cost)) return;
    volume = truncToInt64(detail->m_dAvailable / cost);
}

}  // namespace

void Calculator::getEnableVolume4BuyOpen_StockOption(int64_t& volume, double price, AccountPtr account,
                                                     const std::string& market, const std::string& code) {
    int unit = 0;
    CInstrumentFeePtr fee = account ? optionFee(*account, market, code, unit) : CInstrumentFeePtr();
    if (fee) contractsPaidFor(*account, unit * price + StockOptionFeeDataHelper::getUnitFee(fee), volume);
}

void Calculator::getEnableVolume4SellOpen_StockOption(int64_t& volume, double price, AccountPtr account,
                                                      const std::string& market, const std::string& code) {
    int unit = 0;
    CInstrumentFeePtr fee = account ? optionFee(*account, market, code, unit) : CInstrumentFeePtr();
    if (!fee || !fee->m_optionRate) return;
    const double margin = (1.0 + fee->m_optionRate->m_dMarginMarkup) * fee->m_instrumentDetail->m_dOptionMargin;
    contractsPaidFor(*account, margin + unit * price + StockOptionFeeDataHelper::getUnitFee(fee), volume);
}

void Calculator::getEnableVolume4CoveredOpen_StockOption(int64_t& volume, double price, AccountPtr account,
                                                         const std::string& market, const std::string& code) {
    int unit = 0;
    CInstrumentFeePtr fee = account ? optionFee(*account, market, code, unit) : CInstrumentFeePtr();
    if (!fee) return;
    contractsPaidFor(*account, unit * price + StockOptionFeeDataHelper::getUnitFee(fee), volume);
    // Covered writing is bounded by the underlying shares locked for it, whatever the funds allow.
    const CInstrumentDetail& option = *fee->m_instrumentDetail;
    CCoveredStockPositionPtr covered;
    account->getTypedData(
        CCoveredStockPosition::genKey(account->getAccountInfo(), option.m_strUnderlyingMarket, option.m_strUnderlyingCode),
        covered);
    if (covered && unit != 0) volume = std::min<int64_t>(volume, covered->m_nCanUnlockVolume / unit);
}

}  // namespace zavodurez
