// Statistics built on the host's request from the holdings, the day's opening deals and the
// orders, without touching the statistics the store keeps.
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>


#include <boost/format.hpp>
#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>

#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "Dealcore/base/calculator/positions/PositionRules.h"
#include "Dealcore/base/data/helpers/orders/COrderDetailHelper.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "recstore/RecordConstants.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/CPositionStatics.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

namespace {

typedef boost::shared_ptr<CPositionStatics> StaticsPtr;

// This text orders the result, so numbers sort as digits: direction 10 comes before 9. Side and
// expire date are no part of it, so holdings that differ only in those are summed into one record.
// Market SH, code 600000, direction 1, hedge flag 2 and today give SH__600000__1_2__1.
std::string groupKey(const std::string& market, const std::string& code, int direction, int hedge, bool today) {
    return (boost::format("%1%__%2%__%3%_%4%__%5%") % market % code % direction % hedge % (today ? 1 : 0)).str();
}

// A group of the statistics as the records name it (texts read in place), and where its record
// lies in the map by key text: null for a group none of the holdings opened.
struct GroupOf {
    // The views own nothing: the strings they point at have to outlive the table, which keeps the
    // texts of the record that first named the group.
    std::string_view market, code;
    int direction, hedge;
    bool today;
    bool operator==(const GroupOf& o) const {
        return direction == o.direction && hedge == o.hedge && today == o.today && code == o.code && market == o.market;
    }
};
struct GroupHash {
    size_t operator()(const GroupOf& g) const {
        // Hashes no part that operator== leaves out; otherwise equal groups could hash apart and
        // be missed.
        return positions::hashParts(g.code, g.market, g.direction, g.hedge, g.today);
    }
};
// The pointers lead into the std::map of records, whose nodes stay in place as others are added;
// nothing is erased while the slots are in use.
typedef std::unordered_map<GroupOf, StaticsPtr*, GroupHash> GroupSlots;

// Accounts that take a key's profit rate from its last holding rather than its first.
bool lastHoldingRates(int brokerType) {
    // These are the broker types of positions::isStockKindBroker; for the others the rate that
    // newRecord copied from the first holding stays.
    return brokerType == BROKER_TYPE_STOCK || brokerType == BROKER_TYPE_CREDIT ||
           brokerType == BROKER_TYPE_STOCK_OPTION || brokerType == BROKER_TYPE_NEEQ || brokerType == BROKER_TYPE_HGT;
}

// Identity and the first profit rate come from the holding that opens the group; the sums start at
// 0 because the caller adds with +=. The prices, the float profit and the frozen, yesterday,
// can-use and on-road volumes get nothing added later and are returned as 0.
StaticsPtr newRecord(const CAccountInfoPtr& account, const CPositionDetail& h) {
    StaticsPtr s = boost::make_shared<CPositionStatics>();
    s->m_accountInfo = account;
    s->m_strExchangeID = h.m_strExchangeID;
    s->m_strExchangeName = h.m_strExchangeName;
    s->m_strProductID = h.m_strProductID;
    s->m_strInstrumentID = h.m_strInstrumentID;
    s->m_strInstrumentName = h.m_strInstrumentName;
    s->m_nDirection = h.m_nDirection;
    s->m_nHedgeFlag = h.m_nHedgeFlag;
    s->m_bIsToday = h.m_bIsToday;
    s->m_strSecuAccount = h.m_strSecuAccount;
    s->m_eZwHedgeType = h.m_orderTag ? h.m_orderTag->m_eZwHedgeType : 0;
    s->m_dProfitRate = h.m_dProfitRate;
    s->m_nPosition = 0;
    s->m_dOpenCost = s->m_dPositionCost = s->m_dUsedMargin = s->m_dPositionProfit = s->m_dInstrumentValue = 0.0;
    s->m_dFloatProfit = s->m_dUsedCommission = s->m_dFrozenMargin = s->m_dFrozenCommission = 0.0;
    s->m_dOpenPrice = s->m_dSettlementPrice = s->m_dLastPrice = s->m_dPositionPrice = 0.0;
    s->m_dTotalCost = s->m_dSingleCost = 0.0;
    s->m_nOpenVolume = s->m_nOpenTimes = s->m_nCancelTimes = 0;
    s->m_nFrozenVolume = s->m_nYesterdayVolume = s->m_nCanUseVolume = s->m_nOnRoadVolume = 0;
    s->m_nCanCloseVolume = s->m_nCoveredVolume = s->m_nStructFundVolume = s->m_nStructFundVolume2 = 0;
    return s;
}

}  // namespace

