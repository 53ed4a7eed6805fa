// The funds record of an account: by order, by deal, by position, the recalculation of its
// derived totals, and the rebuild from everything the store holds.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

#include <boost/format.hpp>

#include "Dealcore/base/calculator/EntryCheck.h"
#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/calculator/CalculatorInternal.h"
#include "Dealcore/base/data/rules/RecordNumbers.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/store/RecordPrefetch.h"
#include "Dealcore/base/data/helpers/accounts/CAccountDetailHelper.h"
#include "Dealcore/base/data/helpers/deals/CDealDetailHelper.h"
#include "Dealcore/base/data/helpers/instruments/CInstrumentFeeHelper.h"
#include "Dealcore/base/data/helpers/orders/COrderDetailHelper.h"
#include "Dealcore/base/data/helpers/positions/CPositionDetailHelper.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/data/helpers/instruments/StockOptionFeeDataHelper.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "Dealcore/base/plugin/ConfigCollector.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/CAccountCalcInfo.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CCalcInfo.h"
#include "recstore/records/CCreditAccountDetail.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/CStkCompacts.h"

namespace zavodurez {

using namespace calc;

namespace {

// Function names as text, put at the head of the log lines below.
const char* const FN_BY_ORDER = "zavodurez::Calculator::calcAccountDetailByOrder";
const char* const FN_BY_DEAL = "zavodurez::Calculator::calcAccountDetailByDeal";
const char* const FN_FULL = "zavodurez::Calculator::calcAccountDetail";
const char* const HGT_RATE_MISSING = "%s, ptrFee->m_hgtRate is NULL";
const char* const HGT_FEE_RATE_MISSING = "%s, ptrFee->m_hgtFeeRate is NULL";
// Mode of the futures margin sums that applies the exchanges' relief rules.
const int FUTURES_MARGIN_MODE = 20001;

// An exact comparison with the marker for "not given". It does not test for NaN or infinity, which
// isUsableAmount and usableOrZero deal with elsewhere.
bool isSet(double v) { return v != INVALID_DOUBLE; }

// What a stock-option order freezes by the broker's own figures; a figure the broker did not
// give (unset or not finite) freezes nothing, rather than making the funds infinite.
FrozenAmounts optionOrderFrozen(const COrderDetail& order) {
    FrozenAmounts frozen;
    frozen.margin = usableOrZero(order.m_dFrozenMargin);
    frozen.commission = usableOrZero(order.m_dFrozenCommission);
    return frozen;
}

// Picks the orders whose frozen figures are also handed to recalcAccountDetail as separate
// arguments, which it passes on to calcCreditAccountDetail for credit accounts.
bool opensLending(const COrderDetail& order) {
    return order.m_eEntrustType == ENTRUST_SLO && order.m_nOffsetFlag == OFFSET_OPEN;
}

// The value field of a stock-like position's class: share, bond, fund, standard bond, reverse
// repo, in that order; null when none applies.
double* classField(CAccountDetail& d, const std::string& market, const std::string& code) {
    // The pointer leads into the record itself, so applyPositionChange can add to the field in
    // place. The first match wins, so the order of the tests decides for a code that fits several.
    // Standard bonds and reverse repos share one field.
    if (isStockCode(market, code)) return &d.m_dStockValue;
    if (isBondCode(market, code)) return &d.m_dBondValue;
    if (isEtfCode(market, code) || isListedFundCode(market, code)) return &d.m_dFundValue;
    if (isStandardBondCode(market, code)) return &d.m_dRepoValue;
    if (isReverseRepoCode(market, code)) return &d.m_dRepoValue;
    return nullptr;
}

// Kept walks of the store's FundsSums.
enum { MEMO_COMMISSION, MEMO_FROZEN, MEMO_FUTURES, MEMO_FUTURES_HOLDINGS };

// The deals' volumes by the order they name, for the orders' frozen walk: one array of the
// deals by the hash of their order's text, taken from the store's deal sequence (during the
// commission walk when both walks run). An order finds its deals by a search of that array, not
// by a look-up through the deal index, whose buckets, nodes and records lie a cache miss apart
// each. Answers as CAccountData::getUnRevDealVolume.
class DealVolumes {
public:
    // The entry keeps a bare pointer, so the deals must stay in the store for as long as this
    // object is used. A deal that names no order is left out, as no order could find it.
    void note(const CDealDetail& deal) {
        if (!deal.m_strOrderSysID.empty()) m_entries.push_back(Entry{hashOf(deal.m_strOrderSysID), &deal});
    }
    void noteAll(const std::vector<IDataPtr>& deals) {
        m_entries.reserve(deals.size());
        for (std::size_t i = 0; i < deals.size(); ++i) {
            prefetchAhead<CDealDetail>(deals, i);
            if (const CDealDetail* deal = dynamic_cast<const CDealDetail*>(deals[i].get())) note(*deal);
        }
    }
    // Once every deal is noted, before the first question.
    void sort() {
        // Ordered by hash alone, which is enough for the binary search to find the run of equal
        // hashes; the texts are compared later.
        std::sort(m_entries.begin(), m_entries.end(),
                  [](const Entry& a, const Entry& b) { return a.hash < b.hash; });
    }

