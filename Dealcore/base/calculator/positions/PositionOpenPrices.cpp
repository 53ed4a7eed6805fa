// Cost figures set from outside: a sub-account's holdings take new open prices (the change of
// cost enters its funds), and an account's single costs are fixed in its position costs.
#include <cmath>
#include <string>
#include <vector>

#include <boost/pointer_cast.hpp>

#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/cost/CostData.h"
#include "Dealcore/base/data/helpers/positions/CPositionDetailHelper.h"
#include "Dealcore/base/data/helpers/instruments/CPriceDataHelper.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/store/TypedRecords.h"
#include "Dealcore/base/data/subaccount/SubAccount.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CCostDetail.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/CPriceData.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

namespace {

// Replaces cost figures with values given by the caller. For a sub-account, the new open price
// rewrites the holding's cost and profit, the cost difference is booked in the account detail, and
// then the account is recalculated and saved. For an account's single costs, the figures go into
// its CostData, which is flushed and then refreshes the positions. Both entry points work under
// the lock of the account they change.
bool isStockBranchParent(int brokerType) {
    return brokerType == BROKER_TYPE_STOCK || brokerType == BROKER_TYPE_CREDIT || brokerType == BROKER_TYPE_NEEQ ||
           brokerType == BROKER_TYPE_HGT;
}

}  // namespace

// The parent's kind picks the branch, not the child's. A super account or any other kind skips the
// items and only gets the recalculation and save at the end.
bool PositionCalculator::adjustOpenPriceOfChildByParent(AccountPtr parent, boost::shared_ptr<SubAccount> subAccount,
                                                        const std::vector<COpenPriceAdjustItem>& items) {
    const AccountPtr child = subAccount ? subAccount->getData() : AccountPtr();
    if (!parent || !child) return false;
    CAccountData::Lock lock(child);
    bool result = true;
    const int parentType = brokerTypeOf(parent->getAccountInfo());
    const bool real = !DataHelper::isSuperAccount(subAccount->getAccountInfo());
    const bool stockBranch = real && isStockBranchParent(parentType);
    const bool optionBranch = real && !stockBranch && parentType == BROKER_TYPE_STOCK_OPTION;
    const CAccountInfoPtr info = child->getAccountInfo();

    if (stockBranch || optionBranch) {
        for (const COpenPriceAdjustItem& item : items) {
            std::vector<HoldingPtr> held;
            getTypedVector(child, held);
            HoldingPtr found;
            for (const HoldingPtr& h : held) {
                if (h->m_strExchangeID != item.m_strExchangeID || h->m_strInstrumentID != item.m_strInstrumentID ||
                    h->m_nDirection != item.m_nDirection)
                    continue;
                // Stock holdings are told apart by hedge flag, option holdings by side flag, on
                // top of exchange, instrument and direction. The first match wins.
                if (stockBranch ? h->m_nHedgeFlag == item.m_nHedgeFlag : h->m_eSideFlag == item.m_eSideFlag) {
                    found = h;
                    break;
                }
            }
            if (!found) {
                YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO,
                          "can not find opposite position: COpenpriceAdjustItem %s", item.m_strInstrumentID.c_str());
                result = false;
                continue;
            }
            CPositionDetail& l = *found;
            boost::shared_ptr<CAccountDetail> detail;
            if (info) child->getTypedData(genAccountKey(info), detail);
            if (detail) {
                // Must be computed before the cost is overwritten below. For 1000 shares costing
                // 10000, a new price of 11 gives +1000, a deposit; a price of 9 gives -1000, which
                // a stock child books as a withdrawal of 1000 and an option child as a deposit of
                // -1000. A stock drop within PRICE_TOLERANCE also goes to the deposit.
                const double diff = l.m_nVolume * item.m_dOpenPrice - l.m_dOpenCost;
                // A lower cost is money taken out of a stock child; an option child books either sign as paid in.
                if (stockBranch && diff < -PRICE_TOLERANCE)
                    detail->m_dWithdraw += -diff;
                else
                    detail->m_dDeposit += diff;
            }
            l.m_dOpenPrice = item.m_dOpenPrice;
            l.m_dOpenCost = item.m_dOpenPrice * l.m_nVolume;
            // Uses the market value already in the holding; the refresh by price follows once open
            // price and cost agree with each other.
            l.m_dPositionProfit = l.m_dMarketValue - l.m_dOpenCost;
            boost::shared_ptr<CPriceData> quote;
            if (info) child->getTypedData(CPriceDataHelper::genKey(info->m_nPlatformId, l.m_strExchangeID, l.m_strInstrumentID), quote);
            CPositionDetailHelper::refreshByPrice(l, quote, child->getInstrumentFee(l.m_strExchangeID, l.m_strInstrumentID),
                                                  child->getCalcInfo());
            child->updateData(found, false);
        }
        // Runs for the full item list, including items that found no holding.
        for (const COpenPriceAdjustItem& item : items)
            updatePositionStatics(child, item.m_strExchangeID, item.m_strInstrumentID, true);
        // A single missing holding ends the call before the account calculation and the save;
        // holdings that were found have their new prices in the child's store by then.
        if (!result) return false;
    }
    if (const boost::shared_ptr<Calculator> calculator = coreCalculator()) calculator->calcAccountDetail(child);
    if (boost::shared_ptr<CAccountDetail> detail = child->getAccountDetail()) child->updateData(detail, false);
    // Comes last so that the saved state includes the recalculated detail.
    subAccount->save();
    return true;
}

