// Volume between a parent account and its children: what the parent can still hand out (its
// holdings less every child's), the check of a list of moves and the moves themselves. The
// parent's holdings never change here. Locks: the parent before the child, one at a time for
// the children among themselves.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <boost/pointer_cast.hpp>

#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "Dealcore/base/calculator/positions/PositionRules.h"
#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/center/IPrimitive.h"
#include "Dealcore/base/data/helpers/positions/CPositionDetailHelper.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/store/RecordFigures.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CPositionDetail.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

namespace {

// market, code, direction, hedge flag, side flag, today
typedef std::tuple<std::string, std::string, int, int, int, bool> AdjustKey;
// Same fields in the same order as AdjustKey, but the texts are only borrowed: the market and code
// strings must outlive the view.
typedef std::tuple<std::string_view, std::string_view, int, int, int, bool> AdjustView;
// For stock-kind accounts, first is the on-road volume and second the usable volume. For the
// others only first is used, as the holding volume.
typedef std::pair<int, int> Adjustable;
typedef positions::KeyedSums<AdjustKey, AdjustView, Adjustable> AdjustSums;
// Instruments (market, code) a table is wanted for; none: every position.
typedef std::vector<std::pair<std::string, std::string> > Instruments;

// Every holding of a store is read from its figures (a few contiguous bytes each); an
// instrument's few from their records, so that a store whose figures were dropped does not
// build them all for a handful.
void addHoldings(const PositionCalculator::AccountPtr& store, bool stockKind, int sign, const Instruments* only,
                 AdjustSums& sums) {
    // Held until this store is read and released on return, which is what keeps the children
    // locked one at a time. A caller may already hold the parent's lock, so the lock has to be
    // re-entrant.
    CAccountData::Lock lock(store);
    const auto add = [&](const std::string& market, const std::string& code, const HoldingFigures& f) {
        Adjustable& v = sums.of(AdjustView(market, code, f.m_nDirection, f.m_nHedgeFlag,
                                           positions::sideOf(f.m_eSideFlag), f.m_bIsToday));
        // The sign turns the sums into a net: a parent with 500 on the road and 1000 usable, less
        // a child with 200 and 300, leaves 300 and 700.
        if (stockKind) {
            v.first += sign * positions::countOf(f.m_nOnRoadVolume);
            v.second += sign * positions::countOf(f.m_nCanUseVolume);
        } else {
            v.first += sign * f.m_nVolume;
        }
    };
    // A null pointer asks for every position, while an empty list asks for none and leaves the
    // sums as they are.
    if (!only) {
        store->instruments().forEachHoldingFigures(
            [&](const CAccountData::InstrumentKey& instrument, const std::vector<HoldingFigures>& figures) {
                for (const HoldingFigures& f : figures) add(instrument.first, instrument.second, f);
            });
        return;
    }
    // An instrument listed twice would be summed twice, so the list must hold no duplicates.
    // Entries of the range whose record names another instrument are passed over.
    for (const auto& instrument : *only)
        for (const auto& entry : positions::instrumentHoldingRange(*store, instrument.first, instrument.second))
            if (entry.second->m_strExchangeID == instrument.first && entry.second->m_strInstrumentID == instrument.second)
                add(instrument.first, instrument.second, HoldingFigures::of(*entry.second));
}

// Compares all of the key but its last part, the today flag, so a position's two days count as
// one. The numbers go first because they are cheaper to compare than the texts.
bool samePosition(const AdjustKey& a, const AdjustKey& b) {
    return std::get<2>(a) == std::get<2>(b) && std::get<3>(a) == std::get<3>(b) && std::get<4>(a) == std::get<4>(b) &&
           std::get<1>(a) == std::get<1>(b) && std::get<0>(a) == std::get<0>(b);
}

// Leaves out the today flag and both adjustable volumes; the caller has to set the volumes itself.
ParentStatics staticsOf(const AdjustKey& key) {
    ParentStatics s;
    s.m_strExchangeID = std::get<0>(key);
    s.m_strInstrumentID = std::get<1>(key);
    s.m_nDirection = std::get<2>(key);
    s.m_nHedgeFlag = std::get<3>(key);
    s.m_eSideFlag = std::get<4>(key);
    return s;
}

// What getParentCanAdjust gives, for the positions of `only` when given.
void canAdjustTable(const PositionCalculator::AccountPtr& parent,
                    const std::vector<PositionCalculator::AccountPtr>& children, const Instruments* only,
                    std::vector<ParentStatics>& result, bool all) {
    // Cleared before the parent is tested, so a null parent gives an empty table and not the
    // caller's old rows.
    result.clear();
    if (!parent) return;
    // The parent's broker type decides for the children too: both sides of the subtraction must
    // use the same volumes.
    const bool stockKind = positions::isStockKindBroker(brokerTypeOf(parent->getAccountInfo()));
    AdjustSums sums;
    addHoldings(parent, stockKind, 1, only, sums);
    // A position that only a child holds enters the sums with a negative net.
    for (const PositionCalculator::AccountPtr& child : children)
        if (child) addHoldings(child, stockKind, -1, only, sums);

    // In key order; a position's earlier entry (today false) comes right before its today one.
    const std::vector<const AdjustSums::Entry*> net = sums.sorted();
    result.reserve(net.size());
    const AdjustKey* last = nullptr;  // the position of result.back(), futures
    for (const AdjustSums::Entry* entry : net) {
        const Adjustable& v = entry->value;
        if (stockKind) {
            // Without `all`, a row is dropped only when neither volume is positive; one positive
            // volume is enough to keep it.
            if (!all && v.first <= 0 && v.second <= 0) continue;
            ParentStatics s = staticsOf(entry->key);
            s.m_nTodayAdjustable = v.first;
            s.m_nYesterdayAdjustable = v.second;
            // Children holding more on the road than the parent take the rest off its usable volume.
            if (s.m_nTodayAdjustable < 0) {
                // With 100 on the road and 1000 usable in the parent and 300 on the road in a
                // child, the net is -200 and 1000, which becomes 0 and 800. The usable volume must
                // be lowered before the negative figure is cleared.
                s.m_nYesterdayAdjustable += s.m_nTodayAdjustable;
                s.m_nTodayAdjustable = 0;
            }
            result.push_back(s);
            continue;
        }
        // Each day is tested by itself, so a shortfall on one day does not lower the other. A net
        // of -2 earlier and 5 today gives a row of 0 and 5, or of -2 and 5 with `all`.
        if (!all && v.first <= 0) continue;
        // A futures position ends as one entry: today's net volume and the earlier holdings'.
        if (!last || !samePosition(*last, entry->key)) {
            result.push_back(staticsOf(entry->key));
            // Both start at 0 because the other day may have no entry, or one that was skipped
            // above.
            result.back().m_nTodayAdjustable = result.back().m_nYesterdayAdjustable = 0;
            last = &entry->key;
        }
        (std::get<5>(entry->key) ? result.back().m_nTodayAdjustable : result.back().m_nYesterdayAdjustable) += v.first;
    }
}

// INVALID_DOUBLE marks a figure that was never filled in; it must not enter a sum or a product.
bool isSet(double v) { return v != INVALID_DOUBLE; }

// Gives an empty text for a null store or one without account info, so that a log line can be
// written in either case.
std::string keyOf(const PositionCalculator::AccountPtr& store) {
    const CAccountInfoPtr info = store ? store->getAccountInfo() : CAccountInfoPtr();
    return info ? info->getKey() : std::string();
}

}  // namespace