    // Traded volume that the deals do not cover yet: an order with 500 traded and deals of 200 and
    // 100 gives 200. When deals run ahead of the order the answer is negative, which lowers the
    // volume the caller counts as frozen: 200 traded against deals of 300 gives -100. sort() must
    // have run before.
    int unreported(const COrderDetail& order) const {
        if (order.m_strOrderSysID.empty() || order.m_nVolumeTraded <= 0) return 0;
        const std::size_t hash = hashOf(order.m_strOrderSysID);
        auto at = std::lower_bound(m_entries.begin(), m_entries.end(), hash,
                                   [](const Entry& e, std::size_t h) { return e.hash < h; });
        int reported = 0;
        // Equal hashes do not prove equal texts, and two markets may use the same order number, so
        // both the text and the market are checked for each entry of the run.
        for (; at != m_entries.end() && at->hash == hash; ++at)
            if (at->deal->m_strOrderSysID == order.m_strOrderSysID &&
                isSameMarket(at->deal->m_strExchangeID, order.m_strExchangeID))
                reported += at->deal->m_nVolume;
        return order.m_nVolumeTraded - reported;
    }

private:
    struct Entry {
        std::size_t hash;
        const CDealDetail* deal;
    };
    static std::size_t hashOf(const std::string& text) { return std::hash<std::string>()(text); }
    std::vector<Entry> m_entries;
};

// A futures account's frozen and current margin, frozen commission and declaration fee from
// all its orders and positions; `loss` gets the (non-positive) losses of the positions. The four
// walks are kept until an order, fee or other record they read changes, or a holding changes
// what they read of it (its shape); the losses move with every quote and come from the sums.
void futuresFundsFigures(const boost::shared_ptr<CAccountData>& account, CAccountDetail& d, double& loss) {
    double figures[FundsSums::WIDTH];
    const std::set<std::string>* paired = nullptr;
    // Fills the sums over single holdings and points paired at the keys of the combination legs;
    // that pointer is followed further down, so it must be set here.
    positionTotals(*account, figures, &paired);
    FundsSums& sums = account->fundsSums();
    FundsSums::Memo& memo = sums.memo(MEMO_FUTURES);
    // The address of the account's info record serves as context, both when a walk is recorded and
    // when it is checked, so a walk recorded under another info record is not taken for a current
    // one.
    const uint64_t context = reinterpret_cast<uintptr_t>(account->getAccountInfo().get());
    if (sums.current(memo, true, context)) {
        // Slots 0 to 3 hold frozen margin, current margin, frozen commission and declaration fee.
        // The other branch fills them in the same order, and the two must stay in step.
        d.m_dFrozenMargin = memo.values[0];
        d.m_dCurrMargin = memo.values[1];
        d.m_dFrozenCommission = memo.values[2];
        d.m_dSubscribFee = memo.values[3];
    } else {
        // Built aside and copied over the kept one after the walk, so an exception on the way
        // leaves the old one in place.
        FundsSums::Memo made;
        sums.record(made, true, context);
        // Orders whose reported numbers cannot enter a figure are left out of every sum. A copy:
        // a spread order's margin set in the walk files the order again.
        std::vector<IDataPtr> orders = account->getRecordSequence(COrderDetail::TYPE_ID);
        orders.erase(std::remove_if(orders.begin(), orders.end(),
                                    [](const IDataPtr& record) {
                                        const COrderDetail* o = dynamic_cast<const COrderDetail*>(record.get());
                                        return o && unusableOrderNumber(*o);
                                    }),
                     orders.end());
        // The positions' part of the margin walk is kept while no holding's shape moves: a
        // whole-type change that moved none walks the orders and fees alone.
        FundsSums::Memo& held = sums.memo(MEMO_FUTURES_HOLDINGS);
        std::shared_ptr<const FundsSums::Kept> holdings;
        // Stays empty when the kept part is out of date; the walk below may then put a new one
        // into the same pointer.
        if (sums.currentShapes(held, context)) holdings = held.kept;
        // Remembered so that the test after the walk can tell whether calcFuturesFunds put a
        // different object into holdings.
        const std::shared_ptr<const FundsSums::Kept> before = holdings;
        DataHelper::FuturesFunds funds;
        DataHelper::calcFuturesFunds(account, account->getRecordSequence(CPositionDetail::TYPE_ID), orders,
                                     FUTURES_MARGIN_MODE, holdings, funds);
        // The kept part is rewritten when the walk replaced it or gave none; a part that was
        // merely reused keeps its old entry.
        if (!holdings || holdings != before) {
            FundsSums::Memo part;
            sums.record(part, true, context);
            // With no part to keep, the entry is marked invalid, so that a later call does not
            // take an empty pointer for a kept result.
            part.valid = part.valid && holdings;
            part.kept = holdings;
            held = part;
        }
        d.m_dFrozenMargin = funds.frozenMargin;
        d.m_dCurrMargin = funds.currentMargin;
        d.m_dFrozenCommission = funds.frozenCommission;
        d.m_dSubscribFee = funds.subscribFee;
        made.values[0] = d.m_dFrozenMargin;
        made.values[1] = d.m_dCurrMargin;
        made.values[2] = d.m_dFrozenCommission;
        made.values[3] = d.m_dSubscribFee;
        memo = made;
    }
    // The losses of single holdings are summed; combination legs pair with their other leg
    // (walked: their joint loss counts once).
    std::vector<IDataPtr> legs;
    // A key whose position is no longer in the store is skipped.
    for (const std::string& key : *paired)
        if (IDataPtr leg = account->getData(CPositionDetail::TYPE_ID, key)) legs.push_back(leg);
    double legLoss = 0.0;
    DataHelper::calcProfitLoss(account, legs, 0.0, legLoss);
    // Both parts are zero or below: -300 from single holdings and -50 from the legs make -350.
    loss = figures[P_LOSS] + legLoss;
}

// A present state whose own margin or close profit is unset makes that contribution unset
// (DBL_MAX), so a change with an unset figure on either side leaves the total alone; an absent
// state, or one that does not count, still contributes zeros.
void markUnsetSources(double& margin, double& closeProfit, const CPositionDetailPtr& p) {
    // calcSinglePosition leaves an unset figure at the caller's 0. If a margin of 500 turned
    // unset, the difference would wrongly take 500 off the total; the marker set here makes
    // applyPositionChange leave that total alone.
    if (!p || p->m_nDirection < 1) return;
    if (!isSet(p->m_dCloseProfit)) closeProfit = INVALID_DOUBLE;
    // The same conditions under which calcSinglePosition reads the margin field. Stock-like
    // holdings use their cost instead, and an empty holding has no margin, so neither is marked.
    const bool countsMargin =
        p->m_accountInfo && p->m_nVolume > 0 && !isStockLikeBroker(brokerTypeOf(p->m_accountInfo));
    if (countsMargin && !isSet(p->m_dMargin)) margin = INVALID_DOUBLE;
}

// Margin relieved by a combination leg against its other leg, for the volume both cover.
double legRelief(const CPositionDetail& leg, const CPositionDetail& other) {
    // Each leg's margin is scaled to the common volume and the smaller one is relieved. With 10
    // lots at 5000 against 4 lots at 2400, the common volume is 4, the shares are 2000 and 2400,
    // and the relief is 2000. The test for empty legs also keeps the divisions from failing.
    if (leg.m_nVolume <= 0 || other.m_nVolume <= 0) return 0.0;
    const int v = std::min(leg.m_nVolume, other.m_nVolume);
    return std::min(leg.m_dMargin * v / leg.m_nVolume, other.m_dMargin * v / other.m_nVolume);
}

// The balance: position profit, previous balance, close profit, money in and out, repo; only
// futures balances are reduced by the day's commission.
// A figure the broker left unset (or pushed broken) enters no sum.
double part(double v) { return usableOrZero(v); }

double calcBalance(const CAccountDetail& d, double preBalance) {
    double balance = part(d.m_dPositionProfit) + part(preBalance) + part(d.m_dCloseProfit) - part(d.m_dCommission) +
                     part(d.m_dDeposit) - part(d.m_dWithdraw) - part(d.m_dPreCredit) - part(d.m_dPreMortgage) +
                     part(d.m_dRepurchaseBalance);
    // The sum above takes the commission off for all kinds, and this puts it back. With 10000
    // before, 300 of profits and a commission of 30, a futures account stands at 10270 and the
    // others at 10300.
    if (brokerTypeOf(d.m_accountInfo) != BROKER_TYPE_FUTURE) balance += part(d.m_dCommission);
    return balance;
}

double calcAvailable(const CAccountDetail& d, double dynamicMoney, const CCalcInfoPtr& rules, double a, double b) {
    // Starts from the balance and takes off what is bound: margin in use, frozen margin and frozen
    // commission. Credit is added. An unset figure counts as 0 instead of spoiling the result.
    double v = part(dynamicMoney) - part(d.m_dCurrMargin) - part(d.m_dFrozenMargin) - part(d.m_dFrozenCommission) +
               part(d.m_dCredit);
    // Outside futures the balance contains position profit that is not cash to spend, so it comes
    // off again together with the asset balance.
    if (brokerTypeOf(d.m_accountInfo) != BROKER_TYPE_FUTURE)
        v = v - part(d.m_dAssetBalance) - part(d.m_dPositionProfit);
    a = part(a);
    b = part(b);
    if (rules) {
        // Under this rule closed profit, which is part of the balance, is not available.
        if (rules->m_eCloseProfitRule == '2') v -= part(d.m_dCloseProfit);
        // Picks which of the two amounts leaves the available money. recalcAccountDetail passes
        // 0.0 as a and the position losses as b; since a loss is negative, taking off -200 raises
        // the result by 200. Other rule values change nothing, and accounts without rules skip
        // this step.
        switch (rules->m_eProfitRule) {
            case '2':
                v -= a;
                break;
            case '3':
                v -= b;
                break;
            case '4':
                v -= a;
                v -= b;
                break;
            default:
                break;
        }
    }
    // A negative result is logged and still returned as it is; it is not raised to 0.
    if (v < 0)
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_DEBUG,
                  "calcAvailable<0 %s,dDynamicMoney %.2f ret %.2f m_dAssetBalance %.2f m_dCurrMargin %.2f "
                  "m_dFrozenMargin %.2f m_dPositionProfit %.2f m_dFrozenCommission %.2f m_dCredit  %.2f",
                  d.m_accountInfo ? d.m_accountInfo->getKey().c_str() : "", dynamicMoney, v, d.m_dAssetBalance,
                  d.m_dCurrMargin, d.m_dFrozenMargin, d.m_dPositionProfit, d.m_dFrozenCommission, d.m_dCredit);
    return v;
}

}  // namespace

