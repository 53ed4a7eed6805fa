/*
 * Leads from a deal to its account's store, and from that store to a structured fund or to the
 * holdings of one market and code. The look-ups that return a pointer give an empty one when the
 * deal or store they start from is missing, so callers can chain them and test once. The remaining
 * functions work out a son fund's figures from its volume and hand a deal's repurchase or pledge
 * debt to DataHelper.
 */
#include "Dealcore/base/calculator/positions/PositionRules.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>

#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "Dealcore/base/data/helpers/orders/COrderDetailHelper.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "recstore/records/CStkExchangeRateLimit.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {
namespace positions {

double optionDealCommission(const boost::shared_ptr<CInstrumentFee>& fee, const boost::shared_ptr<CDealDetail>& deal) {
    return COrderDetailHelper::calcDealCommission(
        fee && fee->m_stkRate ? fee->m_stkRate : boost::make_shared<CStkExchangeRateLimit>(), deal);
}

boost::shared_ptr<CAccountData> dealStore(const boost::shared_ptr<CDealDetail>& deal) {
    boost::shared_ptr<DataCenter> center = coreDataCenter();
    // The key is built from the deal's account info, so deal and info are checked before it is
    // made.
    if (!deal || !deal->m_accountInfo || !center) return boost::shared_ptr<CAccountData>();
    return center->getAccount(genAccountKey(deal->m_accountInfo));
}

boost::shared_ptr<CStructuredFundInfo> structuredFund(const boost::shared_ptr<CAccountData>& store,
                                                      const std::string& market, const std::string& code) {
    if (!store || !store->m_fnStructFundFamily) return boost::shared_ptr<CStructuredFundInfo>();
    // Market and code are joined with no separator, market first.
    return store->m_fnStructFundFamily(market + code);
}

boost::shared_ptr<CPositionDetail> firstHolding(const boost::shared_ptr<CAccountData>& store,
                                                const std::string& market, const std::string& code) {
    std::vector<IDataPtr> found;
    if (store) store->instruments().positions(market, code, found);
    for (const IDataPtr& record : found) {
        boost::shared_ptr<CPositionDetail> holding = boost::dynamic_pointer_cast<CPositionDetail>(record);
        // The record's own market and code decide, whatever the index returned.
        if (holding && holding->m_strExchangeID == market && holding->m_strInstrumentID == code) return holding;
    }
    return boost::shared_ptr<CPositionDetail>();
}

// The new volume must be set first: cost and value are products of it, and profit and rate follow
// from those two. With volume 100, open price 1.0 and last price 1.25, cost is 100, value 125,
// profit 25 and rate 25 / 125 = 0.2.
void followSonVolume(CPositionDetail& son) {
    son.m_dOpenCost = son.m_nVolume * son.m_dOpenPrice;
    son.m_dMarketValue = son.m_nVolume * son.m_dLastPrice;
    son.m_dInstrumentValue = son.m_dMarketValue;
    son.m_dPositionProfit = son.m_dMarketValue - son.m_dOpenCost;
    // The rate is taken over market value; a value of zero, as when the volume falls to 0, gives
    // -1 instead of a division by zero.
    son.m_dProfitRate = isZero(son.m_dMarketValue) ? -1.0 : son.m_dPositionProfit / son.m_dMarketValue;
}

void persistRepurchaseRecords(const boost::shared_ptr<CPositionDetail>& holding,
                              const boost::shared_ptr<CDealDetail>& deal, bool repurchaseLine) {
    // The deal must not be null; the holding is read only for a closing deal.
    if (deal->m_nOffsetFlag == OFFSET_CLOSE &&
        DataHelper::isIpwanPos(holding->m_strExchangeID, holding->m_strInstrumentID, -1)) {
        if (repurchaseLine)
            YV_LOG_DEBUG(boost::format("persist_ipawn_test %1% : async saveRepurchase 1") %
                         genAccountKey(deal->m_accountInfo));
        DataHelper::saveRepurchase(holding, deal);
    }
    if (deal->m_nOffsetFlag == OFFSET_OPEN && isReverseRepoCode(deal->m_strExchangeID, deal->m_strInstrumentID)) {
        YV_LOG_DEBUG(boost::format("pledge_debt %1% : async savePledgedebtbydeal") % genAccountKey(deal->m_accountInfo));
        DataHelper::savePledgeDebtbyDeal(deal);
    }
}

RecordSnapshot instrumentHoldingsByKey(CAccountData& account, const std::string& market, const std::string& code) {
    return account.instruments().positions(market, code);
}

std::map<std::string, boost::shared_ptr<CPositionDetail> > instrumentHoldings(CAccountData& account,
                                                                              const std::string& market,
                                                                              const std::string& code) {
    std::map<std::string, boost::shared_ptr<CPositionDetail> > out;
    // The walk is in key order, so each insert lands at the hinted end without a search; the
    // shared pointers keep the records alive once the snapshot is gone.
    for (const auto& entry : instrumentHoldingsByKey(account, market, code))
        if (boost::shared_ptr<CPositionDetail> h = boost::dynamic_pointer_cast<CPositionDetail>(entry.second))
            out.emplace_hint(out.end(), entry.first, h);
    return out;
}

}  // namespace positions
}  // namespace zavodurez
