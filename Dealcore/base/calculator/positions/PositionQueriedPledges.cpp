// Holdings from the broker's pledge answers: a pledged bond's holding, a market's standard-bond
// holding and the number of standard bonds the pledged bonds are worth. Read under the store's
// lock; a stored standard-bond holding given the queried number is filed again.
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
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/StockQueryPledgeResp.h"
#include "toolbox/LogCenter.h"
#include "toolbox/MarketName.h"

namespace zavodurez {

namespace {

// Turns the broker's pledge answers into holdings, preferring one the account already has and
// building a new one otherwise. getStandPositonbyQueryPledgeresp sums the standard bonds, fetches
// or builds the market's holding and sets its volumes to that sum. getPositionbyQueryPledgeresp
// does the simpler job for a single pledged bond. Newly built holdings are returned without being
// filed, so that is left to the caller.
typedef boost::shared_ptr<CPositionDetail> HoldingPtr;

// Empty as well when there is no data center; callers then leave the instrument's fields alone.
CInstrumentDetailPtr instrumentOf(const std::string& market, const std::string& code) {
    boost::shared_ptr<DataCenter> center = coreDataCenter();
    return center ? center->getInstrument(market, code) : CInstrumentDetailPtr();
}

}  // namespace

// Adds up pledged volume times rate over the records of one market. It takes no lock itself;
// getStandPositonbyQueryPledgeresp calls it with the lock held.
int64_t PositionCalculator::getStandardBondNumbyQueryPledgeresp(AccountPtr account, const PledgeList& pledges,
                                                                std::string market) {
    int64_t total = 0;
    for (const boost::shared_ptr<StockQueryPledgeResp>& pledge : pledges) {
        // Reverse repo entries are not pledged bonds and would inflate the sum.
        if (!pledge || isReverseRepoCode(pledge->exchangeID, pledge->stockCode) || !isSameMarket(pledge->exchangeID, market))
            continue;
        double rate = 0.0;
        if (boost::shared_ptr<CPledgeRateInfo> r = positions::pledgeRateRecord(account, pledge->exchangeID, pledge->stockCode))
            rate = r->m_dPledgeRate;
        // A missing rate and a rate of 0 are treated alike here, and the bond counts one for one.
        if (isZero(rate)) {
            rate = 1.0;
            YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_DEBUG, "can't get pledge rate with market %s , code %s .",
                      pledge->exchangeID.c_str(), pledge->stockCode.c_str());
        }
        // Cut after every record: fractions do not add up across bonds.
        total = saturateToInt64(static_cast<double>(total) + positions::amountOf(pledge->pledgeVolume) * rate, total);
    }
    return total;
}

// Finds the market's standard-bond holding or builds one with count as its volume. A stored
// holding is returned unchanged and count is then ignored, so a caller that wants the new number
// must set it. The lock is taken again when the call comes from getStandPositonbyQueryPledgeresp,
// so it has to allow nesting on one thread.
boost::shared_ptr<CPositionDetail> PositionCalculator::getPosStandbyQueryPledgeresp(AccountPtr account, int count,
                                                                                    std::string market) {
    if (!account) return HoldingPtr();
    CAccountData::Lock lock(account);
    for (const IDataPtr& record : account->getVector(CPositionDetail::TYPE_ID)) {
        HoldingPtr h = boost::dynamic_pointer_cast<CPositionDetail>(record);
        if (h && isStandardBondCode(h->m_strExchangeID, h->m_strInstrumentID) && isSameMarket(h->m_strExchangeID, market)) return h;
    }
    HoldingPtr h = boost::make_shared<CPositionDetail>();
    h->m_accountInfo = account->getAccountInfo();
    // A new holding has nothing frozen, so the whole count is usable.
    h->m_nVolume = h->m_nCanUseVolume = count;
    // Every market but Shanghai counts in Shenzhen's standard bond.
    h->m_strInstrumentID = DataHelper::getPledgeLoanRepurchaseImpawnCode(isShMarket(market) ? MARKET_SH : MARKET_SZ, 0);
    if (CInstrumentDetailPtr instrument = instrumentOf(market, h->m_strInstrumentID))
        h->m_strInstrumentName = instrument->m_strInstrumentName;
    h->m_strExchangeID = market;
    h->m_strExchangeName = utils::getMarketName(market);
    h->m_strSecuAccount = CStkDataHelper::getSecuAccount(h->m_accountInfo, market);
    h->m_nFrozenVolume = h->m_nOnRoadVolume = h->m_nYesterdayVolume = 0;
    h->m_dOpenPrice = h->m_dOpenCost = h->m_dPositionCost = h->m_dPositionProfit = h->m_dMarketValue = 0.0;
    return h;
}