namespace calc {

// Copies under the record's own lock, so another holder of that lock cannot change the figures
// halfway. An empty pointer gives an empty pointer.
CAccountDetailPtr copyOf(const CAccountDetailPtr& detail) {
    if (!detail) return CAccountDetailPtr();
    IData::Lock recordLock(detail);
    return boost::dynamic_pointer_cast<CAccountDetail>(detail->copy());
}

// Accrued interest that turns a bond's quoted price into its full price. It is 0.0 for other
// securities and where the fee record carries no contract detail.
double bondInterest(const COrderDetail& order, const CInstrumentFeePtr& fee) {
    if (!fee || !fee->m_instrumentDetail || !isBondCode(order.m_strExchangeID, order.m_strInstrumentID)) return 0.0;
    return fee->m_instrumentDetail->m_dAccruedInterest;
}

// Prices the freeze of any given volume by the order's kind: stock rate, Stock Connect rate or
// futures fee. Callers pass the whole order to freeze, the rest or a deal's volume to release, so
// freeze and release share one formula. The fee must not be null. When the rate a kind needs is
// missing, the amounts stay at zero and a log line is written.
FrozenAmounts frozenOfVolume(const CAccountDataPtr& account, const COrderDetail& order, const CInstrumentFeePtr& fee,
                             int volume, bool fullPriceHgt, const char* function, const char* hgtMissingText,
                             const std::string* futuresCode, const double* futuresPrice) {
    FrozenAmounts out;
    const int kind = brokerTypeOf(order.m_accountInfo);
    const double price = order.m_dLimitPrice;
    const EOffset_Flag_Type offset = static_cast<EOffset_Flag_Type>(order.m_nOffsetFlag);
    const EBrokerPriceType priceType = static_cast<EBrokerPriceType>(order.m_eBrokerPriceType);
    if (isStockFundsBroker(kind) || kind == BROKER_TYPE_HGT) {
        const CAccountCalcInfoPtr flags = account->getAccountCalcInfo();
        // fullPriceHgt matters for Stock Connect accounts alone; the other kinds here may use the
        // full price whatever the caller passes.
        const bool fullPrice = kind != BROKER_TYPE_HGT || fullPriceHgt;
        const double interest = bondInterest(order, fee);
        // Margin and commission have separate flags. A bond at 100.5 with 1.5 of interest freezes
        // margin on 102 when the margin flag is set and on 100.5 when it is not.
        const double marginPrice = fullPrice && flags && flags->m_bFullPriceMargin ? price + interest : price;
        const double commissionPrice = fullPrice && flags && flags->m_bFullPriceCommission ? price + interest : price;
        if (kind != BROKER_TYPE_HGT) {
            if (!fee->m_stkRate) {
                CALC_CONLOG("%s, ptrFee->m_stkRate is NULL", function);
                return out;
            }
            out.margin = COrderDetailHelper::calcFrozenMargin(volume, fee->m_stkRate, marginPrice, offset, priceType,
                                                              order.m_strExchangeID, order.m_strInstrumentID,
                                                              static_cast<EEntrustTypes>(order.m_eEntrustType));
            out.commission = COrderDetailHelper::calcFrozenCommission(volume, fee->m_stkRate, commissionPrice, offset,
                                                                      priceType, order.m_strExchangeID,
                                                                      order.m_strInstrumentID);
            return out;
        }
        if (!fee->m_hgtRate) {
            CALC_CONLOG(hgtMissingText, function);
            return out;
        }
        // Both Stock Connect figures also take the order's exchange rate, unlike the stock ones
        // above.
        out.margin = COrderDetailHelper::calcFrozenMargin(volume, fee->m_hgtRate, marginPrice, offset, priceType,
                                                          order.m_strExchangeID, order.m_strInstrumentID,
                                                          static_cast<EEntrustTypes>(order.m_eEntrustType),
                                                          order.m_dExchangeRate);
        out.commission = COrderDetailHelper::calcFrozenCommission(volume, fee->m_hgtRate, commissionPrice, offset,
                                                                  priceType, order.m_strExchangeID,
                                                                  order.m_strInstrumentID, order.m_dExchangeRate);
        return out;
    }
    // Margin uses the order's own limit price. The optional code and price replace the order's for
    // the commission alone, which calcAccountDetailByDeal needs for arbitrage orders.
    COrderDetailHelper::calcFrozenMargin(fee, order.m_nOffsetFlag, order.m_nDirection, order.m_nHedgeFlag, price,
                                         volume, out.margin);
    CInstrumentFeeHelper::calcCommission(account, order.m_strExchangeID,
                                         futuresCode ? *futuresCode : order.m_strInstrumentID, order.m_nDirection,
                                         order.m_nOffsetFlag, order.m_nHedgeFlag, futuresPrice ? *futuresPrice : price,
                                         volume, out.commission);
    return out;
}

}  // namespace calc

