// Credit figures of a margin account: totals of its positions and contracts, then quotas,
// debts, guarantee ratio, withdrawable cash and enable bail, and where platforms differ.
#include <cfloat>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "kit/calculator/CreditFixture.h"

namespace zavodurez {
namespace {

// Runs the credit stage over a store built by hand and compares the figures it writes into the
// account's credit detail. The helpers file funds and positions, the fixture adds subjects and
// contracts, and figures() runs the calculation and hands back the detail. The first tests check
// the formulas and the platform differences. The later ones change records between runs, by filing
// or in place, and require the result to match the records as they then stand, so nothing stale
// may survive from an earlier walk.
class CreditAccountTotalsTest : public testkit::CreditFixture {
protected:
    // A store whose detail has `available` and positions worth `value` in all.
    CAccountDataPtr account(const std::string& id, int platform, double available, double value,
                            bool broker = false) {
        CAccountDataPtr store = creditStore(id, platform, broker);
        CCreditAccountDetailPtr d = creditOf(store);
        d->m_dBalance = available + value;
        d->m_dAvailable = available;
        d->m_dInstrumentValue = value;
        return store;
    }
    void position(const CAccountDataPtr& store, const std::string& market, const std::string& code, double value) {
        CPositionDetailPtr p = testkit::makePosition(store->getAccountInfo(), market, code, 100);
        p->m_dInstrumentValue = value;
        store->setData(p);
    }
    // Takes the store's lock itself, and one test calls it with that lock already held, so the
    // lock has to be re-enterable on one thread. The frozen amount and commission are added to
    // what the detail already carries, which is why the defaults of 0.0 leave repeated calls
    // comparable.
    CCreditAccountDetailPtr figures(const CAccountDataPtr& store, double frozen = 0.0, double commission = 0.0) {
        CAccountData::Lock lock(store);  // as the funds step calls it
        m_credit->calcCreditAccountDetail(store, store->getAccountDetail(), frozen, commission);
        return creditOf(store);
    }
};

TEST_F(CreditAccountTotalsTest, PositionsAndContractsOfASubAccount) {
    CAccountDataPtr store = account("totals", 10001, 50000.0, 30000.0);
    CCreditAccountDetailPtr d = creditOf(store);
    d->m_dBalance = 80000.0;
    subject(store, "SH", "600000", 1.0, 0.0002, 0.5, 0.0003, 0.5);
    // The financing status '1' keeps this security's 10000.0 out of the financing subject value,
    // yet its position still counts as collateral at 0.8.
    subject(store, "SH", "600001", 1.0, 0.0002, 0.5, 0.0003, 0.8)->m_eFinStatus = '1';
    position(store, "SH", "600000", 20000.0);
    position(store, "SH", "600001", 10000.0);
    position(store, "SZ", "000001", 5000.0);  // no subject
    // An unset value must be skipped, as adding it would drown every other amount in the sum.
    position(store, "SZ", "000002", INVALID_DOUBLE);

    CStkCompactsPtr fin = contract(store, "F1", '0', '0');
    // 2000 of the 8000 dealt is repaid, so 6000 / 8000 of the 800 shares, 600, are still financed.
    fin->m_nEntrustVol = 1000;
    fin->m_nBusinessVol = 800;
    fin->m_dBusinessBalance = 8000.0;
    fin->m_dRealCompactBalance = 6000.0;
    fin->m_dRealCompactFare = 5.0;
    fin->m_dRealCompactInterest = 10.0;
    fin->m_dRepaidBalance = 2000.0;
    fin->m_dUsedBailBalance = 4000.0;
    fin->m_dLastPrice = 12.0;
    // Unpriced, with unset interest and bail: only its balance and deduction count.
    CStkCompactsPtr unpriced = contract(store, "F4", '0', '0');
    unpriced->m_nEntrustVol = unpriced->m_nBusinessVol = 100;
    unpriced->m_dBusinessBalance = unpriced->m_dRealCompactBalance = 1000.0;
    unpriced->m_dRealCompactInterest = unpriced->m_dUsedBailBalance = INVALID_DOUBLE;
    unpriced->m_dLastPrice = INVALID_DOUBLE;
    CStkCompactsPtr slo = contract(store, "L1", '1', '1', 93000, "600001");
    slo->m_nEntrustVol = slo->m_nBusinessVol = 500;
    slo->m_dEntrustPrice = 20.0;
    slo->m_dBusinessBalance = 10000.0;
    slo->m_nRealCompactVol = 300;
    slo->m_nRepaidVol = 200;
    slo->m_dRealCompactBalance = 9999.0;  // a sub-account values what it still owes itself
    slo->m_dRealCompactFare = 2.0;
    slo->m_dRealCompactInterest = 3.0;
    slo->m_dUsedBailBalance = 3000.0;
    slo->m_dLastPrice = 25.0;
    // Status '3' takes a contract out of the sums, and the 777.0 would show up in the balance,
    // bail and fare totals if it did not.
    CStkCompactsPtr closed = contract(store, "F9", '0', '3');
    closed->m_dRealCompactBalance = closed->m_dUsedBailBalance = closed->m_dRealCompactFare = 777.0;

    d = figures(store, 100.0, 1.0);
    // Only 600000 counts: 600001 has its financing status changed, 000001 has no subject and
    // 000002 has no value.
    EXPECT_DOUBLE_EQ(20000.0, d->m_dFinSubjectValue);
    EXPECT_DOUBLE_EQ(4000.0, d->m_dFinUsedBail);
    // 6000.0 of the first contract and 1000.0 of the unpriced one.
    EXPECT_DOUBLE_EQ(7000.0, d->m_dFinCompactBalance);
    EXPECT_DOUBLE_EQ(10.0, d->m_dFinCompactInterest);
    EXPECT_DOUBLE_EQ(5.0, d->m_dFinCompactFare);
    EXPECT_DOUBLE_EQ(7200.0, d->m_dFinMarketValue);  // 600 still financed at 12.00
    EXPECT_DOUBLE_EQ(3000.0, d->m_dSloUsedBail);
    EXPECT_DOUBLE_EQ(6000.0, d->m_dSloCompactBalance);  // 300 owed at 20.00
    EXPECT_DOUBLE_EQ(3.0, d->m_dSloCompactInterest);
    EXPECT_DOUBLE_EQ(2.0, d->m_dSloCompactFare);
    EXPECT_DOUBLE_EQ(7500.0, d->m_dSloMarketValue);

    EXPECT_DOUBLE_EQ(7000.0, d->m_dFinUsedQuota);
    EXPECT_DOUBLE_EQ(6000.0, d->m_dSloUsedQuota);
    // Each quota starts at 1000000.0 and here loses only its own side's use: 7000.0 for financing,
    // 6000.0 for lending.
    EXPECT_DOUBLE_EQ(993000.0, d->m_dFinEnableQuota);
    EXPECT_DOUBLE_EQ(994000.0, d->m_dSloEnableQuota);
    EXPECT_DOUBLE_EQ(7000.0, d->m_dUsedBail);
    // Owed at the entrust price less owed at the last price, less fare and interest: 6000 - 7500 -
    // 2 - 3.
    EXPECT_DOUBLE_EQ(-1505.0, d->m_dSloProfit);
    // 7200 of market value - 7000 owed - 10 interest - 5 fare. The unpriced contract brings its
    // debt of 1000.0 but no value, which lowers the profit.
    EXPECT_DOUBLE_EQ(185.0, d->m_dFinProfit);
    // 7000 financed + 7500 for the lent shares at market + 20 of fares and interest. Lent shares
    // weigh here at 25.00, not at the 20.00 used for the lending balance.
    EXPECT_DOUBLE_EQ(14520.0, d->m_dTotalDebt);
    // 80000.0 of assets less the debt of 14520.0.
    EXPECT_DOUBLE_EQ(65480.0, d->m_dAssureAsset);
    EXPECT_DOUBLE_EQ(50000.0, d->m_dSloEnrepaidBalance);
    // 50000 available - 6000 from the lent shares + 101 = 44101. The order's amounts are added
    // back.
    EXPECT_DOUBLE_EQ(44101.0, d->m_dFinEnbuyBalance);  // with the lending order's 100.0 + 1.0
    EXPECT_DOUBLE_EQ(44101.0, d->m_dFinEnrepaidBalance);
    EXPECT_DOUBLE_EQ(44101.0, d->m_dAssureEnbuyBalance);
    EXPECT_NEAR(5.509642, d->m_dGuaranteeRatio, 1e-6);  // 80000.0 of assets over 14520.0
    // What the assets exceed three times the debt by: 80000 - 3 × 14520.
    EXPECT_DOUBLE_EQ(36440.0, d->m_dWithdrawQuota);
    // 50000 + collateral 18000 + profit credits 800 - 1500 - lent 6000 - bail 7000 - owed fees
    // and interest 20 - financed collateral 3500.
    EXPECT_DOUBLE_EQ(50780.0, d->m_dEnableBailBalance);
    // The enable bail of 50780.0 divided by 0.6.
    EXPECT_NEAR(84633.333333, d->m_dFinEnableBalance, 1e-6);

    // The lending-order amounts carry over from call to call; nothing else does.
    d = figures(store, 100.0, 1.0);
    EXPECT_DOUBLE_EQ(200.0, d->m_dSloOrderFrozen);
    EXPECT_DOUBLE_EQ(2.0, d->m_dSloOrderCommission);
    EXPECT_DOUBLE_EQ(44202.0, d->m_dFinEnbuyBalance);
    EXPECT_DOUBLE_EQ(7000.0, d->m_dFinCompactBalance);
}

TEST_F(CreditAccountTotalsTest, ABrokerAccountValuesLentSharesByItsPlatform) {
    struct Case {
        int platform;
        double balance;
    };
    // The first two platforms reckon 300 owed shares × 20.0, neither the 500 dealt nor the balance
    // on the contract. 10001 takes the reported 9999.0 as it is, though a sub-account on the same
    // platform number is valued by shares.
    for (const Case& k : {Case{10007, 6000.0}, Case{11101, 6000.0}, Case{10001, 9999.0}}) {
        SCOPED_TRACE(k.platform);
        CAccountDataPtr store = account("broker-slo-" + std::to_string(k.platform), k.platform, 0.0, 0.0, true);
        CStkCompactsPtr slo = contract(store, "L1", '1', '0');
        slo->m_dEntrustPrice = 20.0;
        slo->m_nBusinessVol = 500;
        slo->m_nRealCompactVol = 300;
        slo->m_dRealCompactBalance = 9999.0;
        EXPECT_DOUBLE_EQ(k.balance, figures(store)->m_dSloCompactBalance);
    }
}

TEST_F(CreditAccountTotalsTest, WithoutDebtTheRatioIsUnboundedAndWithdrawalsCappedByAssets) {
    CAccountDataPtr store = account("no-debt", 10001, 50000.0, 30000.0);
    CCreditAccountDetailPtr d = figures(store);
    // With nothing owed there is no divisor, so the ratio is the unset marker rather than 0, which
    // would read as the worst possible ratio.
    EXPECT_EQ(INVALID_DOUBLE, d->m_dGuaranteeRatio);
    EXPECT_DOUBLE_EQ(0.0, d->m_dTotalDebt);
    // Assets less three times a debt of zero, so the positions count too and the result exceeds
    // the 50000.0 of cash.
    EXPECT_DOUBLE_EQ(80000.0, d->m_dWithdrawQuota);
}

TEST_F(CreditAccountTotalsTest, AssetsWithinThreeTimesTheDebtShowNothingToWithdraw) {
    for (int platform : {10001, 10008}) {
        SCOPED_TRACE(platform);
        CAccountDataPtr store = account("withdraw-" + std::to_string(platform), platform, 50000.0, 30000.0);
        // Three times 30000.0 is 90000.0, more than the 80000.0 of assets, and the shortfall of
        // 10000.0 is shown as 0.0 instead of a negative quota.
        contract(store, "F1", '0', '0')->m_dRealCompactBalance = 30000.0;
        // 10008 keeps the quota set with the account's data.
        EXPECT_DOUBLE_EQ(platform == 10008 ? 1000000.0 : 0.0, figures(store)->m_dWithdrawQuota);
    }
}

TEST_F(CreditAccountTotalsTest, PlatformRules) {
    {
        SCOPED_TRACE("shared quota");
        CAccountDataPtr store = account("shared", 10003, 50000.0, 0.0);
        // Only financing is used, yet both quotas drop by 10000.0, since on this platform they
        // draw on one amount.
        contract(store, "F1", '0', '0')->m_dRealCompactBalance = 10000.0;
        CCreditAccountDetailPtr d = figures(store);
        EXPECT_DOUBLE_EQ(990000.0, d->m_dFinEnableQuota);
        EXPECT_DOUBLE_EQ(990000.0, d->m_dSloEnableQuota);
    }
    {
        SCOPED_TRACE("pending quota and debt");
        CAccountDataPtr store = account("pending", 10008, 50000.0, 0.0);
        // Status '5' is a contract whose order still waits. The financing counts 1000 × 10.0 and
        // the lending 100 × its last price of 20.0, so 12000.0 comes off the shared quota and also
        // stands as debt.
        CStkCompactsPtr fin = contract(store, "F1", '0', '5');
        fin->m_nEntrustVol = 1000;
        CStkCompactsPtr slo = contract(store, "L1", '1', '5');
        slo->m_nEntrustVol = 100;
        slo->m_dLastPrice = 20.0;
        CCreditAccountDetailPtr d = figures(store);
        EXPECT_DOUBLE_EQ(988000.0, d->m_dFinEnableQuota);
        EXPECT_DOUBLE_EQ(988000.0, d->m_dSloEnableQuota);
        EXPECT_DOUBLE_EQ(12000.0, d->m_dTotalDebt);
        // Elsewhere a waiting contract is no debt.
        CAccountDataPtr other = account("pending-other", 10001, 50000.0, 0.0);
        contract(other, "F1", '0', '5')->m_nEntrustVol = 1000;
        EXPECT_DOUBLE_EQ(0.0, figures(other)->m_dTotalDebt);
    }
    {
        SCOPED_TRACE("debt cap");
        CAccountDataPtr store = account("cap", 10055, 20000.0, 50000.0);
        // The debt of 100000.0 exceeds the 70000.0 of assets, which drives the balances on this
        // platform below zero.
        contract(store, "F1", '0', '0')->m_dRealCompactBalance = 100000.0;
        CCreditAccountDetailPtr d = figures(store);
        EXPECT_DOUBLE_EQ(-60000.0, d->m_dFinEnbuyBalance);
        // Cash that can repay stays at the available 20000.0 however large the debt is.
        EXPECT_DOUBLE_EQ(20000.0, d->m_dFinEnrepaidBalance);
        // 20000.0 available less the 100000.0 owed, with no floor at zero.
        EXPECT_DOUBLE_EQ(-80000.0, d->m_dAssureEnbuyBalance);
        // Elsewhere it never ends below 0.
        CAccountDataPtr other = account("cap-other", 10001, 20000.0, 50000.0);
        contract(other, "F1", '0', '0')->m_dRealCompactBalance = 100000.0;
        // Set after account() has filled the detail, to push the result negative and show the
        // floor at work.
        other->getAccountDetail()->m_dAvailable = -5000.0;
        EXPECT_DOUBLE_EQ(0.0, figures(other)->m_dAssureEnbuyBalance);
    }
    {
        SCOPED_TRACE("financing buy limit kept");
        CAccountDataPtr store = account("keep", 10017, 50000.0, 0.0);
        // On 10017 a value already in the detail must outlive the calculation, whereas 10001
        // overwrites it with the one derived from the bail.
        creditOf(store)->m_dFinEnableBalance = 123.0;
        EXPECT_DOUBLE_EQ(123.0, figures(store)->m_dFinEnableBalance);
    }
}

// Every figure the credit stage writes, in one list to compare.
std::vector<double> creditFigures(const CCreditAccountDetail& d) {
    return {d.m_dSloOrderFrozen,     d.m_dSloOrderCommission, d.m_dFinSubjectValue,    d.m_dFinUsedBail,
            d.m_dFinCompactBalance,  d.m_dFinCompactInterest, d.m_dFinCompactFare,     d.m_dFinMarketValue,
            d.m_dSloUsedBail,        d.m_dSloCompactBalance,  d.m_dSloCompactInterest, d.m_dSloCompactFare,
            d.m_dSloMarketValue,     d.m_dFinUsedQuota,       d.m_dSloUsedQuota,       d.m_dFinEnableQuota,
            d.m_dSloEnableQuota,     d.m_dUsedBail,           d.m_dFinProfit,          d.m_dSloProfit,
            d.m_dTotalDebt,          d.m_dAssureAsset,        d.m_dSloEnrepaidBalance, d.m_dFinEnbuyBalance,
            d.m_dFinEnrepaidBalance, d.m_dAssureEnbuyBalance, d.m_dGuaranteeRatio,     d.m_dWithdrawQuota,
            d.m_dEnableBailBalance,  d.m_dFinEnableBalance};
}

// The changes pile up on one store, each compared with a second store that has no earlier walk to
// reuse. Even codes are financing and odd ones lending, and every record gets its own amounts so
// that a mix-up between securities shows in the sums.
TEST_F(CreditAccountTotalsTest, AfterEachChangeTheFiguresAreThoseOfAFreshStoreOfTheSameRecords) {
    CAccountDataPtr store = account("changed", 10001, 50000.0, 30000.0);
    std::vector<CStkCompactsPtr> contracts;
    for (int i = 0; i < 6; ++i) {
        const std::string code = std::to_string(600000 + i);
        subject(store, "SH", code, 1.0, 0.0002, 0.5, 0.0003, 0.1 * (i + 1));
        position(store, "SH", code, 1000.0 * (i + 1));
        CStkCompactsPtr c = contract(store, "E" + code, i % 2 ? '1' : '0', '0', 93000 + i, code);
        c->m_nEntrustVol = c->m_nBusinessVol = 100 * (i + 1);
        c->m_nRealCompactVol = 50 * (i + 1);
        c->m_dBusinessBalance = 1000.0 * (i + 1);
        c->m_dRealCompactBalance = 600.0 * (i + 1);
        c->m_dRealCompactInterest = 1.5 * i;
        c->m_dUsedBailBalance = 300.0;
        contracts.push_back(c);
    }
    // Both return the record pointer by value, so it stays valid after the map it was read from is
    // gone.
    auto firstOf = [&store](int type) { return store->getMapData(type).begin()->second; };
    auto lastOf = [&store](int type) { return store->getMapData(type).rbegin()->second; };
    const std::vector<std::pair<const char*, std::function<void()> > > changes = {
        {"a contract replaced under its key",
         [&] {
             // The copy keeps the key fields, so it takes the old record's place. contracts[0]
             // then points at a contract the store no longer holds, and no later step may use it.
             CStkCompactsPtr replacement = boost::make_shared<CStkCompacts>(*contracts[0]);
             replacement->m_dRealCompactBalance = 100.0;
             store->updateData(replacement);
         }},
        {"a contract closed in place through the live map",
         [&] {
             // Nothing is filed after this edit. Taking the live map is the step's one call on the
             // store, so that call has to be enough for the next figures to see the closed
             // contract.
             CAccountData::LiveRecords live = store->getMapDataRef(CStkCompacts::TYPE_ID);
             contracts[1]->m_eCompactStatus = '3';
         }},
        {"a contract added",
         [&] {
             // The helper files the contract before its amounts are set. That works because no
             // figures are calculated between the filing and the last assignment.
             CStkCompactsPtr added = contract(store, "E600009", '0', '0', 94000, "600002");
             added->m_nBusinessVol = 10;
             added->m_dBusinessBalance = added->m_dRealCompactBalance = 100.0;
         }},
        {"prices of two securities reach their contracts",
         [&] {
             CompactsCalculator::PriceMap prices;
             for (const char* code : {"600002", "600003"})
                 prices[std::make_pair(std::string("SH"), std::string(code))] = testkit::makePrice("SH", code, 13.0);
             compacts()->updatePrice(store, prices);
         }},
        {"a position revalued in place and told",
         [&] {
             CPositionDetailPtr p = boost::dynamic_pointer_cast<CPositionDetail>(firstOf(CPositionDetail::TYPE_ID));
             p->m_dInstrumentValue = 1300.0;
             // The value was changed through the shared pointer, which the store cannot notice by
             // itself, so the caller names the type and security that moved.
             store->noteChangedInPlace(CPositionDetail::TYPE_ID, p->m_strExchangeID, p->m_strInstrumentID);
         }},
        {"a position replaced under its key",
         [&] {
             CPositionDetailPtr replacement = boost::make_shared<CPositionDetail>(
                 *boost::dynamic_pointer_cast<CPositionDetail>(lastOf(CPositionDetail::TYPE_ID)));
             replacement->m_dInstrumentValue = 200.0;
             store->setData(replacement);
         }},
        {"a position removed", [&] { store->removeData(lastOf(CPositionDetail::TYPE_ID)); }},
        {"a contract removed", [&] { store->removeData(contracts[4]); }},
        {"a subject replaced under its key", [&] { subject(store, "SH", "600001", 1.0, 0.0002, 0.5, 0.0003, 0.7); }},
        {"a position and its subject added",
         [&] {
             position(store, "SH", "600009", 900.0);
             subject(store, "SH", "600009", 1.0, 0.0002, 0.5, 0.0003, 0.9);
         }},
        {"a subject removed", [&] { store->removeData(firstOf(CStkSubjects::TYPE_ID)); }},
    };
    std::vector<double> before = creditFigures(*figures(store));
    for (const auto& change : changes) {
        SCOPED_TRACE(change.first);
        change.second();
        // The same records filed into a store that has never walked them, from the same funds.
        const CCreditAccountDetail funds = *creditOf(store);
        CAccountDataPtr fresh = boost::make_shared<CAccountData>(CAccountData::PRICE_UPDATE_OFF);
        fresh->setAccountInfo(store->getAccountInfo());
        for (int type : {CStkSubjects::TYPE_ID, CPositionDetail::TYPE_ID, CStkCompacts::TYPE_ID})
            for (const auto& entry : store->getMapData(type)) fresh->setData(entry.second);
        // The other records are shared between the stores, but the funds need a copy of their own,
        // or one calculation would write into the other's detail.
        fresh->setData(boost::make_shared<CCreditAccountDetail>(funds));

        const std::vector<double> after = creditFigures(*figures(store));
        // Without this a step that had no effect would pass the comparison below and prove
        // nothing.
        EXPECT_NE(before, after) << "the change moves a figure";
        // Compares the doubles exactly, so even a last-bit drift from adding to and subtracting
        // from kept totals fails.
        EXPECT_EQ(creditFigures(*figures(fresh)), after);
        before = after;
    }
}

// Interest and a cancelled opening order change their contracts in place without filing them:
// the figures that follow are still those of the contracts as they now stand.
TEST_F(CreditAccountTotalsTest, InterestAndCancelledOrdersChangingContractsInPlaceReachTheFigures) {
    CAccountDataPtr store = account("in-place", 10001, 50000.0, 30000.0);
    subject(store, "SH", "600000", 1.0, 0.0002, 0.5, 0.0003, 0.5);
    CStkCompactsPtr open = contract(store, "E1", '0', '0');
    open->m_nEntrustVol = open->m_nBusinessVol = 1000;
    open->m_dBusinessBalance = open->m_dRealCompactBalance = 10000.0;
    open->m_dYearRate = 0.072;
    CStkCompactsPtr pending = contract(store, "E2", '0', '5');
    pending->m_nEntrustVol = 1000;
    pending->m_dBailRatio = 0.5;
    pending->m_dUsedBailBalance = 5000.0;
    pending->m_dYearRate = 0.072;
    // This run has to come before the in-place changes: totals remembered from it are what the
    // later figures must not reuse.
    EXPECT_DOUBLE_EQ(0.0, figures(store)->m_dFinCompactInterest);
    EXPECT_DOUBLE_EQ(5000.0, creditOf(store)->m_dFinUsedBail);

    CAccountData::Lock lock(store);
    compacts()->calcInterest(store, 3);  // 10000 × 0.072 × 3 / 360
    EXPECT_DOUBLE_EQ(6.0, figures(store)->m_dFinCompactInterest);
    compacts()->calcInterest(store, 1);
    // One more day adds 2.0 to the 6.0. The pending contract has a rate as well but contributes no
    // interest.
    EXPECT_DOUBLE_EQ(8.0, figures(store)->m_dFinCompactInterest);

    // 400 of the 1000 cancelled: 600 still pending at 10.00, half of it as bail.
    COrderDetailPtr order = creditOrder(store->getAccountInfo(), "E2", ENTRUST_FINANCING, '0', 1000, 10.0);
    order->m_nOrderStatus = ENTRUST_STATUS_CANCELED_5;
    order->m_dCancelVolume = 400.0;
    ASSERT_EQ(pending, compacts()->editCompactByCancelOrder(store, order));
    // 600 × 10.0 × 0.5, down from 5000.0.
    EXPECT_DOUBLE_EQ(3000.0, figures(store)->m_dFinUsedBail);
}

TEST_F(CreditAccountTotalsTest, APlainFundsRecordGetsNoCreditFigures) {
    CAccountDataPtr store = creditStore("plain");
    CAccountDetailPtr plain = fundedDetail(store->getAccountInfo(), 100000.0);
    plain->m_dAssureAsset = 42.0;
    // Replaces the credit detail the fixture had filed, so the stage meets a record without credit
    // fields. It must leave the 42.0 alone and must not swap in a credit detail.
    store->setData(plain);
    contract(store, "F1", '0', '0')->m_dRealCompactBalance = 1000.0;
    m_credit->calcCreditAccountDetail(store, plain, 100.0, 1.0);
    EXPECT_DOUBLE_EQ(42.0, plain->m_dAssureAsset);
    EXPECT_FALSE(boost::dynamic_pointer_cast<CCreditAccountDetail>(store->getAccountDetail()));
}

}  // namespace
}  // namespace zavodurez
