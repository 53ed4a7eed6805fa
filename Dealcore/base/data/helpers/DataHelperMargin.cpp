// Futures account sums: pooled current and frozen margin under the exchanges' relief rules,
// frozen commission with spread orders re-priced per leg, position losses and per-order
// subscription fees. Each call builds its working tables afresh; the caller holds the account's
// lock.
#include <algorithm>
#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <boost/pointer_cast.hpp>

#include "Dealcore/ZwConstants.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/store/FundsSums.h"
#include "Dealcore/base/data/store/RecordPrefetch.h"
#include "Dealcore/base/data/helpers/instruments/CInstrumentFeeHelper.h"
#include "Dealcore/base/data/helpers/orders/COrderDetailHelper.h"
#include "Dealcore/base/data/helpers/positions/CPositionDetailHelper.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "Dealcore/base/plugin/ConfigCollector.h"
#include "recstore/RecordCast.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/COrderInfo.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/CZwOrderTag.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

namespace {

// Platform on which the exchanges' relief rules apply; elsewhere every amount counts in full.
const int RELIEF_RULES_PLATFORM = 20001;

// Long and short position and frozen margin of one product and hedge flag.
struct ProductPool {
    double longPosition = 0, shortPosition = 0, longFrozen = 0, shortFrozen = 0;
};
// Two competing amounts of which only the larger is charged.
struct SidePair {
    double first = 0, second = 0;
};

typedef std::map<int, std::map<std::string, ProductPool>> ProductPools;  // hedge flag, product
typedef std::map<int, std::map<std::string, SidePair>> SidePools;        // hedge flag, instrument or prefix
typedef std::map<int, std::map<std::string, double>> HedgePools;         // tag pool id, session tag

struct MarginTables {
    std::set<std::string> exempt;  // instruments outside the larger-side rule
    ProductPools products;
    SidePools czcePositions;  // long (first) and short (second) position margin
    SidePools czceOrders;     // long (first) and short (second) frozen margin
    SidePools legs;           // first-leg and second-leg shares of combinations
    HedgePools hedges;
    // The product pool last used: the records of a product mostly follow each other.
    ProductPool* lastPool = nullptr;
    int lastHedge = 0;
    std::string lastProduct;
};

// The pool of the hedge flag and product (nodes of the maps stay where they are).
ProductPool& productPool(MarginTables& t, int hedge, const std::string& product) {
    if (t.lastPool && t.lastHedge == hedge && t.lastProduct == product) return *t.lastPool;
    t.lastPool = &t.products[hedge][product];
    t.lastHedge = hedge;
    t.lastProduct = product;
    return *t.lastPool;
}

// A position's margin and commission walks read no member past the order tag (the record has no
// virtual base, so the offset is fixed): only those lines are fetched ahead.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
const std::size_t HOLDING_READ_BYTES = offsetof(CPositionDetail, m_orderTag) + sizeof(CZwOrderTagPtr);
#pragma GCC diagnostic pop

// Today's position volume by instrument, direction and hedge flag (codes in decimal).
typedef std::map<std::string, int> TodayPools;
std::string todayPoolKey(const std::string& instrument, int direction, int hedge) {
    return instrument + KEY_SPLITTER + std::to_string(direction) + KEY_SPLITTER + std::to_string(hedge);
}
void addToday(const CPositionDetail& p, TodayPools& pools) {
    if (p.m_bIsToday && p.m_nVolume > 0)
        pools[todayPoolKey(p.m_strInstrumentID, p.m_nDirection, p.m_nHedgeFlag)] += p.m_nVolume;
}

// True for a spread code: a prefix, a blank, then two legs joined by "&".
bool isSpreadCode(const std::string& market, const std::string& code) {
    std::string leg1, leg2, prefix;
    return DataHelper::isArbitrage(market, code, leg1, leg2, prefix);
}

// An unset amount never enters a total or a pool.
void addAmount(double& total, double amount) {
    if (!isUnsetValue(amount)) total += amount;
}

// `part` contracts' share of a margin held by `volume` contracts. An unset margin is tested
// before it is scaled (scaled, it would no longer read as unset) and stays unset.
double shareOf(double margin, int part, int volume) {
    return isUnsetValue(margin) ? INVALID_DOUBLE : part * margin / volume;
}

void addBySide(int direction, double amount, double& longSide, double& shortSide) {
    if (direction == ENTRUST_BUY)
        addAmount(longSide, amount);
    else if (direction == ENTRUST_SELL)
        addAmount(shortSide, amount);
}

// Positions placed by one hedge instruction are charged for the larger of them only.
bool addToHedgePool(const CPositionDetail& p, double margin, HedgePools& hedges) {
    const CZwOrderTagPtr& tag = p.m_orderTag;
    if (!tag || tag->m_eZwHedgeType != TAG_HEDGE_TYPE_POOLED) return false;
    if (isUnsetValue(margin)) return true;
    double& stored = hedges[tag->m_nHedgePoolId][tag->m_strSessionTag];
    stored = isZero(stored) ? margin : std::max(stored, margin);
    return true;
}

void addPositionMargin(int platform, double& totalCurrent, MarginTables& t, const CPositionDetail& p) {
    const double margin = p.m_dMargin;
    const std::string& exchange = p.m_strExchangeID;
    if (platform != RELIEF_RULES_PLATFORM) {
        addAmount(totalCurrent, margin);
    } else if (isBigSideMarginExchange(exchange)) {
        if (t.exempt.count(p.m_strInstrumentID)) {
            addAmount(totalCurrent, margin);
        } else {
            ProductPool& pool = productPool(t, p.m_nHedgeFlag, p.m_strProductID);
            addBySide(p.m_nDirection, margin, pool.longPosition, pool.shortPosition);
        }
    } else if (exchange == EXCHANGE_DCE) {
        if (addToHedgePool(p, margin, t.hedges)) return;
        if (!p.m_bIsToday) {
            ProductPool& pool = productPool(t, p.m_nHedgeFlag, p.m_strProductID);
            addBySide(p.m_nDirection, margin, pool.longPosition, pool.shortPosition);
        } else {
            addAmount(totalCurrent, margin);
        }
    } else if (exchange == EXCHANGE_CZCE) {
        if (addToHedgePool(p, margin, t.hedges)) return;
        SidePair& pool = t.czcePositions[p.m_nHedgeFlag][p.m_strInstrumentID];
        addBySide(p.m_nDirection, margin, pool.first, pool.second);
    } else {
        addAmount(totalCurrent, margin);
    }
}

// The part of a paired leg beyond the paired volume, charged as a single position.
void addRemainder(int platform, double& totalCurrent, MarginTables& t, const CPositionDetail& p, int paired,
                  const CAccountDataPtr& account) {
    const int rest = p.m_nVolume - paired;
    if (rest <= 0) return;
    CPositionDetailPtr copy = boost::dynamic_pointer_cast<CPositionDetail>(p.copy());
    copy->m_nVolume = rest;
    copy->m_dMargin = shareOf(p.m_dMargin, rest, p.m_nVolume);
    CPositionDetailHelper::refreshBase(*copy, account->getInstrumentFee(copy->m_strExchangeID, copy->m_strInstrumentID),
                                       account->getCalcInfo());
    addPositionMargin(platform, totalCurrent, t, *copy);
}

// The positions' margin into the tables; with `today`, today's volumes into its pools as well
// (the frozen commission's), in the same walk. `combined` is set when a combination leg was met
// (its remainder is priced with the fee and the calculation rules).
void addPositions(const std::vector<IDataPtr>& positions, int platform, double& totalCurrent, MarginTables& t,
                  const CAccountDataPtr& account, TodayPools* today, bool* combined = nullptr) {
    std::set<const CPositionDetail*> paired;
    for (size_t i = 0; i < positions.size(); ++i) {
        if (i + RECORD_PREFETCH_AHEAD < positions.size())
            prefetchFront(positions[i + RECORD_PREFETCH_AHEAD].get(), HOLDING_READ_BYTES);
        const CPositionDetail* position = recordAs<CPositionDetail>(positions[i].get());
        if (!position || position->m_nVolume <= 0) continue;
        const CPositionDetail& p = *position;
        if (today) addToday(p, *today);
        if (p.m_eFutureTradeType != FUTURE_TRADE_COMBINATION) {
            addPositionMargin(platform, totalCurrent, t, p);
            continue;
        }
        if (combined) *combined = true;
        if (paired.count(&p)) continue;
        CPositionDetailPtr partner = CPositionDetailHelper::getCombineRefPosition(p, account);
        if (!partner) {
            addPositionMargin(platform, totalCurrent, t, p);
            continue;
        }
        const CPositionDetail& q = *partner;
        const int m = std::min(q.m_nVolume, p.m_nVolume);
        if (q.m_nVolume != p.m_nVolume)
            YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_ERROR, "[combine] position size not equal %s, %s, %s(%d), %s(%d)",
                      accountDisplayID(p.m_accountInfo).c_str(), p.m_strComTradeID.c_str(), p.m_strInstrumentID.c_str(),
                      p.m_nVolume, q.m_strInstrumentID.c_str(), q.m_nVolume);
        if (q.m_nVolume <= 0) {
            addPositionMargin(platform, totalCurrent, t, p);
            continue;
        }
        const std::string prefix = p.m_strComTradeID.substr(0, p.m_strComTradeID.find('_'));
        SidePair& pool = t.legs[p.m_nHedgeFlag][prefix];
        const double own = shareOf(p.m_dMargin, m, p.m_nVolume);
        const double other = shareOf(q.m_dMargin, m, q.m_nVolume);
        if (p.m_nLegId == 0) {
            addAmount(pool.first, own);
            addAmount(pool.second, other);
        } else {
            addAmount(pool.first, other);
            addAmount(pool.second, own);
        }
        paired.insert(&q);
        paired.insert(&p);
        addRemainder(platform, totalCurrent, t, p, m, account);
        addRemainder(platform, totalCurrent, t, q, m, account);
    }
}

