// The stop-profit and stop-loss half of the task statistics: opening deals of futures accounts
// against closing deals and history positions, quotes against the deals' stop distances, and
// the close-position requests with their results.
#include "Dealcore/base/task/TaskStatistics.h"

#include <algorithm>
#include <iterator>
#include <tuple>

#include <boost/format.hpp>
#include <boost/make_shared.hpp>

#include "Dealcore/DebugCategories.h"
#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/center/IPrimitive.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/store/QuoteRequest.h"
#include "recstore/RecordCodes.h"
#include "recstore/RecordConstants.h"
#include "recstore/records/CPositionDetail.h"
#include "toolbox/LogCenter.h"
#include "toolbox/StrandTimer.h"
#include "toolbox/StringUtil.h"

namespace zavodurez {

namespace {

// A distance of DBL_MAX or of about zero sets no stop.
bool stopSet(double distance) { return distance != INVALID_DOUBLE && !isZero(distance); }

// A null tag counts as having no stops, and one usable distance out of the two is enough.
bool hasStops(const CZwOrderTagPtr& tag) { return tag && (stopSet(tag->m_dStopProfit) || stopSet(tag->m_dStopLoss)); }

// The direction is part of the key, so a buy and a sell that carry the same trade id stay two
// entries.
std::string dealKeyOfDirection(const std::string& tradeId, int direction) {
    return tradeId + KEY_SPLITTER + std::to_string(direction);
}

// Opening and closing types of the long side both give true, because the result has to name the
// side of the position and not of the order: closing a long is a sell, yet it belongs to a deal
// opened by a buy. A type not listed counts as short.
bool isLongSide(EOperationType type) {
    switch (type) {
        case OPT_OPEN_LONG:
        case OPT_CLOSE_LONG_HISTORY:
        case OPT_CLOSE_LONG_TODAY:
        case OPT_CLOSE_LONG_TODAY_FIRST:
        case OPT_CLOSE_LONG_HISTORY_FIRST:
        case OPT_OPEN_SHORT_CLOSE_TODAY_FIRST:
        case OPT_OPEN_SHORT_CLOSE_HISTORY_FIRST:
        case OPT_CLOSE_LONG: return true;
        default: return false;
    }
}

// Whether the price has moved by at least the distance (tolerant).
bool reached(double move, double distance) { return isGreaterOrEqual(move, distance); }

}  // namespace

// Gives the key under which slotUpdateDealDetail stored the opening deal. For trade 17,
// OPT_CLOSE_LONG_TODAY leads to 17 with ENTRUST_BUY, the direction of the opening buy, so requests
// and instructions find their deal without knowing its direction.
std::string TaskStatistics::getDealKey(const std::string& tradeId, EOperationType operationType) {
    return dealKeyOfDirection(tradeId, isLongSide(operationType) ? ENTRUST_BUY : ENTRUST_SELL);
}

// The position states, quote subscriptions and price watches all use this key, so a change of its
// form has to go through this one function.
std::string TaskStatistics::instrumentKey(const std::string& exchangeId, const std::string& instrumentId) {
    return exchangeId + instrumentId;
}

// --- pushes: each only posts ---

void TaskStatistics::postDealPush(const LifePtr& life, const StrandPtr& strand, const IDataPtr& record) {
    // The task holds its own pointer, so the record stays alive until the strand gets to it.
    IDataPtr r = record;
    postGuarded(life, strand, [r](TaskStatistics& s) { s.slotUpdateDealDetail(r); });
}

void TaskStatistics::postFollowedDeal(const LifePtr& life, const StrandPtr& strand, const IDataPtr& record,
                                      const std::string& accountKey, uint64_t generation) {
    IDataPtr r = record;
    // The generation is compared when the task runs, not when it is posted. If a deal is posted
    // under generation 1 and initAccount raises the counter to 2 before the strand reaches it, the
    // deal is dropped here; the newer call replays the stored deals itself.
    postGuarded(life, strand, [r, accountKey, generation](TaskStatistics& s) {
        {
            std::lock_guard<std::recursive_mutex> lock(s.m_mutex);
            auto it = s.m_followGenerations.find(accountKey);
            if (it == s.m_followGenerations.end() || it->second != generation) return;
        }
        s.slotUpdateDealDetail(r);
    });
}

void TaskStatistics::postQuote(const LifePtr& life, const StrandPtr& strand, const boost::shared_ptr<CPriceData>& quote) {
    boost::shared_ptr<CPriceData> q = quote;
    postGuarded(life, strand, [q](TaskStatistics& s) { s.slotUpdatePrice(q); });
}

void TaskStatistics::postCloseResult(const LifePtr& life, const StrandPtr& strand, const ClosePositionRequests& requests,
                                     const std::vector<utils::YVError>& errors, const bson::BSONObj& result) {
    // A BSONObj may only point into a buffer that belongs to the caller. The owned copy keeps the
    // data valid until the task runs.
    bson::BSONObj owned = result.getOwned();
    postGuarded(life, strand, [requests, errors, owned](TaskStatistics& s) {
        s.doOnClosePositionResult(requests, errors, owned);
    });
}

void TaskStatistics::updateDealDetail(const IDataPtr& record) { postDealPush(m_life, m_strand, record); }

void TaskStatistics::onPrice(const boost::shared_ptr<CPriceData>& quote) { postQuote(m_life, m_strand, quote); }

void TaskStatistics::onClosePositionResult(ClosePositionRequests requests, std::vector<utils::YVError> errors,
                                           bson::BSONObj result) {
    postCloseResult(m_life, m_strand, requests, errors, result);
}

// --- accounts ---

void TaskStatistics::initAccount(const CAccountInfoPtr& account) {
    if (!account) return;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_bStopProfitLoss || m_bShutDown) return;
    const std::string accountKey = account->getKey();
    // Deals posted for an earlier call and not yet applied would count twice in the new state.
    const uint64_t generation = ++m_followGenerations[accountKey];
    // The account starts from nothing on every instrument, and instruments left without accounts
    // go too. The iterator is taken from erase or next, since an erased one can't be advanced.
    for (auto it = m_positionStates.begin(); it != m_positionStates.end();) {
        it->second.erase(accountKey);
        it = it->second.empty() ? m_positionStates.erase(it) : std::next(it);
    }
    boost::shared_ptr<DataCenter> dataCenter = coreDataCenter();
    CAccountDataPtr store = dataCenter ? dataCenter->getAccount(accountKey) : CAccountDataPtr();
    if (store) {
        // The store stays locked to the end of this block, so positions and deals are read as one
        // consistent picture; the history computed below depends on both fitting together.
        CAccountData::Lock storeLock(store);
        // (direction, hedge flag, exchange, instrument) -> volume held now
        std::map<std::tuple<int, int, std::string, std::string>, int> held;
        for (const IDataPtr& record : store->getVector(CPositionDetail::TYPE_ID)) {
            CPositionDetailPtr position = boost::dynamic_pointer_cast<CPositionDetail>(record);
            if (!position || position->m_nVolume <= 0) continue;
            // Several position records may share a key and are summed: records of 3 and 2 give 5
            // held.
            held[std::make_tuple(position->m_nDirection, position->m_nHedgeFlag, position->m_strExchangeID,
                                 position->m_strInstrumentID)] += position->m_nVolume;
        }
        std::vector<CDealDetailPtr> deals;
        for (const IDataPtr& record : store->getVector(CDealDetail::TYPE_ID)) {
            CDealDetailPtr deal = boost::dynamic_pointer_cast<CDealDetail>(record);
            if (deal) deals.push_back(deal);
        }
        for (const auto& entry : held) {
            const int direction = std::get<0>(entry.first);
            const int hedge = std::get<1>(entry.first);
            const std::string& exchange = std::get<2>(entry.first);
            const std::string& code = std::get<3>(entry.first);
            // Works back from the volume held now to what was held before the listed deals: opened
            // volume is subtracted, closed volume is added. With 5 held, 4 opened and 2 closed,
            // the history is 5 - 4 + 2 = 3. Replaying the deals on top of it then ends at 5 again.
            int history = entry.second;
            for (const CDealDetailPtr& deal : deals) {
                if (deal->m_strExchangeID != exchange || deal->m_strInstrumentID != code || deal->m_nHedgeFlag != hedge)
                    continue;
                if (deal->m_nOffsetFlag == OFFSET_OPEN) {
                    // An opening deal in the other direction belongs to the opposite position,
                    // which has its own entry in the map.
                    if (deal->m_nDirection == direction) history -= deal->m_nVolume;
                } else if (deal->m_nDirection == Calculator::oppositeDirection(direction)) {
                    // A closing deal runs against the position it reduces, so a sell closes a
                    // long. An offset flag other than OFFSET_OPEN is taken as closing.
                    history += deal->m_nVolume;
                }
            }
            const std::string instrument = instrumentKey(exchange, code);
            // A result of zero writes no entry. A negative one means the deals opened more than
            // the position can explain; it is logged, and no history is assumed.
            if (history > 0) {
                m_positionStates[instrument][accountKey].m_historyPositions[std::make_pair(direction, hedge)] = history;
            } else if (history < 0) {
                YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_ERROR,
                          "position error, deals positions bigger than now position, account: %s, key: %s",
                          accountKey.c_str(), instrument.c_str());
            }
        }
        // The deals go through the strand like live ones. Their tasks need m_mutex, which is held
        // here until the function returns, so none is applied before the history volumes are in
        // place.
        for (const CDealDetailPtr& deal : deals) postFollowedDeal(m_life, m_strand, deal, accountKey, generation);
    }
    if (dataCenter) {
        LifePtr life = m_life;
        StrandPtr strand = m_strand;
        // The callback carries this call's generation, so what an earlier subscription still
        // delivers is ignored. It captures the life and the strand and not the object, which may
        // be gone when a deal arrives.
        SubRequestPtr sub = dataCenter->subscribe(
            accountKey, CDealDetail::TYPE_ID, "", [life, strand, accountKey, generation](const IDataPtr& r) {
                postFollowedDeal(life, strand, r, accountKey, generation);
            });
        // A repeated call replaces the account's subscription, so no deal is applied twice.
        if (sub)
            m_dealSubscriptions[accountKey] = sub;
        else
            m_dealSubscriptions.erase(accountKey);
    }
}

