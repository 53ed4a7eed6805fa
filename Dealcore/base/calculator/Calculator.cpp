#include "Dealcore/base/calculator/Calculator.h"

#include <vector>

#include <boost/make_shared.hpp>

#include "Dealcore/base/calculator/PositionCalculator.h"
#include "Dealcore/base/data/AccountData.h"
#include "Dealcore/base/data/CPositionDetailHelper.h"
#include "Dealcore/base/data/MarketPredicates.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CCalcInfo.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/CPriceData.h"

namespace zavodurez {

namespace {

// Elementary operations a compound futures operation is answered by.
std::vector<int> partsOf(int operation) {
    switch (operation) {
        case 6:
        case 7:
            return {2, 1};
        case 8:
        case 9:
            return {5, 4};
        case 10:
        case 11:
            return {2, 1, 3};
        case 12:
        case 13:
            return {5, 4, 0};
        default:
            return {};
    }
}

bool isElementaryOperation(int operation) {
    return (operation >= 0 && operation <= 5) || (operation >= 18 && operation <= 41);
}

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

int64_t Calculator::getCanOrderVolume(AccountPtr account, std::string market, std::string code, int operation,
                                      int hedgeFlag, double price) {
    if (isNeeqMarket(market)) return getCanOrderVolume_new3Board(account, market, code, operation, hedgeFlag, price);
    if (!account) return NO_VOLUME;
    CAccountData::Lock lock(account);
    int direction = 0, offsetFlag = 0;
    if (isElementaryOperation(operation))
        return getOpVolume(account, market, code, operation, hedgeFlag, direction, offsetFlag, price, NO_VOLUME,
                           false);
    bool anyFigure = false;
    int64_t sum = 0;
    for (int part : partsOf(operation)) {
        int64_t v = getOpVolume(account, market, code, part, hedgeFlag, direction, offsetFlag, price, NO_VOLUME, false);
        if (v == NO_VOLUME) continue;
        anyFigure = true;
        sum += v;
    }
    return anyFigure ? sum : NO_VOLUME;
}

int64_t Calculator::getCanOrderVolume_new3Board(AccountPtr account, std::string market, std::string code,
                                                int operation, int hedgeFlag, double price) {
    return NO_VOLUME;
}

int64_t Calculator::getOpVolume(AccountPtr account, std::string market, std::string code, int operation,
                                int hedgeFlag, int& direction, int& offsetFlag, double price, int64_t volumeLimit,
                                bool furtherLimits) {
    return NO_VOLUME;
}

std::map<int, int64_t> Calculator::splitOrderVolume(AccountPtr account, std::string market, std::string code,
                                                    int operation, int hedgeFlag, double price, int64_t volume) {
    std::map<int, int64_t> parts;
    parts[operation] = volume;
    return parts;
}

int Calculator::oppositeDirection(int direction) {
    if (direction == ENTRUST_BUY) return ENTRUST_SELL;
    if (direction == ENTRUST_SELL) return ENTRUST_BUY;
    return -1;
}

}  // namespace zavodurez
