// Closing deals: which holdings a deal takes volume from (the market's today and yesterday
// passes, key order, split pieces of one trade by their numbers) and what one holding takes.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

#include <boost/format.hpp>
#include <boost/make_shared.hpp>

#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "Dealcore/base/calculator/positions/PositionRules.h"
#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "Dealcore/base/data/helpers/deals/CDealDetailHelper.h"
#include "Dealcore/base/data/helpers/orders/COrderDetailHelper.h"
#include "Dealcore/base/data/helpers/positions/CPositionDetailHelper.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "Dealcore/DebugCategories.h"
#include "recstore/RecordCast.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/CAccountCalcInfo.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CCustomHGTExchangeRateLimit.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/CPositionTradeTable.h"
#include "recstore/records/CStkExchangeRateLimit.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

using positions::countOf;

namespace {

typedef boost::shared_ptr<CPositionDetail> HoldingPtr;

// One condition of a pass over the candidates.
typedef bool (*PassCondition)(const CPositionDetail& holding, bool closeToday);

// The equality works both ways: a close-today deal keeps today's holdings and a plain close keeps
// the older ones. The other two conditions ignore the flag and take it only to fit PassCondition.
bool dayIsTheDealsChoice(const CPositionDetail& h, bool closeToday) { return h.m_bIsToday == closeToday; }
bool isCommonTrade(const CPositionDetail& h, bool) { return h.m_eFutureTradeType == FUTURE_TRADE_COMMON; }
bool isOlderHolding(const CPositionDetail& h, bool) { return !h.m_bIsToday; }

// The market's extra conditions, most preferred first; pass n uses the first n of them.
std::vector<PassCondition> passConditions(const std::string& market) {
    // Order matters, since each later pass drops the last condition still in use. For CZCE the
    // first pass takes common holdings from earlier days, the second common ones of either day,
    // the third whatever matches the deal. A market not listed gets an empty vector and so one
    // pass without conditions.
    if (isShfeMarket(market)) return {dayIsTheDealsChoice};
    if (isCzceMarket(market)) return {isCommonTrade, isOlderHolding};
    if (isDceMarket(market)) return {isOlderHolding};
    return {};
}

// The number of a split piece after "<prefix>_": -1 for the whole trade itself, else the
// leading (signed) decimal number, 0 when there is none.
long long pieceNumber(const std::string& tradeId, size_t prefixLength) {
    // With a prefix of length 2, "T1" gives -1, "T1_" gives 0, "T1_12" gives 12 and "T1_x" gives
    // 0, as strtoll finds no digits. The -1 sorts the whole trade ahead of its numbered pieces in
    // the maps of closeOverList.
    if (tradeId.size() == prefixLength) return -1;
    if (tradeId.size() <= prefixLength + 1) return 0;
    return std::strtoll(tradeId.c_str() + prefixLength + 1, nullptr, 10);
}

// Whether the stock or option rules add the deal to a holding rather than take it off.
bool addsToHolding(const CDealDetail& deal, int kind) {
    // For an option only an opening deal adds. For the other kinds only a close of something other
    // than a reverse repo takes away, so a reverse repo's close counts as adding. This choice has
    // to agree with the branches of the single-holding updatePositionByCloseDeal, or the deal is
    // shared out by the wrong rule.
    if (kind == BROKER_TYPE_STOCK_OPTION) return deal.m_nOffsetFlag == OFFSET_OPEN;
    return !(deal.m_nOffsetFlag == OFFSET_CLOSE && !isReverseRepoCode(deal.m_strExchangeID, deal.m_strInstrumentID));
}

// What a closing deal of a stock or option holding takes off it: never more than it holds. The
// excess is named once; the check against the broker then shows the difference.
int soldOf(const CPositionDetail& holding, const CDealDetail& deal, int volume) {
    // A negative volume counts as nothing held. With 300 held, a close of 500 returns 300 and logs
    // an excess of 200, so the subtraction in the caller stops at zero.
    const int held = std::max(holding.m_nVolume, 0);
    if (volume <= held) return volume;
    YV_LOG_WARN(boost::format("%1% : deal %2% closes %3% of %4% %5% against %6% held, %7% more than held") %
                "zavodurez::PositionCalculator::updatePositionByCloseDeal" % deal.m_strTradeID % volume %
                holding.m_strExchangeID % holding.m_strInstrumentID % held % (volume - held));
    return held;
}

// Both passCandidates and closeOverList find the end of a split run with this test. They must keep
// sharing it, since a run cut short in the first would reach the second with pieces missing. A
// null holding ends the run.
bool belongsToRun(const CPositionDetail* h, const std::string& prefix) {
    return h && h->m_strTradeID.size() >= prefix.size() && h->m_strTradeID.find(prefix) != std::string::npos;
}
bool belongsToRun(const HoldingPtr& h, const std::string& prefix) { return belongsToRun(h.get(), prefix); }

// The holdings of one pass, in key order, as far as the list form can reach with `wanted`:
// the walk stops before a holding once those taken outside split runs hold the volume (a run
// is taken whole), so a close costs what it closes, not what the instrument holds.
std::vector<const IDataPtr*> passCandidates(const std::map<std::string, IDataPtr>& positions, const CDealDetail& deal,
                                            int opposite, const std::vector<PassCondition>& conditions, size_t n,
                                            bool closeToday, int wanted) {
    // The returned pointers refer to the values inside the positions map, not to copies, so the
    // map must outlive the result and keep those entries while the list is in use.
    const bool futures = brokerTypeOf(deal.m_accountInfo) == BROKER_TYPE_FUTURE;
    std::vector<const IDataPtr*> out;
    // Only holdings outside split runs count here. With 5 wanted and holdings of 3, 4 and 2 in key
    // order, the sum goes to 3, then 7, and the walk stops before the third.
    long long covered = 0;
    std::string runPrefix;
    bool inRun = false;
    for (const auto& entry : positions) {
        const CPositionDetail* h = dynamic_cast<const CPositionDetail*>(entry.second.get());
        // A holding is a candidate only if market, instrument and hedge flag equal the deal's and
        // its direction is the opposite one.
        if (!h || h->m_strExchangeID != deal.m_strExchangeID || h->m_strInstrumentID != deal.m_strInstrumentID ||
            h->m_nDirection != opposite || h->m_nHedgeFlag != deal.m_nHedgeFlag)
            continue;
        bool keep = true;
        // Only the first n conditions are tested. A holding rejected here does not end a split
        // run, because the list form never sees it and finds the pieces around it side by side.
        for (size_t c = 0; c < n && keep; ++c) keep = conditions[c](*h, closeToday);
        if (!keep) continue;
        // Pieces of an open run are added without looking at the covered volume: closeOverList
        // orders them by number, so the piece to close first may come late in key order.
        if (inRun && belongsToRun(h, runPrefix)) {
            out.push_back(&entry.second);
            continue;
        }
        // The holding is outside the run, so it is judged like any other and may start a run of
        // its own.
        inRun = false;
        if (covered >= wanted) break;
        out.push_back(&entry.second);
        // The list form passes over an empty futures holding without starting a run at it.
        if (futures && h->m_nVolume <= 0) continue;
        const std::string::size_type cut = h->m_strTradeID.find('_');
        if (cut == std::string::npos) {
            // A negative volume must not lower the sum, or the walk would go on further than the
            // close needs.
            covered += std::max(h->m_nVolume, 0);
        } else {
            inRun = true;
            runPrefix = h->m_strTradeID.substr(0, cut);
        }
    }
    return out;
}

}  // namespace