// --- deals ---

void TaskStatistics::slotUpdateDealDetail(IDataPtr record) {
    CDealDetailPtr deal = boost::dynamic_pointer_cast<CDealDetail>(record);
    // Only deals of futures accounts are tracked; others, and records that are no deals, leave the
    // state untouched.
    if (!deal || !deal->m_accountInfo || deal->m_accountInfo->m_nBrokerType != BROKER_TYPE_FUTURE) return;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_bStopProfitLoss) return;
    const std::string instrument = instrumentKey(deal->m_strExchangeID, deal->m_strInstrumentID);
    const std::string accountKey = deal->m_accountInfo->getKey();
    // This creates an empty state if there is none. For a closing deal that finds nothing to
    // close, the cleanup at the end removes it again.
    PositionStopState& state = m_positionStates[instrument][accountKey];
    const CZwOrderTagPtr& tag = deal->m_orderTag;

    if (deal->m_nOffsetFlag == OFFSET_OPEN) {
        OpenDealState open;
        open.m_deal = deal;
        open.m_nRemainVolume = deal->m_nVolume;
        // The stop instruction may have been seen before its deal. In that case the deal starts
        // out as handled, unless that instruction has completed with nothing dealt, as the closed
        // volume is 0 here.
        open.m_bHandled = syncStatusWithCommand(deal, 0);
        state.m_openDeals[dealKeyOfDirection(deal->m_strTradeID, deal->m_nDirection)] = open;
        YV_DBGLOGF(DBG_TASK_STATS, "TaskStatics::slotUpdateDealDetail : open, %s, %d", deal->toString().c_str(),
                   deal->m_nVolume);
        // One quote subscription per instrument serves all accounts, and it is made only once a
        // deal with a stop needs it.
        if (hasStops(tag) && !m_quoteRequests.count(instrument)) {
            IPrimitivePtr gateway = coreGateway();
            if (!gateway) {
                // The deal is already stored at this point. As no subscription was recorded, the
                // next opening deal with stops on this instrument tries again.
                YV_LOG_ERROR(boost::format("no gateway to follow the quotes of %1%") % instrument);
                return;
            }
            LifePtr life = m_life;
            StrandPtr strand = m_strand;
            m_quoteRequests[instrument] = gateway->subQuote(
                deal->m_accountInfo->m_nPlatformId, deal->m_strExchangeID, deal->m_strInstrumentID,
                [life, strand](boost::shared_ptr<CPriceData> quote) { postQuote(life, strand, quote); });
        }
        return;
    }

    // The closing volume still to be assigned. Each step below lowers it by what it takes, so the
    // order of the steps decides which position shrinks. For a close of 5 where the named deal has
    // 2 left and the history holds 1, the remaining 2 fall to the other open deals.
    int remainder = deal->m_nVolume;
    YV_DBGLOGF(DBG_TASK_STATS, "TaskStatics::slotUpdateDealDetail : close, %s", deal->toString().c_str());
    OpenDeals& deals = state.m_openDeals;
    // The opening deal the closing order was placed for.
    if (tag && remainder > 0) {
        // The order's extra text is looked up as the trade id of the opening deal, with the
        // direction reversed because the closing deal runs against it.
        auto it = deals.find(dealKeyOfDirection(tag->m_strOrderExtra, Calculator::oppositeDirection(deal->m_nDirection)));
        if (it != deals.end() && isMatchDeal(deal, it->second.m_deal)) takeFromOpenDeal(deals, it, remainder, true);
    }
    // An ordinary close uses up the history before the other open deals. A close of today's
    // position reaches the history only as the last resort, after the loops below.
    if (deal->m_nOffsetFlag != OFFSET_CLOSE_TODAY) takeFromHistory(state, deal, remainder);
    // Deals without stops first, so that the guarded ones keep their volume.
    for (auto it = deals.begin(); it != deals.end() && remainder > 0;) {
        const OpenDealState& open = it->second;
        if (!hasStops(open.m_deal->m_orderTag) && isMatchDeal(deal, open.m_deal))
            it = takeFromOpenDeal(deals, it, remainder, false);
        else
            ++it;
    }
    for (auto it = deals.begin(); it != deals.end() && remainder > 0;) {
        // Whatever is left now has to come out of deals with stops. Their closed volume changes,
        // so their handled flag is worked out again.
        if (isMatchDeal(deal, it->second.m_deal))
            it = takeFromOpenDeal(deals, it, remainder, true);
        else
            ++it;
    }
    if (deal->m_nOffsetFlag == OFFSET_CLOSE_TODAY) takeFromHistory(state, deal, remainder);
    // Volume that matched neither an open deal nor history is only logged; no negative position is
    // kept.
    if (remainder > 0)
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_DEBUG, "slotUpdateDealDetail error %s", deal->toString().c_str());

    // Both maps drop used-up entries, so empty maps mean that nothing is held. This has to stay
    // the last step, because the erase destroys the object that state refers to.
    if (state.m_openDeals.empty() && state.m_historyPositions.empty()) {
        auto accounts = m_positionStates.find(instrument);
        accounts->second.erase(accountKey);
        if (accounts->second.empty()) m_positionStates.erase(accounts);
    }
}