// Reads the whole family's holdings. With `all` set, positions with nothing left to hand out, or a
// negative net, are listed too.
void PositionCalculator::getParentCanAdjust(AccountPtr parent, const std::vector<AccountPtr>& children,
                                            std::vector<ParentStatics>& result, bool all) {
    canAdjustTable(parent, children, nullptr, result, all);
}

// Changes no volume. An item with a positive volume is checked against what the parent can hand
// out, the others against the child's own holdings. An empty list passes here, although
// adjustPosition returns false for one.
bool PositionCalculator::isCanAdjustPosition(AccountPtr parent, const std::vector<AccountPtr>& children,
                                             AccountPtr child, const std::vector<PositionAdjustItem>& items) {
    if (!parent || !child) return false;
    // The parent's table is read before the child's lock is taken: it locks each child in turn,
    // and holding one child's lock while taking another's would order children against children.
    // Only the items' instruments can match: the rest of the family is not read.
    CAccountData::Lock parentLock(parent);
    Instruments instruments;
    for (const PositionAdjustItem& item : items) {
        const std::pair<std::string, std::string> instrument(item.m_strExchangeID, item.m_strInstrumentID);
        // Only positive items need the parent's table. The search keeps an instrument named by
        // several items from being listed, and so summed, more than once.
        if (item.m_nVolume > 0 && std::find(instruments.begin(), instruments.end(), instrument) == instruments.end())
            instruments.push_back(instrument);
    }
    std::vector<ParentStatics> table;
    // Positions with nothing left get no row, so an item that asks for one finds no match and
    // fails.
    canAdjustTable(parent, children, &instruments, table, false);
    CAccountData::Lock childLock(child);

    for (const PositionAdjustItem& item : items) {
        // Used up as a running remainder in the last branch below, so it is set afresh for each
        // item.
        int need = std::abs(item.m_nVolume);
        bool passes = false;
        if (item.m_nVolume > 0) {
            for (const ParentStatics& s : table) {
                if (s.m_strExchangeID != item.m_strExchangeID || s.m_strInstrumentID != item.m_strInstrumentID ||
                    s.m_nDirection != item.m_nDirection || s.m_nHedgeFlag != item.m_nHedgeFlag ||
                    s.m_eSideFlag != item.m_eSideFlag)
                    continue;
                // The first matching row decides. With 300 for today and 700 for yesterday, an
                // item of 500 fails as a today item and passes as an earlier one. On an Hgt market
                // the today flag is ignored and the yesterday figure is used.
                passes = (isHgtMarket(item.m_strExchangeID) || !item.m_bIsToday) ? s.m_nYesterdayAdjustable >= need
                                                                                 : s.m_nTodayAdjustable >= need;
                break;
            }
        } else {
            // An item of volume 0 comes here as well: it needs nothing, but still has to find a
            // matching holding.
            bool found = false;
            for (const auto& entry : positions::instrumentHoldingRange(*child, item.m_strExchangeID, item.m_strInstrumentID)) {
                const CPositionDetail& h = *entry.second;
                if (!positions::matchesItem(h, item)) continue;
                if (isHgtMarket(item.m_strExchangeID)) {
                    // One holding has to cover the whole need by itself; usable volumes are not
                    // added up across holdings.
                    if (h.m_nCanUseVolume >= need) found = true;
                } else if (isOnRoadStockMarket(item.m_strExchangeID)) {
                    // Only the first holding of the position counts.
                    found = (item.m_bIsToday ? h.m_nOnRoadVolume : h.m_nCanUseVolume) >= need || found;
                    break;
                } else {
                    // Elsewhere the holdings of the item's day add up: a need of 5 against
                    // holdings of 3 and 4 falls to 2, then to -2, and passes.
                    if (h.m_bIsToday == item.m_bIsToday) need -= h.m_nVolume;
                    if (need <= 0) {
                        found = true;
                        break;
                    }
                }
            }
            passes = found;
        }
        // The first item that fails settles the answer; the items after it are not looked at.
        if (!passes) {
            YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_ERROR,
                      "isCanAdjustPosition, CanAdjustPositionVloume is short of, accountKey: %s", keyOf(child).c_str());
            return false;
        }
    }
    return true;
}

