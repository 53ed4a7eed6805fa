// Arbitrage rebuild at the day change: every "DCE" holding is common again, then holdings of
// opposite sides are paired, newest first, into the spreads the account has fee records for
// (calendar spreads before spreads between products); each pair cuts its two holdings to the
// paired volume and becomes two combined-position records.
#include <algorithm>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/helpers/positions/CCombinePositionDetailHelper.h"
#include "Dealcore/base/data/helpers/positions/CPositionDetailHelper.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/CCombinePositionDetail.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/CPositionDetail.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

namespace {

typedef boost::shared_ptr<CPositionDetail> HoldingPtr;
typedef boost::shared_ptr<CCombinePositionDetail> LegPtr;

// The volume is copied as it stands at the call, so the holding must already be cut to the pair's
// volume when its leg is made. Both margins start at zero and are left to the margin refresh that
// the caller runs on the finished pair.
LegPtr legOf(const CPositionDetail& h, const std::string& comTradeId, int legId, const CInstrumentDetail& spread) {
    LegPtr leg = boost::make_shared<CCombinePositionDetail>();
    leg->m_accountInfo = h.m_accountInfo;
    leg->m_strOpenDate = h.m_strOpenDate;
    leg->m_strExchangeID = h.m_strExchangeID;
    leg->m_strExchangeName = h.m_strExchangeName;
    leg->m_strProductID = h.m_strProductID;
    leg->m_strTradeID = h.m_strTradeID;
    leg->m_strInstrumentID = h.m_strInstrumentID;
    leg->m_strInstrumentName = h.m_strInstrumentName;
    leg->m_nHedgeFlag = h.m_nHedgeFlag;
    leg->m_nDirection = h.m_nDirection;
    leg->m_nVolume = h.m_nVolume;
    leg->m_dOpenPrice = h.m_dOpenPrice;
    leg->m_strComTradeID = comTradeId;
    leg->m_nLegId = legId;
    leg->m_strCombInstrumentID = spread.m_strInstrumentID;
    leg->m_strCombInstrumentName = spread.m_strInstrumentName;
    leg->m_bIsToday = false;
    leg->m_dMargin = leg->m_dExchMargin = 0.0;
    return leg;
}

}  // namespace

void PositionCalculator::calcArbitrage(AccountPtr account) { calcArbitrage(account, EXCHANGE_DCE); }

// Works in three stages under one lock: sort the spreads into two tables, turn the holdings common
// and plan the pairs on paper, then cut and mark the holdings pair by pair. Planning changes no
// volume, which lets both pairing passes work from the same figures.
void PositionCalculator::calcArbitrage(AccountPtr account, const std::string& market) {
    if (!account) return;
    CAccountData::Lock lock(account);
    SpreadTable calendar;
    SpreadTable other;
    // A fee record counts only if it has an instrument detail of this market and its code splits
    // into two legs. If two records name the same two legs, the later one takes the place of the
    // earlier.
    for (const IDataPtr& record : account->getVector(CInstrumentFee::TYPE_ID)) {
        FeePtr fee = boost::dynamic_pointer_cast<CInstrumentFee>(record);
        if (!fee || !fee->m_instrumentDetail || !isSameMarket(fee->m_instrumentDetail->m_strExchangeID, market)) continue;
        std::string first, second, prefix;
        if (!DataHelper::isArbitrage(market, fee->m_instrumentDetail->m_strInstrumentID, first, second, prefix)) continue;
        (DataHelper::isPeriodArbitrage(first, second) ? calendar : other)[first][second] = fee;
    }

    // Holdings of other markets enter this map too, but a pairing pass starts only from codes that
    // stand in the spread tables.
    HoldingMap holdings;
    {
        // Every leg of the market is common again; the scope tells the store's indexes.
        CAccountData::LiveRecords live = account->getMapDataRef(CPositionDetail::TYPE_ID);
        // This must run before the pairing: the marks of the earlier pairing are taken off here,
        // and the holdings below are then paired without regard to what they were part of.
        for (const auto& entry : live) {
            HoldingPtr h = boost::dynamic_pointer_cast<CPositionDetail>(entry.second);
            if (!h) continue;
            if (h->m_eFutureTradeType == FUTURE_TRADE_COMBINATION && isSameMarket(h->m_strExchangeID, market))
                h->m_eFutureTradeType = FUTURE_TRADE_COMMON;
            // The map shares the stored objects, so the cuts and marks made further down change
            // the account's own holdings and have to be filed through updateData.
            holdings.emplace(entry.first, h);
        }
    }
    // Volume already promised to pairs, by holding key and shared by both passes. A holding of 5
    // that gives 3 to calendar spreads has 2 left for spreads between products.
    std::map<std::string, int> used;
    SpreadPairs pairs;
    // The order of these two calls is what gives calendar spreads their precedence, since the
    // second pass sees only the volume the first has left.
    calcArbitrage(holdings, calendar, used, pairs);
    calcArbitrage(holdings, other, used, pairs);

    // The uncut rest of each holding, under the key of the original. Pairs name original keys, so
    // a holding in several pairs is used up piece by piece: with volume 5 and pairs of 3 and 2,
    // the first pair cuts it to 3 and keeps the piece of 2 here, and the second pair takes that
    // piece.
    std::map<std::string, HoldingPtr> remainders;
    int counter = 0;
    // Spreads come in the order of their fee pointers, not in the order they were paired. The cuts
    // still fit, because the volumes planned for one key never add up to more than its holding,
    // whatever the order.
    for (const auto& spread : pairs) {
        for (const SpreadPair& pair : spread.second) {
            HoldingPtr legHoldings[2];
            const std::string* keys[2] = {&pair.first, &pair.second};
            for (int i = 0; i < 2; ++i) {
                std::map<std::string, HoldingPtr>::const_iterator rest = remainders.find(*keys[i]);
                HoldingPtr h = rest != remainders.end() ? rest->second : holdings[*keys[i]];
                if (HoldingPtr cut = CPositionDetailHelper::splitPosition(account, h, pair.volume))
                    remainders[*keys[i]] = cut;
                legHoldings[i] = h;
            }
            YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "combine ref position %s, %s",
                      legHoldings[0]->toString().c_str(), legHoldings[1]->toString().c_str());
            // Pairs are numbered -1, -2 and so on, starting again at each run, so the numbers are
            // unique only while no combined records of an earlier run remain for the market.
            const std::string comTradeId = std::to_string(-(++counter));
            LegPtr legs[2];
            for (int i = 0; i < 2; ++i) {
                // Leg 0 is the spread's first code and leg 1 its second; the shared number ties
                // the two records to each other and to their holdings.
                legs[i] = legOf(*legHoldings[i], comTradeId, i, *spread.first->m_instrumentDetail);
                legHoldings[i]->m_strComTradeID = comTradeId;
                legHoldings[i]->m_nLegId = i;
                legHoldings[i]->m_eFutureTradeType = FUTURE_TRADE_COMBINATION;
                // Filed with its cut volume and leg mark.
                account->updateData(legHoldings[i], false);
            }
            // The refresh needs these two flags as outputs, but nothing here depends on them: both
            // records are filed either way.
            bool firstChanged = false;
            bool secondChanged = false;
            CCombinePositionDetailHelper::tryRefreshMargin(legs[0], legs[1], account, firstChanged, secondChanged);
            account->updateData(legs[0], false);
            account->updateData(legs[1], false);
            YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "combine position %s, %s", legs[0]->toString().c_str(),
                      legs[1]->toString().c_str());
        }
    }
}