// --- the recalculation ---

void Calculator::recalcAccountDetail(AccountPtr account, CAccountDetailPtr detail, double lendingFrozen,
                                     double lendingCommission) {
    calc::EntryCheck entryCheck(account, __PRETTY_FUNCTION__);
    if (!account || !detail) return;
    CAccountInfoPtr info = account->getAccountInfo();
    double loss = 0.0;
    // Runs first, since it writes the margins, commission and fee that the steps below read. Other
    // account kinds keep these as running totals, changed by the callers before they get here.
    if (brokerTypeOf(info) == BROKER_TYPE_FUTURE) futuresFundsFigures(account, *detail, loss);
    CAccountDetail& d = *detail;
    // The steps depend on each other in this order: the balance feeds the available money and the
    // risk, and the credit or assured-asset step at the end uses the balance too.
    d.m_dFrozenCash = part(d.m_dFrozenCommission) + part(d.m_dFrozenMargin);
    d.m_dBalance = calcBalance(d, d.m_dPreBalance);
    CCalcInfoPtr rules;
    // Profit rules apply to futures accounts; for the others rules stays empty and calcAvailable
    // skips them.
    if (brokerTypeOf(d.m_accountInfo) == BROKER_TYPE_FUTURE) rules = account->getCalcInfo();
    d.m_dAvailable = calcAvailable(d, d.m_dBalance, rules, 0.0, loss);
    // Risk is margin over balance: 3000 against 10000 gives 0.3. A balance of about zero or an
    // unusable margin makes it unset, not infinite.
    if (std::fabs(d.m_dBalance) > PRICE_TOLERANCE && isUsableAmount(d.m_dCurrMargin)) {
        d.m_dRisk = d.m_dCurrMargin / d.m_dBalance;
    } else {
        d.m_dRisk = INVALID_DOUBLE;
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_ERROR, "[risk] risk is invalid data %s m_dBalance %d",
                  d.m_accountInfo ? d.m_accountInfo->getKey().c_str() : "", truncToInt32(d.m_dBalance));
    }
    d.m_dRiskDegree = d.m_dRisk;
    // Credit accounts go on to their own calculation with the lending amounts, which are changes
    // when one order or deal is handled and whole sums in the rebuild. For the rest the assured
    // asset is the balance less debt and repo: 10000 less 2000 and 500 is 7500.
    if (brokerTypeOf(d.m_accountInfo) == BROKER_TYPE_CREDIT)
        calcCreditAccountDetail(account, detail, lendingFrozen, lendingCommission);
    else
        d.m_dAssureAsset = d.m_dBalance - part(d.m_dTotalDebt) - part(d.m_dRepurchaseBalance);
    if (info)
        YV_DBGLOG(DBG_RECALC,
                  boost::format("Calculator::recalcAccountDetail : %1% frozened Margin %2% used %3% balance %4% "
                                "available %5%") %
                      accountDisplayID(info) % d.m_dFrozenMargin % d.m_dCurrMargin % d.m_dBalance % d.m_dAvailable);
    YV_LOG_DEBUG(boost::format("Calculator::recalcAccountDetail : %1%") % d.toString());
}

// --- by order ---

void Calculator::calcAccountDetailByOrder(AccountPtr account, COrderDetailPtr order, COrderDetailPtr previous) {
    // Keeps the frozen totals in step with one order. The first sight of an order freezes its
    // whole volume, deals release their part through calcAccountDetailByDeal, and the change to a
    // final state releases the rest. For 1000 ordered and 400 traded before a cancel, 1000 is
    // frozen, the deals release 400 and releaseRemainder 600.
    calc::EntryCheck entryCheck(account, __PRETTY_FUNCTION__);
    if (!order || !account) return;
    // The caller must already hold the account's lock; it is not taken here.
    account->assertHeld();
    CAccountDetailPtr detail = account->getAccountDetail();
    if (!detail) return;
    CALC_CONLOG("%s, %s", FN_BY_ORDER, order->toString().c_str());
    const bool completed = orderCompleted(*order);
    if (previous) {
        // For an order seen before, the one change that matters is from working to final. Updates
        // while it works change nothing here, and a second final report must not release twice.
        if (!completed || orderCompleted(*previous)) return;
        releaseRemainder(account, detail, order);
        return;
    }
    // Seen first when already final and without a trade, the order binds no funds, so there is
    // nothing to freeze or release.
    if (completed && order->m_nVolumeTraded <= 0) return;
    CInstrumentFeePtr fee = account->getInstrumentFee(order->m_strExchangeID, order->m_strInstrumentID);
    if (!fee) {
        CALC_CONLOG("%s, no need calc %s", FN_BY_ORDER, detail->toString().c_str());
        return;
    }
    const int kind = brokerTypeOf(order->m_accountInfo);
    FrozenAmounts frozen;
    if (kind == BROKER_TYPE_STOCK_OPTION) {
        frozen = optionOrderFrozen(*order);
    } else {
        frozen = frozenOfVolume(account, *order, fee, order->m_nVolumeTotalOriginal, false, FN_BY_ORDER,
                                HGT_RATE_MISSING);
    }
    // Futures accounts are left out because recalcAccountDetail sums their frozen figures again
    // from all orders and would overwrite an addition made here.
    if (kind != BROKER_TYPE_FUTURE) {
        detail->m_dFrozenMargin += frozen.margin;
        detail->m_dFrozenCommission += frozen.commission;
    }
    // Kept for the log line below, to show the available money before and after.
    const double rawAvailable = detail->m_dAvailable;
    if (opensLending(*order))
        recalcAccountDetail(account, detail, frozen.margin, frozen.commission);
    else
        recalcAccountDetail(account, detail, 0.0, 0.0);
    CALC_CONLOG("account:%s, first orderSysId: %s, frozenMargin:%f, fronzenCommission:%f, rawAvailable:%f, "
                "retAvailable:%f",
                accountDisplayID(detail->m_accountInfo).c_str(), order->m_strOrderSysID.c_str(), frozen.margin,
                frozen.commission, rawAvailable, detail->m_dAvailable);
    // Seen for the first time already final: what it did not trade is released at once, as if
    // it had been seen working first.
    if (completed) releaseRemainder(account, detail, order);
}

