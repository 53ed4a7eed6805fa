// What the deals and orders add to a futures account's rebuilt statistics: the day's opening
// volume and commission, open and cancel counts, what open orders still freeze and the volume
// that closing orders take from the closable volume. Recounted from the store at every rebuild.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "Dealcore/base/data/helpers/COrderDetailHelper.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CPositionStatics.h"

namespace zavodurez {

namespace {

typedef boost::shared_ptr<CPositionStatics> StaticsPtr;

// The side of the record a deal or order of the account belongs to: only a stock-option
// account tells its short and covered short sides apart.
int sideOf(const CAccountInfoPtr& account, int direction, int covered) {
    if (brokerTypeOf(account) != BROKER_TYPE_STOCK_OPTION || direction == ENTRUST_BUY) return SIDE_LONG;
    return covered == COVERED_YES ? SIDE_COVERED : SIDE_SHORT;
}

StaticsPtr recordOf(PositionCalculator::StaticsMap& statics, const CAccountInfoPtr& account,
                           const std::string& market, const std::string& code, int direction, int hedge, bool today,
                           int side) {
    PositionCalculator::StaticsMap::iterator it =
        statics.find(CPositionStatics::genKey(account, market, code, direction, hedge, today, "", side));
    return it == statics.end() ? StaticsPtr() : it->second;
}

bool isCancelledStatus(int status) {
    return status == ENTRUST_STATUS_3 || status == ENTRUST_STATUS_4 || status == ENTRUST_STATUS_CANCELED_5 ||
           status == ENTRUST_STATUS_CANCELED_6;
}

}  // namespace

void PositionCalculator::updatePositionOthers(AccountPtr account, StaticsMap& statics) {
    if (!account || statics.empty()) return;
    account->assertHeld();
    const CAccountInfoPtr info = account->getAccountInfo();
    // Every key names its instrument: deals and orders of other instruments match nothing, so
    // only the records of the keys' instruments are read (from the store's indexes, in key order
    // within each instrument, the order every sum of a record takes).
    std::set<std::pair<std::string, std::string> > instruments;
    for (const auto& entry : statics)
        if (entry.second) instruments.emplace(entry.second->m_strExchangeID, entry.second->m_strInstrumentID);
    const auto covers = [&instruments](const std::string& market, const std::string& code) {
        return instruments.count(std::make_pair(market, code)) > 0;
    };
    std::vector<IDataPtr> deals, orders;
    for (const auto& instrument : instruments) {
        account->getInstrumentDeals(instrument.first, instrument.second, deals);
        account->getInstrumentOrders(instrument.first, instrument.second, orders);
    }

    for (const IDataPtr& record : deals) {
        if (!record || record->getInt(CDealDetail::ITEM_m_nOffsetFlag) != OFFSET_OPEN) continue;
        const CDealDetail* deal = dynamic_cast<const CDealDetail*>(record.get());
        if (!deal || deal->m_nOffsetFlag != OFFSET_OPEN || !covers(deal->m_strExchangeID, deal->m_strInstrumentID))
            continue;
        StaticsPtr s = recordOf(statics, info, deal->m_strExchangeID, deal->m_strInstrumentID,
                                       deal->m_nDirection, deal->m_nHedgeFlag, true,
                                       sideOf(info, deal->m_nDirection, deal->m_eCoveredFlag));
        if (!s) continue;
        s->m_nOpenVolume += deal->m_nVolume;
        s->m_dUsedCommission += deal->m_dComssion;
    }

    for (const IDataPtr& record : orders) {
        COrderDetailPtr order = boost::dynamic_pointer_cast<COrderDetail>(record);
        if (!order || !covers(order->m_strExchangeID, order->m_strInstrumentID)) continue;
        const COrderDetail& o = *order;
        const bool today = o.m_nOffsetFlag == OFFSET_OPEN || o.m_nOffsetFlag == OFFSET_CLOSE_TODAY;
        const int side = sideOf(info, o.m_nDirection, o.m_eCoveredFlag);
        StaticsPtr own =
            recordOf(statics, info, o.m_strExchangeID, o.m_strInstrumentID, o.m_nDirection, o.m_nHedgeFlag, today, side);
        updateOpenAndCancelTimes(account, order, own);
        double margin = 0.0, commission = 0.0;
        int volume = 0;
        COrderDetailHelper::getOrderFrozen(account, order, margin, commission, volume);
        if (volume <= 0) continue;
        if (o.m_nOffsetFlag == OFFSET_OPEN) {
            if (StaticsPtr s = recordOf(statics, info, o.m_strExchangeID, o.m_strInstrumentID, o.m_nDirection,
                                               o.m_nHedgeFlag, true, side)) {
                s->m_dFrozenMargin += margin;
                s->m_dFrozenCommission += commission;
            }
            continue;
        }
        // A closing order lies on the opposite side: first on its own day's record, the rest
        // on the other day's; what neither holds is dropped.
        const int opposite = Calculator::oppositeDirection(o.m_nDirection);
        int rest = volume;
        if (StaticsPtr s = recordOf(statics, info, o.m_strExchangeID, o.m_strInstrumentID, opposite,
                                           o.m_nHedgeFlag, today, side)) {
            if (s->m_nCanCloseVolume >= rest) {
                s->m_nCanCloseVolume -= rest;
                rest = 0;
            } else {
                rest -= s->m_nCanCloseVolume;
                s->m_nCanCloseVolume = 0;
            }
        }
        if (rest <= 0) continue;
        if (StaticsPtr s = recordOf(statics, info, o.m_strExchangeID, o.m_strInstrumentID, opposite,
                                           o.m_nHedgeFlag, !today, side)) {
            s->m_nCanCloseVolume -= rest;
            if (s->m_nCanCloseVolume < 0) s->m_nCanCloseVolume = 0;
        }
    }
}

void PositionCalculator::updateOpenAndCancelTimes(AccountPtr, const boost::shared_ptr<COrderDetail>& order,
                                                  boost::shared_ptr<CPositionStatics>& statics) {
    if (!order || !statics) return;
    if (isCancelledStatus(order->m_nOrderStatus)) statics->m_nCancelTimes += 1;
    if (order->m_nOffsetFlag == OFFSET_OPEN) statics->m_nOpenTimes += 1;
}

}  // namespace zavodurez