// Takes as much as the deal still has and returns the iterator the caller's loop goes on with.
// With a remainder of 5 and 3 left open, 3 are taken, the entry is erased and 2 go on to the next
// deal. After the erase the reference open is no longer valid.
TaskStatistics::OpenDeals::iterator TaskStatistics::takeFromOpenDeal(OpenDeals& deals, OpenDeals::iterator it,
                                                                     int& remainder, bool resync) {
    OpenDealState& open = it->second;
    const int taken = std::min(remainder, open.m_nRemainVolume);
    remainder -= taken;
    open.m_nRemainVolume -= taken;
    YV_DBGLOGF(DBG_TASK_STATS, "TaskStatics::slotUpdateDealDetail : ref open, %s, %d", open.m_deal->toString().c_str(),
               open.m_nRemainVolume);
    if (open.m_nRemainVolume <= 0) return deals.erase(it);
    // The volume closed so far is the original volume less what remains: a deal of 5 with 2 left
    // passes 3, to be compared with what the instruction has dealt.
    if (resync) open.m_bHandled = syncStatusWithCommand(open.m_deal, open.m_deal->m_nVolume - open.m_nRemainVolume);
    return std::next(it);
}

// History is kept per direction and hedge flag, so the closing deal looks under its opposite
// direction. An entry that reaches zero is erased, which the caller's test for an empty state
// relies on.
void TaskStatistics::takeFromHistory(PositionStopState& state, const CDealDetailPtr& deal, int& remainder) {
    if (remainder <= 0) return;
    auto it = state.m_historyPositions.find(
        std::make_pair(Calculator::oppositeDirection(deal->m_nDirection), deal->m_nHedgeFlag));
    if (it == state.m_historyPositions.end() || it->second <= 0) return;
    const int taken = std::min(remainder, it->second);
    remainder -= taken;
    it->second -= taken;
    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "close history position %d, %s ", taken,
              deal->toString().c_str());
    if (it->second <= 0) state.m_historyPositions.erase(it);
}

