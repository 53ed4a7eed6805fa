// Position statistics: per key (instrument, direction, hedge flag, today flag, expire date,
// side) the sums of a futures account's holdings or the copy of another account's holding;
// rebuilt per instrument and revalued at fresh quotes.
#include <algorithm>
#include <map>
#include <vector>

#include <boost/make_shared.hpp>

#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "Dealcore/base/calculator/positions/PositionRules.h"
#include "Dealcore/base/data/helpers/positions/CPositionDetailHelper.h"
#include "Dealcore/base/data/helpers/positions/CPositionStaticsHelper.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CCalcInfo.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/CPositionStatics.h"
#include "recstore/records/CPriceData.h"
#include "recstore/KeyMemo.h"
#include "recstore/RecordCast.h"
#include "recstore/RecordKey.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

namespace {

typedef boost::shared_ptr<CPositionStatics> StaticsPtr;

bool refreshedAtQuote(const CPositionDetail& h) {
    const int kind = brokerTypeOf(h.m_accountInfo);
    if (kind == BROKER_TYPE_FUTURE) return h.m_nVolume > 0;
    if (isStockLikeBroker(kind) || kind == BROKER_TYPE_STOCK_OPTION)
        return positions::countOf(h.m_nVolume) + positions::countOf(h.m_nYesterdayVolume) > 0;
    return false;
}

// The statistics key of a holding's figures. A rebuild asks it for every holding of an
// instrument, mostly of one key: the text is built again only when a part differs.
SharedKeyText staticsKeyOf(const CPositionDetail& h, bool isToday, const std::string& expireDate, int sideFlag) {
    thread_local KeyMemo<SharedKeyText, std::string, std::string, int, int, bool, std::string, int> memo;
    return memo.shared(
        [&] {
            return CPositionStatics::genKey(h.m_accountInfo, h.m_strExchangeID, h.m_strInstrumentID, h.m_nDirection,
                                            h.m_nHedgeFlag, isToday, expireDate, sideFlag);
        },
        memoPart(h.m_accountInfo), h.m_strExchangeID, h.m_strInstrumentID, h.m_nDirection, h.m_nHedgeFlag, isToday,
        expireDate, sideFlag);
}

// A new record with the holding's identity.
StaticsPtr newStaticsOf(const CPositionDetail& h) {
    StaticsPtr n = boost::make_shared<CPositionStatics>();
    n->m_accountInfo = h.m_accountInfo;
    n->m_strExchangeID = h.m_strExchangeID;
    n->m_strExchangeName = h.m_strExchangeName;
    n->m_strInstrumentID = h.m_strInstrumentID;
    n->m_strInstrumentName = h.m_strInstrumentName;
    n->m_strSecuAccount = h.m_strSecuAccount;
    n->m_nDirection = h.m_nDirection;
    n->m_nHedgeFlag = h.m_nHedgeFlag;
    return n;
}

// A new stock record of the holding's key. A stock record is today's whatever the holding
// says, and is keyed so.
StaticsPtr newStockStaticsOf(const CPositionDetail& h, const SharedKeyText& key) {
    StaticsPtr slot = newStaticsOf(h);
    CPositionStatics& n = *slot;
    n.m_strExpireDate = h.m_strExpireDate;
    n.m_eSideFlag = h.m_eSideFlag;
    n.m_bIsToday = true;
    n.m_nCanCloseVolume = 0;
    n.m_dProfitRate = 0.0;
    // Filed under this key at once: the text is not built a second time.
    n.keepKey(key);
    return slot;
}

SharedKeyText stockKeyOf(const CPositionDetail& h) { return staticsKeyOf(h, true, h.m_strExpireDate, h.m_eSideFlag); }

// The record a stock holding's figures go to, made when the key is new.
StaticsPtr& stockSlotOf(PositionCalculator::StaticsMap& statics, const CPositionDetail& h) {
    const SharedKeyText key = stockKeyOf(h);
    StaticsPtr& slot = statics[*key];
    if (!slot) slot = newStockStaticsOf(h, key);
    return slot;
}

// The stock records of one instrument's rebuild under their keys: an instrument has few, so a
// list searched by key text, filed in key order, costs less than a map of copied keys.
class InstrumentStockStatics {
public:
    CPositionStatics& slotOf(const CPositionDetail& h) {
        const SharedKeyText key = stockKeyOf(h);
        for (Entry& entry : m_entries)
            if (entry.first == key || *entry.first == *key) return *entry.second;
        m_entries.emplace_back(key, newStockStaticsOf(h, key));
        return *m_entries.back().second;
    }
    template <class File>
    void fileInKeyOrder(File file) {
        std::sort(m_entries.begin(), m_entries.end(),
                  [](const Entry& a, const Entry& b) { return *a.first < *b.first; });
        for (const Entry& entry : m_entries) file(entry.second);
    }

private:
    typedef std::pair<SharedKeyText, StaticsPtr> Entry;
    std::vector<Entry> m_entries;
};

// Whether two stock holdings go to one record, without building the key: the same parts give
// the same key. Holdings known to be of one instrument skip its texts.
bool sameStockKeyParts(const CPositionDetail& a, const CPositionDetail& b, bool oneInstrument) {
    return a.m_accountInfo == b.m_accountInfo && a.m_nDirection == b.m_nDirection &&
           a.m_nHedgeFlag == b.m_nHedgeFlag && a.m_eSideFlag == b.m_eSideFlag &&
           (oneInstrument ||
            (a.m_strInstrumentID == b.m_strInstrumentID && a.m_strExchangeID == b.m_strExchangeID)) &&
           a.m_strExpireDate == b.m_strExpireDate;
}

// A stock record is the copy of its last holding's figures.
void copyStockFigures(CPositionStatics& s, const CPositionDetail& h) {
    s.m_nPosition = s.m_nCanCloseVolume = h.m_nVolume;
    s.m_dPositionPrice = s.m_dOpenPrice = h.m_dOpenPrice;
    s.m_dPositionProfit = h.m_dPositionProfit;
    s.m_dInstrumentValue = h.m_dInstrumentValue;
    s.m_nFrozenVolume = h.m_nFrozenVolume;
    s.m_nCanUseVolume = h.m_nCanUseVolume;
    s.m_nOnRoadVolume = h.m_nOnRoadVolume;
    s.m_nYesterdayVolume = h.m_nYesterdayVolume;
    s.m_dPositionCost = h.m_dOpenCost;
    s.m_dSettlementPrice = s.m_dLastPrice = h.m_dLastPrice;
    s.m_dProfitRate = h.m_dProfitRate;
    s.m_dTotalCost = h.m_dTotalCost;
    s.m_dSingleCost = h.m_dSingleCost;
    s.m_dUsedMargin = h.m_dMargin;
    s.m_nCoveredVolume = h.m_nCoveredVolume;
    s.m_nStructFundVolume = h.m_nStructFundVolume;
    s.m_nStructFundVolume2 = h.m_nStructFundVolume2;
    YV_LOG_DEBUG(boost::format("PositionCalculator::updateStockPositionStatics : staticsPtr->toString() = %1%") %
                 s.toString());
}

}  // namespace

