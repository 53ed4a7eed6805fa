// Quotes: positions and contracts of the quoted instruments follow the prices, and the funds
// record follows the positions.
#include <boost/format.hpp>

#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/calculator/CalculatorInternal.h"
#include "Dealcore/base/calculator/MarketRecords.h"
#include "Dealcore/base/calculator/compacts/CompactsCalculator.h"
#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/helpers/CAccountDetailHelper.h"
#include "Dealcore/base/data/helpers/CPositionDetailHelper.h"
#include "Dealcore/base/data/helpers/CStkCompactsHelper.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CCalcInfo.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/CPriceData.h"
#include "recstore/records/CStkCompacts.h"

namespace zavodurez {

using namespace calc;

namespace {

const char* const FN_BATCH = "zavodurez::Calculator::updatePrice";

// The store's positions of the quote's instrument that have a side, in key order.
std::vector<CPositionDetailPtr> quotedPositions(CAccountData& account, const CPriceData& price) {
    std::vector<IDataPtr> records;
    instrumentPositions(account, price.m_strExchangeID, price.m_strInstrumentID, records);
    std::vector<CPositionDetailPtr> positions;
    positions.reserve(records.size());
    for (const IDataPtr& record : records) {
        CPositionDetailPtr position = boost::dynamic_pointer_cast<CPositionDetail>(record);
        if (position && position->m_nDirection > 0) positions.push_back(position);
    }
    return positions;
}

}  // namespace

void Calculator::updatePrice(AccountPtr account, CPriceDataPtr price) {
    if (!account) return;
    CAccountData::Lock lock(account);
    if (!account->initialized()) return;
    doUpdatePrice(account, price);
    if (price) account->noteQuoted(price->m_strExchangeID, price->m_strInstrumentID);
    calcAccountDetail(account);
}

void Calculator::updatePrice(AccountPtr account, const PriceMap& prices) {
    if (!account) return;
    CAccountData::Lock lock(account);
    if (!account->initialized()) return;
    CAccountDetailPtr detail = getAccountDetail(account);
    const bool compare = account->getPriceUpdateInterval() != CAccountData::PRICE_UPDATE_OFF;
    CAccountDetailPtr before = compare ? copyOf(detail) : CAccountDetailPtr();
    revalueBatch(account, detail, prices);
    m_positionCalculator->updatePositionStatics(account, prices);
    m_compactsCalculator->updatePrice(account, prices);
    // Positions, statistics and contracts of each quoted instrument were revalued in place.
    for (const auto& entry : prices) account->noteQuoted(entry.first.first, entry.first.second);
    if (!detail) return;
    recalcAccountDetail(account, detail, 0.0, 0.0);
    detail->m_dNetValue = detail->m_dLongValue - detail->m_dShortValue;
    if (compare) CAccountDetailHelper::testLogAccountDetail(FN_BATCH, before, detail);
}

void Calculator::revalueBatch(const AccountPtr& account, const CAccountDetailPtr& detail, const PriceMap& prices) {
    CCalcInfoPtr calcInfo = account->getCalcInfo();
    for (const auto& entry : prices) {
        if (!entry.second) continue;
        const CPriceDataPtr& price = entry.second;
        const std::vector<CPositionDetailPtr> positions = quotedPositions(*account, *price);
        if (positions.empty()) continue;
        CInstrumentFeePtr fee = account->getInstrumentFee(price->m_strExchangeID, price->m_strInstrumentID);
        for (const CPositionDetailPtr& position : positions) {
            PositionFigures before, after;
            calcSinglePosition(before.profit, before.value, before.margin, before.closeProfit, position);
            CPositionDetailHelper::refreshByPrice(*position, price, fee, calcInfo);
            calcSinglePosition(after.profit, after.value, after.margin, after.closeProfit, position);
            if (detail) applyPositionChange(*detail, before, after, *position);
        }
    }
}

void Calculator::doUpdatePrice(AccountPtr account, CPriceDataPtr price) {
    if (!account || !price) return;
    const std::vector<CPositionDetailPtr> positions = quotedPositions(*account, *price);
    if (!positions.empty()) {
        CInstrumentFeePtr fee = account->getInstrumentFee(price->m_strExchangeID, price->m_strInstrumentID);
        CCalcInfoPtr calcInfo = account->getCalcInfo();
        for (const CPositionDetailPtr& position : positions)
            CPositionDetailHelper::refreshByPrice(*position, price, fee, calcInfo);
        YV_LOG_ERROR(boost::format("updatePositionStatics begin"));
        m_positionCalculator->updatePositionStatics(account, price->m_strExchangeID, price->m_strInstrumentID, false);
        YV_LOG_ERROR(boost::format("updatePositionStatics end"));
    }
    doUpdateCompactPrice(account, price);
}

void Calculator::doUpdateCompactPrice(AccountPtr account, CPriceDataPtr price) {
    if (!account || !price) return;
    for (const auto& entry : account->viewMapData(CStkCompacts::TYPE_ID)) {
        CStkCompactsPtr compact = boost::dynamic_pointer_cast<CStkCompacts>(entry.second);
        if (!compact || !isSameMarket(compact->m_strExchangeID, price->m_strExchangeID) ||
            compact->m_strInstrumentID != price->m_strInstrumentID || isClosedCompact(compact))
            continue;
        compact->m_dLastPrice = CompactsCalculator::compactPrice(*price);
    }
}

}  // namespace zavodurez