// Closes the deal against a store's holdings, pass by pass, from all of the market's conditions
// down to none, each pass getting only the volume the earlier ones left. It returns the volume
// dealt with. For stock and option kinds that is the volume handed out, which can exceed what came
// off the holdings, because soldOf caps the last share.
int PositionCalculator::updatePositionByCloseDeal(const PositionMap& positions, DealPtr deal, int volume, PricePtr price,
                                                  FeePtr fee, CalcInfoPtr calcInfo, double& closeProfit,
                                                  ChangedPositions& changed) {
    if (!deal) return 0;
    const int opposite = Calculator::oppositeDirection(deal->m_nDirection);
    const std::vector<PassCondition> conditions = passConditions(deal->m_strExchangeID);
    const bool closeToday = deal->m_nOffsetFlag == OFFSET_CLOSE_TODAY;
    int closed = 0;
    // Shared by all the passes, so that the trade tables move once for the deal even when several
    // passes close something.
    bool tablesMoved = false;
    // The decrement sits in the test, so n runs from conditions.size() down to 0 without the
    // unsigned index wrapping inside the body. For SHFE that is n = 1, holdings of the day the
    // deal names, then n = 0, either day.
    for (size_t n = conditions.size() + 1; n-- > 0;) {
        const int left = volume - closed;
        ChangedPositions pass;
        closed += closeOverList(passCandidates(positions, *deal, opposite, conditions, n, closeToday, left), deal, left,
                                price, fee, calcInfo, closeProfit, pass, tablesMoved);
        changed.insert(pass.begin(), pass.end());
        // This tests the volume before the pass. Once the deal is covered, one more pass runs with
        // nothing wanted, gets an empty candidate list, closes 0 and ends the loop.
        if (left <= 0) break;
    }
    const int rest = volume - closed;
    // What no pass could place is logged and left to the caller, who sees it as a return value
    // below the given volume.
    if (rest > 0)
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_FATAL, "calc position error, %s, %d, %s",
                  deal->m_strInstrumentID.c_str(), rest, deal->toString().c_str());
    return closed;
}

