// Opening deals: one new holding per deal, with the usable volume, cost and prices of its
// account kind, the structured-fund merge on the fund's sons and the graded-fund buy counted
// in the trade table.
#include <boost/make_shared.hpp>

#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "Dealcore/base/calculator/positions/PositionRules.h"
#include "Dealcore/base/calculator/positions/PositionStockRules.h"
#include "Dealcore/base/data/helpers/deals/CDealDetailHelper.h"
#include "Dealcore/base/data/helpers/orders/COrderDetailHelper.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "recstore/records/CAccountCalcInfo.h"
#include "recstore/records/CCustomHGTExchangeRateLimit.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/CPositionTradeTable.h"
#include "recstore/records/CPriceData.h"
#include "recstore/records/CStkExchangeRateLimit.h"
#include "toolbox/Clock.h"
#include "toolbox/DateTime.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

using positions::countOf;

namespace {

// Turns one opening deal into one new holding and hands it to the caller through the changed map.
// The deal is first converted to a general holding; stock-like kinds then have their usable
// volume, cost and profit overwritten, and the quote or the deal price fills in the last price.
// After that a fund merge or a graded-fund limit buy updates the trade table, and the table is
// applied to the holding. The order matters, because the cost feeds the open price and profit, and
// the table step works on the finished holding. Son holdings of a merge are written straight to
// the store instead of going through the map.
bool usableQuoteValue(double value) { return value != INVALID_DOUBLE && !isZero(value); }

// The opening commission and amount of a stock-like deal, in the account's currency.
double stockOpenCost(const CDealDetailPtr& deal, const CInstrumentFeePtr& fee, int kind,
                     const boost::shared_ptr<CAccountData>& store) {
    double cost = 0.0;
    if (kind == BROKER_TYPE_HGT) {
        // The result is not used; the call is made for its effect on the deal, so it stays ahead
        // of the commission and of the rate read below.
        CDealDetailHelper::getDealRate(deal);
        // Without configured limits a default record is used, so the commission calculation is
        // never given a null pointer.
        boost::shared_ptr<CCustomHGTExchangeRateLimit> limits =
            fee && fee->m_hgtRate ? fee->m_hgtRate : boost::make_shared<CCustomHGTExchangeRateLimit>();
        const double commission = COrderDetailHelper::calcDealCommission(limits, deal);
        const double rate = positions::exchangeRateOf(*deal);
        // Amount and commission are both converted: an amount of 10000 with a commission of 20 at
        // a rate of 0.9 costs 9000 + 18 = 9018.
        cost += rate * deal->m_dTradeAmount + rate * commission;
    } else {
        boost::shared_ptr<CStkExchangeRateLimit> rate =
            fee && fee->m_stkRate ? fee->m_stkRate : boost::make_shared<CStkExchangeRateLimit>();
        cost += deal->m_dTradeAmount + COrderDetailHelper::calcDealCommission(rate, deal);
    }
    boost::shared_ptr<CAccountCalcInfo> settings = store ? store->getAccountCalcInfo() : boost::shared_ptr<CAccountCalcInfo>();
    // Accrued interest is per unit, so 100 units at 1.5 add 150 to the cost. It needs the account
    // setting, a bond code and the instrument detail that hangs on the fee; if one is absent, the
    // cost goes without it.
    if (fee && settings && settings->m_bCalcBondInterest && isBondCode(deal->m_strExchangeID, deal->m_strInstrumentID) &&
        fee->m_instrumentDetail)
        cost += deal->m_nVolume * fee->m_instrumentDetail->m_dAccruedInterest;
    return cost;
}

}  // namespace