// Account and instrument are not compared, so the candidates must come from the state of the
// closing deal's own account and instrument, as they do in slotUpdateDealDetail.
bool TaskStatistics::isMatchDeal(const CDealDetailPtr& closing, const CDealDetailPtr& opening) const {
    if (!closing || !opening) return false;
    if (closing->m_nOffsetFlag == OFFSET_OPEN || closing->m_nHedgeFlag != opening->m_nHedgeFlag) return false;
    return Calculator::oppositeDirection(closing->m_nDirection) == opening->m_nDirection;
}

// Tells whether a known stop instruction still blocks the deal. It does while it is running, and
// after completion until the closing deals have caught up. If it completed with 3 dealt but only 2
// are booked as closed, the result stays true until the third arrives; otherwise the last lot
// could be closed twice.
bool TaskStatistics::syncStatusWithCommand(const CDealDetailPtr& opening, int closedVolume) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!opening || !opening->m_accountInfo) return false;
    auto account = m_stopCommands.find(opening->m_accountInfo->getKey());
    if (account == m_stopCommands.end()) return false;
    auto it = account->second.find(opening->m_strTradeID);
    if (it == account->second.end() || !it->second) return false;
    // Status and dealt volume are read under one lock, so they belong to the same update.
    IData::Lock commandLock(it->second);
    const bool completed = DataHelper::isCommandCompleted(static_cast<EOrderCommandStatus>(it->second->m_eStatus));
    return !(completed && it->second->m_dDeltNum == static_cast<double>(closedVolume));
}