// Runs three passes in a fixed order: holdings open the groups, then deals and orders add to
// groups that exist. Taken before the holdings, a deal or order would find no record and be
// dropped. A null account gives an empty list.
std::vector<boost::shared_ptr<CPositionStatics> > PositionCalculator::getPositionStatics(AccountPtr account) {
    std::vector<StaticsPtr> out;
    if (!account) return out;
    // Held until the return, since all passes read the store's records and the slots keep views of
    // their texts.
    CAccountData::Lock lock(account);
    const CAccountInfoPtr info = account->getAccountInfo();
    const std::string accountKey = info ? info->getKey() : std::string();
    // The records by key text, as the host reads them; the key text of a group is written once.
    std::map<std::string, StaticsPtr> statics;
    GroupSlots slots;
    // Records of one group mostly follow each other in key order: the last group is asked first.
    GroupSlots::const_iterator last = slots.end();
    const auto slotOf = [&statics, &slots, &last](const std::string& market, const std::string& code, int direction,
                                                  int hedge, bool today, bool create) -> StaticsPtr* {
        const GroupOf group{market, code, direction, hedge, today};
        // A remembered null answers a plain look-up but not a create, which has to go on and make
        // the slot.
        if (last != slots.end() && last->first == group && (last->second || !create)) return last->second;
        const GroupSlots::iterator known = slots.find(group);
        if (known != slots.end() && (known->second || !create)) {
            last = known;
            return known->second;
        }
        const std::string key = groupKey(market, code, direction, hedge, today);
        StaticsPtr* slot = nullptr;
        if (create) {
            slot = &statics[key];
        } else {
            // A plain look-up goes through find, as operator[] would add an empty record to the
            // result.
            const std::map<std::string, StaticsPtr>::iterator it = statics.find(key);
            if (it != statics.end()) slot = &it->second;
        }
        // A miss is stored as null too, so the next look-up of that group builds no key text here.
        // The insert may rehash and invalidate older iterators, which is why last is taken from
        // its result.
        last = slots.insert_or_assign(group, slot).first;
        return slot;
    };
    const auto find = [&slotOf](const std::string& market, const std::string& code, int direction, int hedge) {
        // The today flag is fixed to true, so deals and orders reach only the groups of today's
        // holdings.
        StaticsPtr* slot = slotOf(market, code, direction, hedge, true, false);
        return slot ? *slot : StaticsPtr();
    };

    const bool lastRates = lastHoldingRates(brokerTypeOf(info));
    positions::forEachHolding(account->getRecordSequence(CPositionDetail::TYPE_ID), [&](const CPositionDetail& h) {
        // With create set the slot is never null, and s refers to the map's own pointer, so
        // assigning it files the record.
        StaticsPtr& s = *slotOf(h.m_strExchangeID, h.m_strInstrumentID, h.m_nDirection, h.m_nHedgeFlag, h.m_bIsToday, true);
        if (!s) s = newRecord(info, h);
        // A holding with no volume still opens its group and adds profit and instrument value, but
        // no cost or margin: volumes 100 and 0 with profits 50 and 20 give position 100 and profit
        // 70.
        if (h.m_nVolume != 0) {
            s->m_nPosition += h.m_nVolume;
            s->m_dOpenCost += h.m_dOpenCost;
            s->m_dPositionCost += h.m_dPositionCost;
            // An unset margin is a marker, not an amount, and would spoil the sum.
            if (h.m_dMargin != INVALID_DOUBLE) s->m_dUsedMargin += h.m_dMargin;
        }
        s->m_dPositionProfit += h.m_dPositionProfit;
        s->m_dInstrumentValue += h.m_dInstrumentValue;
        if (lastRates) s->m_dProfitRate = h.m_dProfitRate;
    });

    // Deals and orders are read from the figures the store keeps beside its indexes, instrument
    // by instrument: within one, in key order, the order every group's sums take.
    YV_LOG_DEBUG(boost::format("PositionCalculator::getPositionStatics : deals size is %1%") %
                 account->getRecordSequence(CDealDetail::TYPE_ID).size());
    account->instruments().forEachDealFigures([&](const CAccountData::InstrumentKey& instrument,
                                              const std::vector<DealFigures>& deals) {
        const std::string& market = instrument.first;
        const std::string& code = instrument.second;
        for (const DealFigures& d : deals) {
            if (d.m_nOffsetFlag != OFFSET_OPEN) {
                YV_LOG_DEBUG(boost::format("PositionCalculator::getPositionStatics : ptrDeal is Null or "
                                           "ptrDeal->m_nOffsetFlag is not THOST_FTDC_OF_Open"));
                continue;
            }
            YV_LOG_DEBUG(boost::format("PositionCalculator::getPositionStatics : strKey = %1%") %
                         groupKey(market, code, d.m_nDirection, d.m_nHedgeFlag, true));
            StaticsPtr s = find(market, code, d.m_nDirection, d.m_nHedgeFlag);
            // Volume counts even when the commission is unset: deals of 300 and 200 with
            // commissions 5 and unset give open volume 500 and commission 5.
            if (s) s->m_nOpenVolume += d.m_nVolume;
            if (s && d.m_dComssion != INVALID_DOUBLE) {
                s->m_dUsedCommission += d.m_dComssion;
                YV_LOG_DEBUG(boost::format("PositionCalculator::getPositionStatics : accountKey = %1%, "
                                           "ptrDeal->m_dComssion = %2%, positionStatics->m_dUsedCommission = %3%") %
                             accountKey % d.m_dComssion % s->m_dUsedCommission);
            } else {
                YV_LOG_DEBUG(boost::format("PositionCalculator::getPositionStatics : positionStatics is Null 1. or "
                                           "ptrDeal->m_dComssion is invalid number."));
            }
        }
    });

    account->instruments().forEachOrderFigures([&](const CAccountData::InstrumentKey& instrument,
                                               const std::vector<OrderFigures>& orders) {
        const std::string& market = instrument.first;
        const std::string& code = instrument.second;
        // The instrument's fee, read once for its orders.
        boost::shared_ptr<CInstrumentFee> fee;
        // A flag rather than a null test, as the fee itself may be null; the read waits for the
        // first order that has a record.
        bool feeRead = false;
        for (const OrderFigures& order : orders) {
            StaticsPtr s = find(market, code, order.m_nDirection, order.m_nHedgeFlag);
            if (!s) {
                YV_LOG_DEBUG(boost::format("PositionCalculator::getPositionStatics : positionStatics is Null 2."));
                continue;
            }
            if (!feeRead) {
                fee = account->getInstrumentFee(market, code);
                feeRead = true;
            }
            // Fresh zeros for each order, so nothing carries over from the one before.
            double margin = 0.0, commission = 0.0;
            int volume = 0;
            COrderDetailHelper::getOrderFrozen(account, order, market, code, fee, margin, commission, volume);
            s->m_dFrozenMargin += margin;
            s->m_dFrozenCommission += commission;
            YV_LOG_DEBUG(boost::format("PositionCalculator::getPositionStatics : accountKey = %1%, "
                                       "positionStatics->m_dFrozenMargin = %2%, positionStatics->m_dFrozenCommission = "
                                       "%3%") %
                         accountKey % s->m_dFrozenMargin % s->m_dFrozenCommission);
        }
    });

    out.reserve(statics.size());
    // Map order makes the list sorted by key text. No pointer is empty, as the holdings pass
    // filled each slot it created; the records are new and are not filed in the store.
    for (const auto& entry : statics) out.push_back(entry.second);
    return out;
}

}  // namespace zavodurez