// The order fields the pooling reads, common to broker orders and the service's order records.
struct OrderFacts {
    const std::string& exchange;
    const std::string& product;
    const std::string& instrument;
    int direction, offset, hedge;
    double frozen;
};

void addOrderMargin(const OrderFacts& o, int platform, double& totalFrozen, MarginTables& t) {
    if (platform != RELIEF_RULES_PLATFORM) {
        addAmount(totalFrozen, o.frozen);
    } else if (isBigSideMarginExchange(o.exchange)) {
        if (o.offset != OFFSET_OPEN) return;
        if (t.exempt.count(o.instrument)) {
            addAmount(totalFrozen, o.frozen);
        } else {
            ProductPool& pool = productPool(t, o.hedge, o.product);
            addBySide(o.direction, o.frozen, pool.longFrozen, pool.shortFrozen);
        }
    } else if (o.exchange == EXCHANGE_CZCE) {
        if (t.exempt.count(o.instrument) || isSpreadCode(o.exchange, o.instrument)) {
            addAmount(totalFrozen, o.frozen);
        } else {
            SidePair& pool = t.czceOrders[o.hedge][o.instrument];
            addBySide(o.direction, o.frozen, pool.first, pool.second);
        }
    } else {
        addAmount(totalFrozen, o.frozen);
    }
}