// --- quotes ---

bool TaskStatistics::sessionAllows(const CDealDetailPtr& deal) {
    // These checks also serve slotUpdatePrice, which uses the deal's tag and account without
    // testing them again.
    if (!deal || !deal->m_accountInfo || !deal->m_orderTag || deal->m_accountInfo->m_nBrokerType != BROKER_TYPE_FUTURE)
        return false;
    IPrimitivePtr gateway = coreGateway();
    if (!gateway) return false;
    const std::string session = gateway->getSessionTag(deal->m_accountInfo);
    COrderCommandPtr command = commandOf(deal->m_orderTag->m_nCommandID);
    // If the instruction behind the deal is known, its session tag alone decides.
    if (command) {
        IData::Lock lock(command);
        return command->m_strSessionTag == session;
    }
    // An instruction not seen: its deal's own tag must name this session.
    return !deal->m_orderTag->m_strSessionTag.empty() && deal->m_orderTag->m_strSessionTag == session;
}

void TaskStatistics::slotUpdatePrice(boost::shared_ptr<CPriceData> quote) {
    if (!quote) return;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_bStopProfitLoss) return;
    // A quote without a last price moves nothing.
    if (!isPriceUsable(quote->m_dLastPrice)) return;
    auto accounts = m_positionStates.find(instrumentKey(quote->m_strExchangeID, quote->m_strInstrumentID));
    if (accounts == m_positionStates.end()) return;
    // Keyed by the request's own key, as that key is also what a failure is reported under in the
    // result object.
    std::map<std::string, CClosePositionRequestPtr> requests;  // by record key
    for (auto& account : accounts->second) {
        for (auto& entry : account.second.m_openDeals) {
            OpenDealState& open = entry.second;
            const int remain = open.m_nRemainVolume;
            if (open.m_bHandled || !sessionAllows(open.m_deal)) continue;
            const CDealDetailPtr& deal = open.m_deal;
            const CZwOrderTagPtr& tag = deal->m_orderTag;
            // Positive when the price rose since the opening. A long opened at 100 with a profit
            // distance of 5 and a loss distance of 3 fires at 105 or 97. For a short the sign is
            // turned, so it fires at 95 or 103.
            const double move = quote->m_dLastPrice - deal->m_dPrice;
            const bool volumeLeft = remain != INVALID_INT && remain > 0;
            const bool isLong = deal->m_nDirection == ENTRUST_BUY;
            const bool isShort = deal->m_nDirection == ENTRUST_SELL;
            int stopType = 0;
            if (stopSet(tag->m_dStopProfit) && volumeLeft &&
                ((isLong && reached(move, tag->m_dStopProfit)) || (isShort && reached(-move, tag->m_dStopProfit)))) {
                stopType = STOP_TYPE_PROFIT;
                YV_LOG_INFO(boost::format("try stop profit : deal price = %1%, last price = %2%, profit value = %3%, "
                                          "direction = %4%") %
                            deal->m_dPrice % quote->m_dLastPrice % tag->m_dStopProfit % deal->m_nDirection);
            }
            if (stopSet(tag->m_dStopLoss) && volumeLeft &&
                ((isLong && reached(-move, tag->m_dStopLoss)) || (isShort && reached(move, tag->m_dStopLoss)))) {
                stopType = STOP_TYPE_LOSS;
                YV_LOG_INFO(boost::format("try stop loss : deal price = %1%, last price = %2%, profit value = %3%, "
                                          "direction = %4%") %
                            deal->m_dPrice % quote->m_dLastPrice % tag->m_dStopLoss % deal->m_nDirection);
            }
            // A deal that is neither a buy nor a sell matches no stop and ends here, so below this
            // line a deal that isn't long is short.
            if (stopType == 0) continue;
            CClosePositionRequestPtr request = boost::make_shared<CClosePositionRequest>();
            request->m_accountInfo = deal->m_accountInfo;
            request->m_priceData = quote;
            // The type must lead getDealKey back to this deal's key, or a failed request could not
            // release the deal.
            request->m_eOperationType = isLong ? OPT_CLOSE_LONG_TODAY : OPT_CLOSE_SHORT_TODAY;
            request->m_strExchangeID = deal->m_strExchangeID;
            request->m_strInstrumentID = deal->m_strInstrumentID;
            request->m_strProductID = deal->m_strProductId;
            request->m_nVolume = remain;
            request->m_strRemark = kStopRemark;
            request->m_strTradeID = deal->m_strTradeID;
            request->m_nStopType = stopType;
            // One request per key and quote; a second stays unhandled for the next quote.
            if (!requests.emplace(request->getKey(), request).second) continue;
            // Set before the request goes out, so that the next quote doesn't raise a second close
            // for the same volume. A failed result or a finished stop instruction clears it again.
            open.m_bHandled = true;
            YV_DBGLOGF(DBG_TASK_STATS, "TaskStatics::slotUpdateDealDetail : open, %s, %d", deal->toString().c_str(),
                       remain);
        }
    }
    if (requests.empty()) return;
    ClosePositionRequests batch;
    batch.reserve(requests.size());
    for (const auto& entry : requests) batch.push_back(entry.second);
    LifePtr life = m_life;
    StrandPtr strand = m_strand;
    // The batch is captured in the order in which it is sent, because the errors are matched to
    // the requests by index. The callback only posts, so it may be called at once or from another
    // thread.
    ClosePositionResultCallback callback = [life, strand, batch](std::vector<utils::YVError> errors,
                                                                 bson::BSONObj result) {
        postCloseResult(life, strand, batch, errors, result);
    };
    sigClosePosition(batch, -1, callback);
}

