// Holdings of a sub-account changed outside trading: bonus shares of a stock dividend go on,
// shares repaying borrowed stock come off (valued at the last price). Locks: the parent before
// the child.
#include <algorithm>
#include <string>
#include <vector>

#include <boost/format.hpp>

#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "Dealcore/base/calculator/positions/PositionRules.h"
#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/center/IPrimitive.h"
#include "Dealcore/base/data/helpers/positions/CPositionDetailHelper.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/subaccount/SubAccount.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CPositionDetail.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

namespace {

// Applies volume changes that do not come from deals to the child store behind a SubAccount. Both
// entry points match an item to holdings by exchange, instrument, direction and hedge flag, change
// the holding, store it, and call recompute so the account detail follows before the next change.
// The dividend path handles positive volumes and the repay path negative ones; items of the other
// sign are passed over. The child stays locked from the first change through SubAccount::save and
// the statistics update, so the saved state matches the adjusted one.
bool sameHolding(const CPositionDetail& h, const PositionAdjustItem& item) {
    return h.m_strExchangeID == item.m_strExchangeID && h.m_strInstrumentID == item.m_strInstrumentID &&
           h.m_nDirection == item.m_nDirection && h.m_nHedgeFlag == item.m_nHedgeFlag;
}

bool receivesBonus(int brokerType) {
    return brokerType == BROKER_TYPE_STOCK || brokerType == BROKER_TYPE_CREDIT || brokerType == BROKER_TYPE_HGT;
}

std::string detailText(const PositionCalculator::AccountPtr& child) {
    const boost::shared_ptr<CAccountDetail> d = child->getAccountDetail();
    return d ? d->toString() : std::string();
}

// The detail is fetched again after the calculation, so what gets stored is the record the account
// holds at that point. Without a calculator the detail is still stored, just not recalculated.
void recompute(const PositionCalculator::AccountPtr& child) {
    if (const boost::shared_ptr<Calculator> calculator = coreCalculator()) calculator->calcAccountDetail(child);
    if (boost::shared_ptr<CAccountDetail> detail = child->getAccountDetail()) child->updateData(detail, false);
}

// The quote is looked up under the child's own platform id. With no gateway or no account info the
// price stays null, and the refresh runs with that null price.
void refreshHolding(const PositionCalculator::AccountPtr& child, const PositionAdjustItem& item, CPositionDetail& h) {
    const CAccountInfoPtr info = child->getAccountInfo();
    const boost::shared_ptr<IPrimitive> gateway = coreGateway();
    const boost::shared_ptr<CPriceData> price =
        gateway && info ? gateway->queryQuote(info->m_nPlatformId, item.m_strExchangeID, item.m_strInstrumentID)
                        : boost::shared_ptr<CPriceData>();
    CPositionDetailHelper::refresh(h, price, child->getInstrumentFee(item.m_strExchangeID, item.m_strInstrumentID),
                                   child->getCalcInfo());
}

}  // namespace

// The parent, the other children and the trailing number are ignored. Only a missing child gives
// false; an item without a matching holding is logged and skipped, and the call still returns
// true.
bool PositionCalculator::adjustPositionByStockDividend(AccountPtr, const std::vector<AccountPtr>&,
                                                       boost::shared_ptr<SubAccount> subAccount,
                                                       const std::vector<PositionAdjustItem>& items, double) {
    const AccountPtr child = subAccount ? subAccount->getData() : AccountPtr();
    if (!child) return false;
    YV_LOG_DEBUG(boost::format("smorality StockDividend::calcAccountDetail : %1%") % detailText(child));
    CAccountData::Lock lock(child);
    // Two kinds are read from two records: the store's account info decides which holdings
    // qualify, the SubAccount's decides whether the volume is really raised.
    const int childType = brokerTypeOf(child->getAccountInfo());
    const bool stockChild = receivesBonus(brokerTypeOf(subAccount->getAccountInfo()));
    for (const PositionAdjustItem& item : items) {
        if (item.m_nVolume <= 0) continue;
        HoldingPtr found;
        for (const auto& entry : positions::instrumentHoldings(*child, item.m_strExchangeID, item.m_strInstrumentID)) {
            const CPositionDetail& h = *entry.second;
            if (!sameHolding(h, item)) continue;
            // For stock kinds yesterday's volume counts too, so a holding sold out today (volume
            // 0, yesterday 500) still takes its bonus. A futures child needs a current volume, and
            // other kinds never match, so their items end in the warning below.
            const bool holds = childType == BROKER_TYPE_FUTURE ? h.m_nVolume > 0
                               : receivesBonus(childType)      ? (h.m_nVolume > 0 || h.m_nYesterdayVolume > 0)
                                                               : false;
            if (holds) {
                found = entry.second;
                break;
            }
        }
        if (!found) {
            YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_WARN,
                      "stock dividend of %s %s finds no holding, skipped", item.m_strExchangeID.c_str(),
                      item.m_strInstrumentID.c_str());
            continue;
        }
        // Bonus shares of an earlier day can be sold at once; today's stay on the road.
        if (stockChild) CPositionDetailHelper::refreshByVolChange(*found, item.m_nVolume, !item.m_bIsToday);
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "[position adjustPosition]: up pos divid %s",
                  found->toString().c_str());
        child->updateData(found, false);
        // Runs per item, so the account detail already includes this bonus when the next item is
        // handled.
        recompute(child);
    }
    // Also reached when no item matched, in which case this is the only store of the detail.
    if (boost::shared_ptr<CAccountDetail> detail = child->getAccountDetail()) child->updateData(detail, false);
    subAccount->save();
    for (const PositionAdjustItem& item : items)
        updatePositionStatics(child, item.m_strExchangeID, item.m_strInstrumentID, true);
    YV_LOG_DEBUG(boost::format("emorality StockDividend::calcAccountDetail : %1%") % detailText(child));
    return true;
}

