// Pledge deals: a pledge in credits the market's standard-bond holding with the bonds' worth and
// records the pledge; a pledge out takes the standard bonds back off (releasing what its order
// froze), frees the bonds and lowers the record. Changed holdings enter `changed`; the deal road
// files them. Pledge records are filed here.
#include <algorithm>

#include <boost/make_shared.hpp>

#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "Dealcore/base/calculator/positions/PositionRules.h"
#include "Dealcore/base/calculator/positions/PositionStockRules.h"
#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "Dealcore/base/data/helpers/orders/CStkDataHelper.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/StockQueryPledgeResp.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

namespace {

// Applies a pledge deal to two kinds of count that must not be mixed: the bond's holding and the
// pledge record count bonds, the standard-bond holding counts bonds times the pledge rate.
// updatePositionByStkPledgeDeal changes the holdings it is given and passes a first pledge in to
// updatePositionByStkopenPledgeDeal, which builds the missing standard-bond holding. Both leave
// their holdings in `changed` together with the state before the change, and both end in
// updatePledge. The account's lock must be held throughout.
typedef boost::shared_ptr<CPositionDetail> HoldingPtr;

// Empty unless the record is a holding of that market and code, so callers can search and cast in
// one step.
HoldingPtr holdingOf(const IDataPtr& record, const std::string& market, const std::string& code) {
    HoldingPtr h = boost::dynamic_pointer_cast<CPositionDetail>(record);
    return h && isSameMarket(h->m_strExchangeID, market) && h->m_strInstrumentID == code ? h : HoldingPtr();
}

// Must be taken before the holding is altered, since the holding is changed in place and its
// former state would be lost.
HoldingPtr snapshotOf(const HoldingPtr& holding) { return boost::dynamic_pointer_cast<CPositionDetail>(holding->copy()); }

// The host's rate of the bond, 1.0 without one; a given rate (0 included) is used as it is.
double bondRate(const boost::shared_ptr<CAccountData>& store, const std::string& market, const std::string& bond) {
    boost::shared_ptr<CPledgeRateInfo> r = positions::pledgeRateRecord(store, market, bond);
    if (!r) return 1.0;
    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_DEBUG, "pledge_rate %d", saturateToInt32(r->m_dPledgeRate, 0));
    return r->m_dPledgeRate;
}

// 200 bonds at a rate of 0.75 are worth 150 standard bonds.
int standardBonds(int volume, double rate) { return saturateToInt32(volume * rate, 0); }

// The rate the deal's order froze its standard bonds at, unset when the store has no such order.
double frozenRate(const boost::shared_ptr<CAccountData>& store, const CDealDetail& deal) {
    // A deal without an order number cannot be tied to an order; the caller then falls back to the
    // host's rate.
    if (!store || deal.m_strOrderSysID.empty()) return INVALID_DOUBLE;
    boost::shared_ptr<COrderDetail> order = store->getOrderById(deal.m_strOrderSysID);
    return order && order->m_nOffsetFlag == OFFSET_PLEDGE_OUT ? order->m_dPledgeRate : INVALID_DOUBLE;
}

}  // namespace