// Gives back what an order that has become final did not trade. The traded part is not touched
// here, because calcAccountDetailByDeal releases it deal by deal.
void Calculator::releaseRemainder(const AccountPtr& account, const CAccountDetailPtr& detail,
                                  const COrderDetailPtr& order) {
    CInstrumentFeePtr fee = account->getInstrumentFee(order->m_strExchangeID, order->m_strInstrumentID);
    if (!fee) {
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_DEBUG, "%s, 3 %s", FN_BY_ORDER, detail->toString().c_str());
        return;
    }
    const int remainder = order->m_nVolumeTotalOriginal - order->m_nVolumeTraded;
    // A fully traded order has nothing to give back. A futures product with a declaration fee
    // still needs the recalculation, since that fee is summed from the orders.
    if (remainder <= 0) {
        if (isFutureMarket(order->m_strExchangeID) &&
            !isZero(ConfigCollector::instance()->getSubFee(order->m_strProductId)))
            recalcAccountDetail(account, detail, 0.0, 0.0);
        return;
    }
    const int kind = brokerTypeOf(order->m_accountInfo);
    FrozenAmounts frozen;
    if (kind == BROKER_TYPE_STOCK_OPTION) {
        if (order->m_nDirection == ENTRUST_BUY) {
            // An unset price or multiple would give back a figure the order never froze.
            const int multiple = fee->m_instrumentDetail ? fee->m_instrumentDetail->m_nVolumeMultiple : 0;
            // A buyer's freeze is price times multiple times volume: 0.5 with a multiple of 10000
            // and 3 contracts left gives 15000. The cast keeps the product of the two integers
            // from overflowing.
            if (isPriceUsable(order->m_dLimitPrice) && multiple > 0 && multiple != INVALID_INT)
                frozen.margin = order->m_dLimitPrice * (static_cast<double>(multiple) * remainder);
        } else {
            // The other direction is margined by its side flag, worked out from direction, covered
            // flag and offset.
            const ESideFlag side = DataHelper::getSideFlag(kind, static_cast<EEntrustBS>(order->m_nDirection),
                                                           static_cast<ECoveredFlag>(order->m_eCoveredFlag),
                                                           static_cast<EOffset_Flag_Type>(order->m_nOffsetFlag));
            StockOptionFeeDataHelper::calcMargin(frozen.margin, fee, side, remainder);
        }
        frozen.commission = StockOptionFeeDataHelper::getUnitFee(fee) * order->m_nVolumeTotal;
    } else {
        frozen = frozenOfVolume(account, *order, fee, remainder, true, FN_BY_ORDER, HGT_RATE_MISSING);
    }
    // The reverse of the freeze in calcAccountDetailByOrder, with futures left out for the same
    // reason.
    if (kind != BROKER_TYPE_FUTURE) {
        detail->m_dFrozenMargin -= frozen.margin;
        detail->m_dFrozenCommission -= frozen.commission;
    }
    CALC_CONLOG("%s, 2 %s", FN_BY_ORDER, detail->toString().c_str());
    // Negative, because a release lowers the lending amounts that the freeze passed as positive.
    if (opensLending(*order))
        recalcAccountDetail(account, detail, -frozen.margin, -frozen.commission);
    else
        recalcAccountDetail(account, detail, 0.0, 0.0);
    CALC_CONLOG("%s, 4 %s", FN_BY_ORDER, detail->toString().c_str());
}

// --- by deal ---

