// Volume planning of the order decisions: the legs of an operation, each leg's orderable
// volume split into single orders, and the single-order volume of an algorithmic step.
// Stateless; the caller's thread. The stores' reads take the stores' own locks.
// First: a constant of it shares its name with a macro of the system headers.
#include "Dealcore/ZwConstants.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

#include <boost/format.hpp>

#include "Dealcore/base/calculator/MarketRecords.h"
#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/task/trade/CCommonTradeFunc.h"
#include "recstore/RecordCodes.h"
#include "recstore/RecordConstants.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CCreditAccountDetail.h"
#include "recstore/records/CPositionDetail.h"
#include "Dealcore/base/data/helpers/instruments/TradingUnits.h"

namespace zavodurez {

namespace {

// Quotes of stocks count their volumes in hands.
const int kSharesPerHand = 100;
const int kQuoteLevels = 5;

// Order matters: calcOrderVolumes fills the legs from left to right until the target is met, so a
// reversing operation opens only what closing leaves over. An operation not listed is its own
// single leg.
std::vector<int> legsOf(int operation) {
    switch (operation) {
        case OPT_CLOSE_LONG_TODAY_FIRST: return {OPT_CLOSE_LONG_TODAY, OPT_CLOSE_LONG_HISTORY};
        case OPT_CLOSE_LONG_HISTORY_FIRST: return {OPT_CLOSE_LONG_HISTORY, OPT_CLOSE_LONG_TODAY};
        case OPT_CLOSE_SHORT_TODAY_FIRST: return {OPT_CLOSE_SHORT_TODAY, OPT_CLOSE_SHORT_HISTORY};
        case OPT_CLOSE_SHORT_HISTORY_FIRST: return {OPT_CLOSE_SHORT_HISTORY, OPT_CLOSE_SHORT_TODAY};
        case OPT_OPEN_SHORT_CLOSE_TODAY_FIRST: return {OPT_CLOSE_LONG_TODAY, OPT_CLOSE_LONG_HISTORY, OPT_OPEN_SHORT};
        case OPT_OPEN_SHORT_CLOSE_HISTORY_FIRST: return {OPT_CLOSE_LONG_HISTORY, OPT_CLOSE_LONG_TODAY, OPT_OPEN_SHORT};
        case OPT_OPEN_LONG_CLOSE_TODAY_FIRST: return {OPT_CLOSE_SHORT_TODAY, OPT_CLOSE_SHORT_HISTORY, OPT_OPEN_LONG};
        case OPT_OPEN_LONG_CLOSE_HISTORY_FIRST: return {OPT_CLOSE_SHORT_HISTORY, OPT_CLOSE_SHORT_TODAY, OPT_OPEN_LONG};
        default: return {operation};
    }
}

CAccountDataPtr storeOf(const CAccountInfoPtr& account) {
    DataCenterPtr dc = coreDataCenter();
    return dc && account ? dc->getAccount(genAccountKey(account)) : CAccountDataPtr();
}

// (first level, last level, bid side) of a ladder volume type; false for the other types.
bool ladderOf(int volumeType, int& first, int& last, bool& bid) {
    // Relies on the enumeration keeping each side's values adjacent. Asks run from the deepest
    // ladder to the shallowest: VOLUME_TYPE_ASK1_5 gives levels 1 to 5, the next value 1 to 4.
    if (volumeType >= VOLUME_TYPE_ASK1_5 && volumeType <= VOLUME_TYPE_ASK1) {
        first = 1;
        last = kQuoteLevels - (volumeType - VOLUME_TYPE_ASK1_5);
        bid = false;
        return true;
    }
    // Bids run the other way: VOLUME_TYPE_BID1 gives level 1 alone, the next value levels 1 and 2.
    if (volumeType >= VOLUME_TYPE_BID1 && volumeType <= VOLUME_TYPE_BID1_5) {
        first = 1;
        last = volumeType - VOLUME_TYPE_BID1 + 1;
        bid = true;
        return true;
    }
    return false;
}

// Gives the volume before rate, rounding and limits. Without a quote it is 0 for every type, even
// those that do not read the quote; calcSingleOrderVolume lifts a 0 to one trading unit.
int baseVolume(const CCodeOrderParam& param, const boost::shared_ptr<CPriceData>& price, int remaining,
               double orderPrice) {
    if (!price) return 0;
    int first = 0, last = 0;
    bool bid = false;
    if (ladderOf(param.m_eVolumeType, first, last, bid)) {
        int64_t sum = 0;
        for (int level = first; level <= last; ++level) sum += quoteLevelVolume(level, bid, price);
        return static_cast<int>(std::min<int64_t>(sum, INT_MAX - 1));
    }
    switch (param.m_eVolumeType) {
        case VOLUME_TYPE_TARGET: return param.m_nNum;
        case VOLUME_TYPE_REMAIN: return remaining;
        case VOLUME_TYPE_ACCOUNT: return accountBasedVolume(param, orderPrice);
        default: return 0;
    }
}

// Turns an unset or non-finite balance into 0, so that no marker or infinity gets into a capacity.
// With enableBail, an account detail that is not a credit one has no bail balance and also gives
// 0.
double detailAvailable(const CAccountDataPtr& store, bool enableBail) {
    if (!store) return 0.0;
    boost::shared_ptr<CAccountDetail> detail = store->getAccountDetail();
    if (!detail) return 0.0;
    double value = detail->m_dAvailable;
    if (enableBail) {
        boost::shared_ptr<CCreditAccountDetail> credit = boost::dynamic_pointer_cast<CCreditAccountDetail>(detail);
        value = credit ? credit->m_dEnableBailBalance : 0.0;
    }
    return value == INVALID_DOUBLE || !std::isfinite(value) ? 0.0 : value;
}

}  // namespace

// Drops the fraction towards zero: 2.7 gives 2 and -2.7 gives -2. The unset marker is translated
// first, as it would otherwise be treated as an ordinary number; callers can go on testing for
// INVALID_INT.
int doubleToInt(double value) {
    if (value == INVALID_DOUBLE) return INVALID_INT;
    return saturateToInt32(value >= 0 ? std::floor(value) : std::ceil(value), 0);
}

// Cuts what the account can order, at most target, into single orders. With target 250, 180
// orderable and getSingleOpVolume yielding 100 and then 80, the items are 100 and 80. A refusal
// returns its message and adds no item; items are appended to the list, which is not cleared here.
std::string splitCanOrderVolume(const CAccountDataPtr& store, const std::string& market, const std::string& code,
                                int operation, int hedgeFlag, int target, double price, OrderVolumeItems& items) {
    if (!store) return "accountDataPtr is NULL";
    const int direction = DataHelper::isBuy(static_cast<EOperationType>(operation)) ? ENTRUST_BUY : ENTRUST_SELL;
    const int offset = offsetFlagOf(operation);
    const double can = store->getCanOrderVolume(market, code, operation, hedgeFlag, price);
    const std::string display = accountDisplayID(store->getAccountInfo());
    if (can == INVALID_DOUBLE) return (boost::format("账号%1%,合约%2%, 可下单量为非法值!") % display % code).str();
    if (can <= 0) return (boost::format("账号%1%，合约%2%, 可下单量为%3%!") % display % code % can).str();
    const double volume = std::min<double>(target, can);
    if (volume <= 0) return (boost::format("账号%1%，合约%2%, 调整后的可下单量为%3%!") % display % code % volume).str();
    double rest = volume;
    while (rest > 0) {
        const double single = store->getSingleOpVolume(market, code, operation, hedgeFlag, price, rest);
        // A single size that is unset or not positive ends the loop, since rest would otherwise
        // never shrink to zero. The items gathered so far stand and the returned text is empty.
        if (single == INVALID_DOUBLE || single <= 0) break;
        rest -= single;
        items.push_back(COrderVolumeItem{direction, offset, single});
    }
    return std::string();
}

// Each leg is asked for the full target, and planned trims the total. With a target of 10 and legs
// that can take 4, 3 and 5, the items are 4, 3 and 3. The message is that of the last leg tried,
// so it may come along with valid items: test items, not the text.
std::string calcOrderVolumes(const CCodeOrderParam& param, double price, OrderVolumeItems& items) {
    if (!param.m_account) return "参数账号为空!";
    CAccountDataPtr store = storeOf(param.m_account);
    if (!store) return (boost::format("账号%1%无有效数据!") % param.m_account->m_strAccountId).str();
    std::string message;
    int planned = 0;
    for (int leg : legsOf(param.m_eOperationType)) {
        OrderVolumeItems legItems;
        message = splitCanOrderVolume(store, param.exchangeId(), param.instrumentId(), leg, param.m_nHedgeFlag,
                                      param.m_nNum, price, legItems);
        for (const COrderVolumeItem& item : legItems) {
            if (item.m_dVolume <= 0) continue;
            const int take = std::min(doubleToInt(item.m_dVolume), param.m_nNum - planned);
            items.push_back(COrderVolumeItem{item.m_eDirection, item.m_eOffsetFlag, static_cast<double>(take)});
            planned += take;
            if (planned >= param.m_nNum) return message;
        }
    }
    return message;
}

// Levels count from 1; a null quote, a level outside 1 to 5 or an unset field gives 0. Stock
// volumes are turned from hands into shares, so 12 quoted becomes 1200; others stay as quoted.
int quoteLevelVolume(int level, bool bid, const boost::shared_ptr<CPriceData>& price) {
    if (!price || level < 1 || level > kQuoteLevels) return 0;
    const int bids[] = {price->m_nBidVolume1, price->m_nBidVolume2, price->m_nBidVolume3, price->m_nBidVolume4,
                        price->m_nBidVolume5};
    const int asks[] = {price->m_nAskVolume1, price->m_nAskVolume2, price->m_nAskVolume3, price->m_nAskVolume4,
                        price->m_nAskVolume5};
    const int volume = bid ? bids[level - 1] : asks[level - 1];
    if (volume == INVALID_INT) return 0;
    if (isStockCode(price->m_strExchangeID, price->m_strInstrumentID))
        return saturateToInt32(static_cast<double>(volume) * kSharesPerHand, 0);
    return volume;
}

// The result tells the unit of capacity: true for money, false for a volume. False with 0 also
// covers a missing store or account detail and an operation without a case.
bool operationCapacity(const std::string& market, const std::string& code, const CAccountInfoPtr& account,
                       int operation, int& capacity) {
    capacity = 0;
    CAccountDataPtr store = storeOf(account);
    if (!store || !store->getAccountDetail()) return false;
    switch (operation) {
        case OPT_OPEN_LONG:
        case OPT_OPEN_SHORT:
        case OPT_BUY:
        case OPT_BUY_SECU_REPAY:
        case OPT_DIRECT_CASH_REPAY: capacity = doubleToInt(detailAvailable(store, false)); return true;
        case OPT_SELL:
            // Selling a repurchase code in these markets is measured by available money, not by a
            // held position.
            if (isShOrSzMarket(market) && isGovernmentLoanRepurchaseCode(code)) {
                capacity = doubleToInt(detailAvailable(store, false));
                return true;
            }
            capacity = sumPositionVolume(store, market, code, ENTRUST_BUY, false, false);
            return false;
        case OPT_FIN_BUY:
        case OPT_SLO_SELL: capacity = doubleToInt(detailAvailable(store, true)); return true;
        case OPT_CLOSE_LONG_HISTORY:
        case OPT_CLOSE_LONG_TODAY_FIRST:
        case OPT_CLOSE_LONG_HISTORY_FIRST:
        case OPT_CLOSE_LONG:
        case OPT_DIRECT_SECU_REPAY:
        case OPT_SELL_CASH_REPAY: capacity = sumPositionVolume(store, market, code, ENTRUST_BUY, false, false); return false;
        case OPT_CLOSE_LONG_TODAY: capacity = sumPositionVolume(store, market, code, ENTRUST_BUY, true, true); return false;
        case OPT_CLOSE_SHORT_HISTORY:
            capacity = sumPositionVolume(store, market, code, ENTRUST_SELL, true, false);
            return false;
        case OPT_CLOSE_SHORT_TODAY: capacity = sumPositionVolume(store, market, code, ENTRUST_SELL, true, true); return false;
        case OPT_CLOSE_SHORT_TODAY_FIRST:
        case OPT_CLOSE_SHORT_HISTORY_FIRST:
        case OPT_CLOSE_SHORT: capacity = sumPositionVolume(store, market, code, ENTRUST_SELL, false, false); return false;
        case OPT_OPEN_SHORT_CLOSE_TODAY_FIRST:
        case OPT_OPEN_SHORT_CLOSE_HISTORY_FIRST:
        case OPT_OPEN_LONG_CLOSE_TODAY_FIRST:
        case OPT_OPEN_LONG_CLOSE_HISTORY_FIRST: return true;
        default: return false;
    }
}

int accountBasedVolume(const CCodeOrderParam& param, double orderPrice) {
    int capacity = 0;
    const bool money = operationCapacity(param.exchangeId(), param.instrumentId(), param.m_account,
                                         param.m_eOperationType, capacity);
    if (!money) return capacity;
    const int operation = param.m_eOperationType;
    // The close-first reversals go by the position they close: longs for opening short, shorts for
    // opening long. This has to come before the price division, as operationCapacity reports them
    // as money with a capacity of 0.
    if (operation == OPT_OPEN_SHORT_CLOSE_TODAY_FIRST || operation == OPT_OPEN_SHORT_CLOSE_HISTORY_FIRST)
        return sumPositionVolume(storeOf(param.m_account), param.exchangeId(), param.instrumentId(), ENTRUST_BUY,
                                 false, false);
    if (operation == OPT_OPEN_LONG_CLOSE_TODAY_FIRST || operation == OPT_OPEN_LONG_CLOSE_HISTORY_FIRST)
        return sumPositionVolume(storeOf(param.m_account), param.exchangeId(), param.instrumentId(), ENTRUST_SELL,
                                 false, false);
    // Money is not a share count: what it buys at the order price, in whole units. A market
    // order (price 0) or an unset price buys nothing that can be told.
    if (!isPriceUsable(orderPrice) || orderPrice <= PRICE_TOLERANCE) return 0;
    // The lower bound of 1 guards the division below. With 10000 available at 9.80 and a unit of
    // 100, the money covers 1020 shares and 1000 are returned.
    const int unit = std::max(1, getTradeMinUnit(param.exchangeId(), param.instrumentId()));
    const int shares = doubleToInt(capacity / orderPrice);
    return shares / unit * unit;
}

// ENTRUST_BUY selects long positions, ENTRUST_SELL short ones. The today argument matters only
// when checkToday is set; otherwise today's and older positions are added together.
int sumPositionVolume(const CAccountDataPtr& store, const std::string& market, const std::string& code,
                      int direction, bool checkToday, bool today) {
    if (!store) return 0;
    std::vector<IDataPtr> records;
    {
        CAccountData::Lock lock(store);
        calc::instrumentPositions(*store, market, code, records);
    }
    int64_t sum = 0;
    for (const IDataPtr& record : records) {
        boost::shared_ptr<CPositionDetail> position = boost::dynamic_pointer_cast<CPositionDetail>(record);
        if (!position || position->m_nDirection != direction) continue;
        if (checkToday && position->m_bIsToday != today) continue;
        if (position->m_nVolume == INVALID_INT) continue;
        sum += position->m_nVolume;
    }
    return static_cast<int>(std::min<int64_t>(std::max<int64_t>(sum, INT_MIN), INT_MAX - 1));
}

// Sizes one order in stages: base volume, rate, unit rounding, limits, then what the account can
// take. An early return or an empty plan leaves direction, offsetFlag and volume untouched, so the
// caller must not take them as results then.
std::string calcSingleOrderVolume(int& direction, int& offsetFlag, const CCodeOrderParam& param,
                                  const boost::shared_ptr<CPriceData>& price, int remaining, double orderPrice,
                                  int& volume) {
    const std::string tag = paramLogTag(param);
    if (remaining <= 0) return (boost::format("%1% 剩余委托量为0!") % tag).str();
    int v = baseVolume(param, price, remaining, orderPrice);
    if (v == INVALID_INT) return (boost::format("%1% 单笔委托数量非法!") % tag).str();
    // Adding 0.5 before the fraction is dropped rounds to the nearest: 335 at a rate of 0.5 is
    // 167.5 and gives 168.
    if (param.m_dVolumeRate != INVALID_DOUBLE) v = doubleToInt(v * param.m_dVolumeRate + 0.5);
    // A unit of 0 (a Stock Connect instrument without its multiple) counts as one share.
    const int unit = std::max(1, getTradeMinUnit(param.exchangeId(), param.instrumentId()));
    // Whole units, but at least one: with a unit of 100, 168 becomes 100 and 40 also becomes 100.
    v = std::max(v / unit * unit, unit);
    if (param.m_eVolumeType == VOLUME_TYPE_REMAIN && param.m_nTailMinNum != INVALID_INT && v < param.m_nTailMinNum)
        v = param.m_nTailMinNum;
    // The order of these steps sets their rank: the minimum is applied after the maximum and wins
    // if they conflict, and remaining comes last, so no limit can raise the order above what is
    // left.
    if (param.m_nMaxSingleNum != INVALID_INT && v > param.m_nMaxSingleNum) v = param.m_nMaxSingleNum;
    if (param.m_nMinSingleNum != INVALID_INT && v < param.m_nMinSingleNum) v = param.m_nMinSingleNum;
    v = std::min(v, remaining);
    OrderVolumeItems items;
    // The plan is drawn for the full m_nNum, but one call sizes one order, so only its first item
    // is used: it supplies direction and offset and bounds v.
    const std::string message = calcOrderVolumes(param, orderPrice, items);
    if (items.empty()) return message;
    direction = items.front().m_eDirection;
    offsetFlag = items.front().m_eOffsetFlag;
    int y = std::min(v, doubleToInt(items.front().m_dVolume));
    // Rounding applies only above one unit, so a smaller volume stays orderable: with a unit of
    // 100, 250 becomes 200 while 80 stays 80.
    if (y > unit) y = y / unit * unit;
    volume = y;
    return message;
}

}  // namespace zavodurez
