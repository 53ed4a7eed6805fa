// What the deals and orders add to a futures account's rebuilt statistics: the day's opening
// volume and commission, open and cancel counts, what open orders still freeze and the volume
// that closing orders take from the closable volume. Recounted from the store at every rebuild.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/data/rules/RecordNumbers.h"
#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "Dealcore/base/data/helpers/orders/COrderDetailHelper.h"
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

// The rebuilt records of one instrument by the parts of their key a deal or order chooses
// (direction, hedge flag, day, side): each asked once, then read without building a key text.
class InstrumentStatics {
public:
    InstrumentStatics(PositionCalculator::StaticsMap& statics, const CAccountInfoPtr& account,
                      const std::string& market, const std::string& code)
        : m_statics(statics), m_account(account), m_market(market), m_code(code) {}

    // The record of the key, or empty.
    StaticsPtr find(int direction, int hedge, bool today, int side) {
        for (const Choice& c : m_choices)
            if (c.direction == direction && c.hedge == hedge && c.today == today && c.side == side) return c.record;
        PositionCalculator::StaticsMap::const_iterator it =
            m_statics.find(CPositionStatics::genKey(m_account, m_market, m_code, direction, hedge, today, "", side));
        m_choices.push_back(
            Choice{direction, hedge, today, side, it == m_statics.end() ? StaticsPtr() : it->second});
        return m_choices.back().record;
    }

private:
    struct Choice {
        int direction;
        int hedge;
        bool today;
        int side;
        StaticsPtr record;
    };

    const PositionCalculator::StaticsMap& m_statics;
    const CAccountInfoPtr& m_account;
    const std::string& m_market;
    const std::string& m_code;
    std::vector<Choice> m_choices;
};

bool isCancelledStatus(int status) {
    return status == ENTRUST_STATUS_3 || status == ENTRUST_STATUS_4 || status == ENTRUST_STATUS_CANCELED_5 ||
           status == ENTRUST_STATUS_CANCELED_6;
}

void countOpenAndCancelTimes(int status, int offset, CPositionStatics& statics) {
    if (isCancelledStatus(status)) statics.m_nCancelTimes += 1;
    if (offset == OFFSET_OPEN) statics.m_nOpenTimes += 1;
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

    // The store's indexes hold each instrument's deals and orders only, and keep the figures
    // read here beside them: the walk reads those, not the records.
    for (const auto& instrument : instruments) {
        const std::string& market = instrument.first;
        const std::string& code = instrument.second;
        InstrumentStatics records(statics, info, market, code);

        for (const DealFigures& deal : *account->instruments().dealFigures(market, code)) {
            if (deal.m_nOffsetFlag != OFFSET_OPEN) continue;
            StaticsPtr s = records.find(deal.m_nDirection, deal.m_nHedgeFlag, true,
                                        sideOf(info, deal.m_nDirection, deal.m_eCoveredFlag));
            if (!s) continue;
            s->m_nOpenVolume += deal.m_nVolume;
            s->m_dUsedCommission += deal.m_dComssion;
        }

        const InstrumentFigures<OrderFigures>::Snapshot orders = account->instruments().orderFigures(market, code);
        if (orders->empty()) continue;
        const FeePtr fee = account->getInstrumentFee(market, code);
        for (const OrderFigures& o : *orders) {
            // Filed as reported, but an order with numbers no order has enters no statistic.
            if (o.record && unusableOrderNumber(*o.record)) continue;
            const bool today = o.m_nOffsetFlag == OFFSET_OPEN || o.m_nOffsetFlag == OFFSET_CLOSE_TODAY;
            const int side = sideOf(info, o.m_nDirection, o.m_eCoveredFlag);
            if (StaticsPtr own = records.find(o.m_nDirection, o.m_nHedgeFlag, today, side))
                countOpenAndCancelTimes(o.m_nOrderStatus, o.m_nOffsetFlag, *own);
            double margin = 0.0, commission = 0.0;
            int volume = 0;
            COrderDetailHelper::getOrderFrozen(account, o, market, code, fee, margin, commission, volume);
            if (volume <= 0) continue;
            if (o.m_nOffsetFlag == OFFSET_OPEN) {
                if (StaticsPtr s = records.find(o.m_nDirection, o.m_nHedgeFlag, true, side)) {
                    s->m_dFrozenMargin += margin;
                    s->m_dFrozenCommission += commission;
                }
                continue;
            }
            // A closing order lies on the opposite side: first on its own day's record, the rest
            // on the other day's; what neither holds is dropped.
            const int opposite = Calculator::oppositeDirection(o.m_nDirection);
            int rest = volume;
            if (StaticsPtr s = records.find(opposite, o.m_nHedgeFlag, today, side)) {
                if (s->m_nCanCloseVolume >= rest) {
                    s->m_nCanCloseVolume -= rest;
                    rest = 0;
                } else {
                    rest -= s->m_nCanCloseVolume;
                    s->m_nCanCloseVolume = 0;
                }
            }
            if (rest <= 0) continue;
            if (StaticsPtr s = records.find(opposite, o.m_nHedgeFlag, !today, side)) {
                s->m_nCanCloseVolume -= rest;
                if (s->m_nCanCloseVolume < 0) s->m_nCanCloseVolume = 0;
            }
        }
    }
}

void PositionCalculator::updateOpenAndCancelTimes(AccountPtr, const boost::shared_ptr<COrderDetail>& order,
                                                  boost::shared_ptr<CPositionStatics>& statics) {
    if (order && statics) countOpenAndCancelTimes(order->m_nOrderStatus, order->m_nOffsetFlag, *statics);
}

}  // namespace zavodurez