CAccountDetailPtr Calculator::calcAccountDetailByDeal(AccountPtr account, CDealDetailPtr deal,
                                                      const CInstrumentFeePtr& dealFee) {
    // Books one deal: adds its commission, releases the frozen amounts it used up and counts
    // reverse repo money, then recalculates the totals. It returns the account's own updated
    // record, or an empty pointer when there is no deal, account, funds record or commission.
    calc::EntryCheck entryCheck(account, __PRETTY_FUNCTION__);
    if (!deal || !account) return CAccountDetailPtr();
    // Read once, so that all log lines of this call agree.
    const bool conLog = calc::consoleLogOn();
    CALC_CONLOG_IF(conLog, "%s, %s", FN_BY_DEAL, deal->toString().c_str());
    // An unset commission ends the call before a figure has been changed.
    if (deal->m_dComssion == INVALID_DOUBLE) return CAccountDetailPtr();
    CAccountDetailPtr detail = account->getAccountDetail();
    if (!detail) return detail;
    if (brokerTypeOf(detail->m_accountInfo) == BROKER_TYPE_HGT) {
        // Must come first, because it supplies the exchange rate read in the next line. A
        // commission of 50 at a rate of 0.5 adds 25.
        CDealDetailHelper::getDealRate(deal);
        detail->m_dCommission += deal->m_dComssion * deal->m_dExchangeRate;
    } else {
        detail->m_dCommission += deal->m_dComssion;
    }
    double lendingFrozen = 0.0, lendingCommission = 0.0;
    COrderDetailPtr order = account->getOrderById(deal->m_strOrderSysID);
    CInstrumentFeePtr fee;
    // The caller's fee saves a look-up but belongs to the deal's contract. An order under another
    // code, such as an arbitrage order whose deal names a single leg, needs the fee of its own
    // contract.
    if (order && dealFee && order->m_strInstrumentID == deal->m_strInstrumentID &&
        order->m_strExchangeID == deal->m_strExchangeID)
        fee = dealFee;
    else if (order)
        fee = account->getInstrumentFee(order->m_strExchangeID, order->m_strInstrumentID);
    if (order && fee) {
        const int kind = brokerTypeOf(order->m_accountInfo);
        FrozenAmounts released;
        if (kind == BROKER_TYPE_STOCK_OPTION) {
            released = optionOrderFrozen(*order);
        } else if (DataHelper::isArbitrage(order->m_strInstrumentID)) {
            // For an arbitrage order the commission is worked out on the deal's own contract at
            // that contract's upper limit price, while the margin still follows the order. The
            // price is 0.0 without a contract detail.
            const double upper = fee->m_instrumentDetail ? fee->m_instrumentDetail->m_dUpStopPrice : 0.0;
            released = frozenOfVolume(account, *order, fee, deal->m_nVolume, true, FN_BY_DEAL, HGT_RATE_MISSING,
                                      &deal->m_strInstrumentID, &upper);
        } else {
            released = frozenOfVolume(account, *order, fee, deal->m_nVolume, true, FN_BY_DEAL, HGT_RATE_MISSING);
        }
        if (kind != BROKER_TYPE_FUTURE) {
            detail->m_dFrozenMargin -= released.margin;
            detail->m_dFrozenCommission -= released.commission;
        }
        // A deal uses up part of the freeze, so credit accounts get the lending change as negative
        // amounts.
        if (opensLending(*order)) {
            lendingFrozen = -released.margin;
            lendingCommission = -released.commission;
        }
        CALC_CONLOG_IF(conLog, "by deal account:%s, first orderSysId: %s, freeMargin:%f, freeCommission:%f",
                    accountDisplayID(deal->m_accountInfo).c_str(), deal->m_strOrderSysID.c_str(), released.margin,
                    released.commission);
    }
    const bool reverseRepo = isReverseRepoCode(deal->m_strExchangeID, deal->m_strInstrumentID);
    if (reverseRepo && deal->m_nOffsetFlag == OFFSET_OPEN) {
        CAccountInfoPtr info = account->getAccountInfo();
        if (info && ConfigCollector::instance()->isNeedCalcDebtPts(info->m_nPlatformId)) {
            // On these platforms the account keeps its own running sum of the deals, and the
            // record's figure is replaced by it. Elsewhere the amount is added to whatever the
            // record holds.
            account->m_dRepurchaseByDeals += deal->m_dTradeAmount;
            detail->m_dRepurchaseBalance = account->m_dRepurchaseByDeals;
        } else {
            detail->m_dRepurchaseBalance += deal->m_dTradeAmount;
        }
    }
    CALC_CONLOG_IF(conLog, "%s, raw %s", FN_BY_DEAL, detail->toString().c_str());
    if (reverseRepo)
        YV_DBGLOG(DBG_PLEDGE, boost::format("Calculator::calcAccountDetailByDeal 1: %1% ") % detail->toString());
    recalcAccountDetail(account, detail, lendingFrozen, lendingCommission);
    if (reverseRepo)
        YV_DBGLOG(DBG_PLEDGE, boost::format("Calculator::calcAccountDetailByDeal 2: %1% ") % detail->toString());
    CALC_CONLOG_IF(conLog, "%s, ret %s", FN_BY_DEAL, detail->toString().c_str());
    return detail;
}

// --- by position ---

// A holding's figure counts only when set and finite: a holding valued without its contract
// unit can carry an overflowed figure, which would make the account's totals infinite.
static bool entersFigure(double v) { return isUsableAmount(v); }

// Writes an output only when the holding has a usable figure for it, so the caller must set all
// four to a starting value. Direction below 1 counts as no holding.
void Calculator::calcSinglePosition(double& profit, double& value, double& margin, double& closeProfit,
                                    CPositionDetailPtr position) {
    if (!position || position->m_nDirection < 1) return;
    const CPositionDetail& p = *position;
    const int kind = brokerTypeOf(p.m_accountInfo);
    const bool stockLike = isStockLikeBroker(kind);
    // Stock-like holdings count even at volume 0; others need a positive volume for profit, value
    // and margin.
    if (p.m_accountInfo && (p.m_nVolume > 0 || stockLike)) {
        if (entersFigure(p.m_dPositionProfit)) profit = getProfit(p.m_dPositionProfit, CCalcInfoPtr());
        if (entersFigure(p.m_dInstrumentValue)) value = p.m_dInstrumentValue;
        // Shares have no margin, so their cost takes its place, provided that price, cost and
        // volume are all really set.
        if (stockLike) {
            if (entersFigure(p.m_dOpenPrice) && entersFigure(p.m_dPositionCost) && p.m_nVolume != INT_MAX)
                margin = p.m_dPositionCost;
        } else if (entersFigure(p.m_dMargin)) {
            margin = p.m_dMargin;
        }
    }
    // Outside the volume test on purpose of the totals: a holding closed down to 0 still carries
    // the profit it has realised.
    if (entersFigure(p.m_dCloseProfit)) closeProfit = p.m_dCloseProfit;
}

// Moves the totals by the difference between two states of one holding, without a walk over the
// rest. A value going from 1000 to 1200 adds 200; a new holding compares with zeros, and a removed
// one takes its old figures off.
void Calculator::applyPositionChange(CAccountDetail& d, const PositionFigures& before, const PositionFigures& after,
                                     CPositionDetail& reference) {
    d.m_dPositionProfit += after.profit - before.profit;
    const double dv = after.value - before.value;
    d.m_dInstrumentValue += dv;
    const int kind = brokerTypeOf(reference.m_accountInfo);
    if (isStockFundsBroker(kind)) {
        // A security that fits no class moves the total value alone.
        if (double* field = classField(d, reference.m_strExchangeID, reference.m_strInstrumentID)) *field += dv;
    } else if (kind == BROKER_TYPE_HGT) {
        if (isHgtMarket(reference.m_strExchangeID)) {
            d.m_dStockValue += dv;
            // Supplies the rate used in the next line. The rated value is the account's whole
            // instrument value at this holding's rate, not a sum of separately rated changes.
            CPositionDetailHelper::getPositionRate(reference);
            d.m_dRateInstrumentValue = d.m_dInstrumentValue * reference.m_dExchangeRate;
        }
    } else if (kind != BROKER_TYPE_STOCK_OPTION) {
        // Short value counts against the net: when it rises from 500 to 700, the short total gains
        // 200 and the net loses 200.
        if (reference.m_nDirection == ENTRUST_BUY) {
            d.m_dLongValue += dv;
            d.m_dNetValue += dv;
        } else {
            d.m_dShortValue += dv;
            d.m_dNetValue -= dv;
        }
    }
    // Both sides must be set, or the difference would carry the marker for an unset figure into
    // the total.
    if (isSet(after.margin) && isSet(before.margin)) d.m_dCurrMargin += after.margin - before.margin;
    if (isSet(after.closeProfit) && isSet(before.closeProfit)) d.m_dCloseProfit += after.closeProfit - before.closeProfit;
}