// --- close results ---

void TaskStatistics::doOnClosePositionResult(ClosePositionRequests requests, std::vector<utils::YVError> errors,
                                             bson::BSONObj result) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    CClosePositionRequestPtr firstFailed;
    for (size_t i = 0; i < requests.size(); ++i) {
        const CClosePositionRequestPtr& request = requests[i];
        if (!request) continue;
        // Judged per request: a request that went through is never raised again.
        const bool failed =
            (i < errors.size() && !errors[i].isSuccess()) || (!result.isEmpty() && result.hasField(request->getKey()));
        // An index beyond the end of the errors counts as success, unless the result object has a
        // field under the request's key.
        if (!failed) continue;
        // Everything is looked up afresh by key, since the deal may have been closed or the
        // account set up again while the request was under way.
        auto accounts = m_positionStates.find(instrumentKey(request->m_strExchangeID, request->m_strInstrumentID));
        if (accounts == m_positionStates.end() || !request->m_accountInfo) continue;
        auto state = accounts->second.find(request->m_accountInfo->getKey());
        if (state == accounts->second.end()) continue;
        auto open = state->second.m_openDeals.find(
            getDealKey(request->m_strTradeID, static_cast<EOperationType>(request->m_eOperationType)));
        if (open == state->second.m_openDeals.end()) continue;
        // The deal is eligible again, and the next quote that still meets its stop raises a new
        // request.
        open->second.m_bHandled = false;
        YV_DBGLOGF(DBG_TASK_STATS, "TaskStatics::doOnClosePositionResult : error, %s, %d",
                   open->second.m_deal->toString().c_str(), open->second.m_nRemainVolume);
        if (!firstFailed) firstFailed = request;
    }
    // A request is remembered here only after its account was checked, so the account can be used
    // below.
    if (!firstFailed) return;
    CStockInfoPtr stock = boost::make_shared<CStockInfo>();
    stock->m_strExchangeID = firstFailed->m_strExchangeID;
    stock->m_strProductID = firstFailed->m_strProductID;
    stock->m_strInstrumentID = firstFailed->m_strInstrumentID;
    addPriceWatch(instrumentKey(stock->m_strExchangeID, stock->m_strInstrumentID),
                  firstFailed->m_accountInfo->m_nPlatformId, stock);
    // The timer fetches a price by itself, so the retry doesn't depend on another quote being
    // pushed.
    tryStartUpdatePriceTimer();
}