// Returns the deal's volume in bonds when the deal was applied and 0 when it was not. An offset
// other than a pledge in is handled as a pledge out.
int PositionCalculator::updatePositionByStkPledgeDeal(const PositionMap& positions, DealPtr deal, PricePtr price, FeePtr fee,
                                                      CalcInfoPtr calcInfo, double&, double&, ChangedPositions& changed,
                                                      AccountPtr account) {
    if (!deal) return 0;
    if (account) account->assertHeld();
    const CDealDetail& d = *deal;
    const std::string& market = d.m_strExchangeID;
    const std::string standard = DataHelper::getPledgeLoanRepurchaseImpawnCode(market, 0);
    const int volume = d.m_nVolume;

    if (d.m_nOffsetFlag == OFFSET_PLEDGE_IN) {
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_DEBUG, "updatepledgeBystand %s market %s", standard.c_str(),
                  market.c_str());
        HoldingPtr holding;
        // The search assigns on every step, so after a pass without a match holding is empty
        // again.
        for (const auto& entry : positions)
            if ((holding = holdingOf(entry.second, market, standard))) break;
        // That method also updates the pledge record, so returning at once keeps the pledge from
        // being counted twice.
        if (!holding) return updatePositionByStkopenPledgeDeal(deal, calcInfo, price, fee, changed);
        HoldingPtr snapshot = snapshotOf(holding);
        const std::string bond = positions::bondOfPledgeCode(account, market, d.m_strInstrumentID);
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_DEBUG, "updatepledgeByin before%s", bond.c_str());
        const int n = standardBonds(volume, bondRate(account, market, bond));
        // New standard bonds are usable at once, so both counters rise alike: with 150 more, 1000
        // held and 600 usable become 1150 and 750. The pledged bond's own holding is not touched
        // here; its order has already frozen it.
        holding->m_nVolume = positions::countOf(holding->m_nVolume) + n;
        holding->m_nCanUseVolume = positions::countOf(holding->m_nCanUseVolume) + n;
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "updatepledgeBystandNum %d  %d code%s", holding->m_nVolume,
                  holding->m_nCanUseVolume, holding->m_strInstrumentID.c_str());
        changed.insert(std::make_pair(holding, snapshot));
        // The record gets the deal's volume in bonds, not the converted number n.
        if (!bond.empty()) updatePledge(account, holding->m_strExchangeID, bond, volume, OFFSET_PLEDGE_IN);
        return volume;
    }

    const std::string bond = DataHelper::getCodeByPledgeCode(market, d.m_strInstrumentID, account);
    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "position updatepledgeByStkDeal %s,%s", standard.c_str(),
              bond.c_str());
    // The first standard-bond and the first bond holding, one change each.
    HoldingPtr standardHolding;
    HoldingPtr bondHolding;
    for (const auto& entry : positions) {
        // When this record is not the standard bond, the assignment leaves standardHolding empty
        // and the same record is then tried as the bond.
        if (!standardHolding && (standardHolding = holdingOf(entry.second, market, standard))) {
            HoldingPtr snapshot = snapshotOf(standardHolding);
            const double kept = frozenRate(account, d);
            // The order's own rate comes first so that the deal takes off what the order froze. If
            // 100 bonds were frozen at 0.75 and the host's rate has since moved to 0.5, the deal
            // still removes 75, not 50.
            const int n = standardBonds(volume, isUsableAmount(kept) ? kept
                                                                     : bondRate(account, market,
                                                                                positions::bondOfPledgeCode(
                                                                                    account, market, d.m_strInstrumentID)));
            // The order froze these standard bonds: the deal takes them out of the frozen part.
            standardHolding->m_nVolume = positions::countOf(standardHolding->m_nVolume) - n;
            // The usable count stays, because the order already lowered it: 1000 held with 925
            // usable and 75 frozen becomes 925 held, 925 usable and 0 frozen.
            standardHolding->m_nFrozenVolume = positions::countOf(standardHolding->m_nFrozenVolume) - n;
            changed.insert(std::make_pair(standardHolding, snapshot));
        } else if (!bondHolding && !bond.empty() && (bondHolding = holdingOf(entry.second, market, bond))) {
            HoldingPtr snapshot = snapshotOf(bondHolding);
            // The bonds were in the account all along, so their total stays and the volume only
            // moves from frozen to usable. It is counted in bonds, without the rate.
            bondHolding->m_nCanUseVolume = positions::countOf(bondHolding->m_nCanUseVolume) + volume;
            bondHolding->m_nFrozenVolume = positions::countOf(bondHolding->m_nFrozenVolume) - volume;
            changed.insert(std::make_pair(bondHolding, snapshot));
        }
        if (standardHolding && bondHolding) break;
    }
    // The pledge record is lowered only when both holdings were found.
    if (!standardHolding || !bondHolding) return 0;
    updatePledge(account, market, bond, volume, OFFSET_PLEDGE_OUT);
    return volume;
}