// Mode 3 lets CostData work out the change, mode 2 writes the given figures directly, and any
// other mode returns true without touching the costs. False means there was no account or no cost
// data.
bool PositionCalculator::updateSingleCost(AccountPtr account, const std::vector<COpenPriceAdjustItem>& items, int mode) {
    const boost::shared_ptr<CostData> cost = account ? account->getCostData() : boost::shared_ptr<CostData>();
    if (!cost) return false;
    CAccountData::Lock lock(account);
    const CAccountInfoPtr info = account->getAccountInfo();
    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "PositionCalculator::updateSingleCost %s",
              info ? info->getKey().c_str() : "");
    const int FIX_THROUGH_COSTS = 3, SET_DIRECTLY = 2;
    if (mode == FIX_THROUGH_COSTS) {
        for (const COpenPriceAdjustItem& item : items) cost->fixSingleCost(account, item);
        // Flushed once after the loop, so the whole batch is written together.
        cost->flushBuff(false);
        return true;
    }
    if (mode != SET_DIRECTLY) return true;
    // Holds the today flag of the last item accepted, not a combination of all of them. An empty
    // or fully skipped list leaves it true, so no deals are counted again.
    bool last = true;
    for (const COpenPriceAdjustItem& item : items) {
        const boost::shared_ptr<CCostDetail> stored = cost->getCostDetail(item.m_strExchangeID, item.m_strInstrumentID);
        // An item needs both its cost and its volume; with either unset the stored cost stays as
        // it is.
        if (item.m_dSingleCost == INVALID_DOUBLE || item.m_nVolume == INVALID_INT) continue;
        last = item.m_bIsToday;
        // The stored record is shared with its readers: a new one replaces it.
        boost::shared_ptr<CCostDetail> cd = boost::dynamic_pointer_cast<CCostDetail>(stored->copy());
        cd->m_nVolume = item.m_nVolume;
        // A volume of 200 at 5 gives a total of 1000. With volume 0 the total is 0 and the single
        // cost is set to 0 as well, whatever price was given; a negative volume keeps the given
        // price because the test uses the absolute value.
        cd->m_dTotalCost = item.m_nVolume * item.m_dSingleCost;
        cd->m_dSingleCost = std::fabs(static_cast<double>(item.m_nVolume)) <= PRICE_TOLERANCE ? 0.0 : item.m_dSingleCost;
        // The record goes to both the live costs and the write buffer, so memory and the flushed
        // data carry the same figures.
        cost->updateCost(cd);
        cost->appendToBuff(cd);
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO,
                  "PositionCalculator::updateSingleCost:code:%s yvcost:%.3f volume:%d costprice:%.2f",
                  item.m_strInstrumentID.c_str(), item.m_dSingleCost, item.m_nVolume, cd->m_dSingleCost);
    }
    // The given cost predates today's deals: fold them in again on top of it.
    if (!last) {
        cost->clearIDs();
        cost->calcCostByDeal(account);
    }
    // Flush and position refresh wait until any recount of deals is done, so both work from the
    // final costs.
    cost->flushBuff(false);
    cost->refreshPosotion(account);
    return true;
}

}  // namespace zavodurez