// --- stop-loss instructions ---

void TaskStatistics::tryUpdateStoplossStatus(const IDataPtr& record) {
    // Keeps the handled flags in step with the stop instructions. Each update is remembered per
    // account and referenced trade, then applied to the deal if that is already known.
    COrderCommandPtr command = boost::dynamic_pointer_cast<COrderCommand>(record);
    if (!command) return;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // The fields are copied out so that the command's lock is not held while the deal states are
    // changed.
    CCodeOrderParamVec params;
    int status;
    double dealt;
    {
        IData::Lock commandLock(command);
        if (command->m_eStopLossType == STOP_LOSS_NONE) return;
        params = command->m_stockParams;
        status = command->m_eStatus;
        dealt = command->m_dDeltNum;
    }
    const bool completed = DataHelper::isCommandCompleted(static_cast<EOrderCommandStatus>(status));
    for (const CCodeOrderParamPtr& p : params) {
        if (!p) continue;
        const CCodeOrderParam& param = *p;
        if (param.m_strRefTradeID.empty() || !param.m_account) continue;
        const std::string accountKey = param.m_account->getKey();
        // Stored before the deal is looked up, so an instruction that arrives ahead of its deal is
        // found later by syncStatusWithCommand.
        m_stopCommands[accountKey][param.m_strRefTradeID] = command;
        if (!param.m_stock) continue;
        const std::string instrument = instrumentKey(param.m_stock->m_strExchangeID, param.m_stock->m_strInstrumentID);
        auto accounts = m_positionStates.find(instrument);
        if (accounts == m_positionStates.end()) continue;
        auto state = accounts->second.find(accountKey);
        if (state == accounts->second.end()) continue;
        auto open = state->second.m_openDeals.find(
            getDealKey(param.m_strRefTradeID, static_cast<EOperationType>(param.m_eOperationType)));
        if (open == state->second.m_openDeals.end()) continue;
        OpenDealState& deal = open->second;
        const int closed = deal.m_deal->m_nVolume - deal.m_nRemainVolume;
        // The same rule as in syncStatusWithCommand. For a deal of 5 with 2 left, 3 are closed: a
        // completed instruction with 3 dealt releases the deal, one with 4 dealt keeps it blocked
        // until the missing closing deal is booked.
        if (!completed || dealt != static_cast<double>(closed)) {
            deal.m_bHandled = true;
            YV_DBGLOGF(DBG_TASK_STATS, "TaskStatics::tryUpdateStoplossStatus : open, %s, %d, %d",
                       deal.m_deal->toString().c_str(), deal.m_nRemainVolume, 1);
            continue;
        }
        deal.m_bHandled = false;
        YV_DBGLOGF(DBG_TASK_STATS, "TaskStatics::tryUpdateStoplossStatus : open, %s, %d, %d",
                   deal.m_deal->toString().c_str(), deal.m_nRemainVolume, 0);
        addPriceWatch(instrument, param.m_account->m_nPlatformId, boost::dynamic_pointer_cast<CStockInfo>(param.m_stock->copy()));
        tryStartUpdatePriceTimer();
    }
}

