// The day change and the delivery rebuild: holdings roll over to a new trading day at the last
// settlement with every volume usable (a futures account's pieces of one trade merge again),
// and after a delivery frozen and on-road volume is usable again.
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "Dealcore/base/calculator/positions/PositionRules.h"
#include "Dealcore/base/data/helpers/positions/CPositionDetailHelper.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "recstore/RecordKey.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CInstrumentDetail.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

namespace {

const char kDateChange[] = "zavodurez::PositionCalculator::calcPositionForDateChange";

typedef boost::shared_ptr<CPositionDetail> HoldingPtr;

// The multiplier of a holding's figures; without an instrument the one its own cost implies.
int multiplierOf(CAccountData& account, const CPositionDetail& h) {
    if (CInstrumentDetailPtr instrument = account.getInstrumentDetail(h.m_strExchangeID, h.m_strInstrumentID))
        return brokerTypeOf(h.m_accountInfo) == BROKER_TYPE_HGT ? 1 : instrument->m_nVolumeMultiple;
    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_ERROR, "%s can not find instrument: %s", kDateChange,
              h.toString().c_str());
    if (isZero(h.m_dOpenPrice)) return 1;
    const double implied =
        (positions::amountOf(h.m_dOpenCost) - positions::amountOf(h.m_dCloseAmount)) / h.m_nVolume / h.m_dOpenPrice;
    return saturateToInt32(implied + 0.5, 1);
}

// A piece split from a trade carries "<trade id>_<n>": the bare trade id, in place.
void makeBareTradeId(std::string& id) {
    const std::string::size_type first = id.find_first_not_of('_');
    if (first == std::string::npos) {
        id.clear();
        return;
    }
    const std::string::size_type end = id.find('_', first);
    if (first == 0 && end == std::string::npos) return;
    id = id.substr(first, end == std::string::npos ? std::string::npos : end - first);
}

// The pieces of one trade: open date, bare trade id, side, instrument and hedge flag, read in
// place from the surviving piece.
struct TradeOf {
    std::string_view openDate, tradeId, market, code;
    int direction, hedge;
    explicit TradeOf(const CPositionDetail& h)
        : openDate(h.m_strOpenDate), tradeId(h.m_strTradeID), market(h.m_strExchangeID), code(h.m_strInstrumentID),
          direction(h.m_nDirection), hedge(h.m_nHedgeFlag) {}
    bool operator==(const TradeOf& o) const {
        return direction == o.direction && hedge == o.hedge && tradeId == o.tradeId && code == o.code &&
               openDate == o.openDate && market == o.market;
    }
};
struct TradeHash {
    size_t operator()(const TradeOf& t) const {
        return positions::hashParts(t.tradeId, t.code, t.openDate, t.market, t.direction, t.hedge);
    }
};

// The order in which trades claim a record key they both have: the lower text first.
std::string tradeText(const CPositionDetail& h) {
    return joinKey(h.m_strOpenDate, h.m_strTradeID, h.m_nDirection, h.m_strExchangeID, h.m_strInstrumentID,
                   h.m_nHedgeFlag);
}

}  // namespace