// Builds the market's first standard-bond holding from the deal alone. The holding is not filed
// here but handed over in `changed`.
int PositionCalculator::updatePositionByStkopenPledgeDeal(DealPtr deal, CalcInfoPtr, PricePtr, FeePtr,
                                                          ChangedPositions& changed) {
    if (!deal) return 0;
    const CDealDetail& d = *deal;
    const std::string& market = d.m_strExchangeID;
    // Without a registered store no look-up answers: no bond code, rate 1.0.
    boost::shared_ptr<CAccountData> store = positions::dealStore(deal);
    HoldingPtr holding = boost::make_shared<CPositionDetail>();
    holding->m_accountInfo = d.m_accountInfo;
    holding->m_orderTag = d.m_orderTag;
    const std::string bond = positions::bondOfPledgeCode(store, market, d.m_strInstrumentID);
    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "updatepledgeByin before%s", bond.c_str());
    // Unlike a later pledge in, which uses a rate of 0 as given, this one replaces it.
    double rate = bondRate(store, market, bond);
    // A first holding is never made empty by a rate of 0.
    if (isZero(rate)) rate = 1.0;

    const std::string standard = DataHelper::getPledgeLoanRepurchaseImpawnCode(market, 0);
    const std::string tradeDate = store ? store->getTradeDate() : d.m_strTradeDate;
    holding->m_nHedgeFlag = d.m_nHedgeFlag;
    holding->m_nDirection = d.m_nDirection;
    // A stock holding's side, so that the statistics and the orders find it under one key.
    holding->m_eSideFlag = SIDE_LONG;
    // The dates are compared as text, which finds the earlier one when both are written year first
    // at a fixed width.
    holding->m_strOpenDate = std::min(tradeDate, d.m_strTradeDate);
    // 200 bonds at 0.75 open a holding of 150, all of it usable.
    holding->m_nVolume = holding->m_nCanUseVolume = standardBonds(d.m_nVolume, rate);
    holding->m_strExchangeID = market;
    holding->m_strExchangeName = d.m_strExchangeName;
    holding->m_strInstrumentID = standard;
    holding->m_nFrozenVolume = holding->m_nOnRoadVolume = 0;
    holding->m_dOpenPrice = holding->m_dOpenCost = holding->m_dMarketValue = 0.0;
    holding->m_dPositionProfit = holding->m_dLastPrice = holding->m_dProfitRate = 0.0;
    boost::shared_ptr<DataCenter> center = coreDataCenter();
    // The name comes from the instrument when the data center knows it, otherwise from a fixed
    // name for the market, so a missing instrument does not stop the deal.
    if (CInstrumentDetailPtr instrument = center ? center->getInstrument(market, standard) : CInstrumentDetailPtr()) {
        holding->m_strInstrumentName = instrument->m_strInstrumentName;
    } else {
        holding->m_strInstrumentName = positions::standardBondName(market);
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "[position updatePositionByStkopenPledgeDeal]: ins 为空");
    }
    const int kind = brokerTypeOf(d.m_accountInfo);
    if (d.m_accountInfo && (kind == BROKER_TYPE_STOCK || kind == BROKER_TYPE_CREDIT || kind == BROKER_TYPE_NEEQ))
        holding->m_strSecuAccount = CStkDataHelper::getSecuAccount(d.m_accountInfo, market);
    // The empty second part marks a holding that had no state before this deal.
    changed.insert(std::make_pair(holding, HoldingPtr()));
    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "[position updatePositionByStkopenPledgeDeal]: %s",
              holding->toString().c_str());
    // Without a bond code there is no key for a pledge record; the holding is still created.
    if (!bond.empty()) {
        updatePledge(store, market, bond, d.m_nVolume, OFFSET_PLEDGE_IN);
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "[position updatePositionByStkopenPledgeDeal]: 更新质押明细");
    }
    // Bonds again, not standard bonds, so the result means the same as in the calling method.
    return d.m_nVolume;
}

// Keeps one pledge record for each account, market and bond, with the pledged volume in bonds.
// Only the two pledge offsets have an effect. The account's lock must be held, because the record
// is read, changed in place and filed again.
void PositionCalculator::updatePledge(AccountPtr account, std::string market, std::string code, int volume,
                                      int offset) {
    if (!account) return;
    account->assertHeld();
    CAccountInfoPtr info = account->getAccountInfo();
    if (!info) return;
    boost::shared_ptr<StockQueryPledgeResp> record;
    account->getTypedData(StockQueryPledgeResp::genKey(info, market, code), record);
    if (offset == OFFSET_PLEDGE_IN) {
        if (!record) {
            record = boost::make_shared<StockQueryPledgeResp>();
            record->m_accountInfo = info;
            record->exchangeID = market;
            record->stockCode = code;
            // A first pledge sets the volume; later ones add to it, so 300 followed by 200 gives
            // 500.
            record->pledgeVolume = volume;
            record->stockAccount = CStkDataHelper::getSecuAccount(info, market);
            record->standardCode = DataHelper::getPledgeLoanRepurchaseImpawnCode(market, 0);
        } else {
            record->pledgeVolume = positions::amountOf(record->pledgeVolume) + volume;
        }
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_DEBUG, "position updatepledgeByin %s", record->toString().c_str());
        account->updateData(record, false);
    } else if (offset == OFFSET_PLEDGE_OUT) {
        // With no record there is nothing to lower, and a pledge out does not create one.
        if (!record) return;
        // A record that comes down to 0 stays filed.
        record->pledgeVolume = positions::amountOf(record->pledgeVolume) - volume;
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_DEBUG, "position updatepledgeout %s", record->toString().c_str());
        account->updateData(record, false);
    }
}

}  // namespace zavodurez