// The side of a pool pair that is charged: long only when it is strictly the larger.
void chargeLargerSide(const ProductPool& pool, double& totalFrozen, double& totalCurrent, double& subtotal) {
    const double l = pool.longPosition + pool.longFrozen;
    const double s = pool.shortPosition + pool.shortFrozen;
    const bool chargeLong = l > s;
    totalFrozen += chargeLong ? pool.longFrozen : pool.shortFrozen;
    const double position = chargeLong ? pool.longPosition : pool.shortPosition;
    totalCurrent += position;
    subtotal += position;
}

// The instruments a fee record leaves out of the larger-side rule.
void readExempt(const CAccountDataPtr& account, MarginTables& t) {
    CAccountData::RecordsView fees = account->viewMapData(CInstrumentFee::TYPE_ID);
    for (const auto& entry : fees) {
        CInstrumentFeePtr fee = boost::dynamic_pointer_cast<CInstrumentFee>(entry.second);
        if (fee && fee->m_instrumentDetail && fee->m_instrumentDetail->m_eBigSideMargin == BIG_SIDE_MARGIN_EXCLUDED)
            t.exempt.insert(fee->m_instrumentDetail->m_strInstrumentID);
    }
}

// A live order's frozen margin into the tables. A spread order without one has it computed and
// is filed again (silently) so that the store's margin sums count the margin now set.
void addLiveOrderMargin(const IDataPtr& record, COrderDetail& o, int platform, double& totalFrozen, MarginTables& t,
                        const CAccountDataPtr& account) {
    if (isUnsetValue(o.m_dFrozenMargin) && isSpreadCode(o.m_strExchangeID, o.m_strInstrumentID)) {
        COrderDetailHelper::calcFrozenMargin(o, o.m_dFrozenMargin, account);
        if (account->getData(COrderDetail::TYPE_ID, o.getKey()) == record) account->setData(record);
        addAmount(totalFrozen, o.m_dFrozenMargin);
        return;
    }
    addOrderMargin({o.m_strExchangeID, o.m_strProductId, o.m_strInstrumentID, o.m_nDirection, o.m_nOffsetFlag,
                    o.m_nHedgeFlag, o.m_dFrozenMargin},
                   platform, totalFrozen, t);
}

