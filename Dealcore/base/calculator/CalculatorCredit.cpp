// Credit figures of a margin-trading account: the totals of its positions and contracts
// (collateral, financing and lending balances, fees, interest, bail, market values), then what
// the account may still do (quotas, debts, guarantee ratio, withdrawable cash, enable bail).
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/data/rules/RecordNumbers.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/helpers/credit/CStkCompactsHelper.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/calculator/CalculatorInternal.h"
#include "Dealcore/base/plugin/ConfigCollector.h"
#include "recstore/RecordCast.h"
#include "recstore/RecordCodes.h"
#include "recstore/RecordConstants.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CCreditAccountDetail.h"
#include "recstore/records/CStkCompacts.h"
#include "recstore/records/CStkSubjects.h"

namespace zavodurez {

namespace {

// Platforms whose credit rules differ.
const int PENDING_QUOTA_PLATFORMS[] = {10008, 11008};
// On these platforms the lending balance of a real account is the open volume times the entrust
// price, not the reported balance. In this list and the ones below, each id starting with 10 has a
// partner starting with 11, so a platform is entered as a pair.
const int LENDING_VOLUME_PLATFORMS[] = {10007, 10018, 10034, 10101, 11007, 11018, 11034, 11101};
// Here financing and lending draw on each other's room: what either side uses is taken from both
// quotas.
const int SHARED_QUOTA_PLATFORMS[] = {10003, 10007, 10017, 10018, 10023, 10034, 10052, 10055, 10106,
                                      11003, 11007, 11017, 11018, 11023, 11034, 11052, 11055, 11106};
// Buying balances on these platforms are also bounded by the assets less a multiple of the total
// debt.
const int DEBT_CAP_PLATFORMS[] = {10055, 11055};
// Here the financing subjects must cover fees and interest too, not just the financed balance.
const int SUBJECT_COVER_PLATFORMS[] = {10005, 10102, 11005, 11102};
// Unfilled contract amounts enter both sides of the guarantee ratio on these platforms.
const int PENDING_RATIO_PLATFORMS[] = {10055, 10106, 11055, 11106};
// The withdrawable amount set with the account's data is kept here and not derived.
const int FIXED_WITHDRAW_PLATFORMS[] = {10008, 10034, 10055, 10097, 10106, 11008, 11034, 11055, 11097, 11106};
// m_dFinEnableBalance keeps the value it came with on these platforms.
const int NO_FIN_ENABLE_BALANCE_PLATFORMS[] = {10017, 10097, 11017, 11097};

template <size_t N>
bool listed(const int (&platforms)[N], int platformId) {
    return std::find(platforms, platforms + N, platformId) != platforms + N;
}

// Unset figures (DBL_MAX, or an unset volume in a product) are left out of every sum.
void addSet(double& sum, double value) {
    if (!isUnsetValue(value)) sum += value;
}
double times(int volume, double price) {
    // One unset factor makes the whole product unset, so that addSet drops it and no sum takes in
    // a huge sentinel value. The price is a double, so the product cannot overflow the int range.
    return volume == INVALID_INT || isUnsetValue(price) ? INVALID_DOUBLE : volume * price;
}
// Tested before subtracting, because a sentinel less a real volume would look like an ordinary
// number.
int difference(int a, int b) { return a == INVALID_INT || b == INVALID_INT ? INVALID_INT : a - b; }
// A figure set with the account's data that was never set counts as nothing.
double orZero(double value) { return isUnsetValue(value) ? 0.0 : value; }

// Gains count at the collateral ratio, losses in full.
double profitCredit(double d, double assureRatio) { return d >= 0.0 ? d * assureRatio : d; }

// What a contract reading needs of its security's subject.
struct SubjectFigures {
    double m_dAssureRatio;
};

// The working sums the totals hand to the limits.
struct CreditSums {
    // collateralValue comes from the positions and the other sums from the contracts. They stay
    // out of the account record and serve only as input to applyLimits.
    double collateralValue = 0.0;
    double pendingQuotaAmount = 0.0;
    double pendingFinAmount = 0.0;
    double pendingSloValue = 0.0;
    double finProfitCredit = 0.0;
    double sloProfitCredit = 0.0;
    double finCollateralDeduction = 0.0;
};

// The totals of the open contracts by side.
struct ContractTotals {
    double finUsedBail = 0.0, finBalance = 0.0, finInterest = 0.0, finFare = 0.0, finMarketValue = 0.0;
    double sloUsedBail = 0.0, sloBalance = 0.0, sloInterest = 0.0, sloFare = 0.0, sloMarketValue = 0.0;
};

// Adds one financing contract to the sums. Each figure is guarded on its own, so an unset field
// drops just the sums that need it and the rest of the contract still counts.
template <class Contract>
void addFinancing(const Contract& c, const SubjectFigures* subject, bool pendingQuota, ContractTotals& t,
                  CreditSums& s) {
    if (pendingQuota && c.m_eCompactStatus == COMPACT_STATUS_FROM_ORDER)
        addSet(s.pendingQuotaAmount, times(c.m_nEntrustVol, c.m_dEntrustPrice));
    addSet(t.finUsedBail, c.m_dUsedBailBalance);
    addSet(t.finBalance, c.m_dRealCompactBalance);
    addSet(t.finInterest, c.m_dRealCompactInterest);
    addSet(t.finFare, c.m_dRealCompactFare);
    // The part of the order not yet filled, at the order price: 1000 ordered and 600 filled at 10
    // leaves 4000 pending.
    addSet(s.pendingFinAmount, times(difference(c.m_nEntrustVol, c.m_nBusinessVol), c.m_dEntrustPrice));
    const bool ratioSet = subject && !isUnsetValue(subject->m_dAssureRatio);
    // What was bought and not yet repaid, weighted by the collateral ratio: (10000 - 4000) * 0.7 =
    // 4200. applyLimits takes this off the enable bail.
    if (ratioSet && !isUnsetValue(c.m_dBusinessBalance) && !isUnsetValue(c.m_dRepaidBalance))
        s.finCollateralDeduction += (c.m_dBusinessBalance - c.m_dRepaidBalance) * subject->m_dAssureRatio;
    // From here on a last price and the traded figures are needed. Leaving now keeps everything
    // added above.
    if (isUnsetValue(c.m_dLastPrice) || isUnsetValue(c.m_dBusinessBalance) || c.m_nBusinessVol == INVALID_INT)
        return;
    // The zero test protects the division. If 5000 of 10000 is still owed on 301 shares, 150.5 is
    // cut to 150 shares, which are then valued at the last price.
    if (!isZero(c.m_dBusinessBalance) && !isUnsetValue(c.m_dRealCompactBalance)) {
        // The volume still financed, in whole shares.
        const double financed = std::trunc(c.m_dRealCompactBalance / c.m_dBusinessBalance * c.m_nBusinessVol);
        t.finMarketValue += financed * c.m_dLastPrice;
    }
    // Market value less cost for the whole traded volume. 1000 shares bought for 10000 credit 2000
    // * 0.7 = 1400 at a price of 12, but take off the full 1000 at a price of 9.
    if (ratioSet)
        s.finProfitCredit += profitCredit(c.m_nBusinessVol * c.m_dLastPrice - c.m_dBusinessBalance,
                                          subject->m_dAssureRatio);
}

// The lending counterpart of addFinancing. Amounts not yet filled are valued at the last price
// here, where financing uses the order price.
template <class Contract>
void addLending(const Contract& c, const SubjectFigures* subject, bool pendingQuota, bool realAccount,
                bool lendingVolumePlatform, ContractTotals& t, CreditSums& s) {
    if (pendingQuota && c.m_eCompactStatus == COMPACT_STATUS_FROM_ORDER)
        addSet(s.pendingQuotaAmount, times(c.m_nEntrustVol, c.m_dLastPrice));
    addSet(t.sloUsedBail, c.m_dUsedBailBalance);
    addSet(s.pendingSloValue, times(difference(c.m_nEntrustVol, c.m_nBusinessVol), c.m_dLastPrice));
    // The balance has three sources: for an account that is not real, traded less repaid volume at
    // the entrust price; on the listed platforms, the open volume at that price; otherwise the
    // reported balance.
    if (!realAccount)
        addSet(t.sloBalance, times(difference(c.m_nBusinessVol, c.m_nRepaidVol), c.m_dEntrustPrice));
    else if (lendingVolumePlatform)
        addSet(t.sloBalance, times(c.m_nRealCompactVol, c.m_dEntrustPrice));
    else
        addSet(t.sloBalance, c.m_dRealCompactBalance);
    addSet(t.sloFare, c.m_dRealCompactFare);
    addSet(t.sloInterest, c.m_dRealCompactInterest);
    if (isUnsetValue(c.m_dLastPrice)) return;
    addSet(t.sloMarketValue, times(c.m_nRealCompactVol, c.m_dLastPrice));
    const int owed = difference(c.m_nBusinessVol, c.m_nRepaidVol);
    // A lender's gain is a falling price, so the sign is the reverse of financing. 1000 sold for
    // 10000 with 400 returned leaves 600 owed: at 9 the gain of 600 counts as 420 with a ratio of
    // 0.7, at 12 the loss of 1200 counts in full. The test for 0 protects the average price.
    if (subject && !isUnsetValue(subject->m_dAssureRatio) && c.m_nBusinessVol != 0 && owed != INVALID_INT &&
        !isUnsetValue(c.m_dBusinessBalance))
        s.sloProfitCredit += profitCredit(owed * (c.m_dBusinessBalance / c.m_nBusinessVol - c.m_dLastPrice),
                                          subject->m_dAssureRatio);
}

// Quotas, debts, buying and repaying balances, guarantee ratio, withdrawable cash, enable bail
// and the financing buy limit, from the totals just stored.
void applyLimits(CCreditAccountDetail& d, const CreditSums& s, int platform) {
    // The steps below build on each other: used quotas come before free quotas, total debt before
    // the buying balances, and the enable bail before the financing limit.
    const bool pendingQuota = listed(PENDING_QUOTA_PLATFORMS, platform);
    const bool debtCap = listed(DEBT_CAP_PLATFORMS, platform);
    const double otherDebt = orZero(d.m_dOtherDebt);

    // Lending use is measured at today's market value plus fees and interest on these platforms,
    // so it moves with the price; elsewhere it is the lending balance.
    if (pendingQuota)
        d.m_dSloUsedQuota = d.m_dSloCompactFare + d.m_dSloMarketValue + d.m_dSloCompactInterest;
    else
        d.m_dSloUsedQuota = d.m_dSloCompactBalance;
    d.m_dFinUsedQuota = d.m_dFinCompactBalance;

    const double contractDebt = d.m_dFinCompactFare + d.m_dFinCompactBalance + d.m_dFinCompactInterest +
                                d.m_dSloMarketValue + d.m_dSloCompactFare + d.m_dSloCompactInterest;
    // Unlike contractDebt, this includes debts outside the contracts. It feeds the guarantee ratio
    // and the withdrawable cash, while quotas and total debt use contractDebt.
    const double liabilities = d.m_dSloMarketValue + d.m_dFinCompactBalance + otherDebt + d.m_dFinCompactInterest +
                               d.m_dSloCompactInterest + d.m_dFinCompactFare + d.m_dSloCompactFare;
    if (listed(SHARED_QUOTA_PLATFORMS, platform)) {
        // With both maximum quotas at 100, 30 financed and 20 lent, each side has 50 left. No free
        // quota is clamped, so an overdrawn one is shown below 0.
        d.m_dFinEnableQuota = d.m_dFinMaxQuota - d.m_dFinUsedQuota - d.m_dSloUsedQuota;
        d.m_dSloEnableQuota = d.m_dSloMaxQuota - d.m_dSloUsedQuota - d.m_dFinUsedQuota;
    } else if (pendingQuota) {
        // Here the entire contract debt, with contracts still in the order state, counts against
        // either quota.
        d.m_dFinEnableQuota = d.m_dFinMaxQuota - (contractDebt + s.pendingQuotaAmount);
        d.m_dSloEnableQuota = d.m_dSloMaxQuota - (contractDebt + s.pendingQuotaAmount);
    } else {
        d.m_dFinEnableQuota = d.m_dFinMaxQuota - d.m_dFinUsedQuota;
        d.m_dSloEnableQuota = d.m_dSloMaxQuota - d.m_dSloUsedQuota;
    }

    d.m_dUsedBail = d.m_dSloUsedBail + d.m_dFinUsedBail;
    d.m_dSloProfit = d.m_dSloCompactBalance - d.m_dSloMarketValue - d.m_dSloCompactFare - d.m_dSloCompactInterest;
    d.m_dFinProfit = d.m_dFinMarketValue - d.m_dFinCompactBalance - d.m_dFinCompactFare - d.m_dFinCompactInterest;
    d.m_dTotalDebt = contractDebt + (pendingQuota ? s.pendingQuotaAmount : 0.0);
    d.m_dAssureAsset = d.m_dBalance - d.m_dTotalDebt - d.m_dRepurchaseBalance;

    d.m_dSloEnrepaidBalance = d.m_dAvailable;
    // The lending balance is held back from the available cash. What lending orders have frozen,
    // commission included, is added back.
    d.m_dFinEnbuyBalance = d.m_dAvailable - d.m_dSloCompactBalance + orZero(d.m_dSloOrderFrozen) +
                           orZero(d.m_dSloOrderCommission);
    // Copied before the debt cap below, so the cap narrows buying but never repaying.
    d.m_dFinEnrepaidBalance = d.m_dFinEnbuyBalance;
    const double assets = d.m_dInstrumentValue + d.m_dAvailable;
    // With assets of 200 and a debt of 100 the balance is at most 200 - 130 = 70.
    if (debtCap) d.m_dFinEnbuyBalance = std::min(d.m_dFinEnbuyBalance, assets - 1.3 * d.m_dTotalDebt);

    const double subjectExcess =
        listed(SUBJECT_COVER_PLATFORMS, platform)
            ? d.m_dFinSubjectValue - (d.m_dFinCompactFare + d.m_dFinCompactBalance + d.m_dFinCompactInterest)
            : d.m_dFinSubjectValue - d.m_dFinCompactBalance;
    // Starts from the financing balance after its cap, so a cut made there carries over.
    d.m_dAssureEnbuyBalance = d.m_dFinEnbuyBalance;
    if (debtCap) {
        // May end below 0 on these platforms.
        d.m_dAssureEnbuyBalance = std::min(d.m_dAssureEnbuyBalance, assets - 1.5 * d.m_dTotalDebt);
    } else {
        // Only a shortfall has an effect: subjects worth 800 against a balance of 1000 take 200
        // off, while a surplus adds nothing.
        if (ConfigCollector::instance()->isNeedCheckAssureEnbuyBalancePts(platform) && subjectExcess < 0.0)
            d.m_dAssureEnbuyBalance += subjectExcess;
        if (d.m_dAssureEnbuyBalance < 0.0) d.m_dAssureEnbuyBalance = 0.0;
    }

    // Without liabilities there is no ratio, and the unset value says so instead of a division by
    // 0.
    if (isZero(liabilities))
        d.m_dGuaranteeRatio = INVALID_DOUBLE;
    else if (listed(PENDING_RATIO_PLATFORMS, platform))
        d.m_dGuaranteeRatio = (assets + s.pendingFinAmount + s.pendingSloValue) /
                              (liabilities + s.pendingFinAmount + s.pendingSloValue);
    else
        d.m_dGuaranteeRatio = assets / liabilities;

    // What exceeds three times the liabilities, never more than the quota set with the
    // account's data; nothing to withdraw is shown as 0.0.
    if (!listed(FIXED_WITHDRAW_PLATFORMS, platform)) {
        // Assets of 400 against liabilities of 100 leave 100, and a quota of 60 cuts that to 60.
        // The field is both input and result, so a second run on the same record can lower it but
        // not raise it.
        const double withdraw = std::min(assets - 3.0 * liabilities, d.m_dWithdrawQuota);
        d.m_dWithdrawQuota = withdraw > 0.0 ? withdraw : 0.0;
    }

    // Cash, collateral and weighted profits, less everything owed or already tied up. Other debt
    // and other bail may be unset and then count as 0.
    d.m_dEnableBailBalance = d.m_dAvailable + s.collateralValue + s.finProfitCredit + s.sloProfitCredit -
                             d.m_dSloCompactBalance - d.m_dUsedBail - otherDebt - d.m_dFinCompactInterest -
                             d.m_dSloCompactInterest - d.m_dFinCompactFare - d.m_dSloCompactFare -
                             s.finCollateralDeduction + orZero(d.m_dOtherBail);
    // Needs both the enable bail and the free financing quota from above. A bail of 60 supports 60
    // / 0.6 = 100, which a free quota of 80 cuts to 80.
    if (!listed(NO_FIN_ENABLE_BALANCE_PLATFORMS, platform))
        d.m_dFinEnableBalance = std::min(d.m_dEnableBailBalance / 0.6, d.m_dFinEnableQuota);
}

}  // namespace

namespace calc {

// Turns one contract into a row of figures that can be added up across contracts, which
// calcCreditAccountDetail later reads as totals. Ratios and limits cannot be summed this way, so
// they are left to applyLimits. A record that is rejected leaves out untouched.
void contractReading(CAccountData& account, const IData& record, FundsSums::Reading& out) {
    const CStkCompacts* contract = recordAs<CStkCompacts>(&record);
    if (!contract) return;
    const CStkCompacts& c = *contract;
    if (c.m_eCompactStatus == COMPACT_STATUS_CLOSED || c.m_eCompactStatus == COMPACT_STATUS_CLOSED_BROKER) return;
    // Filed as reported, but a contract with numbers no contract has enters no sum.
    if (unusableCompactNumber(c)) return;
    if (c.m_eCompactType != COMPACT_TYPE_FINANCING && c.m_eCompactType != COMPACT_TYPE_SECURITIES_LENDING) return;
    CAccountInfoPtr info = account.getAccountInfo();
    // A missing account info gives platform 0, which is in none of the lists, so the general rules
    // apply.
    const int platform = info ? info->m_nPlatformId : 0;
    const bool pendingQuota = listed(PENDING_QUOTA_PLATFORMS, platform);
    const CStkSubjects* found = readingSubjectOf(account, info, c.m_strExchangeID, c.m_strInstrumentID);
    SubjectFigures subjectFigures = {found ? found->m_dAssureRatio : 0.0};
    // A null subject and a ratio of 0 differ: without a subject, profit credit and collateral
    // deduction are skipped, while with a ratio of 0 losses still count in full.
    const SubjectFigures* subject = found ? &subjectFigures : nullptr;
    ContractTotals t;
    CreditSums s;
    // Without account info the account is treated as a real one, so its lending balance is the
    // reported one.
    if (c.m_eCompactType == COMPACT_TYPE_FINANCING)
        addFinancing(c, subject, pendingQuota, t, s);
    else
        addLending(c, subject, pendingQuota, !info || DataHelper::isSuperAccount(info),
                   listed(LENDING_VOLUME_PLATFORMS, platform), t, s);
    double* f = out.figures;
    // The side the contract does not belong to stays at 0, so all slots can be written whatever
    // its type. A new figure needs its slot here and its read in calcCreditAccountDetail.
    f[C_FIN_BAIL] = t.finUsedBail;
    f[C_FIN_BALANCE] = t.finBalance;
    f[C_FIN_INTEREST] = t.finInterest;
    f[C_FIN_FARE] = t.finFare;
    f[C_FIN_MARKET_VALUE] = t.finMarketValue;
    f[C_SLO_BAIL] = t.sloUsedBail;
    f[C_SLO_BALANCE] = t.sloBalance;
    f[C_SLO_INTEREST] = t.sloInterest;
    f[C_SLO_FARE] = t.sloFare;
    f[C_SLO_MARKET_VALUE] = t.sloMarketValue;
    f[C_PENDING_QUOTA] = s.pendingQuotaAmount;
    f[C_PENDING_FIN] = s.pendingFinAmount;
    f[C_PENDING_SLO] = s.pendingSloValue;
    f[C_FIN_PROFIT_CREDIT] = s.finProfitCredit;
    f[C_SLO_PROFIT_CREDIT] = s.sloProfitCredit;
    f[C_FIN_COLLATERAL_DEDUCTION] = s.finCollateralDeduction;
}

}  // namespace calc

// Fills in the credit fields of detail. Nothing happens if the account is missing or detail is not
// a credit record.
void Calculator::calcCreditAccountDetail(AccountPtr account, CAccountDetailPtr detail, double lendingFrozen,
                                         double lendingCommission) {
    CCreditAccountDetailPtr credit = boost::dynamic_pointer_cast<CCreditAccountDetail>(detail);
    if (!account || !credit) return;
    CCreditAccountDetail& d = *credit;
    // Added onto what the record already holds, so a repeated call on the same record adds the
    // amounts again. applyLimits reads both fields, so this has to come first.
    d.m_dSloOrderFrozen = addValidValues(d.m_dSloOrderFrozen, lendingFrozen);
    d.m_dSloOrderCommission = addValidValues(d.m_dSloOrderCommission, lendingCommission);

    CAccountInfoPtr info = account->getAccountInfo();
    const int platform = info ? info->m_nPlatformId : 0;

    // Totals of the store's positions and contracts, kept as they change (FundsSums).
    double positions[FundsSums::WIDTH], contracts[FundsSums::WIDTH];
    calc::positionTotals(*account, positions);
    calc::contractTotals(*account, contracts);
    d.m_dFinSubjectValue = positions[calc::P_FIN_SUBJECT];
    CreditSums sums;
    sums.collateralValue = positions[calc::P_COLLATERAL];
    sums.pendingQuotaAmount = contracts[calc::C_PENDING_QUOTA];
    sums.pendingFinAmount = contracts[calc::C_PENDING_FIN];
    sums.pendingSloValue = contracts[calc::C_PENDING_SLO];
    sums.finProfitCredit = contracts[calc::C_FIN_PROFIT_CREDIT];
    sums.sloProfitCredit = contracts[calc::C_SLO_PROFIT_CREDIT];
    sums.finCollateralDeduction = contracts[calc::C_FIN_COLLATERAL_DEDUCTION];
    // The totals must be on the record before applyLimits runs, because it takes balances, fees,
    // interest and market values from there and not from sums.
    d.m_dFinUsedBail = contracts[calc::C_FIN_BAIL];
    d.m_dFinCompactBalance = contracts[calc::C_FIN_BALANCE];
    d.m_dSloUsedBail = contracts[calc::C_SLO_BAIL];
    d.m_dSloCompactBalance = contracts[calc::C_SLO_BALANCE];
    d.m_dFinCompactInterest = contracts[calc::C_FIN_INTEREST];
    d.m_dFinCompactFare = contracts[calc::C_FIN_FARE];
    d.m_dSloCompactFare = contracts[calc::C_SLO_FARE];
    d.m_dSloCompactInterest = contracts[calc::C_SLO_INTEREST];
    d.m_dFinMarketValue = contracts[calc::C_FIN_MARKET_VALUE];
    d.m_dSloMarketValue = contracts[calc::C_SLO_MARKET_VALUE];
    applyLimits(d, sums, platform);
}

}  // namespace zavodurez
