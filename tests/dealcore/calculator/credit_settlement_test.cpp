// Settlement of credit contracts: returned securities and repaid money spread over the open
// contracts, oldest first.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/calculator/CreditFixture.h"
#include "Dealcore/base/calculator/compacts/HelperCompactsCalculator.h"

namespace zavodurez {
namespace {

// The broker accounts' twins, in reach of the tests.
struct BrokerRules : HelperCompactsCalculator {
    using HelperCompactsCalculator::updateCompactsByMoney;
    using HelperCompactsCalculator::updateCompactsByVolume;
};

// The helpers file contracts whose type is '1' for lending and '0' for financing, all starting in
// the open status '0'. The tests then read the returned pointers to see how a deal or payment
// changed the contracts in place.
class CreditSettlementTest : public testkit::CreditFixture {
protected:
    CStkCompactsPtr lending(const CAccountDataPtr& store, const std::string& no, int openTime, int owed,
                            const std::string& market = "SH", int openDate = 20151212) {
        CStkCompactsPtr c = contract(store, no, '1', '0', openTime, "600000", market, openDate);
        // The original and the outstanding volume start equal, so the contract begins with nothing
        // returned.
        c->m_nBusinessVol = c->m_nRealCompactVol = owed;
        return c;
    }
    CStkCompactsPtr financing(const CAccountDataPtr& store, const std::string& no, double balance, double fees,
                              double interest, int openTime = 93000) {
        CStkCompactsPtr c = contract(store, no, '0', '0', openTime);
        c->m_dRealCompactBalance = balance;
        c->m_dRealCompactFare = fees;
        c->m_dRealCompactInterest = interest;
        return c;
    }
    // Hands over every contract in the store, whatever its type, market or date, so choosing and
    // ordering them is left to updateCompactsByVolume. The result is the volume the contracts
    // actually took, which can be less than the volume dealt.
    int returnVolume(const CAccountDataPtr& store, int volume) {
        std::vector<CStkCompactsPtr> all;
        getTypedVector(store, all);
        return compacts()->updateCompactsByVolume(creditDeal(store->getAccountInfo(), "T", "B", '7', '0', volume, 0.0),
                                                  all, store);
    }
};

TEST_F(CreditSettlementTest, ReturnedSecuritiesGoToTheOldestLendingContractsFirst) {
    struct Case {
        int volume;
        int returned;
        int owedEarly, owedLate;
        int statusEarly, statusLate;
    };
    // A return of 400 clears the early 200 and takes 200 of the late 300, leaving 100 owed. A
    // return of 600 meets only 500 owed in SH, so 500 is reported and the other 100 goes nowhere.
    // Status '2' marks a contract with no shares left to return, '1' one that is partly returned.
    for (const Case& k : {Case{400, 400, 0, 100, '2', '1'}, Case{600, 500, 0, 0, '2', '2'}}) {
        SCOPED_TRACE(k.volume);
        CAccountDataPtr store = creditStore("return-" + std::to_string(k.volume));
        CAccountData::Lock lock(store);
        // Key order puts the later contract first; the open time decides.
        CStkCompactsPtr late = lending(store, "A-late", 100000, 300);
        CStkCompactsPtr early = lending(store, "B-early", 93000, 200);
        // Opened before both others, but in another market. It must keep its 700 even when the
        // return of 600 has shares left over.
        CStkCompactsPtr elsewhere = lending(store, "C-sz", 80000, 700, "SZ");
        EXPECT_EQ(k.returned, returnVolume(store, k.volume));
        EXPECT_EQ(k.owedEarly, early->m_nRealCompactVol);
        EXPECT_EQ(k.owedLate, late->m_nRealCompactVol);
        EXPECT_EQ(k.statusEarly, early->m_eCompactStatus);
        EXPECT_EQ(k.statusLate, late->m_eCompactStatus);
        EXPECT_EQ(200, early->m_nRepaidVol);
        EXPECT_EQ(700, elsewhere->m_nRealCompactVol);
        EXPECT_EQ('0', elsewhere->m_eCompactStatus);
    }
}

TEST_F(CreditSettlementTest, SameDayContractsArePassedOverOnTheListedPlatforms) {
    sameDayReturnsOn({10001});
    CAccountDataPtr store = creditStore("same-day");
    CAccountData::Lock lock(store);
    // The trade date equals the open date of "A-today", which is what makes it a same-day
    // contract. On a listed platform it takes nothing, even when it is the only contract there is.
    store->setTradeDate("20151213");
    CStkCompactsPtr today = lending(store, "A-today", 93000, 300, "SH", 20151213);
    EXPECT_EQ(0, returnVolume(store, 100));
    EXPECT_EQ(300, today->m_nRealCompactVol);
    // Opened later in the day than "A-today" but one day earlier, so it may be returned. Of the
    // 500 offered it takes its 200, and the remaining 300 is not passed on to the same-day
    // contract.
    CStkCompactsPtr older = lending(store, "B-older", 140000, 200, "SH", 20151212);
    EXPECT_EQ(200, returnVolume(store, 500));
    EXPECT_EQ(0, older->m_nRealCompactVol);
    EXPECT_EQ(300, today->m_nRealCompactVol);

    // The broker accounts' rules return to the day's contracts too.
    std::vector<CStkCompactsPtr> all;
    getTypedVector(store, all);
    // The platform is still listed at this point, yet this call takes 100 of the day's 300.
    // "B-older" is also in the vector but owes nothing any more.
    EXPECT_EQ(100, BrokerRules::updateCompactsByVolume(
                       creditDeal(store->getAccountInfo(), "T", "B", '7', '0', 100, 0.0), all, store));
    EXPECT_EQ(200, today->m_nRealCompactVol);

    // Elsewhere the day's contracts take part.
    sameDayReturnsOn({});
    // The empty list replaces the earlier one, so "A-today" now takes the 200 it still owes.
    EXPECT_EQ(200, returnVolume(store, 200));
}

TEST_F(CreditSettlementTest, MoneyRepaysBalanceThenInterest) {
    struct Case {
        double pay;
        double used;
        double balance;
        double interest;
        int status;
    };
    // The contract owes 1,000 plus 12.5 interest. Paying 500 touches the balance only and gives
    // '1'. Paying 1,005 clears the balance and puts 5 towards interest, leaving 7.5 and status
    // '2'. Only 1,012.5 settles everything and gives '3'.
    for (const Case& k : {Case{500.0, 500.0, 500.0, 12.5, '1'}, Case{1012.5, 1012.5, 0.0, 0.0, '3'},
                          Case{1005.0, 1005.0, 0.0, 7.5, '2'}}) {
        SCOPED_TRACE(k.pay);
        CAccountDataPtr store = creditStore("money-" + std::to_string(k.pay));
        CAccountData::Lock lock(store);
        CStkCompactsPtr c = financing(store, "F1", 1000.0, 0.0, 12.5);
        EXPECT_DOUBLE_EQ(k.used, compacts()->updateCompactsByMoney(k.pay, store));
        EXPECT_DOUBLE_EQ(k.balance, c->m_dRealCompactBalance);
        EXPECT_DOUBLE_EQ(k.interest, c->m_dRealCompactInterest);
        EXPECT_EQ(k.status, c->m_eCompactStatus);
        // The clearing date is set to the stock trade day only when the contract reaches '3'. A
        // contract that still owes interest keeps it empty.
        EXPECT_EQ(k.status == '3' ? m_dataCenter->getStockTradeDay() : std::string(), c->m_strDateClear);
    }
}

TEST_F(CreditSettlementTest, FeesAreRepaidOnlyOnTheirPlatforms) {
    struct Case {
        int platform;
        double fees;
        double interest;
        double repaidBalance;
        double repaidInterest;
    };
    // Of the 1,010 paid, 1,000 clears the balance and 10 is left. On 10068 and 11068 the fees take
    // 3 of it before interest gets 7, so 5.5 interest remains, and the fees are booked as repaid
    // balance: 1,003. On 10008 all 10 goes to interest, 2.5 remains and the fees of 3 stay owed.
    for (const Case& k : {Case{10068, 0.0, 5.5, 1003.0, 7.0}, Case{11068, 0.0, 5.5, 1003.0, 7.0},
                          Case{10008, 3.0, 2.5, 1000.0, 10.0}}) {
        SCOPED_TRACE(k.platform);
        CAccountDataPtr store = creditStore("fees-" + std::to_string(k.platform), k.platform);
        CAccountData::Lock lock(store);
        CStkCompactsPtr c = financing(store, "F1", 1000.0, 3.0, 12.5);
        EXPECT_DOUBLE_EQ(1010.0, compacts()->updateCompactsByMoney(1010.0, store));
        EXPECT_DOUBLE_EQ(0.0, c->m_dRealCompactBalance);
        EXPECT_DOUBLE_EQ(k.fees, c->m_dRealCompactFare);
        EXPECT_DOUBLE_EQ(k.interest, c->m_dRealCompactInterest);
        EXPECT_DOUBLE_EQ(k.repaidBalance, c->m_dRepaidBalance);
        EXPECT_DOUBLE_EQ(k.repaidInterest, c->m_dRepaidInterest);
        EXPECT_EQ('2', c->m_eCompactStatus);
    }
    // Broker accounts never repay fees.
    CAccountDataPtr store = creditStore("fees-broker", 10068, true);
    CAccountData::Lock lock(store);
    CStkCompactsPtr c = financing(store, "F1", 1000.0, 3.0, 12.5);
    EXPECT_DOUBLE_EQ(1010.0, BrokerRules::updateCompactsByMoney(1010.0, store));
    EXPECT_DOUBLE_EQ(3.0, c->m_dRealCompactFare);
    EXPECT_DOUBLE_EQ(2.5, c->m_dRealCompactInterest);
}

TEST_F(CreditSettlementTest, MoneyOrderAndWhatTakesNone) {
    CAccountDataPtr store = creditStore("money-order");
    CAccountData::Lock lock(store);
    // The oldest contract of the three and the largest balance, so it would take the whole payment
    // if status '5' did not exclude it.
    CStkCompactsPtr pending = contract(store, "A-pending", '0', '5', 80000);
    pending->m_dRealCompactBalance = 500.0;
    // All shares are back but interest of 8 is still owed. Money repays lending contracts too, and
    // clearing that interest moves this one from '2' to '3'.
    CStkCompactsPtr returned = lending(store, "B-returned", 90000, 0);
    returned->m_eCompactStatus = '2';
    returned->m_dRealCompactInterest = 8.0;
    CStkCompactsPtr open = financing(store, "C-open", 100.0, 0.0, 0.0, 100000);
    // The lending contract's interest first (older), then the financing balance; '5' takes none.
    EXPECT_DOUBLE_EQ(20.0, compacts()->updateCompactsByMoney(20.0, store));
    EXPECT_DOUBLE_EQ(0.0, returned->m_dRealCompactInterest);
    EXPECT_EQ('3', returned->m_eCompactStatus);
    // Of the 20 paid, 8 went to the older contract's interest, so 12 reaches this balance: 100 -
    // 12 = 88.
    EXPECT_DOUBLE_EQ(88.0, open->m_dRealCompactBalance);
    EXPECT_DOUBLE_EQ(500.0, pending->m_dRealCompactBalance);
    EXPECT_EQ('5', pending->m_eCompactStatus);
}

TEST_F(CreditSettlementTest, APaymentOfNothingChangesNothing) {
    CAccountDataPtr store = creditStore("money-zero");
    CAccountData::Lock lock(store);
    CStkCompactsPtr c = financing(store, "F1", 1000.0, 0.0, 12.5);
    // Recording starts after the contract is filed, so any single push seen below could only come
    // from the two payments.
    testkit::PushRecorder pushes(m_dataCenter);
    EXPECT_DOUBLE_EQ(0.0, compacts()->updateCompactsByMoney(0.0, store));
    // A negative amount is treated like zero: it reports nothing used and does not raise the debt.
    EXPECT_DOUBLE_EQ(0.0, compacts()->updateCompactsByMoney(-50.0, store));
    EXPECT_EQ('0', c->m_eCompactStatus);
    EXPECT_DOUBLE_EQ(1000.0, c->m_dRealCompactBalance);
    EXPECT_TRUE(pushes.singles().empty());
    EXPECT_EQ(0, returnVolume(store, 0));
}

TEST_F(CreditSettlementTest, FinancedVolumeAndRealFare) {
    CAccountDataPtr store = creditStore("com-volume");
    CAccountData::Lock lock(store);
    // Status '3' means settled, yet its 300 still counts: the sum runs over the business volume of
    // financing contracts whatever their status, 300 + 200 = 500. The lending contract's 900 stays
    // out.
    contract(store, "F1", '0', '3')->m_nBusinessVol = 300;
    contract(store, "F2", '0', '0')->m_nBusinessVol = 200;
    contract(store, "L1", '1', '0')->m_nBusinessVol = 900;
    EXPECT_EQ(500, compacts()->getComVolume(store, "SH", "600000"));
    EXPECT_EQ(0, compacts()->getComVolume(store, "SZ", "600000"));
    // A null deal is allowed and has a fare of zero.
    EXPECT_DOUBLE_EQ(0.0, compacts()->getRealFare(store, CDealDetailPtr()));
}

}  // namespace
}  // namespace zavodurez