// --- the price poll ---

void TaskStatistics::addPriceWatch(const std::string& instrument, int platformId, const CStockInfoPtr& stock) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // The first watch of an instrument stays, so repeated failures don't add further polls.
    if (m_priceWatches.count(instrument)) return;
    PriceWatch watch;
    watch.m_nPlatformID = platformId;
    watch.m_stock = stock;
    m_priceWatches[instrument] = watch;
}

// Takes no lock itself; the caller must hold m_mutex.
bool TaskStatistics::hasUnhandledDeals(const std::string& instrument) const {
    auto accounts = m_positionStates.find(instrument);
    if (accounts == m_positionStates.end()) return false;
    for (const auto& account : accounts->second)
        for (const auto& open : account.second.m_openDeals)
            if (!open.second.m_bHandled) return true;
    return false;
}

void TaskStatistics::tryStartUpdatePriceTimer() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // At most one wait is pending, however many deals ask for it, and none is started after
    // shutdown.
    if (m_bShutDown || m_bPriceTimerPending) return;
    m_bPriceTimerPending = true;
    LifePtr life = m_life;
    m_priceTimer = utils::async_wait_milSeconds(m_strand, kPriceTimerMs, [life](const boost::system::error_code& ec) {
        // The shared lock keeps the owner in place during the call, and with no owner left the
        // tick does nothing.
        std::shared_lock<std::shared_mutex> guard(life->mutex);
        if (life->owner) life->owner->onUpdatePriceTimer(ec);
    });
}

void TaskStatistics::onUpdatePriceTimer(const boost::system::error_code& ec) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Cleared ahead of the error check, so a cancelled wait doesn't block later starts.
    m_bPriceTimerPending = false;
    if (ec) return;
    // A watch with nothing left to stop is dropped; every road that makes a deal eligible
    // again adds its watch back.
    std::vector<PriceWatch> live;
    for (auto it = m_priceWatches.begin(); it != m_priceWatches.end();) {
        if (hasUnhandledDeals(it->first)) {
            live.push_back(it->second);
            ++it;
        } else {
            it = m_priceWatches.erase(it);
        }
    }
    // The polling works on copies, so the map of watches may change while a price is being
    // handled.
    for (const PriceWatch& watch : live) {
        IPrimitivePtr gateway = coreGateway();
        if (!gateway || !watch.m_stock) continue;
        // A polled price takes the same path as a pushed one; a null quote or an unusable last
        // price is dropped there.
        slotUpdatePrice(
            gateway->queryQuote(watch.m_nPlatformID, watch.m_stock->m_strExchangeID, watch.m_stock->m_strInstrumentID));
    }
}

// --- views ---

std::map<std::string, TaskStatistics::AccountStopStates> TaskStatistics::positionStates() const {
    // The caller gets a copy of the maps that later deals don't change, though the deal records in
    // it are still shared.
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_positionStates;
}

std::vector<std::string> TaskStatistics::priceWatchKeys() const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::vector<std::string> keys;
    for (const auto& entry : m_priceWatches) keys.push_back(entry.first);
    return keys;
}

bool TaskStatistics::priceTimerPending() const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_bPriceTimerPending;
}

size_t TaskStatistics::dealSubscriptionCount() const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Counts accounts, as each has one entry at most; a failed subscription leaves none.
    return m_dealSubscriptions.size();
}

}  // namespace zavodurez