double PositionCalculator::calcPositionForDateChange(PositionMap& positions, std::string date, double& removedProfit,
                                                     AccountPtr account) {
    if (!account) return 0.0;
    account->assertHeld();
    double result = 0.0;
    for (PositionMap::iterator it = positions.begin(); it != positions.end();) {
        HoldingPtr holding = boost::dynamic_pointer_cast<CPositionDetail>(it->second);
        if (!holding) {
            it = positions.erase(it);
            continue;
        }
        CPositionDetail& h = *holding;
        if (h.m_nVolume <= 0) {
            removedProfit += positions::amountOf(h.m_dPositionProfit);
            YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "[data changed] raw position erase: %s", h.toString().c_str());
            it = positions.erase(it);
            continue;
        }
        const int multiplier = multiplierOf(*account, h);
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "[data changed] raw position: %s", h.toString().c_str());
        double settlement = account->getLastSettlement(h.m_strExchangeID, h.m_strInstrumentID);
        if (isUnsetValue(settlement)) {
            YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_ERROR, "get last settlement error: %s", h.toString().c_str());
            settlement = h.m_dPreSettlementPrice;
        }
        const double previousCost = positions::amountOf(h.m_dPositionCost);
        h.m_strTradingDay = date;
        h.m_nCloseVolume = 0;
        h.m_dCloseAmount = h.m_dCloseProfit = 0.0;
        // A holding without any price keeps its price figures: an unset price values nothing.
        const bool priced = !isUnsetValue(settlement);
        if (priced) {
            h.m_dPreSettlementPrice = settlement;
            h.m_dPositionCost = h.m_nVolume * settlement * multiplier;
            h.m_dLastPrice = settlement;
        }
        h.m_dPositionProfit = 0.0;
        h.m_dSettlementPrice = INVALID_DOUBLE;
        const int kind = brokerTypeOf(h.m_accountInfo);
        // Stock holdings stay today's; others are today's when opened on the new day.
        h.m_bIsToday = isStockLikeBroker(kind) || h.m_strOpenDate >= date;
        h.m_nFrozenVolume = h.m_nOnRoadVolume = 0;
        h.m_nCanUseVolume = h.m_nYesterdayVolume = h.m_nVolume;
        if (isStockLikeBroker(kind)) {
            double value = positions::amountOf(h.m_dInstrumentValue);
            if (kind == BROKER_TYPE_HGT) {
                CPositionDetailHelper::getPositionRate(h);
                value *= isUnsetValue(h.m_dExchangeRate) ? 1.0 : h.m_dExchangeRate;
            }
            const double cost = positions::amountOf(h.m_dOpenCost);
            h.m_dPositionProfit = value - cost;
            h.m_dProfitRate = isZero(cost) ? 0.0 : h.m_dPositionProfit / cost;
        }
        if (priced) {
            const double change = h.m_dPositionCost - previousCost;
            result += h.m_nDirection == ENTRUST_BUY ? change : -change;
        }
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "[data changed] changed position: %s", h.toString().c_str());
        ++it;
    }
    if (brokerTypeOf(account->getAccountInfo()) != BROKER_TYPE_FUTURE) return result;

    // Pieces of one trade, one instrument, side and hedge flag merge into the first of them (in
    // key order). The map is changed in place: pieces merged away leave it, and a survivor whose
    // key changed with its bare trade id is filed again under the new key. Per trade: its
    // surviving piece, and whether further pieces merged into it.
    std::unordered_map<TradeOf, std::pair<CPositionDetail*, bool>, TradeHash> trades;
    trades.reserve(positions.size());
    std::vector<CPositionDetail*> merged;
    std::vector<HoldingPtr> rekeyed;
    for (PositionMap::iterator it = positions.begin(); it != positions.end();) {
        HoldingPtr h = boost::static_pointer_cast<CPositionDetail>(it->second);
        makeBareTradeId(h->m_strTradeID);
        const auto found = trades.emplace(TradeOf(*h), std::make_pair(h.get(), false));
        if (!found.second) {
            std::pair<CPositionDetail*, bool>& survivor = found.first->second;
            if (!survivor.second) merged.push_back(survivor.first);
            survivor.second = true;
            survivor.first->m_nVolume += h->m_nVolume;
            it = positions.erase(it);
            continue;
        }
        if (h->getKey() != it->first) {
            rekeyed.push_back(h);
            it = positions.erase(it);
            continue;
        }
        ++it;
    }
    for (const HoldingPtr& h : rekeyed) {
        const std::pair<PositionMap::iterator, bool> filed = positions.emplace(h->getKey(), h);
        if (!filed.second &&
            tradeText(*h) < tradeText(*boost::static_pointer_cast<CPositionDetail>(filed.first->second)))
            filed.first->second = h;
    }
    CalcInfoPtr calcInfo = account->getCalcInfo();
    for (CPositionDetail* survivor : merged) {
        // All of the merged volume is usable and yesterday's, as every rolled piece's was.
        survivor->m_nCanUseVolume = survivor->m_nYesterdayVolume = survivor->m_nVolume;
        CPositionDetailHelper::refreshBase(
            *survivor, account->getInstrumentFee(survivor->m_strExchangeID, survivor->m_strInstrumentID), calcInfo);
    }
    return result;
}

void PositionCalculator::updatePositionByDelivery(AccountPtr account) {
    if (!account) return;
    CAccountData::Lock lock(account);
    CAccountInfoPtr info = account->getAccountInfo();
    const std::string accountId = info ? info->m_strAccountId : std::string();
    for (const IDataPtr& record : account->getVector(CPositionDetail::TYPE_ID)) {
        HoldingPtr holding = boost::dynamic_pointer_cast<CPositionDetail>(record);
        if (!holding) continue;
        CPositionDetail& h = *holding;
        if (h.m_nVolume > h.m_nCanUseVolume) {
            h.m_nCanUseVolume += positions::countOf(h.m_nOnRoadVolume) + positions::countOf(h.m_nFrozenVolume);
            h.m_nFrozenVolume = h.m_nOnRoadVolume = 0;
        }
        h.m_nYesterdayVolume = h.m_nVolume;
        if (h.m_nVolume != h.m_nCanUseVolume)
            YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_WARN, "positiondetail canuse != vol %s %s account %s",
                      h.m_strExchangeID.c_str(), h.m_strInstrumentID.c_str(), accountId.c_str());
        account->updateData(holding, false);
    }
}

}  // namespace zavodurez
