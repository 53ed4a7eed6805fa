// Stock orders: what a new order freezes and the end of an order not fully traded gives back,
// on the first holding of its code (a reverse-repo buy: of the market's standard bond) and, for
// structured funds, on the trade tables from which their holdings' volumes follow.
#include <boost/make_shared.hpp>

#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "Dealcore/base/calculator/positions/PositionRules.h"
#include "Dealcore/base/calculator/positions/PositionStockRules.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CPositionTradeTable.h"
#include "recstore/records/CStructuredFundInfo.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

namespace {

typedef boost::shared_ptr<CPositionTradeTable> TablePtr;

// Entrust types whose orders freeze: ordinary, financing and the two display kinds.
bool freezingEntrustType(int type) {
    return type == ENTRUST_BUY_SELL || type == ENTRUST_CREDIT_NORMAL || type == ENTRUST_FINANCING ||
           type == ENTRUST_8;
}

// The choice goes by market and code alone, not by whether a structured fund record exists, so
// updatePositionByStkGradedOrder has to cope with a null fund.
bool isGradedFundOrder(const COrderDetail& order) {
    return isShCode502OrSzCode150Or151(order.m_strExchangeID, order.m_strInstrumentID) ||
           isSzCode16(order.m_strExchangeID, order.m_strInstrumentID);
}

// The stored trade table of market + code, or a new one.
TablePtr tradeTableOf(const boost::shared_ptr<CAccountData>& account, const std::string& market,
                      const std::string& code, bool mainCode) {
    // The flag mainCode only matters for a table made here; a stored table keeps the flag it has.
    // A new table is not stored by this function, so a caller must pass it to updateData after
    // changing it, or the counts are lost.
    const std::string key = CPositionTradeTable::genKey(market, code);
    TablePtr table = account->getPositionTradeTable(key);
    return table ? table : positions::newTradeTable(key, mainCode);
}

}  // namespace

// Sends the order to one handler: pledge orders first, then fund merges, then graded fund codes,
// and handles the rest itself. With release false the order's volume is frozen; with release true
// its cancelled volume is given back. Each path in this function's own body returns 0, including
// the ones that change nothing, so the result does not tell whether a holding moved.
int PositionCalculator::updatePositionByStkOrder(AccountPtr account, boost::shared_ptr<COrderDetail> order,
                                                 bool release) {
    if (!account || !order) return 0;
    account->assertHeld();
    const COrderDetail& o = *order;
    if (o.m_nOffsetFlag == OFFSET_PLEDGE_IN || o.m_nOffsetFlag == OFFSET_PLEDGE_OUT)
        return updatePositionByStkPledgeOrder(account, order, release);
    // This test has to come before the graded fund one. A merge is an opening order, and the
    // graded handler would count it in m_nBuyOrderVolume instead of freezing the sons' volumes.
    if (o.m_nOffsetFlag == OFFSET_OPEN && o.m_eEntrustType == ENTRUST_BUY_SELL &&
        o.m_eBrokerPriceType == BROKER_PRICE_FUND_MERGE_SPLIT)
        return updatePositionFundMergeOrder(account, order, release);
    if (isGradedFundOrder(o)) return updatePositionByStkGradedOrder(account, order, release);

    const std::string& market = o.m_strExchangeID;
    // A reverse-repo buy borrows against the pledged standard bonds.
    const bool repoBuy = o.m_nOffsetFlag == OFFSET_OPEN && isReverseRepoCode(market, o.m_strInstrumentID);
    // From here on the holding is looked up by this code, while the error log below still prints
    // the order's own instrument, which differs for a reverse-repo buy.
    const std::string code =
        repoBuy ? DataHelper::getPledgeLoanRepurchaseImpawnCode(market, 0) : o.m_strInstrumentID;
    HoldingPtr holding = positions::firstHolding(account, market, code);
    if (!holding) {
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_FATAL, "updatePositionByStkOrder error, %s, %s,entrustNo %s, entrustType %d",
                  market.c_str(), o.m_strInstrumentID.c_str(), o.m_strOrderSysID.c_str(), o.m_eEntrustType);
        return 0;
    }
    // An exercise order counts whatever its offset flag is. Other types must be in the freezing
    // set and also be a sale or a reverse-repo buy, because an ordinary buy uses up no holding
    // volume and leaves the record untouched.
    const bool counts = o.m_eEntrustType == ENTRUST_EXERCISE ||
                        ((o.m_nOffsetFlag == OFFSET_CLOSE || repoBuy) && freezingEntrustType(o.m_eEntrustType));
    if (!counts) return 0;
    positions::moveHoldingVolumes(*holding, o, release);
    account->updateData(holding, false);
    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_DEBUG, "[position updatePositionByStkOrder]: order %s",
              o.toString().c_str());
    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "[position updatePositionByStkOrder]: pos %s",
              holding->toString().c_str());
    return 0;
}

