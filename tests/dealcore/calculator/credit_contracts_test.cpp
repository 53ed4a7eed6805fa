// Credit contracts of margin accounts: made by opening credit orders, credited by opening deals,
// repaid by the repaying deals, with the account's credit figures after each step.
#include <cfloat>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/calculator/CreditFixture.h"
#include "kit/LogCapture.h"

namespace zavodurez {
namespace {

using testkit::typesOf;

// Follows credit contracts through the calculator by feeding it orders, deals and cancellations
// and reading back both the contract and the account's funds. An opening order makes a pending
// contract, its deals turn it into a debt, and repaying deals reduce that debt until the contract
// is closed. Two tests walk this whole path, one for financing and one for short selling. The
// others take single steps: which orders open a contract, how ids and dates are set, and which
// accounts follow their deals at all. The clock is fixed wherever an id or a date is checked.
const int64_t DEC_13_2015 = 1449972000;  // 2015-12-13 10:00 in the exchanges' zone
const int64_t JAN_1_2040 = 2209003200;   // 2040-01-01 12:00, beyond 32-bit seconds

class CreditContractsTest : public testkit::CreditFixture {
protected:
    // The key includes the order's date, so the default has to match the date of the fixture's
    // orders. The result is null when no such contract is filed.
    CStkCompactsPtr stored(const CAccountDataPtr& store, const std::string& entrustNo, int date = 20151213) {
        CStkCompactsPtr c;
        store->getTypedData(CStkCompacts::genKey(store->getAccountInfo(), "SH", "600000", date, entrustNo), c);
        return c;
    }
};

TEST_F(CreditContractsTest, FinancingBuyFromOrderToRepaymentAsANewUserSeesIt) {
    m_gateway->setNow(DEC_13_2015);
    CAccountDataPtr store = creditStore("walk-fin");
    CAccountData::Lock lock(store);
    CAccountInfoPtr info = store->getAccountInfo();
    subject(store, "SH", "600000", 1.0, 0.0002, 0.5, 0.0003);
    COrderDetailPtr order = creditOrder(info, "E1", '6', '0', 1000, 10.0);
    order->m_dFrozenCommission = 5.0;

    // Created after the set-up, so it records just what the next call publishes.
    testkit::PushRecorder pushes(m_dataCenter);
    compacts()->updateCompactsByOrder(store, order);
    CStkCompactsPtr c = stored(store, "E1");
    ASSERT_TRUE(c);
    EXPECT_EQ('0', c->m_eCompactType);
    EXPECT_EQ('5', c->m_eCompactStatus);
    // 1000 × 10.0 at a bail ratio of 1.0, plus the frozen commission of 5.0.
    EXPECT_DOUBLE_EQ(10005.0, c->m_dUsedBailBalance);
    // The subject's daily rate of 0.0002 × 360.
    EXPECT_DOUBLE_EQ(0.072, c->m_dYearRate);
    // 180 days after the opening date, counted through the leap day of 2016.
    EXPECT_EQ(20160610, c->m_nEndDate);
    EXPECT_EQ("上证所", c->m_strExchangeName);
    EXPECT_EQ(93000, c->m_nOpenTime);
    EXPECT_EQ(1000, c->m_nEntrustVol);
    // Stored, the funds recomputed and published, in the one call.
    EXPECT_EQ(std::vector<int>({CStkCompacts::TYPE_ID, CAccountDetail::TYPE_ID}), typesOf(pushes.singles()));
    CCreditAccountDetailPtr funds = creditOf(store);
    EXPECT_DOUBLE_EQ(10005.0, funds->m_dFinUsedBail);
    // A pending contract ties up bail but owes nothing until it deals, so the ratio stays unset as
    // well.
    EXPECT_DOUBLE_EQ(0.0, funds->m_dTotalDebt);
    EXPECT_EQ(INVALID_DOUBLE, funds->m_dGuaranteeRatio);
    EXPECT_DOUBLE_EQ(100000.0 - 10005.0, funds->m_dEnableBailBalance);

    // Seen again: the same contract and id, nothing reset.
    const std::string id = c->m_strCompactId;
    // The look-up finds the filed contract by the order's key and returns that object. Building a
    // new one would draw another id and lose what deals had already credited.
    EXPECT_EQ(c, m_calculator->getCompactByOrder(store, order));
    EXPECT_EQ(id, stored(store, "E1")->m_strCompactId);

    // The deal turns status '5' into '0' and books its amount twice: as the contract's debt and as
    // a deposit to the account.
    m_calculator->updateDeal(store, creditDeal(info, "T1", "E1", '6', '0', 1000, 10000.0), false);
    EXPECT_EQ('0', c->m_eCompactStatus);
    EXPECT_EQ(1000, c->m_nBusinessVol);
    EXPECT_DOUBLE_EQ(10000.0, c->m_dBusinessBalance);
    EXPECT_DOUBLE_EQ(10000.0, c->m_dRealCompactBalance);
    funds = creditOf(store);
    EXPECT_DOUBLE_EQ(10000.0, funds->m_dDeposit);
    EXPECT_DOUBLE_EQ(10000.0, funds->m_dFinCompactBalance);
    EXPECT_DOUBLE_EQ(10000.0, funds->m_dFinUsedQuota);
    EXPECT_DOUBLE_EQ(990000.0, funds->m_dFinEnableQuota);
    EXPECT_DOUBLE_EQ(1000000.0, funds->m_dSloEnableQuota);
    EXPECT_DOUBLE_EQ(10000.0, funds->m_dTotalDebt);
    EXPECT_DOUBLE_EQ(11.0, funds->m_dGuaranteeRatio);  // 110000.0 available over 10000.0 owed

    // Later the contract owes 2000.0 and 10.0 of interest; a sale of 3000.0 repays both.
    c->m_dRealCompactBalance = 2000.0;
    c->m_dRealCompactInterest = 10.0;
    m_calculator->updateDeal(store, creditDeal(info, "T2", "S2", '6', '1', 300, 3000.0), false);
    EXPECT_EQ('3', c->m_eCompactStatus);
    EXPECT_EQ(m_dataCenter->getStockTradeDay(), c->m_strDateClear);
    EXPECT_EQ("20151213", c->m_strDateClear);
    funds = creditOf(store);
    // Only the 2010.0 owed is withdrawn, and the other 990.0 of the sale stays with the account.
    EXPECT_DOUBLE_EQ(2010.0, funds->m_dWithdraw);
    EXPECT_DOUBLE_EQ(0.0, funds->m_dTotalDebt);
    EXPECT_EQ(INVALID_DOUBLE, funds->m_dGuaranteeRatio);
}

TEST_F(CreditContractsTest, ShortSellFromOrderToReturnAsANewUserSeesIt) {
    m_gateway->setNow(DEC_13_2015);
    CAccountDataPtr store = creditStore("walk-slo");
    CAccountData::Lock lock(store);
    CAccountInfoPtr info = store->getAccountInfo();
    subject(store, "SH", "600000", 1.0, 0.0002, 0.5, 0.0003);

    compacts()->updateCompactsByOrder(store, creditOrder(info, "E1", '7', '1', 500, 20.0));
    CStkCompactsPtr c = stored(store, "E1");
    ASSERT_TRUE(c);
    EXPECT_EQ('1', c->m_eCompactType);
    // 500 × 20.0 × 0.5, the lending ratio of the subject rather than the financing one.
    EXPECT_DOUBLE_EQ(5000.0, c->m_dUsedBailBalance);
    // The lending rate of 0.0003 a day × 360.
    EXPECT_DOUBLE_EQ(0.108, c->m_dYearRate);

    m_calculator->updateDeal(store, creditDeal(info, "T1", "E1", '7', '1', 300, 6000.0), false);
    // A short sale is owed in shares: the volume grows by the 300 dealt while the balance stays at
    // zero, although the 6000.0 received is deposited.
    EXPECT_EQ(300, c->m_nRealCompactVol);
    EXPECT_DOUBLE_EQ(0.0, c->m_dRealCompactBalance);
    EXPECT_DOUBLE_EQ(6000.0, creditOf(store)->m_dDeposit);

    // Priced at 20.00 the lent shares are a debt of 6000.0.
    m_calculator->updatePrice(store, testkit::makePrice("SH", "600000", 20.0));
    // The price alone is not taken to refresh the funds here, so they are recalculated before
    // being read.
    m_calculator->calcAccountDetail(store);
    EXPECT_DOUBLE_EQ(6000.0, creditOf(store)->m_dSloMarketValue);
    EXPECT_DOUBLE_EQ(6000.0, creditOf(store)->m_dTotalDebt);

    // Bought back 500 for 5000.0: the 300 owed go back, worth 3000.0 at the deal's price.
    m_calculator->updateDeal(store, creditDeal(info, "T2", "B2", '7', '0', 500, 5000.0), false);
    EXPECT_EQ(0, c->m_nRealCompactVol);
    EXPECT_EQ(300, c->m_nRepaidVol);
    // Returned shares end in '2', unlike the repaid financing above, which ends in '3'.
    EXPECT_EQ('2', c->m_eCompactStatus);
    EXPECT_DOUBLE_EQ(3000.0, creditOf(store)->m_dWithdraw);
    EXPECT_DOUBLE_EQ(0.0, creditOf(store)->m_dSloMarketValue);
}

TEST_F(CreditContractsTest, OrdersThatOpenNoContract) {
    struct Case {
        const char* what;
        int platform;
        int entrustType;
        int offset;
        int status;
        const char* name;
        bool opens;
        int notMeetLines;
    };
    // A contract opens for '6' with offset '0' or for '7' with offset '1'. The opposite offsets
    // and the ordinary type '9' are refused with a log line, while a rejected order and a return
    // transfer are passed over silently. The transfer is told by the instrument name, and only on
    // some platforms: 10008 opens a contract for it.
    const Case cases[] = {
        {"sell to repay", 10001, '6', '1', '2', "", false, 1},
        {"buy to return", 10001, '7', '0', '2', "", false, 1},
        {"ordinary credit buy", 10001, '9', '0', '2', "", false, 1},
        {"rejected financing buy", 10001, '6', '0', '9', "", false, 0},
        {"return transfer on 11003", 11003, '6', '0', '2', "还券划转", false, 0},
        {"return transfer on 10017", 10017, '7', '1', '2', "还券划转", false, 0},
        {"return transfer on 10008", 10008, '6', '0', '2', "还券划转", true, 0},
        {"short sell", 10001, '7', '1', '2', "", true, 0},
    };
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A separate account for each case, so no contract of an earlier case can be found.
        CAccountDataPtr store = creditStore("filter-" + std::to_string(n++), k.platform);
        CAccountData::Lock lock(store);
        COrderDetailPtr order = creditOrder(store->getAccountInfo(), "E1", k.entrustType, k.offset, 100, 10.0);
        order->m_nOrderStatus = k.status;
        order->m_strInstrumentName = k.name;
        testkit::ScopedLogCapture log(utils::LOG_LEVEL_INFO);
        CStkCompactsPtr c = m_calculator->getCompactByOrder(store, order);
        EXPECT_EQ(k.opens, static_cast<bool>(c));
        EXPECT_EQ(k.notMeetLines, log.count("Does not meet the requirements of CStkCompacts, AccountKey:(" +
                                            genAccountKey(store->getAccountInfo()) + ")."));
        // Nothing is stored by the look-up itself.
        EXPECT_TRUE(store->getMapData(CStkCompacts::TYPE_ID).empty());
    }
}

// The type, bail ratio and rate come from the branch that has a subject, so without one even the
// type stays at its default. The status and end date are set regardless.
TEST_F(CreditContractsTest, WithoutSubjectTheContractKeepsTheRecordDefaults) {
    m_gateway->setNow(JAN_1_2040);
    CAccountDataPtr store = creditStore("no-subject");
    CAccountData::Lock lock(store);
    CStkCompactsPtr c = m_calculator->getCompactByOrder(store, creditOrder(store->getAccountInfo(), "E1", '6', '0', 100, 10.0));
    ASSERT_TRUE(c);
    const CStkCompacts fresh;
    EXPECT_EQ(fresh.m_eCompactType, c->m_eCompactType);
    EXPECT_EQ(fresh.m_dBailRatio, c->m_dBailRatio);
    EXPECT_EQ(fresh.m_dYearRate, c->m_dYearRate);
    // The clock is past the 2147483647 seconds a signed 32-bit time can hold, and 180 days on from
    // 2040-01-01 is 2040-06-29.
    EXPECT_EQ('5', c->m_eCompactStatus);
    // The end date does not wrap after 2038.
    EXPECT_EQ(20400629, c->m_nEndDate);
}

TEST_F(CreditContractsTest, EachNewContractDrawsTheNextId) {
    m_gateway->setNow(DEC_13_2015);
    CAccountDataPtr store = creditStore("ids");
    CAccountData::Lock lock(store);
    // Read instead of assumed, since the sequence may already have moved. Each new contract takes
    // a number even though neither is filed.
    const int64_t before = compacts()->lastSequence();
    CStkCompactsPtr a = m_calculator->getCompactByOrder(store, creditOrder(store->getAccountInfo(), "E1", '6', '0', 100, 10.0));
    CStkCompactsPtr b = m_calculator->getCompactByOrder(store, creditOrder(store->getAccountInfo(), "E2", '6', '0', 100, 10.0));
    EXPECT_EQ("1449972000_" + std::to_string(before + 1), a->m_strCompactId);
    EXPECT_EQ("1449972000_" + std::to_string(before + 2), b->m_strCompactId);
}

TEST_F(CreditContractsTest, CancelWritesTheCancelledVolumeOfAFinishedOrderOnly) {
    CAccountDataPtr store = creditStore("cancel");
    CAccountData::Lock lock(store);
    CAccountInfoPtr info = store->getAccountInfo();
    subject(store, "SH", "600000", 1.0, 0.0002, 0.5, 0.0003);
    COrderDetailPtr order = creditOrder(info, "E1", '6', '0', 1000, 10.0);
    compacts()->updateCompactsByOrder(store, order);
    CStkCompactsPtr c = stored(store, "E1");
    ASSERT_TRUE(c);

    order->m_dCancelVolume = 300.0;
    // Status '8' does not yet count as finished, so the cancelled volume on the order is not taken
    // over and the call returns null.
    order->m_nOrderStatus = '8';
    EXPECT_FALSE(m_calculator->editCompactByCancelOrder(store, order));
    EXPECT_EQ(0, c->m_nCancelVol);
    order->m_nOrderStatus = '6';
    EXPECT_EQ(c, m_calculator->editCompactByCancelOrder(store, order));
    EXPECT_EQ(300, c->m_nCancelVol);
    // A part cancellation leaves the contract pending, as 700 of the 1000 may still deal.
    EXPECT_EQ('5', c->m_eCompactStatus);
    // An order of another date finds no contract.
    order->m_strInsertDate = "20151214";
    EXPECT_FALSE(m_calculator->editCompactByCancelOrder(store, order));
}

TEST_F(CreditContractsTest, SubAccountDealKinds) {
    CAccountDataPtr store = creditStore("sub-kinds");
    CAccountData::Lock lock(store);
    CAccountInfoPtr info = store->getAccountInfo();
    CStkCompactsPtr fin = contract(store, "F1", '0', '0');
    fin->m_dRealCompactBalance = 1000.0;

    // An ordinary sale of a sub-account repays its financing.
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_INFO);
    // Type '9' with offset '1' is no credit order, yet for a sub-account its 400.0 pays down the
    // open financing from 1000.0 and is withdrawn from the funds.
    m_calculator->updateCompactsByDeal(store, creditDeal(info, "T1", "S1", '9', '1', 50, 400.0));
    EXPECT_DOUBLE_EQ(600.0, fin->m_dRealCompactBalance);
    EXPECT_DOUBLE_EQ(400.0, creditOf(store)->m_dWithdraw);
    const std::string key = genAccountKey(info);
    EXPECT_EQ(1, log.count("updateCompactsByDealNormalClose, AccountKey:(" + key + ")."));

