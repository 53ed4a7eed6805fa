// Combined positions kept in step with their leg holdings: a close on one leg cuts the pair
// to what that leg still holds, the other leg's excess becomes a common holding, and a pair
// closed to nothing turns the other leg's holding common. Margin stays on one leg.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "Dealcore/base/calculator/positions/PositionRules.h"
#include "Dealcore/base/data/helpers/positions/CCombinePositionDetailHelper.h"
#include "Dealcore/base/data/helpers/positions/CPositionDetailHelper.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/CCombinePositionDetail.h"
#include "recstore/records/CPositionDetail.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

namespace {

// Two entry points work on the same shared leg and holding records. updateCombinePositions reacts
// to one changed holding and carries the cut over to the paired leg and its holding;
// checkCombinePositions walks the whole account and brings legs and holdings back in line. Both
// change records in place through shared pointers and then hand them to updateData.
typedef boost::shared_ptr<CCombinePositionDetail> LegPtr;

const char kUpdateCombinePositions[] = "zavodurez::PositionCalculator::updateCombinePositions";

// The leg yields the key of its own holding; the pointer starts out empty, so callers test it
// before use.
CPositionDetailPtr holdingOfLeg(const boost::shared_ptr<CAccountData>& account, const LegPtr& leg) {
    CPositionDetailPtr holding;
    account->getTypedData(CCombinePositionDetailHelper::genPositionKey(leg), holding);
    return holding;
}

// A leg's volume falls to `volume`; its margin follows.
void cutLeg(CCombinePositionDetail& leg, int volume) {
    leg.m_nVolume = volume;
    CCombinePositionDetailHelper::refresh(leg);
}

}  // namespace

void PositionCalculator::updateCombinePositions(AccountPtr account, HoldingPtr holding) {
    if (!account || !holding) return;
    // The caller must already hold the account's lock here, whereas checkCombinePositions takes it
    // itself.
    account->assertHeld();
    LegPtr leg;
    account->getTypedData(CPositionDetailHelper::getCombinePositionKey(*holding), leg);
    if (!leg) {
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_WARN, "[combine] close combine but not find combine position %s",
                  holding->toString().c_str());
        return;
    }
    // The holding already carries its new volume, so the difference is what the pair loses: a leg
    // of 5 over a holding of 3 gives a cut of 2. A holding that still covers its leg gives zero or
    // less, and nothing changes.
    const int cut = leg->m_nVolume - holding->m_nVolume;
    if (cut <= 0) {
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_DEBUG, "[combine] %s, no need to dispatch %s, %s",
                  kUpdateCombinePositions, holding->toString().c_str(), leg->toString().c_str());
        return;
    }
    cutLeg(*leg, leg->m_nVolume - cut);
    account->updateData(leg, false);
    LegPtr other = CCombinePositionDetailHelper::getRefPosition(leg, account);
    if (!other) {
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_WARN, "[combine] close combine but not find ref %s",
                  leg->toString().c_str());
        return;
    }
    // The other leg loses the same amount rather than taking over this leg's volume.
    cutLeg(*other, other->m_nVolume - cut);
    CPositionDetailPtr otherHolding = holdingOfLeg(account, other);
    if (!otherHolding) {
        // A missing holding is only logged; the margin refresh and the filing of the other leg
        // below still run.
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_WARN, "[combine] close combine but not find ref %s",
                  holding->toString().c_str());
    } else if (other->m_nVolume <= 0) {
        otherHolding->m_eFutureTradeType = FUTURE_TRADE_COMMON;
        account->updateData(otherHolding, false);
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "[combine] position changed to common %s",
                  otherHolding->getKey().c_str());
    } else {
        // The other leg keeps what is still combined; its excess trades as a common holding.
        CPositionDetailPtr rest = CPositionDetailHelper::splitPosition(account, otherHolding, other->m_nVolume);
        // If the other leg fell from 5 to 3 over a holding of 5, the split is asked for 3 and the
        // remaining 2 come back as the separate piece.
        account->updateData(otherHolding, false);
        if (rest) {
            rest->m_eFutureTradeType = FUTURE_TRADE_COMMON;
            account->updateData(rest, false);
        }
    }
    // Margin is worked out only once both volumes are final, and the other leg is filed after
    // that.
    CCombinePositionDetailHelper::refreshMargin(account, leg, other);
    account->updateData(other, false);
}

// Legs are settled first and holdings second, because the second pass decides by the volumes the
// first one leaves.
void PositionCalculator::checkCombinePositions(AccountPtr account) {
    if (!account) return;
    CAccountData::Lock lock(account);
    std::vector<LegPtr> legs;
    for (const IDataPtr& record : account->getVector(CCombinePositionDetail::TYPE_ID))
        if (LegPtr leg = boost::dynamic_pointer_cast<CCombinePositionDetail>(record)) legs.push_back(leg);
    for (const LegPtr& leg : legs) {
        if (leg->m_nVolume <= 0) continue;
        CPositionDetailPtr held = holdingOfLeg(account, leg);
        // A leg without a holding gets a cap of 0, which closes both sides of the pair.
        int cap = held ? std::min(leg->m_nVolume, held->m_nVolume) : 0;
        LegPtr other = CCombinePositionDetailHelper::getRefPosition(leg, account);
        if (!other) {
            // Without its pair a leg combines nothing; its margin figures are left as they are.
            leg->m_nVolume = 0;
            account->updateData(leg, false);
            continue;
        }
        cap = std::min(cap, other->m_nVolume);
        // Each visit applies only the visited leg's holding, so the pair settles when the second
        // leg has its turn. With legs 5 and 5 over holdings 4 and 3, the first visit cuts both to
        // 4 and the second cuts both to 3.
        for (const LegPtr& side : {leg, other}) {
            if (side->m_nVolume <= cap) continue;
            cutLeg(*side, cap);
            account->updateData(side, false);
            YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "check combine position %s", side->toString().c_str());
        }
    }
    // The combined holdings are picked from the store's sequence before any is filed again.
    std::vector<CPositionDetailPtr> combined;
    const std::vector<IDataPtr>& holdings = account->getRecordSequence(CPositionDetail::TYPE_ID);
    for (std::size_t i = 0; i < holdings.size(); ++i) {
        // Prefetching only warms up later records; the bound keeps the look-ahead index inside the
        // sequence.
        if (i + positions::PREFETCH_AHEAD < holdings.size())
            positions::prefetchRecord<CPositionDetail>(holdings[i + positions::PREFETCH_AHEAD].get());
        const CPositionDetail* h = dynamic_cast<const CPositionDetail*>(holdings[i].get());
        // The dynamic_cast above has proved the type, so the static cast is enough for the records
        // kept.
        if (h && h->m_nVolume > 0 && h->m_eFutureTradeType == FUTURE_TRADE_COMBINATION)
            combined.push_back(boost::static_pointer_cast<CPositionDetail>(holdings[i]));
    }
    for (const CPositionDetailPtr& holding : combined) {
        LegPtr leg;
        account->getTypedData(CPositionDetailHelper::getCombinePositionKey(*holding), leg);
        if (leg && leg->m_nVolume > 0) continue;
        holding->m_eFutureTradeType = FUTURE_TRADE_COMMON;
        account->updateData(holding, false);
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "position changed to common after check %s",
                  holding->toString().c_str());
    }
}

}  // namespace zavodurez