// Does not run isCanAdjustPosition itself. Nothing is rolled back, so false does not mean that the
// child is unchanged: items that worked stay applied. A list that is empty or holds only zero
// volumes also returns false.
bool PositionCalculator::adjustPosition(AccountPtr parent, AccountPtr child, const std::vector<PositionAdjustItem>& items) {
    if (!parent || !child) {
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_ERROR, "adjustPosition, NULL == ptrParentAccount || NULL == ptrAccount");
        return false;
    }
    // The add and subtract methods are called with both locks held, and adjustSubPosition takes
    // them again in the same order.
    CAccountData::Lock parentLock(parent);
    CAccountData::Lock childLock(child);
    // Every item runs; one that fails or falls short fails the whole list.
    bool applied = false, failed = false;
    for (const PositionAdjustItem& item : items) {
        if (item.m_nVolume == 0) continue;
        const bool ok = item.m_nVolume > 0 ? adjustAddPosition(parent, child, item) : adjustSubPosition(parent, child, item);
        applied = true;
        if (!ok) failed = true;
    }
    // Runs once after the whole list, when the child's volumes are final.
    if (brokerTypeOf(child->getAccountInfo()) == BROKER_TYPE_FUTURE) checkCombinePositions(child);
    if (boost::shared_ptr<CAccountDetail> detail = child->getAccountDetail()) child->updateData(detail, false);
    return applied && !failed;
}