// The queried number replaces the holding's volume; it is not added to it. The lock covers the
// count, the look-up and the change, so no other holder of the lock can alter the holding in
// between.
boost::shared_ptr<CPositionDetail> PositionCalculator::getStandPositonbyQueryPledgeresp(AccountPtr account,
                                                                                        PledgeList pledges,
                                                                                        std::string market) {
    if (!account) return HoldingPtr();
    CAccountData::Lock lock(account);
    const int64_t number = getStandardBondNumbyQueryPledgeresp(account, pledges, market);
    // A number beyond the volume's range holds at its end.
    const int n = saturateToInt32(static_cast<double>(number), 0);
    HoldingPtr h = getPosStandbyQueryPledgeresp(account, n, market);
    h->m_dProfitRate = 0.0;
    h->m_strInstrumentName = positions::standardBondName(isShMarket(market) ? MARKET_SH : MARKET_SZ);
    h->m_nVolume = n;
    // What orders have frozen stays frozen: a queried 1000 with 75 frozen leaves 925 usable. The
    // subtraction uses the full number rather than n, which may already have been limited to the
    // int range.
    h->m_nCanUseVolume = saturateToInt32(static_cast<double>(number) - positions::countOf(h->m_nFrozenVolume), 0);
    // The stored holding changed: filed again, so its indexes and subscribers see it.
    IDataPtr stored = account->getData(CPositionDetail::TYPE_ID, h->getKey());
    // The comparison is by pointer, so only the account's own object is filed again. A newly built
    // holding fails it.
    if (stored == h) account->updateData(h, false);
    return h;
}

// Returns the bond's stored holding as it is, even if its volume differs from the pledge's; the
// answer's figures are used only for a new one.
boost::shared_ptr<CPositionDetail> PositionCalculator::getPositionbyQueryPledgeresp(
    AccountPtr account, boost::shared_ptr<StockQueryPledgeResp> pledge) {
    if (!account || !pledge) return HoldingPtr();
    CAccountData::Lock lock(account);
    // The bond's own holding: its market and code.
    if (HoldingPtr held = positions::firstHolding(account, pledge->exchangeID, pledge->stockCode)) return held;
    HoldingPtr h = boost::make_shared<CPositionDetail>();
    h->m_accountInfo = account->getAccountInfo();
    h->m_strInstrumentID = pledge->stockCode;
    h->m_strExchangeID = pledge->exchangeID;
    h->m_strSecuAccount = pledge->stockAccount;
    h->m_strExchangeName = utils::getMarketName(isShMarket(pledge->exchangeID) ? MARKET_SH : MARKET_SZ);
    const double volume = positions::amountOf(pledge->pledgeVolume);
    // Pledged bonds are held but cannot be sold, so a pledge of 500 gives 500 held, 500 frozen and
    // 0 usable.
    h->m_nVolume = h->m_nFrozenVolume = saturateToInt32(volume, 0);
    h->m_nCanUseVolume = h->m_nOnRoadVolume = h->m_nYesterdayVolume = 0;
    h->m_dPositionProfit = 0.0;
    if (CInstrumentDetailPtr instrument = instrumentOf(pledge->exchangeID, pledge->stockCode)) {
        h->m_strInstrumentName = instrument->m_strInstrumentName;
        // The answer brings no purchase price, so the previous close stands in: 500 at 100.2 gives
        // a cost of 50100. Without an instrument, price and cost are not set here.
        h->m_dOpenPrice = instrument->m_dPreClose;
        h->m_dOpenCost = h->m_dPositionCost = instrument->m_dPreClose * volume;
    }
    return h;
}

}  // namespace zavodurez