// Freezes or gives back the volumes of a merge, in which son funds are turned into the main code.
// The order names the main code, whose table counts the full volume, while each son's table counts
// that volume times its ratio. Only the sons' holdings are recalculated, since they are what the
// merge uses up.
int PositionCalculator::updatePositionFundMergeOrder(AccountPtr account, boost::shared_ptr<COrderDetail> order,
                                                     bool release) {
    if (!account || !order) return 0;
    account->assertHeld();
    const COrderDetail& o = *order;
    const std::string& market = o.m_strExchangeID;
    boost::shared_ptr<CStructuredFundInfo> fund = positions::structuredFund(account, market, o.m_strInstrumentID);
    // Without a fund record there are no sons or ratios to work with, so the function leaves
    // before it makes or changes a table.
    if (!fund) return 0;
    TablePtr mainTable = tradeTableOf(account, market, o.m_strInstrumentID, true);
    // The last argument picks the merge form of the freeze, in which the order volume and the
    // cancelled volume are converted separately.
    positions::moveCounter(mainTable->m_nMergeFrozenVolume, o, release, true);
    account->updateData(mainTable, false);
    for (const auto& son : fund->sonRatioMap()) {
        HoldingPtr sonHolding = positions::firstHolding(account, market, son.first);
        if (!sonHolding) {
            YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_ERROR,
                      "updatePositionFundMergeOrder speCode error, %s, %s,entrustNo %s, entrustType %d",
                      market.c_str(), o.m_strInstrumentID.c_str(), o.m_strOrderSysID.c_str(), o.m_eEntrustType);
            // A missing son holding skips that son alone, its table included; the main table is
            // already stored and the other sons are still handled.
            continue;
        }
        TablePtr sonTable = tradeTableOf(account, market, son.first, false);
        // The counter has to move before updatePositionByPosTable, which works out the son's
        // holding from the table. With a ratio of 0.5, a new order for 1000 with nothing cancelled
        // adds 500 here.
        positions::moveSonCounter(sonTable->m_nMergeFrozenVolume, o, release, son.second);
        updatePositionByPosTable(sonHolding, sonTable);
        account->updateData(sonTable, false);
        account->updateData(sonHolding, false);
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "[position mainCode updatePositionFundMergeOrder]: order %s",
                  o.toString().c_str());
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "[position sonCode updatePositionFundMergeOrder]: sonPos %s",
                  sonHolding->toString().c_str());
    }
    return 0;
}

// Handles graded fund codes through a trade table. Sales go to one of three counters by price
// type: split, subscription or ordinary sale; every other offset counts as a buy. Whichever
// counter moved, the table is stored and the holding is then worked out from it.
int PositionCalculator::updatePositionByStkGradedOrder(AccountPtr account, boost::shared_ptr<COrderDetail> order,
                                                       bool release) {
    if (!account || !order) return 0;
    account->assertHeld();
    const COrderDetail& o = *order;
    const std::string& market = o.m_strExchangeID;
    const std::string& code = o.m_strInstrumentID;
    HoldingPtr holding = positions::firstHolding(account, market, code);
    // This return comes before the table is fetched, so an order for a code without a holding is
    // not counted in a table either.
    if (!holding) {
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_FATAL,
                  "updatePositionByStkGradedOrder error, %s, %s,entrustNo %s, entrustType %d", market.c_str(),
                  code.c_str(), o.m_strOrderSysID.c_str(), o.m_eEntrustType);
        return 0;
    }
    boost::shared_ptr<CStructuredFundInfo> fund = positions::structuredFund(account, market, code);
    // A table made here is a main code's when the fund has more than one son.
    TablePtr table = tradeTableOf(account, market, code, fund && fund->sonRatioMap().size() > 1);
    if (o.m_nOffsetFlag == OFFSET_CLOSE) {
        if (freezingEntrustType(o.m_eEntrustType)) {
            // The same price type means a split on a sale and a merge on an opening order; merges
            // were already sent to updatePositionFundMergeOrder by the caller.
            if (o.m_eBrokerPriceType == BROKER_PRICE_FUND_MERGE_SPLIT) {
                positions::moveCounter(table->m_nSplitFrozenVolume, o, release);
                // The main counter above moves even without a fund record; only the sons' shares
                // need it. For a split of 1000 and a ratio of 0.5, the main table gains 1000 and
                // that son's table 500.
                if (fund) {
                    for (const auto& son : fund->sonRatioMap()) {
                        TablePtr sonTable = tradeTableOf(account, market, son.first, false);
                        positions::moveSonCounter(sonTable->m_nSplitFrozenVolume, o, release, son.second);
                        account->updateData(sonTable, false);
                    }
                }
            } else if (o.m_eBrokerPriceType == BROKER_PRICE_FUND_SUBSCRIBE) {
                positions::moveCounter(table->m_nTypeOFrozenVolume, o, release);
            } else {
                // An ordinary sale moves the holding's own volumes as well as the table's counter,
                // so both sides must be changed by the same order and in the same direction.
                positions::moveHoldingVolumes(*holding, o, release);
                if (release)
                    table->m_nSellFrozenVolume =
                        saturateToInt32(positions::countOf(table->m_nSellFrozenVolume) - positions::cancelledOf(o), 0);
                else
                    positions::moveCounter(table->m_nSellFrozenVolume, o, release);
            }
            YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_DEBUG, "[position updatePositionByStkGradedOrder]: order %s",
                      o.toString().c_str());
            YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "[position updatePositionByStkGradedOrder]: pos %s",
                      holding->toString().c_str());
        }
    } else {
        // A buy freezes nothing on the holding. Its volume is only counted as on order, for each
        // entrust type, and a release takes the cancelled part off again.
        positions::moveCounter(table->m_nBuyOrderVolume, o, release);
    }
    // These steps also run for a sale whose entrust type freezes nothing, so the holding is
    // brought in line with its table even when no counter moved.
    account->updateData(table, false);
    updatePositionByPosTable(holding, table);
    account->updateData(holding, false);
    return 0;
}

}  // namespace zavodurez