void Calculator::calcAccountDetailByPosition(const AccountPtr& account, const CPositionDetailPtr& position,
                                             const CPositionDetailPtr& previous) {
    calc::EntryCheck entryCheck(account, __PRETTY_FUNCTION__);
    if (!account || (!position && !previous)) return;
    CAccountDetailPtr detail = getAccountDetail(account);
    if (!detail) return;
    PositionFigures before, after;
    calcSinglePosition(after.profit, after.value, after.margin, after.closeProfit, position);
    calcSinglePosition(before.profit, before.value, before.margin, before.closeProfit, previous);
    markUnsetSources(after.margin, after.closeProfit, position);
    markUnsetSources(before.margin, before.closeProfit, previous);
    // After a removal the old state tells the kind, market and direction; at least one of the two
    // exists, as checked above.
    CPositionDetail& reference = position ? *position : *previous;
    applyPositionChange(*detail, before, after, reference);
    const int kind = brokerTypeOf(reference.m_accountInfo);
    if (!isStockLikeBroker(kind) && kind != BROKER_TYPE_STOCK_OPTION) {
        if (!previous) {
            if (position->m_ePositionType == FUTURE_TRADE_COMBINATION)
                if (CPositionDetailPtr other = CPositionDetailHelper::getCombineRefPosition(*position, account))
                    detail->m_dCurrMargin -= legRelief(*position, *other);
        } else if (previous->m_ePositionType == FUTURE_TRADE_COMBINATION) {
            // The old relief is put back before the new one is taken off: with 2000 before and
            // 1500 now the margin rises by 500. When the leg is gone, just the old relief returns,
            // to match its margin leaving the total.
            if (CPositionDetailPtr other = CPositionDetailHelper::getCombineRefPosition(*previous, account)) {
                detail->m_dCurrMargin += legRelief(*previous, *other);
                if (position) detail->m_dCurrMargin -= legRelief(*position, *other);
            }
        }
    }
    // For a futures account this sums the current margin again from the records, which replaces
    // the running changes made above.
    recalcAccountDetail(account, detail, 0.0, 0.0);
}

void Calculator::calcAccountDetailByPositionDetail(AccountPtr account) {
    calc::EntryCheck entryCheck(account, __PRETTY_FUNCTION__);
    if (!account) return;
    // Held over the whole step, so that the reset totals and the sums that replace them come from
    // one state of the store.
    CAccountData::Lock lock(account);
    CAccountDetailPtr detail = getAccountDetail(account);
    if (!detail) return;
    CAccountDetail& d = *detail;
    const int accountKind = brokerTypeOf(account->getAccountInfo());
    // Starts from the base figure and not from the current one; otherwise each rebuild would add
    // the holdings' close profit again.
    d.m_dCloseProfit = d.m_dCloseProfitBase;
    d.m_dPositionProfit = d.m_dInstrumentValue = d.m_dStockValue = d.m_dBondValue = d.m_dFundValue = 0.0;
    d.m_dRepoValue = d.m_dLongValue = d.m_dShortValue = 0.0;
    // These kinds take their margin wholly from the sums below, so it starts from zero.
    if (isStockLikeBroker(accountKind) || accountKind == BROKER_TYPE_STOCK_OPTION) d.m_dCurrMargin = 0.0;
    // The store's sums of what each position adds, kept as positions change.
    double f[FundsSums::WIDTH];
    positionTotals(*account, f);
    d.m_dPositionProfit = f[P_PROFIT];
    d.m_dInstrumentValue = f[P_VALUE];
    d.m_dStockValue = f[P_STOCK];
    d.m_dBondValue = f[P_BOND];
    d.m_dFundValue = f[P_FUND];
    d.m_dRepoValue = f[P_REPO];
    d.m_dLongValue = f[P_LONG];
    d.m_dShortValue = f[P_SHORT];
    if (f[P_MARGIN] != 0.0) d.m_dCurrMargin += f[P_MARGIN];
    if (f[P_CLOSE] != 0.0) d.m_dCloseProfit += f[P_CLOSE];
    if (accountKind != BROKER_TYPE_HGT) return;
    // Stock Connect: the rate of the last holding of its market in key order values the sum of
    // the values as it stands there (the holdings up to it).
    FundsSums& sums = account->fundsSums();
    // Null when no holding has been marked; the rated value then keeps its old figure.
    const std::string* last = sums.lastMarked(CPositionDetail::TYPE_ID);
    if (!last) return;
    CPositionDetailPtr rated =
        boost::dynamic_pointer_cast<CPositionDetail>(account->getData(CPositionDetail::TYPE_ID, *last));
    if (rated)
        d.m_dRateInstrumentValue =
            sums.totalThrough(CPositionDetail::TYPE_ID, *last, P_VALUE) * rated->m_dExchangeRate;
}

// --- the rebuild ---

