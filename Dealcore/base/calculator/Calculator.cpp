#include "Dealcore/base/calculator/Calculator.h"

#include <vector>

#include <boost/make_shared.hpp>

#include "Dealcore/base/calculator/PositionCalculator.h"
#include "Dealcore/base/data/AccountData.h"
#include "Dealcore/base/data/CPositionDetailHelper.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CCalcInfo.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/CPriceData.h"

namespace zavodurez {

namespace {

// Revalues, in place, the store's entries of the quote's instrument. The caller holds the
// store lock, which guards the entries.
void revaluePositions(CAccountData& account, const CPriceDataPtr& price) {
    if (!price) return;
    CInstrumentFeePtr fee;
    CCalcInfoPtr calcInfo;
    bool fetched = false;
    for (const IDataPtr& record : account.getVector(CPositionDetail::TYPE_ID)) {
        CPositionDetailPtr position = boost::dynamic_pointer_cast<CPositionDetail>(record);
        if (!position || position->m_strExchangeID != price->m_strExchangeID ||
            position->m_strInstrumentID != price->m_strInstrumentID)
            continue;
        if (!fetched) {
            fee = account.getInstrumentFee(price->m_strExchangeID, price->m_strInstrumentID);
            calcInfo = account.getCalcInfo();
        }
        CPositionDetailHelper::refreshByPrice(*position, price, fee, calcInfo);
        fetched = true;
    }
}

}  // namespace

Calculator::Calculator() : m_positionCalculator(new PositionCalculator()) {}

void Calculator::calcAccountDetail(AccountPtr account) {
    if (!account) return;
    CAccountData::Lock lock(account);
    CAccountDetailPtr current = account->getAccountDetail();
    CAccountDetailPtr detail;
    if (current) {
        IData::Lock recordLock(current);
        detail = boost::dynamic_pointer_cast<CAccountDetail>(current->copy());
    }
    if (!detail) {
        detail = boost::make_shared<CAccountDetail>();
        detail->m_accountInfo = account->getAccountInfo();
    }
    account->updateData(detail);
}

void Calculator::updatePositionStatics(AccountPtr account, std::string market, std::string code, bool apply) {
    m_positionCalculator->updatePositionStatics(account, market, code, apply);
}

void Calculator::updatePrice(AccountPtr account, boost::shared_ptr<CPriceData> price) {
    if (!account) return;
    CAccountData::Lock lock(account);
    if (!account->initialized()) return;
    revaluePositions(*account, price);
    calcAccountDetail(account);
}

void Calculator::updatePrice(AccountPtr account, const PriceMap& prices) {
    if (!account) return;
    CAccountData::Lock lock(account);
    if (!account->initialized()) return;
    for (const auto& entry : prices) revaluePositions(*account, entry.second);
    calcAccountDetail(account);
}

}  // namespace zavodurez