// Closes against holdings the caller has already chosen, in the caller's order. No market
// conditions or instrument filter apply here, and the trade tables move at most once per call.
int PositionCalculator::updatePositionByCloseDeal(const std::vector<IDataPtr>& holdings, const DealPtr& deal,
                                                  int volume, const PricePtr& price, const FeePtr& fee,
                                                  const CalcInfoPtr& calcInfo, double& closeProfit,
                                                  ChangedPositions& changed) {
    CandidateList candidates;
    candidates.reserve(holdings.size());
    for (const IDataPtr& holding : holdings) candidates.push_back(&holding);
    bool tablesMoved = false;
    return closeOverList(candidates, deal, volume, price, fee, calcInfo, closeProfit, changed, tablesMoved);
}

// Walks the candidates in order until the volume is used up and returns how much was used. Stock
// and option deals are split into shares, one per holding; for the other kinds the single-holding
// form lowers the volume by what it took. Without a deal, a positive volume or a fee record it
// returns 0 and changes nothing.
int PositionCalculator::closeOverList(const CandidateList& holdings, const DealPtr& deal, int volume,
                                      const PricePtr& price, const FeePtr& fee, const CalcInfoPtr& calcInfo,
                                      double& closeProfit, ChangedPositions& changed, bool& tablesMoved) {
    if (!deal || volume <= 0) return 0;
    if (!fee) {
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_WARN, "updatePositionByCloseDeal can getInstrumentFee ptrIns is NULL %s",
                  deal->getKey().c_str());
        return 0;
    }
    boost::shared_ptr<CAccountData> store = positions::dealStore(deal);
    // For a bond, if the account's settings ask for it, the amount includes accrued interest on
    // the whole deal: 10 units with 1.5 interest each add 15. The deal record itself keeps its own
    // amount.
    double amount = deal->m_dTradeAmount;
    boost::shared_ptr<CAccountCalcInfo> settings = store ? store->getAccountCalcInfo() : boost::shared_ptr<CAccountCalcInfo>();
    if (settings && settings->m_bCalcBondInterest && isBondCode(deal->m_strExchangeID, deal->m_strInstrumentID) &&
        fee->m_instrumentDetail)
        amount += deal->m_nVolume * fee->m_instrumentDetail->m_dAccruedInterest;

    const int kind = brokerTypeOf(deal->m_accountInfo);
    const bool futures = kind == BROKER_TYPE_FUTURE;
    // The stock and option rules move a holding by the volume of the deal they are given: the
    // deal is shared out so that its volume is applied once over the candidates.
    const bool sharedOut = isStockLikeBroker(kind) || kind == BROKER_TYPE_STOCK_OPTION;
    const bool mergeOrSplit = deal->m_eBrokerPriceType == BROKER_PRICE_FUND_MERGE_SPLIT;
    CPositionTradeTablePtr table =
        store ? store->getPositionTradeTable(CPositionTradeTable::genKey(deal->m_strExchangeID, deal->m_strInstrumentID))
              : CPositionTradeTablePtr();
    // The last candidate that really is a position takes the remainder of a shared-out deal.
    // Searching from the end keeps a trailing record of another type from being chosen; with no
    // position at all the index stays past the end.
    size_t lastHolding = holdings.size();
    for (size_t k = holdings.size(); k-- > 0;)
        if (recordAs<CPositionDetail>(holdings[k]->get())) {
            lastHolding = k;
            break;
        }
    const int initial = volume;
    size_t i = 0;
    while (i < holdings.size() && volume > 0) {
        HoldingPtr holding = recordAs<CPositionDetail>(*holdings[i]);
        // Records of other types and empty futures holdings are passed over before the tables are
        // touched, so a deal that finds nothing to close leaves them as they were.
        if (!holding || (futures && holding->m_nVolume <= 0)) {
            ++i;
            continue;
        }
        // The tables take the full deal volume in one go, so this must happen at the first usable
        // holding only and not again for the next ones.
        if (!tablesMoved) {
            tablesMoved = true;
            moveTradeTables(store, deal);
        }
        if (table) {
            // Of the table's figures the holding keeps only its structured-fund volumes here.
            const int frozen = holding->m_nFrozenVolume;
            const int canUse = holding->m_nCanUseVolume;
            const int onRoad = holding->m_nOnRoadVolume;
            updatePositionByPosTable(holding, table);
            holding->m_nFrozenVolume = frozen;
            holding->m_nCanUseVolume = canUse;
            // For a fund merge or split the on-road volume stays as updatePositionByPosTable left
            // it; for other deals it is put back like the frozen and usable volumes.
            if (!mergeOrSplit) holding->m_nOnRoadVolume = onRoad;
        }
        if (sharedOut) {
            // An adding deal goes whole to the first holding; a taking deal takes what each
            // holds, the last candidate the rest; amount and commission follow the share.
            const bool whole = addsToHolding(*deal, kind) || i == lastHolding;
            // A sale of 500 against holdings of 300 and 100 gives parts of 300 and 200. The second
            // holding is the last, so it gets the whole remainder and soldOf then takes only its
            // 100. An empty holding before the last gets a part of 0 and is skipped.
            const int part = whole ? volume : std::min(volume, std::max(holding->m_nVolume, 0));
            if (part > 0) {
                DealPtr partDeal;  // made only for a part of the deal
                double shareAmount = amount;
                if (part != deal->m_nVolume) {
                    // The share is a copy, so the caller's deal keeps its full volume. With a deal
                    // of 500 for 5000 and commission 5, a part of 300 carries 3000 and 3, and the
                    // parts add up to the deal again.
                    partDeal = boost::make_shared<CDealDetail>(*deal);
                    const double fraction = static_cast<double>(part) / deal->m_nVolume;
                    partDeal->m_nVolume = part;
                    partDeal->m_dTradeAmount = deal->m_dTradeAmount * fraction;
                    partDeal->m_dComssion = positions::amountOf(deal->m_dComssion) * fraction;
                    shareAmount = amount * fraction;
                }
                const DealPtr& share = partDeal ? partDeal : deal;
                // The call lowers its volume argument by the smaller of the share and the
                // holding's volume, which is not the share when a deal adds to a holding. It
                // therefore gets a throwaway counter, and the real volume falls by the part.
                int left = part;
                updatePositionByCloseDeal(holding, share, price, fee, calcInfo, closeProfit, changed, left, shareAmount);
                volume -= part;
            }
            ++i;
            continue;
        }
        const std::string::size_type cut = holding->m_strTradeID.find('_');
        if (cut == std::string::npos) {
            // The volume goes in by reference and comes back reduced: a close of 5 against a
            // holding of 3 leaves 2 for the next candidate.
            updatePositionByCloseDeal(holding, deal, price, fee, calcInfo, closeProfit, changed, volume, amount);
            ++i;
            continue;
        }
        // The split pieces of one trade: the whole trade first, then the pieces by number,
        // combination pieces last; a repeated number stays open.
        const std::string prefix = holding->m_strTradeID.substr(0, cut);
        // Numeric keys put piece 2 before piece 10, where text order would put "T1_10" before
        // "T1_2". As insert keeps the first entry for a key, a second piece with the same number
        // is not closed in this run.
        std::map<long long, HoldingPtr> common;
        std::map<long long, HoldingPtr> combination;
        size_t j = i;
        // The holding at i contains its own prefix, so the run has at least one piece, j ends
        // beyond i and the outer loop moves on.
        for (; j < holdings.size(); ++j) {
            HoldingPtr piece = boost::dynamic_pointer_cast<CPositionDetail>(*holdings[j]);
            if (!belongsToRun(piece, prefix)) break;
            std::map<long long, HoldingPtr>& pieces =
                piece->m_eFutureTradeType == FUTURE_TRADE_COMBINATION ? combination : common;
            pieces.insert(std::make_pair(pieceNumber(piece->m_strTradeID, prefix.size()), piece));
        }
        // With common pieces 10 and 2 and a combination piece 1, the order of closing is 2, 10,
        // then 1.
        for (const std::map<long long, HoldingPtr>* pieces : {&common, &combination})
            for (const auto& piece : *pieces) {
                if (volume <= 0) break;
                updatePositionByCloseDeal(piece.second, deal, price, fee, calcInfo, closeProfit, changed, volume,
                                          amount);
            }
        i = j;
    }
    return initial - volume;
}

