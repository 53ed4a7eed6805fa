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

// The rebuilt records of one instrument by the parts of their key a deal or order chooses
// (direction, hedge flag, day, side): each asked once, then read without building a key text.
class InstrumentStatics {
public:
    InstrumentStatics(PositionCalculator::StaticsMap& statics, const CAccountInfoPtr& account,
                      const std::string& market, const std::string& code)
        : m_statics(statics), m_account(account), m_market(market), m_code(code) {}

    bool isOf(const std::string& market, const std::string& code) const {
        return code == m_code && market == m_market;
    }
    // The record of the key, or empty; a record of another instrument is looked up by its key.
    StaticsPtr find(const std::string& market, const std::string& code, int direction, int hedge, bool today,
                    int side) {
        if (!isOf(market, code)) return lookUp(market, code, direction, hedge, today, side);
        for (const Choice& c : m_choices)
            if (c.direction == direction && c.hedge == hedge && c.today == today && c.side == side) return c.record;
        m_choices.push_back(Choice{direction, hedge, today, side, lookUp(market, code, direction, hedge, today, side)});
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
    StaticsPtr lookUp(const std::string& market, const std::string& code, int direction, int hedge, bool today,
                      int side) const {
        PositionCalculator::StaticsMap::const_iterator it =
            m_statics.find(CPositionStatics::genKey(m_account, market, code, direction, hedge, today, "", side));
        return it == m_statics.end() ? StaticsPtr() : it->second;
    }

    const PositionCalculator::StaticsMap& m_statics;
    const CAccountInfoPtr& m_account;
    const std::string& m_market;
    const std::string& m_code;
    std::vector<Choice> m_choices;
};

// Visits each record of the snapshot that is an R.
template <class R, class Visit>
void forEachOf(const RecordSnapshot& records, Visit visit) {
    for (const auto& entry : records)
        if (const R* r = dynamic_cast<const R*>(entry.second.get())) visit(*r, entry.second);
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

    for (const auto& instrument : instruments) {
        const std::string& market = instrument.first;
        const std::string& code = instrument.second;
        InstrumentStatics records(statics, info, market, code);
        const auto counts = [&](const std::string& m, const std::string& c) {
            return records.isOf(m, c) || covers(m, c);
        };

        forEachOf<CDealDetail>(account->getInstrumentDealSnapshot(market, code),
                               [&](const CDealDetail& deal, const IDataPtr&) {
            if (deal.m_nOffsetFlag != OFFSET_OPEN || !counts(deal.m_strExchangeID, deal.m_strInstrumentID)) return;
            StaticsPtr s = records.find(deal.m_strExchangeID, deal.m_strInstrumentID, deal.m_nDirection,
                                        deal.m_nHedgeFlag, true, sideOf(info, deal.m_nDirection, deal.m_eCoveredFlag));
            if (!s) return;
            s->m_nOpenVolume += deal.m_nVolume;
            s->m_dUsedCommission += deal.m_dComssion;
        });

        // The instrument's fee, read once for its orders.
        FeePtr fee;
        bool feeRead = false;
        forEachOf<COrderDetail>(account->getInstrumentOrderSnapshot(market, code),
                                [&](const COrderDetail& o, const IDataPtr& record) {
            if (!counts(o.m_strExchangeID, o.m_strInstrumentID)) return;
            const COrderDetailPtr order = boost::static_pointer_cast<COrderDetail>(record);
            const bool today = o.m_nOffsetFlag == OFFSET_OPEN || o.m_nOffsetFlag == OFFSET_CLOSE_TODAY;
            const int side = sideOf(info, o.m_nDirection, o.m_eCoveredFlag);
            StaticsPtr own = records.find(o.m_strExchangeID, o.m_strInstrumentID, o.m_nDirection, o.m_nHedgeFlag,
                                          today, side);
            updateOpenAndCancelTimes(account, order, own);
            double margin = 0.0, commission = 0.0;
            int volume = 0;
            if (records.isOf(o.m_strExchangeID, o.m_strInstrumentID)) {
                if (!feeRead) {
                    fee = account->getInstrumentFee(market, code);
                    feeRead = true;
                }
                COrderDetailHelper::getOrderFrozen(account, order, fee, margin, commission, volume);
            } else {
                COrderDetailHelper::getOrderFrozen(account, order, margin, commission, volume);
            }
            if (volume <= 0) return;
            if (o.m_nOffsetFlag == OFFSET_OPEN) {
                if (StaticsPtr s = records.find(o.m_strExchangeID, o.m_strInstrumentID, o.m_nDirection,
                                                o.m_nHedgeFlag, true, side)) {
                    s->m_dFrozenMargin += margin;
                    s->m_dFrozenCommission += commission;
                }
                return;
            }
            // A closing order lies on the opposite side: first on its own day's record, the rest
            // on the other day's; what neither holds is dropped.
            const int opposite = Calculator::oppositeDirection(o.m_nDirection);
            int rest = volume;
            if (StaticsPtr s = records.find(o.m_strExchangeID, o.m_strInstrumentID, opposite, o.m_nHedgeFlag, today,
                                            side)) {
                if (s->m_nCanCloseVolume >= rest) {
                    s->m_nCanCloseVolume -= rest;
                    rest = 0;
                } else {
                    rest -= s->m_nCanCloseVolume;
                    s->m_nCanCloseVolume = 0;
                }
            }
            if (rest <= 0) return;
            if (StaticsPtr s = records.find(o.m_strExchangeID, o.m_strInstrumentID, opposite, o.m_nHedgeFlag, !today,
                                            side)) {
                s->m_nCanCloseVolume -= rest;
                if (s->m_nCanCloseVolume < 0) s->m_nCanCloseVolume = 0;
            }
        });
    }
}

void PositionCalculator::updateOpenAndCancelTimes(AccountPtr, const boost::shared_ptr<COrderDetail>& order,
                                                  boost::shared_ptr<CPositionStatics>& statics) {
    if (!order || !statics) return;
    if (isCancelledStatus(order->m_nOrderStatus)) statics->m_nCancelTimes += 1;
    if (order->m_nOffsetFlag == OFFSET_OPEN) statics->m_nOpenTimes += 1;
}

}  // namespace zavodurez