// Takes the volume from the child's matching holdings one after another and returns true as soon
// as the need is met. For stock kinds the volume taken is valued at the last price, taken off the
// open cost and booked as a withdrawal.
bool PositionCalculator::adjustSubPosition(AccountPtr parent, AccountPtr child, const PositionAdjustItem& item) {
    if (!parent || !child) return false;
    CAccountData::Lock parentLock(parent);
    CAccountData::Lock childLock(child);
    int need = std::abs(item.m_nVolume);
    // The parent's type, not the child's, chooses which volumes are reduced below.
    const int parentType = brokerTypeOf(parent->getAccountInfo());
    const CAccountInfoPtr info = child->getAccountInfo();
    const boost::shared_ptr<Calculator> calculator = coreCalculator();
    // To be called after the volumes and cost have changed. Without a gateway or account info the
    // price handed on is empty.
    const auto refresh = [&](CPositionDetail& h) {
        const boost::shared_ptr<IPrimitive> gateway = coreGateway();
        const PricePtr price = gateway && info ? gateway->queryQuote(info->m_nPlatformId, item.m_strExchangeID,
                                                                     item.m_strInstrumentID)
                                               : PricePtr();
        CPositionDetailHelper::refresh(h, price, child->getInstrumentFee(item.m_strExchangeID, item.m_strInstrumentID),
                                       child->getCalcInfo());
    };
    // Runs after the holding is filed or removed, so that the account is recalculated from the new
    // holdings.
    const auto fileDetail = [&]() {
        if (calculator) calculator->calcAccountDetail(child);
        if (boost::shared_ptr<CAccountDetail> detail = child->getAccountDetail()) child->updateData(detail, false);
    };
    // Changes the account record only in memory; the fileDetail call at the end of the same pass
    // files it.
    const auto withdraw = [&](double amount) {
        if (boost::shared_ptr<CAccountDetail> detail = child->getAccountDetail()) detail->m_dWithdraw += amount;
    };
    // The open cost per unit held; a volume of 0 or INVALID_INT gives 0 and avoids a meaningless
    // division.
    const auto openPriceOf = [](const CPositionDetail& h) {
        return isZero(h.m_nVolume) || h.m_nVolume == INVALID_INT ? 0.0 : h.m_dOpenCost / h.m_nVolume;
    };

    for (const auto& entry : positions::instrumentHoldingRange(*child, item.m_strExchangeID, item.m_strInstrumentID)) {
        const HoldingPtr& holding = entry.second;
        CPositionDetail& h = *holding;
        if (h.m_nVolume <= 0 || !positions::matchesItem(h, item)) continue;
        if (parentType == BROKER_TYPE_FUTURE) {
            // A futures item touches only the holdings of its own day; there is no falling back to
            // the other day.
            if (h.m_bIsToday != item.m_bIsToday) continue;
            const int take = std::min(need, h.m_nVolume);
            h.m_nVolume -= take;
            need -= take;
            refresh(h);
            child->updateData(holding, false);
            fileDetail();
            // A futures holding taken down to 0 is not removed here; the volume test at the top of
            // the loop passes over it later.
            if (need == 0) return true;
            continue;
        }
        int take = 0;
        bool gone = false;
        if (parentType == BROKER_TYPE_HGT) {
            // Only usable volume can be taken, and it leaves the total volume as well, so the two
            // stay in step.
            take = std::min(need, h.m_nCanUseVolume);
            h.m_nCanUseVolume -= take;
            h.m_nVolume -= take;
            need -= take;
            // If either figure is unset, the volume still moves but cost, open price and
            // withdrawal stay as they were.
            if (isSet(h.m_dOpenCost) && isSet(h.m_dLastPrice)) {
                // Has to come before the amount, which reads m_dExchangeRate.
                CPositionDetailHelper::getPositionRate(h);
                const double amount = take * h.m_dLastPrice * h.m_dExchangeRate;
                h.m_dOpenCost -= amount;
                h.m_dOpenPrice = openPriceOf(h);
                withdraw(amount);
            }
            gone = h.m_nVolume == 0 && h.m_nCanUseVolume == 0;
        } else {
            // A today item draws on the on-road volume. An earlier one draws on yesterday's volume
            // and lowers the usable volume by the same count.
            if (item.m_bIsToday) {
                take = std::min(need, h.m_nOnRoadVolume);
                h.m_nOnRoadVolume -= take;
            } else {
                take = std::min(need, h.m_nYesterdayVolume);
                h.m_nCanUseVolume -= take;
                h.m_nYesterdayVolume -= take;
            }
            h.m_nVolume -= take;
            need -= take;
            if (isSet(h.m_dOpenCost) && isSet(h.m_dLastPrice)) {
                const double amount = take * h.m_dLastPrice;
                h.m_dOpenCost -= amount;
                // Needs the reduced volume and cost. Taking 500 of 1000 units with a cost of 10000
                // at a last price of 12 removes 6000, leaving 4000 for 500 units and an open price
                // of 8.
                h.m_dOpenPrice = openPriceOf(h);
                withdraw(amount);
            }
            gone = h.m_nVolume == 0 && h.m_nYesterdayVolume == 0;
        }
        refresh(h);
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "[position adjustPosition]: down pos %s", h.toString().c_str());
        child->updateData(holding, false);
        // The profit of a holding about to vanish is moved into the account's previous balance
        // first, since it can no longer be read from the store afterwards. It is the figure left
        // after refresh.
        if (gone) {
            if (boost::shared_ptr<CAccountDetail> detail = child->getAccountDetail())
                detail->m_dPreBalance += h.m_dPositionProfit;
            child->removeData(holding);
        }
        fileDetail();
        if (need == 0) return true;
    }
    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_ERROR, "adjustSubPosition, 子账户可调持仓不足, accountKey: %s",
              keyOf(child).c_str());
    // Reached when the holdings ran out before the need did; what was taken on the way stays
    // taken.
    return false;
}

}  // namespace zavodurez
