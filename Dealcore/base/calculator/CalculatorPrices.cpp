// Quotes: positions and contracts of the quoted instruments follow the prices, and the funds
// record follows the positions.
#include <boost/format.hpp>

#include "Dealcore/base/calculator/EntryCheck.h"
#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/calculator/CalculatorInternal.h"
#include "Dealcore/base/calculator/MarketRecords.h"
#include "Dealcore/base/calculator/compacts/CompactsCalculator.h"
#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "Dealcore/base/data/rules/RecordNumbers.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/helpers/positions/CPositionDetailHelper.h"
#include "Dealcore/base/data/helpers/credit/CStkCompactsHelper.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CCalcInfo.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/CPriceData.h"
#include "recstore/records/CStkCompacts.h"

namespace zavodurez {

using namespace calc;

namespace {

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

// A quote with a price no market produces enters no figure, whoever hands it over (the store
// drops it before it comes here; hosts and sub-accounts call in directly): one line, left out.
bool leftOutQuote(CAccountData& account, const CPriceData& price) {
    const char* field = brokenQuotePrice(price);
    if (!field) return false;
    YV_LOG_WARN(boost::format("zavodurez::Calculator::updatePrice : %1% quote %2% %3% dropped, %4% not usable") %
                accountDisplayID(account.getAccountInfo()) % price.m_strExchangeID % price.m_strInstrumentID % field);
    return true;
}

}  // namespace

void Calculator::updatePrice(AccountPtr account, CPriceDataPtr price) {
    calc::EntryCheck entryCheck(account, __PRETTY_FUNCTION__);
    if (!account) return;
    CAccountData::Lock lock(account);
    if (!account->initialized()) return;
    if (price && leftOutQuote(*account, *price)) return;
    if (price) {
        CAccountData::QuoteEdit edit(account, price->m_strExchangeID, price->m_strInstrumentID);
        doUpdatePrice(account, price);
    }
    calcAccountDetail(account);
}

void Calculator::updatePrice(AccountPtr account, const PriceMap& batch) {
    calc::EntryCheck entryCheck(account, __PRETTY_FUNCTION__);
    if (!account) return;
    CAccountData::Lock lock(account);
    if (!account->initialized()) return;
    // The batch is copied only when one of its quotes is left out.
    PriceMap usable;
    bool leftOut = false;
    for (const auto& entry : batch) {
        if (!entry.second || !leftOutQuote(*account, *entry.second)) continue;
        if (!leftOut) usable = batch;
        leftOut = true;
        usable.erase(entry.first);
    }
    const PriceMap& prices = leftOut ? usable : batch;
    if (leftOut && prices.empty()) return;
    // The position engine revalues the quoted holdings and their statistics, the contract
    // engine the quoted contracts, in one edit that tells the store once per instrument; the
    // funds record is then recomputed from the store's sums.
    {
        CAccountData::QuoteEdit edit(account, prices);
        m_positionCalculator->updatePositionStatics(account, prices);
        m_compactsCalculator->updatePrice(account, prices);
    }
    calcAccountDetail(account);
}

void Calculator::doUpdatePrice(AccountPtr account, CPriceDataPtr price) {
    if (!account || !price) return;
    const std::vector<CPositionDetailPtr> positions = quotedPositions(*account, *price);
    if (!positions.empty()) {
        CInstrumentFeePtr fee = account->getInstrumentFee(price->m_strExchangeID, price->m_strInstrumentID);
        CCalcInfoPtr calcInfo = account->getCalcInfo();
        for (const CPositionDetailPtr& position : positions)
            CPositionDetailHelper::refreshByPrice(*position, price, fee, calcInfo);
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_DEBUG, "updatePositionStatics begin");
        m_positionCalculator->updatePositionStatics(account, price->m_strExchangeID, price->m_strInstrumentID, false);
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_DEBUG, "updatePositionStatics end");
    }
    doUpdateCompactPrice(account, price);
}

void Calculator::doUpdateCompactPrice(AccountPtr account, CPriceDataPtr price) {
    if (!account || !price) return;
    std::vector<IDataPtr> quoted;
    account->fundsSums().find(CStkCompacts::TYPE_ID, price->m_strExchangeID, price->m_strInstrumentID, quoted);
    for (const IDataPtr& record : quoted) {
        CStkCompactsPtr compact = boost::dynamic_pointer_cast<CStkCompacts>(record);
        if (!compact || !isSameMarket(compact->m_strExchangeID, price->m_strExchangeID) ||
            compact->m_strInstrumentID != price->m_strInstrumentID || isClosedCompact(compact))
            continue;
        compact->m_dLastPrice = CompactsCalculator::compactPrice(*price);
    }
}

}  // namespace zavodurez
