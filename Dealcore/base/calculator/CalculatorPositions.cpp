// Position volumes: what an account can close or use of a security, and the small mappings of
// operation types to offset flags and today-first rules.
#include <algorithm>
#include <string>
#include <vector>

#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/calculator/MarketRecords.h"
#include "Dealcore/base/calculator/VolumeRules.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "recstore/records/CPositionDetail.h"

namespace zavodurez {

using namespace volumes;

namespace {

// The positions an order of this direction and offset touches are of the order's direction
// when it opens and of the opposite one when it closes.
int positionDirection(int direction, int offsetFlag) {
    // Closing reads the other side: a sell that closes takes from the buy positions, so
    // ENTRUST_SELL with a closing offset gives ENTRUST_BUY.
    return offsetFlag == OFFSET_OPEN ? direction : Calculator::oppositeDirection(direction);
}

// Volumes are summed in 64 bits, but getFrozen and the frozen out values take int. Clamping keeps
// the sign and the order of large sums: 3000000000 becomes 2147483647 instead of wrapping to a
// negative number.
int toInt(int64_t v) {
    return static_cast<int>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, v)));
}

}  // namespace

int Calculator::oppositeDirection(int direction) {
    if (direction == ENTRUST_BUY) return ENTRUST_SELL;
    if (direction == ENTRUST_SELL) return ENTRUST_BUY;
    // Anything but the two sides has no opposite; callers get -1, not a side picked by default.
    return -1;
}

// Covers only the operations that name one dated part of a holding. The today-first operations and
// the opening ones have no single offset and end in the default with -1, so callers have to test
// for it.
int Calculator::get6StatusCloseOffsetTagByOperation(int operation) {
    switch (operation) {
        case OPT_CLOSE_LONG_HISTORY:
        case OPT_CLOSE_SHORT_HISTORY:
            return OFFSET_CLOSE;
        case OPT_CLOSE_LONG_TODAY:
        case OPT_CLOSE_SHORT_TODAY:
            return OFFSET_CLOSE_TODAY;
        default:
            return -1;
    }
}

bool Calculator::getIsTodayFirstByOperation(int operation) {
    return operation == OPT_CLOSE_LONG_TODAY_FIRST || operation == OPT_CLOSE_SHORT_TODAY_FIRST ||
           operation == OPT_OPEN_SHORT_CLOSE_TODAY_FIRST || operation == OPT_OPEN_LONG_CLOSE_TODAY_FIRST;
}

