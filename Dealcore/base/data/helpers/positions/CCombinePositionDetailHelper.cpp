/*
 * Keeps the margin of a two-legged futures combination on a single leg and splits combined
 * positions. refreshMargin orders the pair by leg id, tryRefreshMargin prices both legs and has
 * setMarginRef fill one and clear the other, and only legs flagged as changed are stored again.
 * Keys tie the records together: combineKey reaches the other leg through the shared combination
 * trade id, genPositionKey the position entry beneath a leg. split uses the latter to cut leg and
 * entry in one call.
 */
#include "Dealcore/base/data/helpers/positions/CCombinePositionDetailHelper.h"

#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/helpers/instruments/CInstrumentFeeHelper.h"
#include "Dealcore/base/data/helpers/positions/CPositionDetailHelper.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/CCombinePositionDetail.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/CPositionDetail.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

namespace {

typedef boost::shared_ptr<CCombinePositionDetail> LegPtr;

// The leg's full margin from its fee record; its current margin when that cannot be had.
double fullMargin(const LegPtr& leg, const CAccountDataPtr& store, CInstrumentFeePtr& fee) {
    // The record is handed back through fee so that tryRefreshMargin can pass it on to
    // setMarginRef without a second look-up.
    fee = store->getInstrumentFee(leg->m_strExchangeID, leg->m_strInstrumentID);
    // The fallback is the leg's stored margin, which is 0 once the leg was released; without a
    // usable fee record such a leg loses to any leg with a positive margin.
    double margin = leg->m_dMargin;
    double computed = 0.0;
    if (fee && CInstrumentFeeHelper::calcMargin(fee, leg->m_nDirection, leg->m_nHedgeFlag, leg->m_dOpenPrice,
                                                leg->m_nVolume, computed))
        margin = computed;
    return margin;
}

// The leg id is a separate argument because the other leg's key differs from this one's only
// there.
std::string combineKey(const LegPtr& leg, int legId) {
    return CCombinePositionDetail::genKey(leg->m_accountInfo, leg->m_strExchangeID, leg->m_strComTradeID, legId);
}

}  // namespace

// Price 4000, volume 2, multiple 10, money rate 0.1 and volume rate 3 give 8000 + 6 = 8006. A leg
// cleared by setMarginRef has zero rates and so stays at 0 here.
void CCombinePositionDetailHelper::refresh(CCombinePositionDetail& leg) {
    leg.m_dMargin = leg.m_dOpenPrice * leg.m_nVolume * leg.m_nVolumeMultiple * leg.m_dMarginRateByMoney +
                    leg.m_dMarginRateByVolume * leg.m_nVolume;
}

LegPtr CCombinePositionDetailHelper::getRefPosition(const LegPtr& leg, const CAccountDataPtr& accountData) {
    LegPtr ref;
    if (!leg || !accountData) return ref;
    CAccountData::Lock lock(accountData);
    accountData->getTypedData(combineKey(leg, getRefLegId(leg->m_nLegId)), ref);
    return ref;
}

void CCombinePositionDetailHelper::setMarginRef(const LegPtr& leg, const CInstrumentFeePtr& fee, bool carry) {
    if (!leg) return;
    // Rates and multiple are cleared along with the margins; otherwise a later refresh would
    // compute a margin for the released leg again.
    if (!carry) {
        leg->m_dMargin = 0;
        leg->m_dExchMargin = 0;
        leg->m_dMarginRateByMoney = 0;
        leg->m_dMarginRateByVolume = 0;
        leg->m_nVolumeMultiple = 0;
        return;
    }
    if (!fee) return;
    double value = 0.0;
    // Each amount is written only when its calculation succeeds, so a failed one keeps its
    // previous value.
    if (CInstrumentFeeHelper::calcMargin(fee, leg->m_nDirection, leg->m_nHedgeFlag, leg->m_dOpenPrice, leg->m_nVolume,
                                         value))
        leg->m_dMargin = value;
    if (CInstrumentFeeHelper::calcExchMargin(fee, leg->m_nDirection, leg->m_nHedgeFlag, leg->m_dOpenPrice,
                                             leg->m_nVolume, value))
        leg->m_dExchMargin = value;
    // A fee without rates for the hedge flag leaves the rates as they are.
    CMarginRateDetailPtr rates = CInstrumentFeeHelper::getMarginRate(fee, leg->m_nHedgeFlag);
    if (rates) {
        const bool isLong = leg->m_nDirection == ENTRUST_BUY;
        leg->m_dMarginRateByMoney = isLong ? rates->m_dLongMarginRatioByMoney : rates->m_dShortMarginRatioByMoney;
        leg->m_dMarginRateByVolume = isLong ? rates->m_dLongMarginRatioByVolume : rates->m_dShortMarginRatioByVolume;
    }
    if (fee->m_instrumentDetail) leg->m_nVolumeMultiple = fee->m_instrumentDetail->m_nVolumeMultiple;
}