boost::shared_ptr<CPositionStatics> PositionCalculator::updatePositionStatics(AccountPtr account, StaticsMap& statics,
                                                                              boost::shared_ptr<CPositionDetail> position) {
    if (!account || !position) return StaticsPtr();
    if (brokerTypeOf(account->getAccountInfo()) == BROKER_TYPE_FUTURE)
        return updateFuturePositionStatics(account, statics, position);
    return updateStockPositionStatics(account, statics, position);
}

boost::shared_ptr<CPositionStatics> PositionCalculator::updateFuturePositionStatics(AccountPtr account,
                                                                                    StaticsMap& statics,
                                                                                    HoldingPtr position) {
    if (!account || !position) return StaticsPtr();
    const CPositionDetail& h = *position;
    // The record carries what its key is made of, so it is filed under that key only.
    const SharedKeyText key = staticsKeyOf(h, h.m_bIsToday, std::string(), SIDE_LONG);
    StaticsPtr& slot = statics[*key];
    if (!slot) {
        slot = newStaticsOf(h);
        CPositionStatics& n = *slot;
        n.m_strProductID = h.m_strProductID;
        n.m_bIsToday = h.m_bIsToday;
        n.m_eSideFlag = SIDE_LONG;
        n.m_dSettlementPrice = h.m_dSettlementPrice;
        n.m_dLastPrice = h.m_dLastPrice;
        n.m_dTotalCost = h.m_dTotalCost;
        n.m_dSingleCost = h.m_dSingleCost;
        n.m_strExpireDate = "";
        n.m_nPosition = n.m_nCanCloseVolume = n.m_nOpenTimes = n.m_nOpenVolume = n.m_nCancelTimes = 0;
        n.m_dOpenPrice = n.m_dPositionPrice = n.m_dOpenCost = n.m_dPositionCost = n.m_dUsedMargin = 0.0;
        n.m_dPositionProfit = n.m_dFloatProfit = n.m_dInstrumentValue = n.m_dUsedCommission = 0.0;
        n.m_dFrozenMargin = n.m_dFrozenCommission = n.m_dProfitRate = 0.0;
    }
    StaticsPtr record = slot;
    CPositionStatics& s = *record;
    const int v = h.m_nVolume;
    if (v > 0) {
        FeePtr fee = account->getInstrumentFee(h.m_strExchangeID, h.m_strInstrumentID);
        const int p = s.m_nPosition;
        // A price the holding lacks enters no average and no cost (an unset marker times a
        // volume is infinite); an older holding without its previous settlement stands at its
        // open price.
        const double open = usableOrZero(h.m_dOpenPrice);
        const double held = h.m_bIsToday || !isUsableAmount(h.m_dPreSettlementPrice) ? open : h.m_dPreSettlementPrice;
        s.m_dOpenPrice = (p * s.m_dOpenPrice + v * open) / (p + v);
        s.m_dPositionPrice = h.m_bIsToday ? s.m_dOpenPrice : (p * s.m_dPositionPrice + v * held) / (p + v);
        s.m_nPosition += v;
        s.m_nCanCloseVolume += v;
        if (fee && fee->m_instrumentDetail) {
            const int m = fee->m_instrumentDetail->m_nVolumeMultiple;
            s.m_dOpenCost += v * open * m;
            s.m_dPositionCost += v * held * m;
            double margin = 0.0;
            if (CPositionDetailHelper::calcMargin(h, margin, fee, account->getCalcInfo())) s.m_dUsedMargin += margin;
        }
        // A figure the holding has not been given yet enters no sum: two unset markers add up to
        // an infinite profit.
        if (isUsableAmount(h.m_dPositionProfit)) s.m_dPositionProfit += h.m_dPositionProfit;
        if (isUsableAmount(h.m_dFloatProfit)) s.m_dFloatProfit += h.m_dFloatProfit;
        if (isUsableAmount(h.m_dInstrumentValue)) s.m_dInstrumentValue += h.m_dInstrumentValue;
        s.m_dSettlementPrice = h.m_dSettlementPrice;
        s.m_dLastPrice = h.m_dLastPrice;
        if (isStockLikeBroker(brokerTypeOf(s.m_accountInfo))) {
            s.m_dProfitRate = h.m_dProfitRate;
            s.m_strExpireDate = h.m_strExpireDate;
        } else {
            s.m_dProfitRate = isZero(s.m_dPositionCost) ? 0.0 : s.m_dFloatProfit / s.m_dPositionCost;
        }
    }
    YV_LOG_DEBUG(boost::format("PositionCalculator::updateFuturePositionStatics : staticsPtr->toString() = %1%") %
                 s.toString());
    return record;
}

