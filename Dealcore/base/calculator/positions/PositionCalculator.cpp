/*
 * Applies one deal to an account's holdings and carries the result on to costs, combinations and
 * the account detail. calcPositionByDeal gathers the inputs, doCalcPositionByDeal picks the
 * handler, and the handler reports what it touched in a map of changed holdings, each with its
 * copy from before the deal. The steps after that are driven by this map alone: stock costs first,
 * then futures combinations, and last the filing and the account detail. The caller must hold the
 * account's lock throughout, because live holdings are changed in place before they are filed.
 */
#include "Dealcore/base/calculator/positions/PositionCalculator.h"

#include <algorithm>
#include <vector>

#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/calculator/positions/PositionRules.h"
#include "Dealcore/base/calculator/positions/PositionStockRules.h"
#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "Dealcore/base/data/center/IPrimitive.h"
#include "Dealcore/base/data/cost/CostData.h"
#include "Dealcore/base/data/helpers/positions/CCombinePositionDetailHelper.h"
#include "Dealcore/base/data/helpers/deals/CDealDetailHelper.h"
#include "Dealcore/base/data/helpers/positions/CPositionDetailHelper.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CCalcInfo.h"
#include "recstore/records/CCombinePositionDetail.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/CPositionStatics.h"
#include "recstore/records/CPriceData.h"
#include "recstore/RecordCodes.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

namespace {
const char kCalcPositionByDeal[] = "zavodurez::PositionCalculator::calcPositionByDeal";
}  // namespace

// With an empty account or deal the fee stays empty, and the form called below then answers 0.
int PositionCalculator::calcPositionByDeal(const AccountPtr& account, const DealPtr& deal, int volume) {
    const FeePtr fee = account && deal ? account->getInstrumentFee(deal->m_strExchangeID, deal->m_strInstrumentID)
                                       : FeePtr();
    return calcPositionByDeal(account, deal, volume, fee);
}

int PositionCalculator::calcPositionByDeal(const AccountPtr& account, const DealPtr& deal, int volume,
                                           const FeePtr& fee) {
    if (!account || !deal) return 0;
    account->assertHeld();
    const std::string& market = deal->m_strExchangeID;
    const std::string& code = deal->m_strInstrumentID;
    // Stays empty when there is no gateway, and the deal is applied all the same, so the handlers
    // have to cope with a missing quote.
    PricePtr price;
    if (boost::shared_ptr<IPrimitive> gateway = coreGateway()) {
        const int platform = deal->m_accountInfo ? deal->m_accountInfo->m_nPlatformId : 0;
        price = gateway->queryQuote(platform, market, code);
    }
    CalcInfoPtr calcInfo = account->getCalcInfo();
    ChangedPositions changed;
    // The handlers fill these two through references; nothing in this method reads them
    // afterwards.
    double firstAmount = 0.0;
    double closeProfit = 0.0;
    int result = 0;
    // Only the instrument's holdings (a stock deal's: also the standard bond's and the pledged
    // bond's): the handlers look at no others. The snapshot goes before the holdings are filed.
    if (isStockLikeBroker(brokerTypeOf(deal->m_accountInfo))) {
        const RecordSnapshot held = positions::stockDealHoldings(*account, account, *deal);
        result = doCalcPositionByDeal(held, deal, volume, price, fee, calcInfo, firstAmount, closeProfit, changed,
                                      account);
    } else {
        // The snapshot is a local that outlives the handler call, which matters because the
        // handler works on the map by reference.
        const RecordSnapshot held = positions::instrumentHoldingsByKey(*account, market, code);
        result = doCalcPositionByDeal(held, deal, volume, price, fee, calcInfo, firstAmount, closeProfit, changed,
                                      account);
    }

    // The handler was chosen by the deal's own account info, but the follow-up steps go by the
    // store's account info.
    const int kind = brokerTypeOf(account->getAccountInfo());
    if (isStockLikeBroker(kind)) {
        // Filed silently: each changed holding is published once, below. A single one is
        // filed there before anything reads the store.
        for (const auto& entry : changed) {
            // The cost is worked out before the holding is published, so updateData and the
            // account detail below see the new cost. With several changed holdings, each is filed
            // before the cost of the next is worked out.
            CostData::calcCostByDeal(account, deal, entry.first);
            if (changed.size() > 1) account->setData(entry.first);
        }
    }
    if (kind == BROKER_TYPE_FUTURE) {
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "[combine] %s, open combine position %s, %d",
                  kCalcPositionByDeal, deal->m_strTradeID.c_str(), deal->m_nVolume);
        // The map is ordered by holding pointer, so neither trade order nor key order can be
        // relied on here.
        for (const auto& entry : changed) {
            const HoldingPtr& holding = entry.first;
            if (holding->m_eFutureTradeType != FUTURE_TRADE_COMBINATION) continue;
            // No earlier copy means the deal made this holding, so it still has to be tied to its
            // legs. With a copy, a close has reduced it and its pair must follow.
            if (!entry.second) {
                linkCombination(account, holding, deal, fee, calcInfo);
            } else {
                YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "[combine] %s, close combine position %s, %d to %d",
                          kCalcPositionByDeal, holding->m_strTradeID.c_str(), entry.second->m_nVolume,
                          holding->m_nVolume);
                updateCombinePositions(account, holding);
            }
        }
    }
    boost::shared_ptr<Calculator> calculator = coreCalculator();
    for (const auto& entry : changed) {
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_DEBUG, "updatepledgeBystandsend %s canuse %d",
                  entry.first->m_strInstrumentID.c_str(), entry.first->m_nCanUseVolume);
        // The holding is filed first, then folded into the account detail against its earlier
        // copy, which is empty for a new holding. Without a calculator the holdings are still
        // filed and the detail is left as it was.
        account->updateData(entry.first, false);
        if (calculator) calculator->calcAccountDetailByPosition(account, entry.first, entry.second);
    }
    return result;
}