    m_calculator->updateCompactsByDeal(store, creditDeal(info, "T2", "S2", '9', '0', 50, 400.0));
    EXPECT_EQ(1, log.count("not suitable kind of updateCompactsByDeal, AccountKey:(" + key + ")."));

    // A financing deal whose order opened no contract changes nothing.
    CDealDetailPtr orphan = creditDeal(info, "T3", "NONE", '6', '0', 100, 1000.0);
    m_calculator->updateCompactsByDeal(store, orphan);
    EXPECT_EQ(1, log.count("getCStkCompactByDeal can not compact. newDealKey: " + orphan->getKey() + "."));
    EXPECT_DOUBLE_EQ(0.0, creditOf(store)->m_dDeposit);
}

TEST_F(CreditContractsTest, BrokerAccountsOfListedPlatformsFollowTheirDeals) {
    // 10003: the commission is kept and the deposit waits for the loaded store.
    for (bool initialised : {true, false}) {
        SCOPED_TRACE(initialised);
        CAccountDataPtr store = creditStore(initialised ? "b3-on" : "b3-off", 10003, true, initialised);
        CAccountData::Lock lock(store);
        CStkCompactsPtr c = contract(store, "E1", '0', '5');
        CDealDetailPtr deal = creditDeal(store->getAccountInfo(), "T1", "E1", '6', '0', 1000, 10000.0);
        deal->m_dComssion = 5.0;
        compacts()->updateCompactsByDeal(store, deal);
        EXPECT_DOUBLE_EQ(5.0, c->m_dBusinessFare);
        EXPECT_DOUBLE_EQ(10000.0, c->m_dRealCompactBalance);
        // The contract is credited either way, but before the store is initialised the funds are
        // left untouched.
        EXPECT_DOUBLE_EQ(initialised ? 10000.0 : 0.0, creditOf(store)->m_dDeposit);
        // A commission not yet known adds nothing.
        deal->m_dComssion = INVALID_DOUBLE;
        compacts()->updateCompactsByDeal(store, deal);
        EXPECT_DOUBLE_EQ(5.0, c->m_dBusinessFare);
    }
    // Short sells: the deposit on 10003 and 10018, none on 10102.
    for (int platform : {10003, 10018, 10102}) {
        SCOPED_TRACE(platform);
        CAccountDataPtr store = creditStore("bs-" + std::to_string(platform), platform, true);
        CAccountData::Lock lock(store);
        CStkCompactsPtr c = contract(store, "E1", '1', '5');
        compacts()->updateCompactsByDeal(store, creditDeal(store->getAccountInfo(), "T1", "E1", '7', '1', 500, 10000.0));
        EXPECT_EQ(500, c->m_nRealCompactVol);
        EXPECT_DOUBLE_EQ(platform == 10102 ? 0.0 : 10000.0, creditOf(store)->m_dDeposit);
    }
}