// Books the whole deal in the instrument's trade table and, for a fund merge or split, moves the
// volumes of the fund's sons. It uses the deal's own volume and not what a holding gave up, so
// closeOverList guards it with tablesMoved.
void PositionCalculator::moveTradeTables(const AccountPtr& store, const DealPtr& deal) {
    if (!store) return;
    const std::string& market = deal->m_strExchangeID;
    const int volume = deal->m_nVolume;
    const bool mergeOrSplit = deal->m_eBrokerPriceType == BROKER_PRICE_FUND_MERGE_SPLIT;
    if (CPositionTradeTablePtr table =
            store->getPositionTradeTable(CPositionTradeTable::genKey(market, deal->m_strInstrumentID))) {
        // Completed volume goes up and the matching frozen volume down by the same amount; an
        // ordinary opening deal has no frozen figure to lower. A merge or split is tested first,
        // because it uses the same offset flags as ordinary trades. Any other flag leaves the
        // table unchanged and unsaved.
        bool moved = true;
        if (mergeOrSplit && deal->m_nOffsetFlag == OFFSET_CLOSE) {
            table->m_nSplitVolume = countOf(table->m_nSplitVolume) + volume;
            table->m_nSplitFrozenVolume = countOf(table->m_nSplitFrozenVolume) - volume;
        } else if (mergeOrSplit && deal->m_nOffsetFlag == OFFSET_OPEN) {
            table->m_nMergeVolume = countOf(table->m_nMergeVolume) + volume;
            table->m_nMergeFrozenVolume = countOf(table->m_nMergeFrozenVolume) - volume;
        } else if (deal->m_nOffsetFlag == OFFSET_CLOSE) {
            table->m_nSellVolume = countOf(table->m_nSellVolume) + volume;
            table->m_nSellFrozenVolume = countOf(table->m_nSellFrozenVolume) - volume;
        } else if (deal->m_nOffsetFlag == OFFSET_OPEN) {
            table->m_nBuyVolume = countOf(table->m_nBuyVolume) + volume;
        } else {
            moved = false;
        }
        if (moved) store->updateData(table, false);
    }
    if (!mergeOrSplit) return;
    boost::shared_ptr<CStructuredFundInfo> fund = positions::structuredFund(store, market, deal->m_strInstrumentID);
    if (!fund) return;
    for (const auto& son : fund->sonRatioMap()) {
        HoldingPtr sonHolding = positions::firstHolding(store, market, son.first);
        if (!sonHolding) {
            YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_WARN, "merge or split of %s finds no holding of son %s",
                      deal->m_strInstrumentID.c_str(), son.first.c_str());
            continue;
        }
        CPositionTradeTablePtr sonTable = store->getPositionTradeTable(CPositionTradeTable::genKey(market, son.first));
        // A split of 1000 with a son ratio of 0.5 gives q = 500, which raises that son's total and
        // usable volume by 500. A merge of the same size lowers its total and frozen volume by 500
        // instead.
        const double q = volume * son.second;
        if (deal->m_nOffsetFlag == OFFSET_CLOSE) {
            sonHolding->m_nVolume = static_cast<int>(countOf(sonHolding->m_nVolume) + q);
            sonHolding->m_nCanUseVolume = static_cast<int>(countOf(sonHolding->m_nCanUseVolume) + q);
            if (sonTable) {
                sonTable->m_nSplitVolume = static_cast<int>(countOf(sonTable->m_nSplitVolume) + q);
                sonTable->m_nSplitFrozenVolume = static_cast<int>(countOf(sonTable->m_nSplitFrozenVolume) - q);
            }
            positions::followSonVolume(*sonHolding);
        } else if (deal->m_nOffsetFlag == OFFSET_OPEN) {
            sonHolding->m_nVolume = static_cast<int>(countOf(sonHolding->m_nVolume) - q);
            sonHolding->m_nFrozenVolume = static_cast<int>(countOf(sonHolding->m_nFrozenVolume) - q);
            if (sonTable) {
                sonTable->m_nMergeVolume = static_cast<int>(countOf(sonTable->m_nMergeVolume) + q);
                sonTable->m_nMergeFrozenVolume = static_cast<int>(countOf(sonTable->m_nMergeFrozenVolume) - q);
            }
            positions::followSonVolume(*sonHolding);
        }
        // The table is stored first, then the son's holding is brought in line with it, and only
        // then is the holding stored, so that the saved holding reflects the new table figures.
        if (!sonTable) continue;
        store->updateData(sonTable, false);
        updatePositionByPosTable(sonHolding, sonTable);
        store->updateData(sonHolding, false);
    }
}