// The pools charged by the relief rules, after every position and order is in the tables.
void chargePools(MarginTables& t, double& totalFrozenMargin, double& totalCurrentMargin,
                 const CAccountDataPtr& account) {
    double common = totalCurrentMargin;
    double arbitrage = 0, instrument = 0, product = 0;

    for (const auto& byHedge : t.legs)
        for (const auto& entry : byHedge.second) {
            const double larger = entry.second.first >= entry.second.second ? entry.second.first : entry.second.second;
            totalCurrentMargin += larger;
            arbitrage += larger;
        }

    const boost::shared_ptr<const SpecialCombTables> special = ConfigCollector::instance()->getSpecialCombs();
    for (const auto& pair : special->m_mapSpecialCombCompacts) {
        for (auto& byHedge : t.products) {
            ProductPool sum;
            for (const std::string& code : {pair.first, pair.second}) {
                auto found = byHedge.second.find(code);
                if (found == byHedge.second.end()) continue;
                sum.longPosition += found->second.longPosition;
                sum.shortPosition += found->second.shortPosition;
                sum.longFrozen += found->second.longFrozen;
                sum.shortFrozen += found->second.shortFrozen;
                byHedge.second.erase(found);
            }
            chargeLargerSide(sum, totalFrozenMargin, totalCurrentMargin, product);
        }
    }

    const std::vector<std::string>& specialCodes = special->m_vecSpecialCombCodes;
    for (const auto& byHedge : t.products)
        for (const auto& entry : byHedge.second) {
            if (std::find(specialCodes.begin(), specialCodes.end(), entry.first) != specialCodes.end()) continue;
            chargeLargerSide(entry.second, totalFrozenMargin, totalCurrentMargin, product);
        }

    for (const auto& byTag : t.hedges)
        for (const auto& entry : byTag.second) addAmount(totalCurrentMargin, entry.second);

    for (const auto& byHedge : t.czceOrders) {
        const auto positionsOfHedge = t.czcePositions.find(byHedge.first);
        for (const auto& entry : byHedge.second) {
            double lp = 0, sp = 0;
            if (positionsOfHedge != t.czcePositions.end()) {
                auto held = positionsOfHedge->second.find(entry.first);
                if (held != positionsOfHedge->second.end()) {
                    lp = held->second.first;
                    sp = held->second.second;
                }
            }
            totalFrozenMargin += std::max(entry.second.first + lp, entry.second.second + sp) - std::max(lp, sp);
        }
    }

    for (const auto& byHedge : t.czcePositions)
        for (const auto& entry : byHedge.second) {
            const bool longLarger = entry.second.first >= entry.second.second;
            const double larger = longLarger ? entry.second.first : entry.second.second;
            totalCurrentMargin += larger;
            instrument += larger;
            common += longLarger ? entry.second.second : entry.second.first;
        }

    YV_LOG_DEBUG(boost::format("[zavodurez::DataHelper::calcSingleMargin] %1%, common %2%, arbitrage %3%, "
                               "instrument %4%, product %5%") %
                 accountDisplayID(account->getAccountInfo()) % common % arbitrage % instrument % product);
}

int oppositeDirection(int direction) {
    if (direction == ENTRUST_BUY) return ENTRUST_SELL;
    if (direction == ENTRUST_SELL) return ENTRUST_BUY;
    return -1;
}