TEST_F(CreditContractsTest, BrokerAccountsElsewhereOnlyLog) {
    // 10019 is not among the listed platforms, so the deal ends in one log line, with the contract
    // still pending.
    CAccountDataPtr store = creditStore("b19", 10019, true);
    CAccountData::Lock lock(store);
    CStkCompactsPtr c = contract(store, "E1", '0', '5');
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_INFO);
    compacts()->updateCompactsByDeal(store, creditDeal(store->getAccountInfo(), "T1", "E1", '6', '0', 1000, 10000.0));
    EXPECT_EQ(1, log.count("can not updateCompactsByDeal"));
    EXPECT_EQ('5', c->m_eCompactStatus);
    EXPECT_DOUBLE_EQ(0.0, creditOf(store)->m_dDeposit);

    // On a listed platform an ordinary sale of the broker account changes nothing, silently.
    CAccountDataPtr listed = creditStore("b18", 10018, true);
    CAccountData::Lock listedLock(listed);
    CStkCompactsPtr fin = contract(listed, "F1", '0', '0');
    fin->m_dRealCompactBalance = 1000.0;
    testkit::ScopedLogCapture quiet(utils::LOG_LEVEL_INFO);
    // The same kind of sale that repays a sub-account's financing must leave a broker account's
    // 1000.0 alone.
    compacts()->updateCompactsByDeal(listed, creditDeal(listed->getAccountInfo(), "T2", "S2", '9', '1', 50, 400.0));
    EXPECT_DOUBLE_EQ(1000.0, fin->m_dRealCompactBalance);
    // The log lines of the repaying and the unsuitable deals both carry this word, so a count of
    // zero rules out either branch.
    EXPECT_EQ(0, quiet.count("AccountKey"));
}

TEST_F(CreditContractsTest, PlatformListOfDealUpdates) {
    // Each 10xxx number has its 11xxx twin in the list, so the two halves have to be kept in step.
    for (int platform : {10003, 10008, 10017, 10018, 10028, 10034, 10039, 10047, 10053, 10055, 10097, 10102, 10106,
                         11003, 11008, 11017, 11018, 11028, 11034, 11039, 11047, 11053, 11055, 11097, 11102, 11106})
        EXPECT_TRUE(CompactsCalculator::isUpdataCompactByDeal(platform)) << platform;
    // 10019 and 11019 are missing as a pair, and numbers that are no platform must come out false
    // as well.
    for (int platform : {10019, 10001, 11019, 0, -1}) EXPECT_FALSE(CompactsCalculator::isUpdataCompactByDeal(platform));
}

}  // namespace
}  // namespace zavodurez