void CCombinePositionDetailHelper::tryRefreshMargin(const LegPtr& a, const LegPtr& b, const CAccountDataPtr& accountData,
                                                    bool& aChanged, bool& bChanged) {
    if (!a || !b || !accountData) return;
    accountData->assertHeld();
    CInstrumentFeePtr feeA, feeB;
    const double marginA = fullMargin(a, accountData, feeA);
    const double marginB = fullMargin(b, accountData, feeB);
    // The comparison is strict: 120 against 100 makes a the carrier, 100 against 100 makes it b.
    // The five references repeat the same condition so that leg, fee record and flag stay matched.
    const LegPtr& carrier = marginB < marginA ? a : b;
    const LegPtr& released = marginB < marginA ? b : a;
    const CInstrumentFeePtr& carrierFee = marginB < marginA ? feeA : feeB;
    bool& carrierChanged = marginB < marginA ? aChanged : bChanged;
    bool& freeChanged = marginB < marginA ? bChanged : aChanged;
    // A carrier that already has a margin is not repriced here, which spares an unneeded store
    // update.
    if (isZero(carrier->m_dMargin)) {
        setMarginRef(carrier, carrierFee, true);
        carrierChanged = true;
    }
    if (!isZero(released->m_dMargin)) {
        // An empty fee record is enough, since setMarginRef returns before reading it when carry
        // is false.
        setMarginRef(released, CInstrumentFeePtr(), false);
        freeChanged = true;
    }
}

void CCombinePositionDetailHelper::refreshMargin(const CAccountDataPtr& accountData, const LegPtr& leg,
                                                 const LegPtr& other) {
    if (!leg || !other || !accountData) return;
    accountData->assertHeld();
    // Fixing the order by leg id makes the result on equal margins independent of the order in
    // which the caller passes the legs.
    const LegPtr& leg0 = leg->m_nLegId == 0 ? leg : other;
    const LegPtr& leg1 = leg->m_nLegId == 0 ? other : leg;
    bool changed0 = false, changed1 = false;
    tryRefreshMargin(leg0, leg1, accountData, changed0, changed1);
    if (changed0) accountData->updateData(leg0, false);
    if (changed1) accountData->updateData(leg1, false);
}

// In "SP a2401&a2405" the "&" is at 8: "a2401" at 3 gives 0, "a2405" at 9 gives 1. A code found in
// a text without "&" gives 1, because -1 is below its position.
int CCombinePositionDetailHelper::getLegId(const std::string& combinationCode, const std::string& legCode) {
    const long long legPos = static_cast<long long>(combinationCode.find(legCode));
    const long long andPos = static_cast<long long>(combinationCode.find('&'));
    // npos converts to -1, so "not found" sorts before every position.
    return andPos < legPos ? 1 : 0;
}

std::string CCombinePositionDetailHelper::genPositionKey(const LegPtr& leg) {
    return CPositionDetail::genKey(leg->m_accountInfo, leg->m_strExchangeID, leg->m_strInstrumentID, leg->m_nHedgeFlag,
                                   leg->m_nDirection, leg->m_strOpenDate, leg->m_strTradeID, "", SIDE_LONG);
}

void CCombinePositionDetailHelper::split(const LegPtr& leg, const CAccountDataPtr& accountData, int volume) {
    // A volume equal to or above the leg's leaves nothing to split off. With 10 in the leg and
    // volume 4, the leg keeps 4 and the copy gets 6.
    if (!leg || !accountData || volume >= leg->m_nVolume) return;
    accountData->assertHeld();
    const int oldVolume = leg->m_nVolume;
    LegPtr copy = boost::dynamic_pointer_cast<CCombinePositionDetail>(leg->copy());
    copy->m_nVolume = oldVolume - volume;
    LegPtr taken;
    // The copy starts with the leg's own key, so the id must advance at least once before the
    // first look-up; otherwise storing the copy would collide with the leg. It keeps advancing
    // while the key is occupied.
    do {
        copy->m_strComTradeID = DataHelper::getNextTradeId(copy->m_strComTradeID);
        taken.reset();
        accountData->getTypedData(copy->getKey(), taken);
    } while (taken);
    accountData->updateData(copy, false);
    leg->m_nVolume = volume;

    CPositionDetailPtr position;
    accountData->getTypedData(genPositionKey(leg), position);
    if (position) {
        // The check needs oldVolume because the leg has been reduced by now. A mismatch is only
        // logged, and the entry is still split at volume.
        if (position->m_nVolume != oldVolume) {
            YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_ERROR,
                      "[combine] position and combine volume is not equal, combine(%s, %s, %d), position(%s, %d)",
                      leg->m_strCombInstrumentID.c_str(), leg->m_strComTradeID.c_str(), volume,
                      position->m_strTradeID.c_str(), position->m_nVolume);
        }
        CPositionDetailHelper::splitPosition(accountData, position, volume);
        // splitPosition changes this entry in place without storing it, so it is stored here.
        accountData->updateData(position, false);
    } else {
        // The leg's own split has already been done at this point and is not undone.
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_ERROR, "[combine] can not find combine ref position, combine(%s, %s, %d)",
                  leg->m_strCombInstrumentID.c_str(), leg->m_strComTradeID.c_str(), volume);
    }
}

}  // namespace zavodurez