// One leg of a spread closing order: today's part at the close-today rate, the rest at the
// close-yesterday rate, both at the leg's upper limit price; today's pool shrinks by its part.
void addLegCommission(const CAccountDataPtr& account, const COrderDetail& o, const std::string& leg, int poolDirection,
                      int priceDirection, TodayPools& todayPools, double& out) {
    auto pool = todayPools.find(todayPoolKey(leg, poolDirection, o.m_nHedgeFlag));
    if (pool == todayPools.end() || pool->second <= 0) return;
    CInstrumentFeePtr fee = account->getInstrumentFee(o.m_strExchangeID, leg);
    if (!fee) return;
    const double limitPrice = fee->m_instrumentDetail ? fee->m_instrumentDetail->m_dUpStopPrice : 0.0;
    const int today = std::min(pool->second, o.m_nVolumeTotal);
    double commission = 0;
    if (CInstrumentFeeHelper::calcCommission(account, o.m_strExchangeID, leg, priceDirection, OFFSET_CLOSE_TODAY,
                                             o.m_nHedgeFlag, limitPrice, today, commission))
        addAmount(out, commission);
    commission = 0;
    if (CInstrumentFeeHelper::calcCommission(account, o.m_strExchangeID, leg, priceDirection, OFFSET_CLOSE_YESTERDAY,
                                             o.m_nHedgeFlag, limitPrice, o.m_nVolumeTotal - today, commission))
        addAmount(out, commission);
    pool->second -= today;
}

// A live order's frozen commission.
void addLiveOrderCommission(const CAccountDataPtr& account, const COrderDetail& o, TodayPools& todayPools,
                            double& out) {
    std::string leg1, leg2, prefix;
    if (o.m_nOffsetFlag == OFFSET_OPEN || o.m_strExchangeID == EXCHANGE_SHFE || !account ||
        !DataHelper::isArbitrage(o.m_strExchangeID, o.m_strInstrumentID, leg1, leg2, prefix)) {
        addAmount(out, o.m_dFrozenCommission);
        return;
    }
    const int opposite = oppositeDirection(o.m_nDirection);
    addLegCommission(account, o, leg1, opposite, o.m_nDirection, todayPools, out);
    addLegCommission(account, o, leg2, o.m_nDirection, opposite, todayPools, out);
}

// An order's subscription fee: once when it reached the exchange, twice when cancelled.
void addSubscribFee(const ConfigCollector& config, const COrderDetail& o, double& out) {
    if (o.m_strOrderSysID.empty()) return;
    const double fee = config.getSubFee(o.m_strProductId);
    out += fee;
    if (o.m_nOrderStatus == ENTRUST_STATUS_CANCELED_6) out += fee;
}

}  // namespace

void DataHelper::calcSingleMargin(const std::vector<IDataPtr>& positions, const std::vector<IDataPtr>& orders,
                                  const std::vector<IDataPtr>& orderInfos, double& totalFrozenMargin,
                                  double& totalCurrentMargin, int platform, const CAccountDataPtr& account) {
    totalFrozenMargin = 0.0;
    totalCurrentMargin = 0.0;
    if (!account) return;
    account->assertHeld();
    MarginTables t;
    readExempt(account, t);
    addPositions(positions, platform, totalCurrentMargin, t, account, nullptr);
    for (size_t i = 0; i < orders.size(); ++i) {
        prefetchAhead<COrderDetail>(orders, i);
        COrderDetail* order = dynamic_cast<COrderDetail*>(orders[i].get());
        if (!order || orderCompleted(*order)) continue;
        addLiveOrderMargin(orders[i], *order, platform, totalFrozenMargin, t, account);
    }
    for (const IDataPtr& record : orderInfos) {
        COrderInfoPtr info = boost::dynamic_pointer_cast<COrderInfo>(record);
        if (!info || isZero(info->m_dFrozenMargin) || isUnsetValue(info->m_dFrozenMargin) ||
            info->m_dCompleteTime > PRICE_TOLERANCE)
            continue;
        const COrderInfo& i = *info;
        addOrderMargin({i.m_strExchangeId, i.m_strProductId, i.m_strInstrumentId, i.m_nDirection, i.m_nOffsetFlag,
                        i.m_nHedgeFlag, i.m_dFrozenMargin},
                       platform, totalFrozenMargin, t);
    }
    chargePools(t, totalFrozenMargin, totalCurrentMargin, account);
}

