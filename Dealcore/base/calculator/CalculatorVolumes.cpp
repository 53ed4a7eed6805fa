// Orderable volumes: the dispatcher over the operation types, its close-volume schemes, the
// can-order sums, the NEEQ road and the split of composite futures operations into plain ones.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/calculator/OperationTypes.h"
#include "Dealcore/base/calculator/VolumeRules.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/helpers/orders/COrderParamHelper.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CCoveredStockPosition.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/CInstrumentFee.h"

namespace zavodurez {

using namespace volumes;

namespace {

// The four NEEQ ways of buying are sized alike in getOpVolume_new3Board. An operation that matches
// neither this test nor isNeeqSell leaves the answer there at UNKNOWN.
bool isNeeqBuy(int operation) {
    return operation == OPT_NEEQ_FIXED_BUY || operation == OPT_NEEQ_CONFIRM_BUY || operation == OPT_NEEQ_MUTUAL_BUY ||
           operation == OPT_NEEQ_LIMIT_BUY;
}
bool isNeeqSell(int operation) {
    return operation == OPT_NEEQ_FIXED_SELL || operation == OPT_NEEQ_CONFIRM_SELL ||
           operation == OPT_NEEQ_MUTUAL_SELL || operation == OPT_NEEQ_LIMIT_SELL;
}

// The instrument's largest order size caps a positive answer. A positive answer below the
// smallest order size is left as it is: raising it would offer more than the account has.
int64_t applyOrderSize(CAccountData& account, const std::string& market, const std::string& code, int64_t result) {
    // UNKNOWN has to leave before the minimum is taken, or an answer that could not be sized might
    // come back as the largest order size and look like a real volume.
    if (result == UNKNOWN || result <= 0) return result;
    CInstrumentFeePtr fee = account.getInstrumentFee(market, code);
    // Without a fee record or its instrument detail there is no cap to apply, and the answer goes
    // back unchanged. With a largest order size of 1000, an answer of 1500 becomes 1000 and one of
    // 400 stays 400.
    if (!fee || !fee->m_instrumentDetail) return result;
    return std::min<int64_t>(result, fee->m_instrumentDetail->m_nMaxOrderVolume);
}

}  // namespace

// ---- close volume by position status ----

int64_t Calculator::getSingleOpVolume_by_6_status_close(AccountPtr account, std::string market, std::string code,
                                                        int hedgeFlag, int& direction, int& offsetFlag,
                                                        int64_t volumeLimit) {
    int frozen = 0;
    // The position comes back as the result and its frozen part through the last argument. With a
    // position of 10, 3 of them frozen and a limit of 5, 7 are free and the answer is 5.
    const int64_t pos = getPosition(account, market, code, direction, hedgeFlag, offsetFlag, &frozen);
    // More frozen than closable leaves nothing to close, not a negative volume.
    return capNonNegative(subtractSaturated(pos, frozen), volumeLimit);
}

// Sizes one order, not the whole holding: the two close flags are tried in the preferred order and
// the first with anything to close wins. With 3 closable from today and 5 from before, today first
// answers 3 and history first answers 5; getCanOrderVolume is the method that adds them up to 8.
int64_t Calculator::getSingleOpVolume_by_4_status_close(AccountPtr account, std::string market, std::string code,
                                                        int hedgeFlag, int& direction, int& offsetFlag,
                                                        int64_t volumeLimit, bool todayFirst) {
    const int order[2] = {todayFirst ? OFFSET_CLOSE_TODAY : OFFSET_CLOSE, todayFirst ? OFFSET_CLOSE : OFFSET_CLOSE_TODAY};
    int64_t total = 0;
    for (int status : order) {
        // The flag is both input and output. The call below sizes the position by it, and after
        // the loop it tells the caller which close the volume belongs to.
        offsetFlag = status;
        // Each status answers 0 or more, within the limit (a limit below 0 answers 0).
        total = addKnown(total, getSingleOpVolume_by_6_status_close(account, market, code, hedgeFlag, direction,
                                                                    offsetFlag, volumeLimit));
        // Going on to the second status would mix volumes of two different flags in one answer,
        // while offsetFlag can name just one of them.
        if (total > 0) break;
    }
    // When neither status has anything to close, this is 0 and offsetFlag stays at the second
    // status tried.
    return total;
}

// Closes before it opens: funds are looked at when nothing is left to close. One direction serves
// both stages, since a sell closes longs or opens shorts and a buy closes shorts or opens longs.
// The account is used unchecked, so it must not be null; getOpVolume tests it and holds the store
// lock before it calls.
int64_t Calculator::getSingleOpVolume_by_2_status(AccountPtr account, std::string market, std::string code,
                                                  int hedgeFlag, int& direction, int& offsetFlag, double price,
                                                  int64_t volumeLimit, bool todayFirst) {
    const int64_t closable = getSingleOpVolume_by_4_status_close(account, market, code, hedgeFlag, direction,
                                                                 offsetFlag, volumeLimit, todayFirst);
    if (closable > 0) return closable;
    // Replaces the close flag left by the attempt above, because canOpen and the order that
    // follows concern an opening. The flag stays OFFSET_OPEN on every return from here on, also
    // when the volume is 0 or UNKNOWN.
    offsetFlag = OFFSET_OPEN;
    CAccountDetailPtr detail = account->getAccountDetail();
    if (detail && isPositive(detail->m_dAvailable)) {
        int64_t volume = 0;
        // An open unit that cannot be priced leaves the volume unknown, as for the plain opens.
        if (!canOpen(account, market, code, direction, hedgeFlag, price, detail->m_dAvailable, volume)) return UNKNOWN;
        return capNonNegative(volume, volumeLimit);
    }
    // Without account detail or available funds the answer is the closable volume, which is not
    // positive at this point. The plain opens in getOpVolume answer UNKNOWN in the same situation.
    return closable;
}

// Sets direction for every operation, but offsetFlag for the listed ones alone. Others, such as
// the composite futures operations whose flag depends on what is held, keep the caller's value, so
// offsetFlag must be initialised before the call.
void Calculator::get6statusDirectionAndOffsetFlag(const int& operation, int& direction, int& offsetFlag) {
    direction = getDirectionByOperation(operation);
    switch (operation) {
        case OPT_OPEN_LONG:
        case OPT_OPEN_SHORT:
        case OPT_BUY:
        case OPT_OPTION_BUY_OPEN:
        case OPT_OPTION_SELL_OPEN:
        case OPT_OPTION_COVERED_OPEN:
            offsetFlag = OFFSET_OPEN;
            break;
        case OPT_CLOSE_LONG_HISTORY:
        case OPT_CLOSE_LONG_TODAY:
        case OPT_CLOSE_SHORT_HISTORY:
        case OPT_CLOSE_SHORT_TODAY:
        case OPT_SELL:
        case OPT_OPTION_SELL_CLOSE:
        case OPT_OPTION_BUY_CLOSE:
        case OPT_OPTION_COVERED_CLOSE:
            offsetFlag = get6StatusCloseOffsetTagByOperation(operation);
            break;
        default:
            break;
    }
}

// ---- the dispatcher ----

int64_t Calculator::getOpVolume(AccountPtr account, std::string market, std::string code, int operation,
                                int hedgeFlag, int& direction, int& offsetFlag, double price, int64_t volumeLimit,
                                bool applyInstrumentLimits) {
    // This test comes before the null check and the lock because the NEEQ road does both itself.
    if (isNeeqMarket(market))
        return getOpVolume_new3Board(account, market, code, operation, hedgeFlag, direction, offsetFlag, price,
                                     volumeLimit, applyInstrumentLimits);
    if (!account) return UNKNOWN;
    // Held to the end, so that funds, positions and fee records are read from one state of the
    // store. getCanOrderVolume already holds this lock when it calls here, so the lock has to stay
    // re-entrant.
    CAccountData::Lock lock(account);
    const int brokerType = brokerTypeOf(account);
    // A case that ends without writing a result reports that the volume could not be determined,
    // which differs from 0, nothing to order.
    int64_t result = UNKNOWN;

    switch (operation) {
        case OPT_OPEN_LONG:
        case OPT_OPEN_SHORT: {
            direction = getDirectionByOperation(operation);
            offsetFlag = OFFSET_OPEN;
            CAccountDetailPtr detail = account->getAccountDetail();
            // No account detail, no positive available funds or an open unit that canOpen cannot
            // price all leave the result UNKNOWN, not 0.
            if (detail && isPositive(detail->m_dAvailable)) {
                int64_t volume = 0;
                if (canOpen(account, market, code, direction, hedgeFlag, price, detail->m_dAvailable, volume))
                    result = capNonNegative(volume, volumeLimit);
            }
            break;
        }
        case OPT_CLOSE_LONG_HISTORY:
        case OPT_CLOSE_LONG_TODAY:
        case OPT_CLOSE_SHORT_HISTORY:
        case OPT_CLOSE_SHORT_TODAY:
            direction = getDirectionByOperation(operation);
            offsetFlag = get6StatusCloseOffsetTagByOperation(operation);
            result = getSingleOpVolume_by_6_status_close(account, market, code, hedgeFlag, direction, offsetFlag,
                                                         volumeLimit);
            break;
        case OPT_CLOSE_LONG_TODAY_FIRST:
        case OPT_CLOSE_LONG_HISTORY_FIRST:
        case OPT_CLOSE_SHORT_TODAY_FIRST:
        case OPT_CLOSE_SHORT_HISTORY_FIRST:
            direction = getDirectionByOperation(operation);
            // offsetFlag is not set beforehand as in the single closes above: the call chooses it
            // by which status has volume.
            result = getSingleOpVolume_by_4_status_close(account, market, code, hedgeFlag, direction, offsetFlag,
                                                         volumeLimit, getIsTodayFirstByOperation(operation));
            break;
        case OPT_OPEN_SHORT_CLOSE_TODAY_FIRST:
        case OPT_OPEN_SHORT_CLOSE_HISTORY_FIRST:
        case OPT_OPEN_LONG_CLOSE_TODAY_FIRST:
        case OPT_OPEN_LONG_CLOSE_HISTORY_FIRST:
            direction = getDirectionByOperation(operation);
            result = nonNegative(getSingleOpVolume_by_2_status(account, market, code, hedgeFlag, direction,
                                                               offsetFlag, price, volumeLimit,
                                                               getIsTodayFirstByOperation(operation)));
            break;
        case OPT_BUY:
            direction = ENTRUST_BUY;
            offsetFlag = OFFSET_OPEN;
            // Reverse repo codes must be picked out first, because they are sized by
            // repurchaseVolume and not by the purchase rules of buyVolume.
            if (isReverseRepoCode(market, code)) {
                repurchaseVolume(account, market, code, operation, hedgeFlag, direction, offsetFlag, volumeLimit,
                                 result);
            } else if (!buyVolume(account, market, code, price, volumeLimit, result)) {
                // A refusal by buyVolume is a definite nothing, so it answers 0 at once; a break
                // would hand on whatever result holds, possibly still UNKNOWN.
                return 0;
            }
            break;
        case OPT_SELL:
        case OPT_SELL_CASH_REPAY:
            if (isReverseRepoCode(market, code)) {
                repurchaseVolume(account, market, code, operation, hedgeFlag, direction, offsetFlag, volumeLimit,
                                 result);
            } else {
                direction = ENTRUST_SELL;
                // The flag has to be settled before getPosition, which takes it as an argument.
                // Brokers that count like shares close with the plain flag, the others with the
                // one for yesterday's holdings.
                offsetFlag = countsLikeShares(brokerType) ? OFFSET_CLOSE : OFFSET_CLOSE_YESTERDAY;
                int frozen = 0;
                const int64_t pos = getPosition(account, market, code, direction, hedgeFlag, offsetFlag, &frozen);
                result = capNonNegative(subtractSaturated(pos, frozen), volumeLimit);
            }
            break;
        case OPT_FUND_SUBSCRIBE:
            // The fund operations return directly and so bypass the order size cap at the end of
            // this method. That is why applyInstrumentLimits is handed on to them.
            return getFundSubscribeVolume(account, market, code, operation, hedgeFlag, direction, offsetFlag, price,
                                          volumeLimit, applyInstrumentLimits);
        case OPT_FUND_REDEMPTION:
            return getRedemptionVolume(account, market, code, operation, hedgeFlag, direction, offsetFlag, price,
                                       volumeLimit, applyInstrumentLimits);
        case OPT_FUND_MERGE:
            return getFundMergeVolume(account, market, code, operation, hedgeFlag, direction, offsetFlag, price,
                                      volumeLimit, applyInstrumentLimits);
        case OPT_FUND_SPLIT:
            return getFundSplitVolume(account, market, code, operation, hedgeFlag, direction, offsetFlag, price,
                                      volumeLimit, applyInstrumentLimits);
        case OPT_PLEDGE_IN:
        case OPT_PLEDGE_OUT:
            repurchaseVolume(account, market, code, operation, hedgeFlag, direction, offsetFlag, volumeLimit, result);
            break;
        // The three option opens write the volume alone here; direction and offsetFlag keep what
        // the caller passed in. get6statusDirectionAndOffsetFlag supplies both for these
        // operations.
        case OPT_OPTION_BUY_OPEN:
            getEnableVolume4BuyOpen_StockOption(result, price, account, market, code);
            result = nonNegative(std::min(result, volumeLimit));
            break;
        case OPT_OPTION_SELL_OPEN:
            getEnableVolume4SellOpen_StockOption(result, price, account, market, code);
            result = nonNegative(std::min(result, volumeLimit));
            break;
        case OPT_OPTION_COVERED_OPEN:
            getEnableVolume4CoveredOpen_StockOption(result, price, account, market, code);
            result = nonNegative(std::min(result, volumeLimit));
            break;
        case OPT_OPTION_SELL_CLOSE:
        case OPT_OPTION_CALL_EXERCISE:
        case OPT_OPTION_PUT_EXERCISE:
            direction = ENTRUST_SELL;
            offsetFlag = OFFSET_CLOSE;
            result = capNonNegative(getEnalbeVolumeByPosition_StockOption(account, market, code, ENTRUST_SELL,
                                                                          hedgeFlag, OFFSET_CLOSE, SIDE_LONG),
                                    volumeLimit);
            break;
        // Buying back a short option is bounded three ways: by the buy-open sizing, by the short
        // position and by the caller's limit. If these give 8, 5 and 6, the answer is 5.
        case OPT_OPTION_BUY_CLOSE: {
            direction = ENTRUST_BUY;
            offsetFlag = OFFSET_CLOSE;
            getEnableVolume4BuyOpen_StockOption(result, price, account, market, code);
            const int64_t pos = getEnalbeVolumeByPosition_StockOption(account, market, code, ENTRUST_BUY, hedgeFlag,
                                                                      OFFSET_CLOSE, SIDE_SHORT);
            result = nonNegative(std::min(std::min(result, pos), volumeLimit));
            break;
        }
        // Works on the covered side of the position, and unlike the ordinary buy close it is not
        // bounded by the buy-open sizing.
        case OPT_OPTION_COVERED_CLOSE:
            direction = ENTRUST_BUY;
            offsetFlag = OFFSET_CLOSE;
            result = capNonNegative(getEnalbeVolumeByPosition_StockOption(account, market, code, ENTRUST_BUY,
                                                                          hedgeFlag, OFFSET_CLOSE, SIDE_COVERED),
                                    volumeLimit);
            break;
        case OPT_OPTION_SECU_LOCK:
        case OPT_OPTION_SECU_UNLOCK:
            // An account with no covered record for the instrument leaves the result UNKNOWN; a
            // record with nothing to lock or unlock gives 0.
            if (CCoveredStockPositionPtr covered = getCoveredPosition(account, market, code)) {
                const int64_t v = operation == OPT_OPTION_SECU_LOCK ? covered->m_nCanLockVolume
                                                                     : covered->m_nCanUnlockVolume;
                result = capNonNegative(v, volumeLimit);
            }
            break;
        case OPT_FIN_BUY:
        case OPT_SLO_SELL:
        case OPT_BUY_SECU_REPAY:
        case OPT_DIRECT_SECU_REPAY:
        case OPT_DIRECT_CASH_REPAY:
            creditVolume(account, market, code, operation, hedgeFlag, direction, offsetFlag, price, volumeLimit,
                         result);
            break;
        default:
            // 14 to 17 size nothing; 42 and above exist only on the NEEQ road.
            break;
    }

    // An order of the futures close operations closes today's positions with '3' only where
    // the exchange tells the two apart.
    if (operation >= OPT_CLOSE_LONG_HISTORY && operation <= OPT_OPEN_LONG_CLOSE_HISTORY_FIRST &&
        offsetFlag == OFFSET_CLOSE_TODAY && !isShfeMarket(market))
        offsetFlag = OFFSET_CLOSE;

    // The two direct repayments keep their volume whatever the largest order size is.
    // OPT_BUY_SECU_REPAY and OPT_SELL_CASH_REPAY are still capped.
    if (applyInstrumentLimits && operation != OPT_DIRECT_SECU_REPAY && operation != OPT_DIRECT_CASH_REPAY)
        result = applyOrderSize(*account, market, code, result);
    // offsetFlag may now differ from the flag the volume was sized with: outside the SHFE market a
    // futures close of today's holdings is measured with OFFSET_CLOSE_TODAY and reported as
    // OFFSET_CLOSE.
    return result;
}

// ---- can-order sums and the NEEQ road ----

int64_t Calculator::getCanOrderVolume(AccountPtr account, std::string market, std::string code, int operation,
                                      int hedgeFlag, double price) {
    if (isNeeqMarket(market)) return getCanOrderVolume_new3Board(account, market, code, operation, hedgeFlag, price);
    if (!account) return UNKNOWN;
    // Spans all the legs added below. Were it released between them, a change of the position
    // could be counted in two legs or in none.
    CAccountData::Lock lock(account);
    int direction = getDirectionByOperation(operation);
    int offsetFlag = OFFSET_OPEN;
    // Sizes one plain operation without the caller's limit or the order size cap, which would
    // otherwise cut each leg on its own before the sum. Every call may overwrite direction and
    // offsetFlag; they are locals here and are discarded.
    const auto V = [&](int leg) {
        return getOpVolume(account, market, code, leg, hedgeFlag, direction, offsetFlag, price, UNKNOWN, false);
    };
    switch (operation) {
        // Which status goes first does not change a sum, so both variants share one branch.
        case OPT_CLOSE_LONG_TODAY_FIRST:
        case OPT_CLOSE_LONG_HISTORY_FIRST: {
            // Storing the first leg fixes the order of the two calls, which share direction and
            // offsetFlag. Written as two arguments of addKnown, their order would be unspecified
            // in C++.
            const int64_t today = V(OPT_CLOSE_LONG_TODAY);
            return addKnown(today, V(OPT_CLOSE_LONG_HISTORY));
        }
        case OPT_CLOSE_SHORT_TODAY_FIRST:
        case OPT_CLOSE_SHORT_HISTORY_FIRST: {
            const int64_t today = V(OPT_CLOSE_SHORT_TODAY);
            return addKnown(today, V(OPT_CLOSE_SHORT_HISTORY));
        }
        // Selling to open short first closes the long side, so the sum takes long holdings and
        // then new shorts. With 3 closable from today, 5 from before and funds for 4, it is 12.
        case OPT_OPEN_SHORT_CLOSE_TODAY_FIRST:
        case OPT_OPEN_SHORT_CLOSE_HISTORY_FIRST: {
            const int64_t today = V(OPT_CLOSE_LONG_TODAY);
            const int64_t closable = addKnown(today, V(OPT_CLOSE_LONG_HISTORY));
            return addKnown(closable, V(OPT_OPEN_SHORT));
        }
        case OPT_OPEN_LONG_CLOSE_TODAY_FIRST:
        case OPT_OPEN_LONG_CLOSE_HISTORY_FIRST: {
            const int64_t today = V(OPT_CLOSE_SHORT_TODAY);
            const int64_t closable = addKnown(today, V(OPT_CLOSE_SHORT_HISTORY));
            return addKnown(closable, V(OPT_OPEN_LONG));
        }
        case OPT_CLOSE_LONG:
        case OPT_CLOSE_SHORT:
        case OPT_OPEN:
        case OPT_CLOSE:
            return UNKNOWN;
        default:
            // Relies on the numeric order of the operation types: anything above
            // OPT_OPTION_SECU_UNLOCK is answered UNKNOWN without being sized. The number given to
            // a new type therefore decides whether it is sized here.
            return operation > OPT_OPTION_SECU_UNLOCK ? UNKNOWN : V(operation);
    }
}

// Goes back through getOpVolume, which picks the NEEQ road by the market and not by the operation.
// The market must therefore be a NEEQ one, as getCanOrderVolume ensures; another market would be
// sized by the general switch.
int64_t Calculator::getCanOrderVolume_new3Board(AccountPtr account, std::string market, std::string code,
                                                int operation, int hedgeFlag, double price) {
    if (!account) return UNKNOWN;
    CAccountData::Lock lock(account);
    int direction = getDirectionByOperation(operation);
    int offsetFlag = OFFSET_OPEN;
    return getOpVolume(account, market, code, operation, hedgeFlag, direction, offsetFlag, price, UNKNOWN, false);
}

int64_t Calculator::getOpVolume_new3Board(AccountPtr account, std::string market, std::string code, int operation,
                                          int hedgeFlag, int& direction, int& offsetFlag, double price,
                                          int64_t volumeLimit, bool applyInstrumentLimits) {
    if (!account) return UNKNOWN;
    CAccountData::Lock lock(account);
    int64_t result = UNKNOWN;
    if (isNeeqBuy(operation)) {
        direction = ENTRUST_BUY;
        offsetFlag = OFFSET_OPEN;
        CAccountDetailPtr detail = account->getAccountDetail();
        // Missing account detail or no positive available funds leaves UNKNOWN, as for the futures
        // opens.
        if (detail && isPositive(detail->m_dAvailable)) {
            bool newRecord = false;
            // The fee record has to be in place before canBuy runs. If neither a stored nor a
            // default one can be had, the answer is 0 and not UNKNOWN.
            if (!feeRecordOrDefault(account, market, code, newRecord)) return 0;
            // The limit goes into canBuy itself, so no capping follows here as it does for the
            // sells.
            result = canBuy(account, market, code, volumeLimit, detail->m_dAvailable, price);
        }
    } else if (isNeeqSell(operation)) {
        direction = ENTRUST_SELL;
        offsetFlag = OFFSET_CLOSE;
        int frozen = 0;
        const int64_t pos = getPosition(account, market, code, ENTRUST_SELL, hedgeFlag, OFFSET_CLOSE, &frozen);
        result = capNonNegative(subtractSaturated(pos, frozen), volumeLimit);
    }
    if (applyInstrumentLimits) result = applyOrderSize(*account, market, code, result);
    return result;
}

// ---- split of composite operations ----

std::map<int, int64_t> Calculator::splitOrderVolume(AccountPtr account, std::string market, std::string code,
                                                    int operation, int hedgeFlag, double price, int64_t volume) {
    std::map<int, int64_t> parts;
    // An empty list marks a plain operation. It keeps the whole volume under its own key, with no
    // check against positions or funds, even if that volume is 0 or negative.
    const std::vector<int>& legs = compositeOperationLegs(operation);
    if (legs.empty())
        parts[operation] = volume;
    else
        splitOrderVolumeImpl(parts, account, market, code, legs, hedgeFlag, price, volume);
    return parts;
}

// Deals the volume out over the legs in list order, each taking from what the earlier ones left.
// For 10 with the legs close today, close history and open, and 3 and 4 closable, the parts are 3,
// 4 and 3.
void Calculator::splitOrderVolumeImpl(std::map<int, int64_t>& out, AccountPtr account, std::string market,
                                      std::string code, const std::vector<int>& legs, int hedgeFlag, double price,
                                      int64_t volume) {
    int64_t rest = volume;
    for (int leg : legs) {
        // Legs after the volume is used up get no entry, and a requested volume of 0 or less
        // leaves the map empty.
        if (rest <= 0) break;
        // An open leg takes all that is left without looking at funds, so a leg listed after it
        // would get nothing.
        int64_t legVolume = rest;
        // Close legs take what their status can close now, as the close operations size it.
        if (!DataHelper::isOpen(static_cast<EOperationType>(leg))) {
            int direction = getDirectionByOperation(leg);
            int offsetFlag = get6StatusCloseOffsetTagByOperation(leg);
            // The remainder also serves as the limit, so a close leg never takes more than is
            // still to be placed.
            legVolume = std::min(rest, getSingleOpVolume_by_6_status_close(account, market, code, hedgeFlag, direction,
                                                                           offsetFlag, rest));
        }
        if (legVolume > 0) {
            // Assigns and does not add, so a list must not name the same leg twice: the later
            // volume would replace the earlier one.
            out[leg] = legVolume;
            // If the legs are all closes and the position falls short, the remainder is dropped
            // silently. Asked for 10 with 3 and 4 closable, the parts add up to 7, and a caller
            // that needs the full volume has to compare the sum.
            rest -= legVolume;
        }
    }
}

}  // namespace zavodurez
