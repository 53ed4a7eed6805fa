// Records the calculator keeps for others: the traded figures of a task's order, the records a
// new fee record reprices, and the deal statistics.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <vector>

#include <boost/make_shared.hpp>

#include "Dealcore/base/calculator/EntryCheck.h"
#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/calculator/CalculatorInternal.h"
#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "Dealcore/base/data/rules/RecordNumbers.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/helpers/positions/CCombinePositionDetailHelper.h"
#include "Dealcore/base/data/helpers/deals/CDealDetailHelper.h"
#include "Dealcore/base/data/helpers/instruments/CInstrumentFeeHelper.h"
#include "Dealcore/base/data/helpers/orders/COrderDetailHelper.h"
#include "Dealcore/base/data/helpers/positions/CPositionDetailHelper.h"
#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/data/store/TypedRecords.h"
#include "recstore/records/CCombinePositionDetail.h"
#include "recstore/records/CCommissionRateDetail.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/CDealStatics.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/COrderInfo.h"
#include "recstore/records/COrderTag.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/CPriceData.h"
#include "recstore/records/CCalcInfo.h"

namespace zavodurez {

using namespace calc;

namespace {

const char* const FN_STATICS = "zavodurez::Calculator::updateDealStatics";

// "[<calculator address>] [<operation>] <text>" on the standard log at info level; through
// STATICS_LOG, which builds the text only when the level is on. Built in one buffer: the lines
// are written for every deal counted.
void writeStaticsLine(const void* self, const std::string& text) {
    // A pointer printed as 0x and sixteen digits makes 22 characters with the brackets, which
    // leaves room in the 32 bytes.
    char address[32];
    const int n = std::snprintf(address, sizeof address, "[%p] [", self);
    std::string line;
    // The extra 64 covers the text around the message: up to 22 characters for the address part,
    // 40 for the function name and 2 for the closing bracket and space. The line is then built
    // without growing the string.
    line.reserve(text.size() + 64);
    line.append(address, n > 0 ? static_cast<size_t>(n) : 0);
    line += FN_STATICS;
    line += "] ";
    line += text;
    utils::writeLog(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, line);
}

}  // namespace

// Uses `this`, so it works only inside member functions. The text expression is not evaluated when
// the level is off, so it must not carry side effects.
#define STATICS_LOG(textExpr)                                                                   \
    do {                                                                                       \
        if (::utils::logOn(::utils::LOGGER_STD, ::utils::LOG_LEVEL_INFO)) writeStaticsLine(this, textExpr); \
    } while (0)

// --- order info by deal ---

void Calculator::updateOrderByDeal(AccountPtr account, COrderInfoPtr info) {
    calc::EntryCheck entryCheck(account, __PRETTY_FUNCTION__);
    // Without the broker's order number nothing can be matched; the info keeps its figures.
    if (!account || !info || !info->m_orderTag || info->m_orderTag->m_strOrderSysID.empty()) return;
    const std::string& orderSysId = info->m_orderTag->m_strOrderSysID;
    double amount = 0.0;
    int volume = 0;
    CAccountData::Lock lock(account);
    // The order's deals from the store's index: a push costs what the order has dealt, not
    // what the account holds.
    std::vector<CDealDetailPtr> deals;
    account->getOrderDeals(orderSysId, deals);
    // Both figures are rebuilt from zero on each call and not added to what the info holds, so
    // repeated calls do not count a deal twice.
    for (const CDealDetailPtr& deal : deals) {
        amount += deal->m_dTradeAmount;
        volume += deal->m_nVolume;
    }
    // For these codes the deals on file can add up to less than the info's m_nBusinessNum. With
    // 300 dealt on file against 500, the amount is taken from the order record, while the deal
    // volume written below stays 300. If no order is found, the sum of the deals stands.
    if (isCodeOfKnownSecurityKind(info->m_strExchangeId, info->m_strInstrumentId) && volume < info->m_nBusinessNum)
        if (COrderDetailPtr order = COrderDetailHelper::getOrderDetailByZwTag(account, info->m_zwTag))
            amount = order->m_dTradeAmount;
    // An order with a number but no deals gets zeros here, unlike the early return above, which
    // writes nothing.
    info->m_dDealAmount = amount;
    info->m_nDealNum = volume;
}

// --- fee update ---

bool Calculator::updateFee(AccountPtr account, CInstrumentFeePtr fee) {
    calc::EntryCheck entryCheck(account, __PRETTY_FUNCTION__);
    // The instrument detail is required because market and code, by which all records below are
    // matched, come from it.
    if (!account || !fee || !fee->m_instrumentDetail) return false;
    const std::string market = fee->m_instrumentDetail->m_strExchangeID;
    const std::string code = fee->m_instrumentDetail->m_strInstrumentID;
    CAccountData::Lock lock(account);
    bool changed = false;

    std::map<std::string, COrderDetailPtr> orders;
    getTypedMap(account, orders);
    for (const auto& entry : orders) {
        const COrderDetailPtr& order = entry.second;
        // Completed orders are left alone, as are orders whose numbers are not usable, so neither
        // kind enters the frozen figures again.
        if (orderCompleted(*order) || !isSameMarket(order->m_strExchangeID, market) ||
            order->m_strInstrumentID != code || unusableOrderNumber(*order))
            continue;
        bool recomputed = false;
        // Only a figure that is still zero is filled in. An order that already has a frozen
        // commission or margin keeps it, even if the new fee would give another one.
        if (isZero(order->m_dFrozenCommission)) {
            COrderDetailHelper::calcFrozenCommission(*order, order->m_dFrozenCommission, fee);
            recomputed = true;
        }
        if (isZero(order->m_dFrozenMargin)) {
            COrderDetailHelper::calcFrozenMargin(*order, order->m_dFrozenMargin, account);
            recomputed = true;
        }
        if (!recomputed) continue;
        // Reached once an order was computed again, also when the figure came out as zero; both
        // cases count as a change for the recalculation at the end.
        account->updateData(order, false);
        changed = true;
    }

    for (const auto& entry : account->getMapData(CDealDetail::TYPE_ID)) {
        CDealDetailPtr deal = boost::dynamic_pointer_cast<CDealDetail>(entry.second);
        if (!deal || !isSameMarket(deal->m_strExchangeID, market) || deal->m_strInstrumentID != code) continue;
        // Kept because calcCommission writes straight into the deal. The exact comparison
        // afterwards means that a fee that yields the same commission neither updates the store
        // nor triggers the recalculation.
        const double before = deal->m_dComssion;
        CDealDetailHelper::calcCommission(deal, deal->m_dComssion, fee);
        if (deal->m_dComssion == before) continue;
        account->updateData(deal, false);
        changed = true;
    }

    // The margin rates kept on positions and combination legs are followed for futures accounts
    // only; for other kinds the work ends with orders and deals.
    if (brokerTypeOf(account->getAccountInfo()) == BROKER_TYPE_FUTURE) {
        CCalcInfoPtr calcInfo = account->getCalcInfo();
        for (const auto& entry : account->getMapDataRef(CPositionDetail::TYPE_ID)) {
            CPositionDetailPtr position = boost::dynamic_pointer_cast<CPositionDetail>(entry.second);
            // The market is not compared: a futures code names one contract.
            if (!position || position->m_nVolume <= 0 || position->m_strInstrumentID != code) continue;
            double byMoney = 0.0, byVolume = 0.0;
            CInstrumentFeeHelper::getMarginRateByMoney(fee, position->m_nDirection, position->m_nHedgeFlag, byMoney);
            CInstrumentFeeHelper::getMarginRateByVolume(fee, position->m_nDirection, position->m_nHedgeFlag, byVolume);
            // Two zero rates are taken as no rate given, and the position keeps the rates it has.
            if (isZero(byMoney) && isZero(byVolume)) continue;
            // Skipped only if both rates match. A position at 0.10 by money with a new rate of
            // 0.12 is refreshed even when its rate by volume is the same.
            if (isZero(byMoney - position->m_dMarginRateByMoney) && isZero(byVolume - position->m_dMarginRateByVolume))
                continue;
            position->m_dMarginRateByMoney = byMoney;
            position->m_dMarginRateByVolume = byVolume;
            // The rates must be on the position before this call, which works on the position
            // itself. The price pointer is empty since no quote came with the fee.
            CPositionDetailHelper::refresh(*position, CPriceDataPtr(), fee, calcInfo);
            changed = true;
        }
        for (const auto& entry : account->getMapData(CCombinePositionDetail::TYPE_ID)) {
            CCombinePositionDetailPtr leg = boost::dynamic_pointer_cast<CCombinePositionDetail>(entry.second);
            if (!leg || leg->m_nVolume <= 0 || leg->m_strInstrumentID != code) continue;
            // A margin is worked out for a pair, so a leg whose partner cannot be found is left as
            // it is.
            CCombinePositionDetailPtr other = CCombinePositionDetailHelper::getRefPosition(leg, account);
            if (!other) continue;
            // Either leg may be the one that matched the code. Sorting by m_nLegId hands
            // tryRefreshMargin leg 0 first in both cases, and its two flags then refer to the
            // right records.
            const CCombinePositionDetailPtr& first = leg->m_nLegId == 0 ? leg : other;
            const CCombinePositionDetailPtr& second = leg->m_nLegId == 0 ? other : leg;
            bool firstChanged = false, secondChanged = false;
            CCombinePositionDetailHelper::tryRefreshMargin(first, second, account, firstChanged, secondChanged);
            if (firstChanged) account->updateData(first, false);
            if (secondChanged) account->updateData(second, false);
        }
    }

    if (changed) {
        // The order matters: statistics follow the changed positions, the funds record is computed
        // next, and it is published last, so that what goes out already has the new figures.
        m_positionCalculator->updatePositionStatics(account, market, code, false);
        // The calculator installed in the core computes the funds record when there is one; this
        // object does it itself otherwise.
        CalculatorPtr installed = coreCalculator();
        if (installed)
            installed->calcAccountDetail(account);
        else
            calcAccountDetail(account);
        publishAccountDetail(account);
    }
    return changed;
}

// --- deal statistics ---

void Calculator::updateDealStatics(AccountPtr account, bool bookCloseToday) {
    calc::EntryCheck entryCheck(account, __PRETTY_FUNCTION__);
    if (!account) return;
    CAccountData::Lock lock(account);
    CAccountData::LiveRecords statics = account->getMapDataRef(CDealStatics::TYPE_ID);
    CAccountData::LiveRecords dealMap = account->getMapDataRef(CDealDetail::TYPE_ID);
    // The loop runs over a copy of the map, so changes to the live map cannot upset the iteration.
    // The copy shares the deal records, so the marks set while counting land on the stored deals.
    const RecordMap deals = *dealMap;
    for (const auto& entry : deals)
        if (CDealDetailPtr deal = boost::dynamic_pointer_cast<CDealDetail>(entry.second))
            updateDealStatics(account, *statics, deal, bookCloseToday);
}

// Counts a single deal: takes the lock, fetches the live statistics and leaves the work to the
// overload that is handed the map.
void Calculator::updateDealStatics(AccountPtr account, CDealDetailPtr deal, bool bookCloseToday) {
    calc::EntryCheck entryCheck(account, __PRETTY_FUNCTION__);
    if (!account) return;
    CAccountData::Lock lock(account);
    CAccountData::LiveRecords statics = account->getMapDataRef(CDealStatics::TYPE_ID);
    updateDealStatics(account, *statics, deal, bookCloseToday);
}

void Calculator::updateDealStatics(AccountPtr account, RecordMap& statics, CDealDetailPtr deal, bool bookCloseToday) {
    // A flag of -1 marks a deal that is already in the statistics. This makes repeated calls
    // harmless to the sums: after single deals were counted, the run over all deals adds only the
    // remaining ones.
    if (!account || !deal || deal->m_nStaticsFlag == -1) return;
    // This overload does not lock; the caller must hold the account's lock for as long as it uses
    // the map.
    account->assertHeld();
    // Set before any figure is touched, so the deal counts as taken on every return path below.
    deal->m_nStaticsFlag = -1;
    STATICS_LOG(deal->m_strBizNo + ", " + deal->m_strInstrumentID + ", " + std::to_string(deal->m_nDirection) + ", " +
                std::to_string(deal->m_nOffsetFlag) + ", " + std::to_string(deal->m_nVolume));
    const std::string key = CDealStatics::genKey(deal->m_accountInfo, deal->m_strExchangeID, deal->m_strInstrumentID,
                                                 deal->m_nDirection, deal->m_nOffsetFlag, deal->m_nHedgeFlag);
    // The index operator creates an empty slot for a new key; the block below fills it at its end.
    CDealStaticsPtr record = boost::dynamic_pointer_cast<CDealStatics>(statics[key]);
    if (!record) {
        record = boost::make_shared<CDealStatics>();
        record->m_accountInfo = deal->m_accountInfo;
        record->m_strExchangeID = deal->m_strExchangeID;
        record->m_strExchangeName = deal->m_strExchangeName;
        record->m_strInstrumentID = deal->m_strInstrumentID;
        record->m_strInstrumentName = deal->m_strInstrumentName;
        record->m_nDirection = deal->m_nDirection;
        record->m_nOffsetFlag = deal->m_nOffsetFlag;
        record->m_nHedgeFlag = deal->m_nHedgeFlag;
        // The sums start at zero explicitly because everything after this block adds to them.
        record->m_dAveragePrice = 0.0;
        record->m_nVolume = 0;
        record->m_dTradeAmount = 0.0;
        record->m_dCommission = 0.0;
        record->m_nDealCount = 0;
        record->m_nCloseVolume = 0;
        statics[key] = record;
    }
    CDealStatics& s = *record;
    // May be empty. The deal is still counted then, with a multiplier of 1 and without a
    // close-today part outside the SHFE branch.
    CInstrumentFeePtr fee = account->getInstrumentFee(deal->m_strExchangeID, deal->m_strInstrumentID);
    s.m_nVolume += deal->m_nVolume;
    STATICS_LOG("volume " + std::to_string(s.m_nVolume));
    const bool hgtDeal = brokerTypeOf(deal->m_accountInfo) == BROKER_TYPE_HGT;
    if (hgtDeal) {
        // Called before the exchange rate is read. Commission and amount enter the statistics
        // multiplied by it: an amount of 1000 at 0.9 adds 900. The deal's own amounts are not
        // converted.
        CDealDetailHelper::getDealRate(deal);
        s.m_dCommission += deal->m_dComssion * deal->m_dExchangeRate;
        s.m_dTradeAmount += deal->m_dTradeAmount * deal->m_dExchangeRate;
    } else {
        s.m_dCommission += deal->m_dComssion;
        s.m_dTradeAmount += deal->m_dTradeAmount;
    }
    s.m_nDealCount += 1;
    // Contract multiplier for the average price; 0 and INT_MAX are not accepted as multipliers and
    // leave it at 1. Two contracts with an amount of 70000 and a multiplier of 10 average 70000 /
    // 2 / 10 = 3500.
    int multiple = 1;
    if (fee && fee->m_instrumentDetail && fee->m_instrumentDetail->m_nVolumeMultiple != INT_MAX &&
        fee->m_instrumentDetail->m_nVolumeMultiple != 0)
        multiple = fee->m_instrumentDetail->m_nVolumeMultiple;
    if (brokerTypeOf(s.m_accountInfo) == BROKER_TYPE_HGT) multiple = 1;
    // A key whose deals add up to no volume has no average price.
    s.m_dAveragePrice = s.m_nVolume == 0 ? 0.0 : s.m_dTradeAmount / s.m_nVolume / multiple;
    // An opening deal is complete here. The rest works out how much of a closing deal closes what
    // was opened on the same statistics.
    if (deal->m_nOffsetFlag == OFFSET_OPEN) return;

    // A closing deal is set against the opening record of the other side: a sell that closes looks
    // for the buy that opened, with the same account, instrument and hedge flag.
    const std::string openKey =
        CDealStatics::genKey(deal->m_accountInfo, deal->m_strExchangeID, deal->m_strInstrumentID,
                             oppositeDirection(deal->m_nDirection), OFFSET_OPEN, deal->m_nHedgeFlag);
    // Looked up with find, since the index operator would leave an empty record under the opening
    // key.
    RecordMap::const_iterator opening = statics.find(openKey);
    CDealStaticsPtr open = opening == statics.end() ? CDealStaticsPtr()
                                                    : boost::dynamic_pointer_cast<CDealStatics>(opening->second);
    if (!open) return;
    if (isShfeMarket(deal->m_strExchangeID)) {
        // In this market the offset itself tells which part is closed, so nothing has to be
        // derived, and a close without the today offset leaves the opening record alone.
        if (deal->m_nOffsetFlag != OFFSET_CLOSE_TODAY) return;
        open->m_nCloseVolume += deal->m_nVolume;
        // Only the volume is booked on the deal here; its commission stays as it is.
        if (bookCloseToday) deal->m_nCloseTodayVolume = deal->m_nVolume;
        return;
    }
    // Without commission rates the close-today part cannot be told.
    if (!fee || !fee->m_commissionRate) return;
    STATICS_LOG("ref open volume " + std::to_string(open->m_nVolume) + " , ref close volume " +
                std::to_string(open->m_nCloseVolume));
    const CCommissionRateDetail& rates = *fee->m_commissionRate;
    int today = 0;
    // Chooses which holdings the deal is taken to close first. If closing costs at least as much
    // as closing today, by money or by volume, today's are used up first; one of the two is
    // enough, and rates within the tolerance count as equal. Older holdings go first only when the
    // close-today rate is higher on both.
    if (rates.m_dCloseRatioByMoney >= rates.m_dCloseTodayRatioByMoney - PRICE_TOLERANCE ||
        rates.m_dCloseRatioByVolume >= rates.m_dCloseTodayRatioByVolume - PRICE_TOLERANCE) {
        // What is left of the opened volume limits the part: with 5 opened, 2 of them already
        // closed and a deal of 4, 3 remain and today becomes 3.
        today = open->m_nVolume - open->m_nCloseVolume;
        if (today <= 0) return;
        today = std::min(today, deal->m_nVolume);
    } else {
        // Sums what the account still holds on the other side of this deal, with the same
        // instrument and hedge flag.
        int held = 0;
        for (const auto& entry : account->viewMapData(CPositionDetail::TYPE_ID)) {
            CPositionDetailPtr p = boost::dynamic_pointer_cast<CPositionDetail>(entry.second);
            if (p && p->m_nVolume > 0 && isSameMarket(p->m_strExchangeID, deal->m_strExchangeID) &&
                p->m_strInstrumentID == deal->m_strInstrumentID && p->m_nHedgeFlag == deal->m_nHedgeFlag &&
                p->m_nDirection != deal->m_nDirection)
                held += p->m_nVolume;
        }
        // Only the part of the deal beyond that holding counts as today's: a deal of 5 with 2 held
        // gives 3, and a deal of 2 with 5 held gives 0.
        today = std::max(deal->m_nVolume - held, 0);
    }
    if (today <= 0) return;
    // Lowers what later closing deals find left of this opening record, so the split depends on
    // the order in which deals are counted. It happens whether or not the caller wants the part
    // booked on the deal.
    open->m_nCloseVolume += today;
    if (!bookCloseToday) return;
    // Stored on the deal before its commission is computed again below.
    deal->m_nCloseTodayVolume = today;
    const double rate = hgtDeal ? deal->m_dExchangeRate : 1.0;
    // The commission added earlier is taken out and the new one put in, both at the same rate, so
    // the deal stays in the sum once: a total of 30 with 12 from this deal becomes 27 when its
    // commission is now 9.
    s.m_dCommission -= deal->m_dComssion * rate;
    CDealDetailHelper::calcCommission(deal, deal->m_dComssion, fee);
    s.m_dCommission += deal->m_dComssion * rate;
}

}  // namespace zavodurez