boost::shared_ptr<CPositionStatics> PositionCalculator::updateStockPositionStatics(AccountPtr account,
                                                                                   StaticsMap& statics,
                                                                                   HoldingPtr position) {
    if (!account || !position) return StaticsPtr();
    StaticsPtr record = stockSlotOf(statics, *position);
    copyStockFigures(*record, *position);
    return record;
}

void PositionCalculator::updatePositionStatics(AccountPtr account, std::string market, std::string code, bool apply) {
    if (!account) return;
    CAccountData::Lock lock(account);
    StaticsMap rebuilt;
    InstrumentStockStatics instrumentRebuilt;
    bool noneSelected = true;
    const bool all = market.empty() && code.empty();
    const bool futures = brokerTypeOf(account->getAccountInfo()) == BROKER_TYPE_FUTURE;
    // Holdings of one key mostly follow each other: the record of the one before is reused.
    const CPositionDetail* keyed = nullptr;
    CPositionStatics* current = nullptr;
    // A stock record ends as the copy of its key's last holding: unless each copy is logged,
    // only that one is copied.
    const bool eachCopyLogged = utils::logOn(utils::LOGGER_STD, utils::LOG_LEVEL_DEBUG);
    const CPositionDetail* uncopied = nullptr;
    auto copyPending = [&] {
        if (uncopied) copyStockFigures(*current, *uncopied);
        uncopied = nullptr;
    };
    auto take = [&](const IDataPtr& record) {
        const CPositionDetail* holding = recordAs<CPositionDetail>(record.get());
        if (!holding) return;
        // The index holds the instrument's records only: an instrument's snapshot needs no check.
        noneSelected = false;
        if (futures) {
            updateFuturePositionStatics(account, rebuilt, boost::static_pointer_cast<CPositionDetail>(record));
            return;
        }
        if (!keyed || !sameStockKeyParts(*keyed, *holding, !all)) {
            copyPending();
            current = all ? stockSlotOf(rebuilt, *holding).get() : &instrumentRebuilt.slotOf(*holding);
            keyed = holding;
        }
        if (eachCopyLogged)
            copyStockFigures(*current, *holding);
        else
            uncopied = holding;
    };
    // The instrument's holdings in key order, read in the index's snapshot: a deal rebuilds its
    // instrument's records, and a copy of them cost more than the rebuild.
    if (all) {
        for (const IDataPtr& record : account->getVector(CPositionDetail::TYPE_ID)) take(record);
    } else {
        for (const auto& entry : account->instruments().positions(market, code)) take(entry.second);
    }
    copyPending();
    if (futures) {
        updatePositionOthers(account, rebuilt);
    } else if (noneSelected) {
        // The last holding of the code is gone: its first record goes (without a publish).
        for (const IDataPtr& record : account->getVector(CPositionStatics::TYPE_ID)) {
            StaticsPtr statics = boost::dynamic_pointer_cast<CPositionStatics>(record);
            if (statics && statics->m_strInstrumentID == code && statics->m_strExchangeID == market) {
                account->removeData(statics);
                break;
            }
        }
    }
    auto file = [&](const StaticsPtr& record) {
        if (apply)
            account->updateData(record, false);
        else
            account->setData(record);
    };
    for (const auto& entry : rebuilt) file(entry.second);
    instrumentRebuilt.fileInKeyOrder(file);
}