// Applies the deal, or one share of it, to a single holding, then refreshes it and records it in
// changed together with its earlier state. Stock and option kinds move by the deal's own volume,
// which is why closeOverList hands them a share; the other kinds move by n. On return, volume is
// lower by n.
void PositionCalculator::updatePositionByCloseDeal(const HoldingPtr& holding, const DealPtr& deal,
                                                   const PricePtr& price, const FeePtr& fee,
                                                   const CalcInfoPtr& calcInfo, double&, ChangedPositions& changed,
                                                   int& volume, double& amount) {
    if (!holding || !deal) return;
    const bool pledgeRepo = DataHelper::isIpwanPos(deal->m_strExchangeID, deal->m_strInstrumentID, -1);
    if (pledgeRepo)
        YV_DBGLOG(DBG_PLEDGE, boost::format("PositionCalculator::updatePositionByCloseDeal : old Position %1% %2% %3% %4% %5%") %
                                  holding->m_strExchangeID % holding->m_nVolume % holding->m_dInstrumentValue %
                                  holding->m_strExpireDate % genAccountKey(holding->m_accountInfo));
    // The state before the deal, read only: a member-wise copy, sharing the account and tag.
    HoldingPtr previous = boost::make_shared<CPositionDetail>(*holding);
    if (!fee) {
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "updatePositionByCloseDeal can getInstrumentFee deal is %s",
                  deal->toString().c_str());
        return;
    }
    // Taken before the branches below change the holding's volume, since the closed figures and
    // the final reduction of volume must both rest on what was held when the deal came in.
    const int n = std::min(volume, holding->m_nVolume);
    const int kind = brokerTypeOf(deal->m_accountInfo);
    const CInstrumentDetailPtr& instrument = fee->m_instrumentDetail;
    // Stock Connect amounts are per share: multiplier 1, without touching the shared instrument.
    int multiplier = instrument ? instrument->m_nVolumeMultiple : 1;
    if (kind == BROKER_TYPE_HGT) {
        multiplier = 1;
        CDealDetailHelper::getDealRate(deal);
    }
    holding->m_nCloseVolume = countOf(holding->m_nCloseVolume) + n;
    // Closing 2 lots at 3500 with a multiplier of 10 adds 70000.
    holding->m_dCloseAmount = positions::amountOf(holding->m_dCloseAmount) + n * deal->m_dPrice * multiplier;

    const std::string& market = deal->m_strExchangeID;
    const std::string& code = deal->m_strInstrumentID;
    const int dealVolume = deal->m_nVolume;
    if (isStockLikeBroker(kind)) {
        const double commission =
            kind == BROKER_TYPE_HGT
                ? COrderDetailHelper::calcDealCommission(
                      fee->m_hgtRate ? fee->m_hgtRate : boost::make_shared<CCustomHGTExchangeRateLimit>(), deal)
                : COrderDetailHelper::calcDealCommission(
                      fee->m_stkRate ? fee->m_stkRate : boost::make_shared<CStkExchangeRateLimit>(), deal);
        // Only the Stock Connect and merge-or-split formulas below use the rate; the other stock
        // deals are booked in the amount as it stands.
        const double rate = positions::exchangeRateOf(*deal);
        const double cost = positions::amountOf(holding->m_dOpenCost);
        if (deal->m_nOffsetFlag == OFFSET_CLOSE && !isReverseRepoCode(market, code)) {
            // A sale beyond the holding closes what is held; its money still follows the deal.
            holding->m_nVolume -= soldOf(*holding, *deal, dealVolume);
            // The frozen volume falls by the full deal volume but not below zero, so a sale larger
            // than the frozen part cannot turn it negative.
            holding->m_nFrozenVolume = std::max(countOf(holding->m_nFrozenVolume) - dealVolume, 0);
            // Tested after the sale is taken off, so it applies only to a holding this deal has
            // emptied or found empty. On that platform the cost and open price then stay as they
            // were before the sale.
            const bool keepsCost = holding->m_nVolume == 0 && holding->m_accountInfo &&
                                   holding->m_accountInfo->m_nPlatformId == positions::PLATFORM_KEEPS_EMPTIED_COST;
            if (!keepsCost) {
                // The proceeds come off the cost, so a gain makes the remainder cheaper. With 1000
                // held at a cost of 10000, selling 400 for 4400 with commission 5 leaves 600 at a
                // cost of 5605, about 9.34 each. An emptied holding gets price 0, which also
                // avoids dividing by zero, while its cost keeps the balance.
                holding->m_dOpenCost = kind == BROKER_TYPE_HGT ? cost - rate * amount + rate * commission
                                                               : cost - amount + commission;
                holding->m_dOpenPrice = holding->m_nVolume == 0 ? 0.0 : holding->m_dOpenCost / holding->m_nVolume;
                // The funds hold a stock holding's cost as money: it follows what the deals paid.
                holding->m_dPositionCost = holding->m_dOpenCost;
            }
        } else if (!(deal->m_nOffsetFlag == OFFSET_OPEN && isReverseRepoCode(market, code))) {
            // A reverse repo's opening deal has been excluded by the condition above, so it
            // changes neither volume nor cost here.
            holding->m_nVolume += dealVolume;
            if (kind == BROKER_TYPE_HGT) {
                holding->m_nOnRoadVolume = 0;
                holding->m_dOpenCost = cost + rate * commission + rate * amount;
                // Stock Connect and merge-or-split volume is usable at once. Of the rest, only
                // codes sellable on the same day are; others wait as on-road volume, so buying 200
                // raises the total by 200 and leaves the usable volume alone.
                holding->m_nCanUseVolume = countOf(holding->m_nCanUseVolume) + dealVolume;
            } else if (deal->m_eBrokerPriceType == BROKER_PRICE_FUND_MERGE_SPLIT) {
                const double fundCommission = COrderDetailHelper::calcDealCommission(
                    fee->m_hgtRate ? fee->m_hgtRate : boost::make_shared<CCustomHGTExchangeRateLimit>(), deal);
                holding->m_dOpenCost = cost + rate * fundCommission + rate * amount;
                holding->m_nCanUseVolume = countOf(holding->m_nCanUseVolume) + dealVolume;
            } else {
                if (isSameDaySellableCode(market, code))
                    holding->m_nCanUseVolume = countOf(holding->m_nCanUseVolume) + dealVolume;
                else
                    holding->m_nOnRoadVolume = countOf(holding->m_nOnRoadVolume) + dealVolume;
                // Commission is part of the cost: 100 held at 1000 plus 100 bought for 1200 with
                // commission 5 makes 2205, an open price of 11.025.
                holding->m_dOpenCost = cost + commission + amount;
            }
            if (holding->m_nVolume != 0) holding->m_dOpenPrice = holding->m_dOpenCost / holding->m_nVolume;
            holding->m_dPositionCost = holding->m_dOpenCost;
        }
    } else if (kind == BROKER_TYPE_STOCK_OPTION) {
        const double commission = positions::optionDealCommission(fee, deal);
        boost::shared_ptr<DataCenter> center = coreDataCenter();
        CInstrumentDetailPtr listed = center ? center->getInstrument(market, code) : CInstrumentDetailPtr();
        // An instrument without a usable multiple gives no unit, as no instrument.
        const bool known = listed && listed->m_nVolumeMultiple > 0 && listed->m_nVolumeMultiple != INVALID_INT;
        const int unit = known ? listed->m_nVolumeMultiple : positions::DEFAULT_OPTION_UNIT;
        // Without an instrument the holding's own covered volume per contract, the default
        // unit when it holds nothing to divide by.
        int coveredUnit = unit;
        // Must come before the volume changes, as the covered volume still belongs to the old
        // number of contracts. Two contracts covering 20000 give 10000 each, so a third brings the
        // covered volume to 30000 below.
        if (!known && holding->m_nVolume != 0) coveredUnit = countOf(holding->m_nCoveredVolume) / holding->m_nVolume;
        holding->m_nVolume += deal->m_nOffsetFlag == OFFSET_OPEN ? dealVolume : -soldOf(*holding, *deal, dealVolume);
        // Only these two entrust types move the cost; a deal of another type still changes the
        // volume.
        if (deal->m_eEntrustType == ENTRUST_OPTION || deal->m_eEntrustType == ENTRUST_BUY_SELL)
            holding->m_dOpenCost =
                positions::amountOf(holding->m_dOpenCost) + positions::optionCostMove(*deal, commission, amount);
        holding->m_nCanUseVolume = holding->m_nVolume;
        // The price is per unit of the underlying, not per contract: a cost of 3000 over 3
        // contracts of 10000 units gives 0.1. For a sell-side holding the sign is turned, so a
        // cost of -3000 also gives 0.1.
        const double units = static_cast<double>(holding->m_nVolume) * unit;
        holding->m_dOpenPrice = units == 0.0 ? 0.0 : holding->m_dOpenCost / units;
        if (holding->m_nDirection == ENTRUST_SELL) holding->m_dOpenPrice = -holding->m_dOpenPrice;
        // The product is formed in double, so it cannot overflow an int before saturateToInt32
        // turns it into one.
        if (holding->m_eSideFlag == SIDE_COVERED)
            holding->m_nCoveredVolume = saturateToInt32(static_cast<double>(holding->m_nVolume) * coveredUnit, 0);
    } else {
        // Futures and the remaining kinds lose only n here, so a deal larger than the holding
        // empties it and leaves the excess in volume for the next candidate.
        holding->m_nVolume -= n;
    }

    // Runs after volume, cost and price are settled, because it works from the holding as it now
    // stands.
    CPositionDetailHelper::refresh(*holding, price, fee, calcInfo);
    // The earlier state is moved into the entry, so previous must not be used after this line.
    changed.emplace(holding, std::move(previous));
    if (pledgeRepo)
        YV_DBGLOG(DBG_PLEDGE, boost::format("PositionCalculator::updatePositionByCloseDeal : new Position %1% %2% %3% %4% %5%") %
                                  holding->m_strExchangeID % holding->m_nVolume % holding->m_dInstrumentValue %
                                  holding->m_strExpireDate % genAccountKey(holding->m_accountInfo));
    positions::persistRepurchaseRecords(holding, deal, true);
    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_DEBUG, "[position updatePositionByCloseDeal]: %s",
              holding->toString().c_str());
    // The caller's loops depend on this reduction to stop once the deal is covered.
    volume -= n;
}

}  // namespace zavodurez
