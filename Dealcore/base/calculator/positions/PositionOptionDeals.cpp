// Stock-option deals: one holding per contract and side. A deal that finds its holding is
// applied through the holding choice and the per-holding rules (opening deals included); one
// that finds none opens a holding, is refused when it closes, or locks and unlocks the
// underlying stock of covered calls.
#include <vector>

#include <boost/make_shared.hpp>

#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "Dealcore/base/calculator/positions/PositionRules.h"
#include "Dealcore/base/data/helpers/deals/CDealDetailHelper.h"
#include "Dealcore/base/data/helpers/positions/CPositionDetailHelper.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/CCoveredStockPosition.h"
#include "recstore/records/CPriceData.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

int PositionCalculator::updatePositionByDeal_StockOption(const PositionMap& positions, DealPtr deal, PricePtr price,
                                                         FeePtr fee, CalcInfoPtr calcInfo, double&,
                                                         double& closeProfit, ChangedPositions& changed,
                                                         AccountPtr account) {
    if (!deal) return 0;
    if (account) account->assertHeld();
    const int side = DataHelper::getSideFlag(brokerTypeOf(deal->m_accountInfo),
                                             static_cast<EEntrustBS>(deal->m_nDirection),
                                             static_cast<ECoveredFlag>(deal->m_eCoveredFlag),
                                             static_cast<EOffset_Flag_Type>(deal->m_nOffsetFlag));
    std::vector<IDataPtr> candidates;
    for (const auto& entry : positions) {
        const CPositionDetail* h = dynamic_cast<const CPositionDetail*>(entry.second.get());
        if (h && h->m_strExchangeID == deal->m_strExchangeID && h->m_strInstrumentID == deal->m_strInstrumentID &&
            h->m_eSideFlag == side)
            candidates.push_back(entry.second);
    }
    if (!candidates.empty())
        return updatePositionByCloseDeal(candidates, deal, deal->m_nVolume, price, fee, calcInfo, closeProfit, changed);
    if (deal->m_eEntrustType == ENTRUST_LOCK || deal->m_eEntrustType == ENTRUST_UNLOCK)
        return calcCoveredStockPositionByDeal(account, deal, deal->m_nVolume);
    if (deal->m_nOffsetFlag == OFFSET_CLOSE) {
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_FATAL, "updatePositionByStkDeal error, %s, %s,entrustNo %s",
                  deal->m_strExchangeID.c_str(), deal->m_strInstrumentID.c_str(), deal->m_strEntrustNo.c_str());
        return 0;
    }
    return addPositionDetailByOpenDeal_StockOption(deal, calcInfo, price, fee, changed);
}

int PositionCalculator::addPositionDetailByOpenDeal_StockOption(DealPtr deal, CalcInfoPtr calcInfo, PricePtr price,
                                                                FeePtr fee, ChangedPositions& changed) {
    // A deal of no volume opens nothing.
    if (!deal || deal->m_nVolume == 0) return 0;
    boost::shared_ptr<CAccountData> store = positions::dealStore(deal);
    HoldingPtr holding = boost::make_shared<CPositionDetail>();
    holding->m_accountInfo = deal->m_accountInfo;
    holding->m_orderTag = deal->m_orderTag;
    CDealDetailHelper::toPositionDetail_StockOption(*deal, holding.get(), fee, store ? store->getTradeDate() : "",
                                                    store ? store->getCalcInfo() : CalcInfoPtr(), store);
    // The new holding costs what an opening deal adds to an empty one (the conversion leaves
    // the cost unset, which would value the holding at minus the largest double).
    holding->m_dOpenCost = positions::optionCostMove(*deal, positions::optionDealCommission(fee, deal),
                                                     positions::amountOf(deal->m_dTradeAmount));
    if (store) holding->m_dPreSettlementPrice = store->getLastSettlement(deal->m_strExchangeID, deal->m_strInstrumentID);
    if (price) {
        if (isPriceUsable(price->m_dSettlementPrice)) holding->m_dSettlementPrice = price->m_dSettlementPrice;
        if (isPriceUsable(price->m_dLastPrice)) holding->m_dLastPrice = price->m_dLastPrice;
    } else {
        holding->m_dLastPrice = deal->m_dPrice;
    }
    CPositionDetailHelper::refresh(*holding, price, fee, calcInfo);
    changed.insert(std::make_pair(holding, HoldingPtr()));
    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "[position updatePositionByOpenDeal_StockOption]: %s",
              holding->toString().c_str());
    return deal->m_nVolume;
}

int PositionCalculator::calcCoveredStockPositionByDeal(AccountPtr account, DealPtr deal, int volume) {
    // Without the account (a portfolio's own map) there is no covered stock to move.
    if (!account || !deal) return 0;
    account->assertHeld();
    if (deal->m_eEntrustType != ENTRUST_LOCK && deal->m_eEntrustType != ENTRUST_UNLOCK) return 0;
    boost::shared_ptr<CCoveredStockPosition> found;
    {
        CAccountData::RecordsView covered = account->viewMapData(CCoveredStockPosition::TYPE_ID);
        for (const auto& entry : covered) {
            boost::shared_ptr<CCoveredStockPosition> c = boost::dynamic_pointer_cast<CCoveredStockPosition>(entry.second);
            if (c && c->m_strExchangeID == deal->m_strExchangeID && c->m_strInstrumentID == deal->m_strInstrumentID) {
                found = c;
                break;
            }
        }
    }
    if (!found) return 0;
    // The locked volume is what may be unlocked, the unlocked what may be locked.
    const int sign = deal->m_eEntrustType == ENTRUST_LOCK ? 1 : -1;
    found->m_nCanUnlockVolume = positions::countOf(found->m_nCanUnlockVolume) + sign * volume;
    found->m_nCanLockVolume = positions::countOf(found->m_nCanLockVolume) - sign * volume;
    account->updateData(found, false);
    return 0;
}

}  // namespace zavodurez
