// What each position adds to the funds record, for the sums the store keeps (FundsSums): the
// recomputation reads their totals, so a quote costs what the quoted instruments hold.
#include <algorithm>
#include <cmath>
#include <climits>
#include <cstddef>
#include <cstring>
#include <functional>

#include "Dealcore/base/calculator/CalculatorInternal.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/helpers/positions/CPositionDetailHelper.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "recstore/RecordCodes.h"
#include "recstore/RecordConstants.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CExchangeRateInfo.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/CStkCompacts.h"
#include "recstore/records/CStkSubjects.h"
#include "recstore/records/CZwOrderTag.h"

namespace zavodurez {
namespace calc {

namespace {

uint64_t mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}
uint64_t mixDouble(uint64_t h, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return mix(h, bits);
}
uint64_t mixText(uint64_t h, const std::string& s) { return mix(h, std::hash<std::string>()(s)); }

// What the futures walks (pooled margin, frozen commission, combination pairs) read of a
// holding, less its profits: a quote that leaves it alone leaves their results alone.
uint64_t shapeOf(const CPositionDetail& p) {
    uint64_t h = 0;
    h = mix(h, reinterpret_cast<uintptr_t>(p.m_accountInfo.get()));
    h = mix(h, static_cast<uint64_t>(p.m_nVolume));
    h = mix(h, static_cast<uint64_t>(p.m_nDirection));
    h = mix(h, static_cast<uint64_t>(p.m_nHedgeFlag));
    h = mix(h, p.m_bIsToday ? 1 : 0);
    h = mix(h, static_cast<uint64_t>(p.m_eFutureTradeType));
    h = mix(h, static_cast<uint64_t>(p.m_nLegId));
    h = mixText(h, p.m_strComTradeID);
    h = mixText(h, p.m_strProductID);
    h = mixText(h, p.m_strExchangeID);
    h = mixText(h, p.m_strInstrumentID);
    h = mixDouble(h, p.m_dMargin);
    if (const CZwOrderTag* tag = p.m_orderTag.get()) {
        h = mix(h, reinterpret_cast<uintptr_t>(tag));
        h = mix(h, static_cast<uint64_t>(tag->m_eZwHedgeType));
        h = mix(h, static_cast<uint64_t>(tag->m_nHedgePoolId));
        h = mixText(h, tag->m_strSessionTag);
    }
    // A combination leg's remainder is priced again in the margin walk.
    if (p.m_eFutureTradeType == FUTURE_TRADE_COMBINATION) {
        h = mixDouble(h, p.m_dOpenPrice);
        h = mixDouble(h, p.m_dPreSettlementPrice);
        h = mixDouble(h, p.m_dLastPrice);
        h = mixDouble(h, p.m_dSettlementPrice);
    }
    return h;
}

// Index of the value field of a stock-like position's class, in the order share, bond, fund,
// standard bond, reverse repo; -1 when none applies.
int classFigure(const std::string& market, const std::string& code) {
    if (isStockCode(market, code)) return P_STOCK;
    if (isBondCode(market, code)) return P_BOND;
    if (isEtfCode(market, code) || isListedFundCode(market, code)) return P_FUND;
    if (isStandardBondCode(market, code) || isReverseRepoCode(market, code)) return P_REPO;
    return -1;
}

}  // namespace

uint64_t readingContext(CAccountData& account) {
    CAccountInfoPtr info = account.getAccountInfo();
    if (!info) return 0;
    uint64_t h = mix(1, static_cast<uint64_t>(info->m_nBrokerType));
    h = mix(h, static_cast<uint64_t>(info->m_nPlatformId));
    h = mix(h, DataHelper::isSuperAccount(info) ? 1 : 0);
    h = mixText(h, info->m_strBrokerId);
    h = mixText(h, info->m_strAccountId);
    // Stock Connect holdings are read at the account's selling rate.
    if (brokerTypeOf(info) == BROKER_TYPE_HGT) {
        const CExchangeRateInfoPtr rate = firstExchangeRate(info);
        h = mix(h, rate ? 1 : 0);
        if (rate) h = mixDouble(h, rate->m_dSellRate);
    }
    return h;
}

// A figure of a record enters a sum only when it is set and finite.
inline bool entersSum(double v) { return isUsableAmount(v); }

void positionReading(CAccountData& account, const IData& record, FundsSums::Reading& out) {
    const CPositionDetail* held = dynamic_cast<const CPositionDetail*>(&record);
    if (!held) return;
    const CPositionDetail& p = *held;
    double* f = out.figures;
    const CAccountInfoPtr info = account.getAccountInfo();
    const int storeKind = brokerTypeOf(info);
    // Only the futures walks read shapes; other stores leave the members they digest unread.
    if (storeKind == BROKER_TYPE_FUTURE) out.shape = shapeOf(p);

    // Futures losses (read by the futures walks only): every holding with volume; a combination
    // leg pairs with its other leg.
    if (storeKind == BROKER_TYPE_FUTURE && p.m_nVolume > 0) {
        if (p.m_eFutureTradeType == FUTURE_TRADE_COMBINATION)
            out.apart = true;
        else if (entersSum(p.m_dFloatProfit) && !isPositive(p.m_dFloatProfit))
            f[P_LOSS] = p.m_dFloatProfit;
    }

    // Credit subjects: every holding with a value.
    if (storeKind == BROKER_TYPE_CREDIT && entersSum(p.m_dInstrumentValue)) {
        if (const CStkSubjects* subject = readingSubjectOf(account, info, p.m_strExchangeID, p.m_strInstrumentID)) {
            if (subject->m_eFinStatus == '0') f[P_FIN_SUBJECT] = p.m_dInstrumentValue;
            if (subject->m_eAssureStatus == '0' && entersSum(subject->m_dAssureRatio))
                f[P_COLLATERAL] = p.m_dInstrumentValue * subject->m_dAssureRatio;
        }
    }

    // The rebuild by position.
    if (p.m_nDirection < 1) return;
    const int kind = brokerTypeOf(p.m_accountInfo);
    if (p.m_nVolume > 0 || isStockFundsBroker(kind)) {
        if (entersSum(p.m_dPositionProfit)) f[P_PROFIT] = p.m_dPositionProfit;
        if (!p.m_accountInfo) return;
        if (entersSum(p.m_dInstrumentValue)) {
            const double value = p.m_dInstrumentValue;
            f[P_VALUE] = value;
            if (isStockFundsBroker(kind)) {
                const int field = classFigure(p.m_strExchangeID, p.m_strInstrumentID);
                if (field >= 0) f[field] = value;
            } else if (kind == BROKER_TYPE_HGT) {
                if (isHgtMarket(p.m_strExchangeID)) {
                    f[P_STOCK] = value;
                    // Every such holding is kept at the account's rate (a new rate reads them all
                    // again: it is in the context); the last one in key order values the account.
                    CPositionDetailHelper::getPositionRate(const_cast<CPositionDetail&>(p));
                    out.marked = true;
                }
            } else if (kind == BROKER_TYPE_STOCK_OPTION) {
                if (entersSum(p.m_dMargin)) f[P_MARGIN] = p.m_dMargin;
            } else if (p.m_nDirection == ENTRUST_BUY) {
                f[P_LONG] = value;
            } else {
                f[P_SHORT] = value;
            }
        }
        if (isStockLikeBroker(kind) && entersSum(p.m_dOpenPrice) && entersSum(p.m_dPositionCost) && p.m_nVolume != INT_MAX)
            f[P_MARGIN] += p.m_dPositionCost;
    }
    if (entersSum(p.m_dCloseProfit)) f[P_CLOSE] = p.m_dCloseProfit;
}

namespace {

// Where positionReading reads a holding of a store that is not a futures one (no shape, no
// losses): the first and last byte of each member, and the record's own first bytes (its class).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define TS_READ_MEMBER(m) offsetof(CPositionDetail, m), offsetof(CPositionDetail, m) + sizeof(CPositionDetail::m) - 1
const FundsSums::ReadOffsets& unshapedPositionReads() {
    static const FundsSums::ReadOffsets reads = [] {
        FundsSums::ReadOffsets r = {0,
                                    TS_READ_MEMBER(m_accountInfo),
                                    TS_READ_MEMBER(m_strExchangeID),
                                    TS_READ_MEMBER(m_strInstrumentID),
                                    TS_READ_MEMBER(m_nDirection),
                                    TS_READ_MEMBER(m_nVolume),
                                    TS_READ_MEMBER(m_dOpenPrice),
                                    TS_READ_MEMBER(m_dMargin),
                                    TS_READ_MEMBER(m_dFloatProfit),
                                    TS_READ_MEMBER(m_dCloseProfit),
                                    TS_READ_MEMBER(m_dPositionCost),
                                    TS_READ_MEMBER(m_dPositionProfit),
                                    TS_READ_MEMBER(m_dInstrumentValue)};
        std::sort(r.begin(), r.end());
        r.erase(std::unique(r.begin(), r.end()), r.end());
        return r;
    }();
    return reads;
}
#undef TS_READ_MEMBER
#pragma GCC diagnostic pop

}  // namespace

void positionTotals(CAccountData& account, double (&out)[FundsSums::WIDTH], const std::set<std::string>** apart) {
    const bool shaped = brokerTypeOf(account.getAccountInfo()) == BROKER_TYPE_FUTURE;
    account.fundsSums().totals(CPositionDetail::TYPE_ID, &positionReading, readingContext(account), out, apart,
                               shaped ? nullptr : &unshapedPositionReads());
}

void contractTotals(CAccountData& account, double (&out)[FundsSums::WIDTH]) {
    account.fundsSums().totals(CStkCompacts::TYPE_ID, &contractReading, readingContext(account), out);
}

}  // namespace calc
}  // namespace zavodurez