int64_t Calculator::getPosition(AccountPtr account, std::string market, std::string code, int direction,
                                int hedgeFlag, int offsetFlag, int* frozen) {
    // Cleared before the account is tested, so a caller that passed a pointer reads 0 on the early
    // returns too.
    if (frozen) *frozen = 0;
    if (!account) return 0;
    // For a pair the function calls itself below and takes this lock again on the same thread.
    CAccountData::Lock lock(account);
    const int pd = positionDirection(direction, offsetFlag);

    std::string leg1, leg2, prefix;
    if (DataHelper::isArbitrage(market, code, leg1, leg2, prefix)) {
        int frozen1 = 0, frozen2 = 0;
        // Each leg goes through positionDirection again inside the nested call. To close a pair by
        // selling, pd is the buy side: the first leg is asked with sell and reads its buy
        // positions, the second is asked with buy and reads its sell positions.
        const int64_t v1 = getPosition(account, market, leg1, oppositeDirection(pd), hedgeFlag, offsetFlag, &frozen1);
        int64_t v2 = getPosition(account, market, leg2, pd, hedgeFlag, offsetFlag, &frozen2);
        // The second leg counts its today and its older positions on the two dated offsets.
        if (offsetFlag == OFFSET_CLOSE_TODAY)
            v2 += getPosition(account, market, leg2, pd, hedgeFlag, OFFSET_CLOSE_YESTERDAY, &frozen2);
        else if (offsetFlag == OFFSET_CLOSE_YESTERDAY)
            v2 += getPosition(account, market, leg2, pd, hedgeFlag, OFFSET_CLOSE_TODAY, &frozen2);
        if (frozen) *frozen = std::max(frozen1, frozen2);
        // A pair can be closed only as far as both legs reach: 5 of the first and 3 of the second
        // give 3.
        return toInt(std::min(v1, v2));
    }

    const int brokerType = brokerTypeOf(account);
    // Share-like accounts match on the instrument alone; direction and hedge flag are compared for
    // the other kinds.
    const bool shareLike = countsLikeShares(brokerType);
    const bool canUseCounts = shareLike || brokerType == BROKER_TYPE_STOCK_OPTION;
    int64_t older = 0, today = 0;
    // The store's instrument index hands over the instrument's positions without a walk over all.
    std::vector<IDataPtr> positions;
    calc::instrumentPositions(*account, market, code, positions);
    for (const IDataPtr& record : positions) {
        const CPositionDetail* position = dynamic_cast<const CPositionDetail*>(record.get());
        if (!position) continue;
        const CPositionDetail& p = *position;
        if (!shareLike && (p.m_nDirection != pd || p.m_nHedgeFlag != hedgeFlag)) continue;
        if (canUseCounts) {
            // The usable volume goes into both sums, so for these accounts the offset makes no
            // difference to the result.
            older += p.m_nCanUseVolume;
            today += p.m_nCanUseVolume;
        } else if (p.m_bIsToday) {
            today += p.m_nVolume;
        } else {
            older += p.m_nVolume;
        }
    }
    // Every offset except close-today reads the older sum. With 4 contracts of today and 6 older
    // ones, close-today returns 4 and a plain close returns 6.
    const int64_t result = offsetFlag == OFFSET_CLOSE_TODAY ? today : older;
    if (frozen && !shareLike && result > 0)
        getFrozen(account, market, code, direction, hedgeFlag, offsetFlag, {toInt(older), toInt(today)}, frozen);
    // The frozen figure is handed back separately and is not taken off this volume.
    return result;
}

// Adds up all positions of the instrument whatever their direction, hedge flag or day, so long and
// short volumes are summed, not netted.
int64_t Calculator::getPositionVolume(AccountPtr account, std::string market, std::string code, int* frozen) {
    if (frozen) *frozen = 0;
    if (!account) return 0;
    CAccountData::Lock lock(account);
    int64_t volume = 0, frozenSum = 0;
    std::vector<IDataPtr> positions;
    calc::instrumentPositions(*account, market, code, positions);
    for (const IDataPtr& record : positions)
        if (const CPositionDetail* p = dynamic_cast<const CPositionDetail*>(record.get())) {
            volume += p->m_nVolume;
            frozenSum += p->m_nFrozenVolume;
        }
    if (frozen) *frozen = toInt(frozenSum);
    return volume;
}

int64_t Calculator::getEnalbeVolumeByPosition_StockOption(AccountPtr account, std::string market, std::string code,
                                                          int direction, int hedgeFlag, int offsetFlag,
                                                          int sideFlag) {
    if (!account) return 0;
    CAccountData::Lock lock(account);
    // The caller passes the order's direction; the comparison below is with the side of the
    // positions it touches.
    const int pd = positionDirection(direction, offsetFlag);
    int64_t volume = 0;
    // The market takes no part: option codes are unique across the two exchanges.
    forEachRecord<CPositionDetail>(*account, [&](const CPositionDetail& p) {
        if (p.m_strInstrumentID == code && p.m_nDirection == pd && p.m_eSideFlag == sideFlag &&
            p.m_nHedgeFlag == hedgeFlag)
            volume += p.m_nCanUseVolume;
    });
    return volume;
}

int64_t Calculator::getStructFundVol(AccountPtr account, std::string market, std::string code, int& frozen) {
    if (!account) return 0;
    CAccountData::Lock lock(account);
    std::vector<IDataPtr> positions;
    calc::instrumentPositions(*account, market, code, positions);
    for (const IDataPtr& record : positions) {
        const CPositionDetail* p = dynamic_cast<const CPositionDetail*>(record.get());
        if (!p) continue;
        // The first position record found decides both figures and the rest are not read. Without
        // an account or a position, frozen keeps the caller's value while the function returns 0.
        frozen = p->m_nStructFundFrozenVolume;
        return p->m_nStructFundVolume;
    }
    return 0;
}

}  // namespace zavodurez