void Calculator::calcAccountDetail(AccountPtr account) {
    calc::EntryCheck entryCheck(account, __PRETTY_FUNCTION__);
    if (!account) return;
    // Taken here although the position step locks as well, so that positions, deals and orders are
    // all read in one state; the lock must allow the same thread to take it again.
    CAccountData::Lock lock(account);
    const bool compare = account->getPriceUpdateInterval() != CAccountData::PRICE_UPDATE_OFF;
    CAccountDetailPtr before;
    // A real copy is needed, because the record is changed in place and a second pointer to it
    // would show the new figures. It is made only when the comparison at the end will run.
    if (compare) before = copyOf(account->getAccountDetail());
    CAccountDetailPtr detail = getAccountDetail(account);
    if (!detail) return;
    // Positions come first, as the balance and the net value at the end rest on their totals.
    calcAccountDetailByPositionDetail(account);
    CAccountDetail& d = *detail;
    d.m_dFrozenMargin = d.m_dFrozenCommission = d.m_dNetValue = 0.0;

    FundsSums& sums = account->fundsSums();
    const bool hgt = brokerTypeOf(d.m_accountInfo) == BROKER_TYPE_HGT;
    // The orders' frozen amounts are kept the same way (below); the account's price flags are its own.
    const CAccountCalcInfoPtr flags = account->getAccountCalcInfo();
    // The record's address is mixed with its two price flags in the lowest bits, which alignment
    // leaves at zero in an address. Turning on a flag gives another context, so frozen amounts
    // worked out at the other price are not used again.
    const uint64_t flagsContext =
        flags ? (reinterpret_cast<uintptr_t>(flags.get()) ^ (flags->m_bFullPriceMargin ? 1u : 0u) ^
                 (flags->m_bFullPriceCommission ? 2u : 0u))
              : 0;
    FundsSums::Memo& orderMemo = sums.memo(MEMO_FROZEN);
    // Asked before the deals are walked, so that one pass can serve both the commission and the
    // orders' deal volumes.
    const bool ordersStale = !sums.current(orderMemo, false, flagsContext);
    DealVolumes dealVolumes;
    bool volumesNoted = false;
    // The deals' commission (kept until a record other than positions and contracts changes;
    // Stock Connect deals are rated afresh each time).
    FundsSums::Memo& dealMemo = sums.memo(MEMO_COMMISSION);
    if (hgt || !sums.current(dealMemo, false, 0)) {
        FundsSums::Memo made;
        sums.record(made, false, 0);
        // In key order, as the map holds them: the sum is the same to the bit.
        const std::vector<IDataPtr>& deals = account->getRecordSequence(CDealDetail::TYPE_ID);
        double sum = 0.0;
        for (std::size_t i = 0; i < deals.size(); ++i) {
            prefetchAhead<CDealDetail>(deals, i);
            CDealDetail* deal = dynamic_cast<CDealDetail*>(deals[i].get());
            // Noted before the tests below, so that deals with an unusable number or commission
            // still count as reported volume, just as in noteAll.
            if (deal && ordersStale) dealVolumes.note(*deal);
            if (!deal || unusableDealNumber(*deal)) continue;
            if (hgt) CDealDetailHelper::getDealRate(*deal);
            if (deal->m_dComssion == INVALID_DOUBLE) continue;
            sum += hgt ? deal->m_dExchangeRate * deal->m_dComssion : deal->m_dComssion;
        }
        // Slot 0 tells whether there are no deals at all, which a sum of zero could not show; slot
        // 1 is the sum.
        made.values[0] = deals.empty() ? 1.0 : 0.0;
        made.values[1] = sum;
        dealMemo = made;
        volumesNoted = ordersStale;
    }
    // Without deals the commission is zero. With deals it is only ever raised: a recorded 120
    // stays against a sum of 100 and becomes 130 when the sum is 130.
    if (dealMemo.values[0] != 0.0)
        d.m_dCommission = 0.0;
    else if (dealMemo.values[1] > d.m_dCommission)
        d.m_dCommission = dealMemo.values[1];

    // Frozen amounts of the orders.
    if (ordersStale) {
        FundsSums::Memo made;
        sums.record(made, false, flagsContext);
        double margin = 0.0, commission = 0.0, lendingMargin = 0.0, lendingCommissionSum = 0.0;
        // Skipped when the commission walk has just noted the deals; noting them twice would
        // double the reported volume.
        if (!volumesNoted) dealVolumes.noteAll(account->getRecordSequence(CDealDetail::TYPE_ID));
        // Must come after the last note and before the first question, since unreported() searches
        // by binary search.
        dealVolumes.sort();
        const std::vector<IDataPtr>& orders = account->getRecordSequence(COrderDetail::TYPE_ID);
        const CAccountInfoPtr info = account->getAccountInfo();
        // Fees kept by the order's place in the sequence, which spares a look-up for each order.
        std::vector<FundsSums::KeptFee>& fees = sums.keptFees(info ? info->keyText() : SharedKeyText());
        fees.resize(orders.size());
        for (std::size_t i = 0; i < orders.size(); ++i) {
            prefetchAhead<COrderDetail>(orders, i);
            const COrderDetail* order = dynamic_cast<const COrderDetail*>(orders[i].get());
            if (!order || unusableOrderNumber(*order)) continue;
            const bool completed = orderCompleted(*order);
            // Final without a trade, so nothing of it is frozen.
            if (completed && order->m_nVolumeTraded == 0) continue;
            FundsSums::KeptFee& kept = fees[i];
            // Places shift when orders come or go, so a kept fee is used only if market and code
            // still match. A fee that was not found stays empty and is looked up again next time.
            if (!kept.fee || kept.market != order->m_strExchangeID || kept.code != order->m_strInstrumentID) {
                kept.market = order->m_strExchangeID;
                kept.code = order->m_strInstrumentID;
                kept.fee = account->getInstrumentFee(order->m_strExchangeID, order->m_strInstrumentID);
            }
            const CInstrumentFeePtr fee = boost::static_pointer_cast<CInstrumentFee>(kept.fee);
            if (!fee) continue;
            // What is still frozen is the open volume plus trades whose deals have not arrived.
            // With 1000 ordered, 500 traded and deals for 300, that is 500 plus 200, or 700, the
            // same as freezing 1000 and releasing 300 by deal. For a final order the open volume
            // is not counted, which leaves 200.
            int volume = dealVolumes.unreported(*order);
            if (!completed) volume += order->m_nVolumeTotal;
            FrozenAmounts frozen;
            if (brokerTypeOf(order->m_accountInfo) == BROKER_TYPE_STOCK_OPTION) {
                frozen = optionOrderFrozen(*order);
            } else {
                frozen = frozenOfVolume(account, *order, fee, volume, true, FN_FULL, HGT_FEE_RATE_MISSING);
            }
            margin += frozen.margin;
            commission += frozen.commission;
            // Counted in the overall totals and again on their own, because the credit calculation
            // needs them apart.
            if (opensLending(*order)) {
                lendingMargin += frozen.margin;
                lendingCommissionSum += frozen.commission;
            }
        }
        // Slots 0 to 3 are margin, commission and the lending part of each; they are read back in
        // this order just below, whether fresh or kept.
        made.values[0] = margin;
        made.values[1] = commission;
        made.values[2] = lendingMargin;
        made.values[3] = lendingCommissionSum;
        orderMemo = made;
    }
    d.m_dFrozenMargin = orderMemo.values[0];
    d.m_dFrozenCommission = orderMemo.values[1];
    const double lendingFrozen = orderMemo.values[2], lendingCommission = orderMemo.values[3];
    if (brokerTypeOf(d.m_accountInfo) == BROKER_TYPE_CREDIT) {
        if (CCreditAccountDetail* credit = dynamic_cast<CCreditAccountDetail*>(detail.get())) {
            // The calls by order and by deal pass changes, while this one passes whole sums, so
            // both credit totals must start from zero.
            credit->m_dSloOrderFrozen = 0.0;
            credit->m_dSloOrderCommission = 0.0;
        }
    }
    YV_LOG_DEBUG(boost::format("Calculator::calcAccountDetail : %1%") % d.toString());
    recalcAccountDetail(account, detail, lendingFrozen, lendingCommission);
    // Set from the fresh long and short values, after being zeroed above: 5000 long and 2000 short
    // give 3000.
    d.m_dNetValue = d.m_dLongValue - d.m_dShortValue;
    if (compare) CAccountDetailHelper::testLogAccountDetail(FN_FULL, before, account->getAccountDetail());
}

}  // namespace zavodurez