// Shares the opened volume out over the combined-position records, one piece per record. An opened
// holding of 5 with records of 3 and 2 is cut to 3 for the first, and the rest of 2 goes to the
// second, after which nothing remains.
void PositionCalculator::linkCombination(const AccountPtr& account, const HoldingPtr& opened, const DealPtr& deal,
                                         const FeePtr& fee, const CalcInfoPtr& calcInfo) {
    // Filed whole before any split, so it is in the store even if the method returns early or
    // there are no records.
    account->updateData(opened, false);
    std::vector<boost::shared_ptr<CCombinePositionDetail> > records;
    CDealDetailHelper::genCombinePositionDetail(deal, fee, account, records);
    if (!calcInfo) return;
    HoldingPtr holding = opened;
    for (const boost::shared_ptr<CCombinePositionDetail>& record : records) {
        // Records beyond the opened volume find no remainder left to link.
        if (!holding) break;
        // The split must come before the marks, so that the rest does not take over the
        // combination number of this record.
        HoldingPtr rest = CPositionDetailHelper::splitPosition(account, holding, record->m_nVolume);
        holding->m_strComTradeID = record->m_strComTradeID;
        holding->m_nLegId = record->m_nLegId;
        account->updateData(holding, false);
        // Taken from the piece just linked, not from the deal, so that the record names the
        // holding that carries its volume.
        record->m_strTradeID = holding->m_strTradeID;
        account->updateData(record, false);
        // Looked up only after this record is filed. The margin belongs to the pair, so a record
        // that finds no partner gets no refresh here.
        if (boost::shared_ptr<CCombinePositionDetail> other = CCombinePositionDetailHelper::getRefPosition(record, account))
            CCombinePositionDetailHelper::refreshMargin(account, record, other);
        holding = rest;
    }
}

// Only routes the deal and files nothing; what the handler changed comes back in changed. The lock
// is checked only when there is an account.
int PositionCalculator::doCalcPositionByDeal(const PositionMap& positions, const DealPtr& deal, int volume,
                                             const PricePtr& price, const FeePtr& fee, const CalcInfoPtr& calcInfo,
                                             double& firstAmount, double& closeProfit, ChangedPositions& changed,
                                             const AccountPtr& account) {
    if (!deal) return 0;
    if (account) account->assertHeld();
    const int kind = brokerTypeOf(deal->m_accountInfo);
    // This route and the two after it do not pass volume on: the handlers work from the deal
    // itself. Only a futures close is held to the caller's bound.
    if (isStockLikeBroker(kind))
        return updatePositionByStkDeal(positions, deal, price, fee, calcInfo, firstAmount, closeProfit, changed,
                                       account);
    if (kind == BROKER_TYPE_STOCK_OPTION)
        return updatePositionByDeal_StockOption(positions, deal, price, fee, calcInfo, firstAmount, closeProfit,
                                                changed, account);
    if (deal->m_nOffsetFlag == OFFSET_OPEN) return updatePositionByOpenDeal(deal, calcInfo, price, fee, changed);
    // The smaller of the two wins: a deal of 5 with a bound of 3 closes at most 3, and a bound
    // above 5 still closes no more than 5.
    return updatePositionByCloseDeal(positions, deal, std::min(deal->m_nVolume, volume), price, fee, calcInfo,
                                     closeProfit, changed);
}

}  // namespace zavodurez