// Works through the items with a negative volume and takes the shares from as many holdings as
// needed. False means either that nothing was touched (no accounts, or the check refused) or that
// some item could not be covered in full.
bool PositionCalculator::adjustPositionByRepayStock(AccountPtr parent, const std::vector<AccountPtr>& children,
                                                    boost::shared_ptr<SubAccount> subAccount,
                                                    const std::vector<PositionAdjustItem>& items) {
    const AccountPtr child = subAccount ? subAccount->getData() : AccountPtr();
    if (!child || !parent) return false;
    YV_LOG_DEBUG(boost::format("smorality RepayStock::calcAccountDetail : %1%") % detailText(child));
    CAccountData::Lock parentLock(parent);
    CAccountData::Lock childLock(child);
    // The check runs under both locks and before the first change, so a refusal leaves the
    // holdings as they were.
    if (!isCanAdjustPosition(parent, children, child, items)) return false;
    const int parentType = brokerTypeOf(parent->getAccountInfo());
    bool result = true;
    for (const PositionAdjustItem& item : items) {
        if (item.m_nVolume >= 0) continue;
        // An item of -500 against holdings of 300 and 400 takes 300 from the first and min(400,
        // 200) = 200 from the second, then stops with 500 done.
        const int need = -item.m_nVolume;
        int done = 0;
        for (const auto& entry : positions::instrumentHoldings(*child, item.m_strExchangeID, item.m_strInstrumentID)) {
            const HoldingPtr& holding = entry.second;
            CPositionDetail& h = *holding;
            if (h.m_nVolume <= 0 || !sameHolding(h, item)) continue;
            // Under a futures parent the today flag selects the holding and only its volume falls;
            // cost, withdrawal and debt are left alone. Otherwise the flag does not filter
            // holdings but selects which of their part volumes is reduced.
            if (parentType == BROKER_TYPE_FUTURE) {
                if (h.m_bIsToday != item.m_bIsToday) continue;
                const int take = std::min(h.m_nVolume, need - done);
                h.m_nVolume -= take;
                done += take;
                refreshHolding(child, item, h);
                child->updateData(holding, false);
                recompute(child);
                if (done >= need) break;
                continue;
            }
            const int take = std::min(h.m_nVolume, need - done);
            h.m_nVolume -= take;
            done += take;
            // Each holding gives up what it hands over, not the whole item.
            if (item.m_bIsToday) {
                h.m_nOnRoadVolume -= take;
            } else {
                h.m_nCanUseVolume -= take;
                h.m_nYesterdayVolume -= take;
            }
            // Both figures must be set before they enter the arithmetic; if either is unset, cost,
            // open price and withdrawal keep their values while the volume still falls.
            const bool priced = h.m_dOpenCost != INVALID_DOUBLE && h.m_dLastPrice != INVALID_DOUBLE;
            boost::shared_ptr<CAccountDetail> detail = child->getAccountDetail();
            if (priced) {
                // With 1000 shares costing 10000 and a last price of 12, handing over 300 gives an
                // amount of 3600, a cost of 6400 for 700 shares and an open price of about 9.14.
                // The shares leave at market value, not at their average cost, so the open price
                // of the rest moves.
                const double amount = take * h.m_dLastPrice;
                h.m_dOpenCost -= amount;
                // The volume has already been reduced here, so an emptied holding would divide by
                // zero without this test.
                h.m_dOpenPrice = isZero(h.m_nVolume) || h.m_nVolume == INVALID_INT ? 0.0 : h.m_dOpenCost / h.m_nVolume;
                if (detail) detail->m_dWithdraw += amount;
            }
            refreshHolding(child, item, h);
            YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "[position adjustPosition]: down pos %s",
                      h.toString().c_str());
            child->updateData(holding, false);
            // An emptied holding is removed, and its position profit goes into the previous
            // balance first because it leaves with the record. A holding that still has a
            // yesterday volume stays.
            if (h.m_nVolume == 0 && h.m_nYesterdayVolume == 0) {
                if (detail) detail->m_dPreBalance += h.m_dPositionProfit;
                child->removeData(holding);
            }
            // The debt grows by what was repaid at the last price.
            if (detail && h.m_dLastPrice != INVALID_DOUBLE) detail->m_dTotalDebt += take * h.m_dLastPrice;
            // Comes after the changes to withdrawal, previous balance and debt, so that the
            // calculation runs on an account that already has them.
            recompute(child);
            if (done >= need) break;
        }
        // A shortfall does not roll back what was taken: the remaining items are still processed,
        // and the reduced holdings are saved below.
        if (done < need) result = false;
    }
    subAccount->save();
    for (const PositionAdjustItem& item : items)
        updatePositionStatics(child, item.m_strExchangeID, item.m_strInstrumentID, true);
    YV_LOG_DEBUG(boost::format("emorality RepayStock::calcAccountDetail : %1%") % detailText(child));
    return result;
}

}  // namespace zavodurez