// Returns the full deal volume, or 0 when there is nothing to open. The zero check also protects
// the division by volume further down.
int PositionCalculator::updatePositionByOpenDeal(DealPtr deal, CalcInfoPtr, PricePtr price, FeePtr fee,
                                                 ChangedPositions& changed) {
    // A deal of no volume opens nothing.
    if (!deal || deal->m_nVolume == 0) return 0;
    // May be null, so the direct uses below are guarded and a holding can be built without a
    // store.
    boost::shared_ptr<CAccountData> store = positions::dealStore(deal);
    const std::string& market = deal->m_strExchangeID;
    const std::string& code = deal->m_strInstrumentID;
    const int kind = brokerTypeOf(deal->m_accountInfo);

    HoldingPtr holding = boost::make_shared<CPositionDetail>();
    holding->m_accountInfo = deal->m_accountInfo;
    holding->m_orderTag = deal->m_orderTag;
    std::string date = store ? store->getTradeDate() : std::string();
    // For reverse repo codes the current clock date replaces the store's trade date as the opening
    // date.
    if ((isShMarket(market) && isShReverseRepoCode(code)) || (isSzMarket(market) && isSzReverseRepoCode(code)))
        date = std::to_string(utils::secondsToDate(utils::currentSeconds()));
    CDealDetailHelper::toPositionDetail(deal, holding, fee, date, store ? store->getCalcInfo() : CalcInfoPtr(), store,
                                        "", "");
    // Opened by today's deal: a close-today finds it and its statistics are today's.
    holding->m_bIsToday = true;

    if (isStockLikeBroker(kind)) {
        // A stock holding is the long side: its statistics and its orders meet under that key.
        holding->m_eSideFlag = SIDE_LONG;
        // Nothing is usable, on the road or frozen until the rules below say so.
        holding->m_nCanUseVolume = holding->m_nOnRoadVolume = holding->m_nFrozenVolume = 0;
        // All shares go to exactly one side: a buy of 1000 is either 1000 usable now or 1000 on
        // the road.
        if (kind == BROKER_TYPE_HGT || isSameDaySellableCode(market, code))
            holding->m_nCanUseVolume = holding->m_nVolume;
        else
            holding->m_nOnRoadVolume = holding->m_nVolume;
        holding->m_dOpenCost = stockOpenCost(deal, fee, kind, store);
        // The open price includes the commission: 1000 shares at 10 with 5 commission cost 10005,
        // which gives 10.005.
        holding->m_dOpenPrice = holding->m_dOpenCost / holding->m_nVolume;
        // The cost is what the funds hold for a stock holding: the money the buy spent, as a
        // later buy into the holding leaves it. The value is at the deal price until quoted.
        holding->m_dPositionCost = holding->m_dOpenCost;
        // The cost is already converted for this kind, so the value must be too: 11000 at a rate
        // of 0.9 is 9900, less a cost of 9018 leaves a profit of 882. An unset value leaves the
        // profit as the conversion set it.
        if (!isUnsetValue(holding->m_dInstrumentValue))
            holding->m_dPositionProfit =
                holding->m_dInstrumentValue * (kind == BROKER_TYPE_HGT ? positions::exchangeRateOf(*deal) : 1.0) -
                holding->m_dOpenCost;
    }

    if (store) holding->m_dPreSettlementPrice = store->getLastSettlement(market, code);
    // An unset or zero quote field does not overwrite what the holding has; the deal price steps
    // in only when there is no quote at all.
    if (price) {
        if (usableQuoteValue(price->m_dSettlementPrice)) holding->m_dSettlementPrice = price->m_dSettlementPrice;
        if (usableQuoteValue(price->m_dLastPrice)) holding->m_dLastPrice = price->m_dLastPrice;
    } else {
        holding->m_dLastPrice = deal->m_dPrice;
    }

    const int volume = deal->m_nVolume;
    if (deal->m_eBrokerPriceType == BROKER_PRICE_FUND_MERGE_SPLIT && deal->m_nOffsetFlag == OFFSET_OPEN) {
        if (store) {
            if (CPositionTradeTablePtr table = store->getPositionTradeTable(CPositionTradeTable::genKey(market, code))) {
                // The merge moves volume from frozen to done: with 100 frozen and 0 merged, a deal
                // of 100 leaves 0 frozen and 100 merged. The table is stored before it is applied
                // to the holding.
                table->m_nMergeVolume = countOf(table->m_nMergeVolume) + volume;
                table->m_nMergeFrozenVolume = countOf(table->m_nMergeFrozenVolume) - volume;
                store->updateData(table, false);
                updatePositionByPosTable(holding, table);
            }
        }
        if (boost::shared_ptr<CStructuredFundInfo> fund = positions::structuredFund(store, market, code)) {
            // Each son gives up the fund volume times its ratio: a merge of 1000 at a ratio of 0.5
            // takes 500 from the son, so 800 becomes 300, and its frozen volume falls by the same
            // 500. A son without a holding is logged and does not stop the others.
            for (const auto& son : fund->sonRatioMap()) {
                HoldingPtr sonHolding = positions::firstHolding(store, market, son.first);
                if (!sonHolding) {
                    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_WARN, "merge of %s finds no holding of son %s",
                              code.c_str(), son.first.c_str());
                    continue;
                }
                // Kept as a double; the casts below cut the result toward zero, so 200 less 50.5
                // is stored as 149.
                const double n = volume * son.second;
                sonHolding->m_nVolume = static_cast<int>(countOf(sonHolding->m_nVolume) - n);
                sonHolding->m_nFrozenVolume = static_cast<int>(countOf(sonHolding->m_nFrozenVolume) - n);
                positions::followSonVolume(*sonHolding);
                CPositionTradeTablePtr sonTable = store->getPositionTradeTable(CPositionTradeTable::genKey(market, son.first));
                if (!sonTable) continue;
                sonTable->m_nMergeVolume = static_cast<int>(countOf(sonTable->m_nMergeVolume) + n);
                sonTable->m_nMergeFrozenVolume = static_cast<int>(countOf(sonTable->m_nMergeFrozenVolume) - n);
                store->updateData(sonTable, false);
                // Follows the volume changes, so the table is applied to the son's reduced holding
                // and the store then receives the result.
                updatePositionByPosTable(sonHolding, sonTable);
                store->updateData(sonHolding, false);
            }
        }
    } else if (deal->m_eBrokerPriceType == BROKER_PRICE_LIMIT && deal->m_nOffsetFlag == OFFSET_OPEN &&
               (isShCode502OrSzCode150Or151(holding->m_strExchangeID, holding->m_strInstrumentID) ||
                isSzCode16(holding->m_strExchangeID, holding->m_strInstrumentID)) &&
               store) {
        const std::string key = CPositionTradeTable::genKey(market, code);
        CPositionTradeTablePtr table = store->getPositionTradeTable(key);
        // The first buy of such a code creates its table; the second argument tells whether the
        // fund has more than one son. Later buys add to the same table, so 300 and then 200 give a
        // buy volume of 500.
        if (!table) {
            boost::shared_ptr<CStructuredFundInfo> fund =
                positions::structuredFund(store, holding->m_strExchangeID, holding->m_strInstrumentID);
            table = positions::newTradeTable(CPositionTradeTable::genKey(holding->m_strExchangeID, holding->m_strInstrumentID),
                                  fund && fund->sonRatioMap().size() > 1);
        }
        table->m_nBuyVolume = countOf(table->m_nBuyVolume) + volume;
        store->updateData(table, false);
        updatePositionByPosTable(holding, table);
    }

    // The null partner marks a holding with no earlier one behind it. This function does not store
    // the new holding itself, so the caller has to act on the map.
    changed.insert(std::make_pair(holding, HoldingPtr()));

    positions::persistRepurchaseRecords(holding, deal, false);
    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "[position updatePositionByOpenDeal]: %s",
              holding->toString().c_str());
    return volume;
}

}  // namespace zavodurez