void PositionCalculator::updatePositionStatics(AccountPtr account, const PriceMap& prices) {
    if (!account) return;
    // The holdings and their statistics change in place: the edit tells the store once per
    // instrument as it closes.
    CAccountData::QuoteEdit edit(account, prices);
    CalcInfoPtr calcInfo = account->getCalcInfo();
    const std::string tradeDate = account->getTradeDate();
    const bool stock = brokerTypeOf(account->getAccountInfo()) != BROKER_TYPE_FUTURE;
    // Each quoted instrument's statistics apart: their keys all begin with the account's and the
    // instrument's text, so a look-up among one instrument's few keys compares little of it, and
    // a stock holding of the same key parts as the one before goes to that record without a key.
    StaticsMap fresh;
    std::vector<IDataPtr> held;
    // Only the quoted instruments' holdings (in key order within each): a tick costs what it
    // quotes, not what the account holds.
    for (const auto& quote : prices) {
        if (!quote.second) continue;
        held.clear();
        fresh.clear();
        account->instruments().positions(quote.first.first, quote.first.second, held);
        // Every holding taken holds the quote's market and code: one fee for them all.
        FeePtr fee;
        bool feeRead = false;
        const CPositionDetail* keyed = nullptr;
        CPositionStatics* current = nullptr;
        for (const IDataPtr& record : held) {
            HoldingPtr holding = recordAs<CPositionDetail>(record);
            if (!holding || holding->m_strExchangeID != quote.first.first ||
                holding->m_strInstrumentID != quote.first.second)
                continue;
            if (holding->m_nDirection <= 0 || !holding->m_accountInfo || !refreshedAtQuote(*holding)) continue;
            if (!feeRead) {
                fee = account->getInstrumentFee(quote.first.first, quote.first.second);
                feeRead = true;
            }
            CPositionDetailHelper::refreshByPrice(*holding, quote.second, fee, calcInfo);
            if (stock && keyed && sameStockKeyParts(*keyed, *holding, true)) {
                copyStockFigures(*current, *holding);
                continue;
            }
            current = updatePositionStatics(account, fresh, holding).get();
            keyed = stock ? holding.get() : nullptr;
        }
        // The statistics are of the quote's instrument: its quote and fee.
        for (const auto& entry : fresh) {
            const StaticsPtr& next = entry.second;
            if (next->m_nPosition <= 0) continue;
            StaticsPtr stored;
            account->getTypedData(entry.first, stored);
            const bool isNew = !stored;
            if (isNew) {
                stored = next;
            } else {
                stored->m_dPositionProfit = next->m_dPositionProfit;
                stored->m_dFloatProfit = next->m_dFloatProfit;
                stored->m_dInstrumentValue = next->m_dInstrumentValue;
                stored->m_dSettlementPrice = next->m_dSettlementPrice;
                stored->m_dProfitRate = next->m_dProfitRate;
                stored->m_dUsedMargin = next->m_dUsedMargin;
                stored->m_dLastPrice = next->m_dLastPrice;
            }
            CPositionStaticsHelper::refreshByPrice(*stored, quote.second, fee, calcInfo, tradeDate);
            // A new key is filed; a kept record changed in place is told by the edit.
            if (isNew) account->setData(stored);
        }
    }
}

}  // namespace zavodurez