// Plans pairs without touching a holding; all it leaves behind is the growth of used and pairs.
void PositionCalculator::calcArbitrage(HoldingMap holdings, const SpreadTable& spreads, std::map<std::string, int>& used,
                                       SpreadPairs& pairs) {
    std::vector<std::pair<std::string, HoldingPtr> > order(holdings.begin(), holdings.end());
    // Oldest first, walked backwards below. Dates and trade ids are compared as text, so of two
    // trades on one day "9" counts as newer than "10". Full ties keep the key order.
    std::stable_sort(order.begin(), order.end(), [](const std::pair<std::string, HoldingPtr>& a,
                                                    const std::pair<std::string, HoldingPtr>& b) {
        if (a.second->m_strOpenDate != b.second->m_strOpenDate) return a.second->m_strOpenDate < b.second->m_strOpenDate;
        return a.second->m_strTradeID < b.second->m_strTradeID;
    });
    // Holdings by code, newest first: the pairing looks only at the codes a spread names.
    std::map<std::string, std::vector<const std::pair<std::string, HoldingPtr>*> > byCode;
    // These are pointers into order, which must not grow or be sorted again from here on.
    for (auto it = order.rbegin(); it != order.rend(); ++it) byCode[it->second->m_strInstrumentID].push_back(&*it);
    for (auto a = order.rbegin(); a != order.rend(); ++a) {
        const CPositionDetail& first = *a->second;
        // Only a holding of a spread's first code starts a pair; holdings of the second code are
        // found from there.
        SpreadTable::const_iterator legs = spreads.find(first.m_strInstrumentID);
        if (legs == spreads.end()) continue;
        // Newest first over every holding, as one walk would meet them.
        std::vector<const std::pair<std::string, HoldingPtr>*> candidates;
        for (const auto& second : legs->second) {
            auto found = byCode.find(second.first);
            if (found != byCode.end()) candidates.insert(candidates.end(), found->second.begin(), found->second.end());
        }
        // One code's list is already newest first. Lists of several codes were only joined end to
        // end, so they are sorted again by their place in order, where a higher address means a
        // newer holding.
        if (legs->second.size() > 1)
            std::sort(candidates.begin(), candidates.end(), [](const std::pair<std::string, HoldingPtr>* x,
                                                                  const std::pair<std::string, HoldingPtr>* y) {
            return x > y;  // later in the sorted list first
        });
        for (const std::pair<std::string, HoldingPtr>* b : candidates) {
            const CPositionDetail& second = *b->second;
            if (b == &*a || second.m_nDirection == first.m_nDirection || second.m_nHedgeFlag != first.m_nHedgeFlag)
                continue;
            // A key not seen before starts at 0 in used. With 5 held and 2 used on one side and 4
            // unused on the other, v is 3; the first holding is then used up and its remaining
            // candidates give 0 and are skipped.
            const int v = std::min(first.m_nVolume - used[a->first], second.m_nVolume - used[b->first]);
            if (v <= 0) continue;
            used[a->first] += v;
            used[b->first] += v;
            pairs[legs->second.at(second.m_strInstrumentID)].push_back(SpreadPair{a->first, b->first, v});
        }
    }
}

}  // namespace zavodurez