void DataHelper::calcFrozenCommission(const CAccountDataPtr& account, const std::vector<IDataPtr>& positions,
                                      const std::vector<IDataPtr>& orders, const std::vector<IDataPtr>& /*unused*/,
                                      double& out) {
    out = 0.0;
    if (account) account->assertHeld();
    TodayPools todayPools;
    for (size_t i = 0; i < positions.size(); ++i) {
        prefetchAhead<CPositionDetail>(positions, i);
        const CPositionDetail* p = recordAs<CPositionDetail>(positions[i].get());
        if (p) addToday(*p, todayPools);
    }
    for (size_t i = 0; i < orders.size(); ++i) {
        prefetchAhead<COrderDetail>(orders, i);
        const COrderDetail* order = recordAs<COrderDetail>(orders[i].get());
        if (order && !orderCompleted(*order)) addLiveOrderCommission(account, *order, todayPools, out);
    }
}

namespace {

// The positions' part of the futures funds: the tables, the current margin and today's pools
// after every position, with the instruments outside the larger-side rule it was read with.
struct FuturesHoldings : FundsSums::Kept {
    int platform = 0;
    MarginTables tables;
    double current = 0.0;
    TodayPools today;
};

}  // namespace

void DataHelper::calcFuturesFunds(const CAccountDataPtr& account, const std::vector<IDataPtr>& positions,
                                  const std::vector<IDataPtr>& orders, int platform,
                                  std::shared_ptr<const FundsSums::Kept>& holdings, FuturesFunds& out) {
    out = FuturesFunds();
    if (!account) {
        holdings.reset();
        return;
    }
    account->assertHeld();
    MarginTables t;
    readExempt(account, t);
    std::shared_ptr<const FuturesHoldings> part = std::dynamic_pointer_cast<const FuturesHoldings>(holdings);
    if (!part || part->platform != platform || part->tables.exempt != t.exempt) {
        std::shared_ptr<FuturesHoldings> made = std::make_shared<FuturesHoldings>();
        made->platform = platform;
        made->tables.exempt.swap(t.exempt);
        bool combined = false;
        addPositions(positions, platform, made->current, made->tables, account, &made->today, &combined);
        made->tables.lastPool = nullptr;
        part = made;
        // A combination leg's remainder read the fees: such a part is not kept.
        holdings = combined ? std::shared_ptr<const FundsSums::Kept>() : part;
    }
    t = part->tables;
    t.lastPool = nullptr;
    TodayPools todayPools = part->today;
    out.currentMargin = part->current;
    const boost::shared_ptr<ConfigCollector> config = ConfigCollector::instance();
    for (size_t i = 0; i < orders.size(); ++i) {
        prefetchAhead<COrderDetail>(orders, i);
        COrderDetail* order = dynamic_cast<COrderDetail*>(orders[i].get());
        if (!order) continue;
        addSubscribFee(*config, *order, out.subscribFee);
        if (orderCompleted(*order)) continue;
        addLiveOrderMargin(orders[i], *order, platform, out.frozenMargin, t, account);
        addLiveOrderCommission(account, *order, todayPools, out.frozenCommission);
    }
    chargePools(t, out.frozenMargin, out.currentMargin, account);
}
void DataHelper::calcProfitLoss(const CAccountDataPtr& account, const std::vector<IDataPtr>& positions,
                                double /*unused*/, double& out) {
    out = 0.0;
    if (account) account->assertHeld();
    double pairSum = 0.0;
    for (const IDataPtr& record : positions) {
        CPositionDetailPtr p = boost::dynamic_pointer_cast<CPositionDetail>(record);
        if (!p || p->m_nVolume <= 0) continue;
        if (p->m_eFutureTradeType == FUTURE_TRADE_COMBINATION) {
            CPositionDetailPtr partner = CPositionDetailHelper::getCombineRefPosition(*p, account);
            if (partner) {
                if (isUnsetValue(partner->m_dFloatProfit) || isUnsetValue(p->m_dFloatProfit)) continue;
                const double s = partner->m_dFloatProfit + p->m_dFloatProfit;
                if (!isPositive(s)) pairSum += s;
                continue;
            }
        }
        if (!isPositive(p->m_dFloatProfit)) out += p->m_dFloatProfit;
    }
    // Each pair was met once from each of its legs.
    out += pairSum * 0.5;
}

void DataHelper::calcSubscribFee(const CAccountDataPtr& /*unused*/, const std::vector<IDataPtr>& orders, double& out) {
    out = 0.0;
    const boost::shared_ptr<ConfigCollector> config = ConfigCollector::instance();
    for (const IDataPtr& record : orders)
        if (const COrderDetail* o = recordAs<COrderDetail>(record.get())) addSubscribFee(*config, *o, out);
}

}  // namespace zavodurez
