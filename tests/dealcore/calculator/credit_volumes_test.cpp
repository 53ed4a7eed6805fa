// Orderable volumes of the credit operations and what the contracts owe.
#include <string>

#include <gtest/gtest.h>

#include "kit/calculator/CreditFixture.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/CStkExchangeRateLimit.h"
#include "recstore/records/StockQueryPledgeResp.h"

namespace zavodurez {
namespace {

// The account helper sets every bound at once, and each test picks prices and debts so that a
// different one is the tightest. Tests then change single records through the pointers the helpers
// return.
class CreditVolumesTest : public testkit::CreditFixture {
protected:
    // A credit account with quotas, bail and repaying money, a subject and a fee setting of
    // trade unit 100 for SH 600000.
    CAccountDataPtr account(const std::string& id, int platform = 10001) {
        CAccountDataPtr store = creditStore(id, platform);
        CCreditAccountDetailPtr d = creditOf(store);
        d->m_dFinEnableQuota = 100000.0;
        d->m_dSloEnableQuota = 100000.0;
        d->m_dEnableBailBalance = 60000.0;
        d->m_dSloEnrepaidBalance = 25000.0;
        d->m_dFinEnrepaidBalance = 1000.0;
        // Kept in m_subject so that a test can change the subject in place after the store is
        // built. Each call of account() points the member at the new store's subject.
        m_subject = subject(store, "SH", "600000", 0.5, 0.0002, 0.5, 0.0003);
        CInstrumentFeePtr fee = stockFee(store->getAccountInfo(), "SH", "600000");
        fee->m_stkRate->m_nTradeUnit = 100;
        store->setData(fee);
        return store;
    }
    int64_t volume(const CAccountDataPtr& store, int operation, double price, int64_t limit = 1000000) {
        // Both outputs are set to -7 before every call, a value no operation is expected to write.
        // A test can then tell an output that was left alone from one that was set.
        m_direction = m_offset = -7;
        return m_calculator->getOpVolume(store, "SH", "600000", operation, '1', m_direction, m_offset, price, limit,
                                         false);
    }
    // Only the outstanding volume matters to these tests, so the original business volume is not
    // set.
    CStkCompactsPtr owing(const CAccountDataPtr& store, const std::string& no, int shares, int openDate = 20151212) {
        CStkCompactsPtr c = contract(store, no, '1', '0', 93000, "600000", "SH", openDate);
        c->m_nRealCompactVol = shares;
        return c;
    }

    CStkSubjectsPtr m_subject;
    int m_direction = 0, m_offset = 0;
};

TEST_F(CreditVolumesTest, FinancingBuyAndShortSell) {
    CAccountDataPtr store = account("fin-buy");
    // Quota buys 10 000, bail 12 000.
    EXPECT_EQ(10000, volume(store, OPT_FIN_BUY, 10.0));
    // A financing buy leaves the direction output untouched.
    EXPECT_EQ(-7, m_direction);
    EXPECT_EQ(10000, volume(store, OPT_SLO_SELL, 10.0));
    // The caller's limit of 1,250 is now the tightest bound, and it is cut down to whole trade
    // units of 100: 1,200.
    EXPECT_EQ(1200, volume(store, OPT_FIN_BUY, 10.0, 1250));
    // The changes to the subject add up from here on. A zero ratio gives a volume of zero for the
    // short sale, and so does a zero price for the financing buy.
    m_subject->m_dSloRatio = 0.0;
    EXPECT_EQ(0, volume(store, OPT_SLO_SELL, 10.0));
    EXPECT_EQ(0, volume(store, OPT_FIN_BUY, 0.0));
    m_subject->m_eFinStatus = '1';
    EXPECT_EQ(0, volume(store, OPT_FIN_BUY, 10.0));
    // Not a credit funds record: nothing.
    store->setData(fundedDetail(store->getAccountInfo(), 100000.0));
    EXPECT_EQ(0, volume(store, OPT_SLO_SELL, 10.0));
}

TEST_F(CreditVolumesTest, BuyToReturn) {
    CAccountDataPtr store = account("buy-return");
    owing(store, "L1", 3000);
    // The money for returning buys 25,000 / 10 = 2,500 shares, less than the 3,000 owed. Buying
    // more than is owed is ruled out even where the money would allow it.
    EXPECT_EQ(2500, volume(store, OPT_BUY_SECU_REPAY, 10.0));
    EXPECT_EQ('0', m_direction);
    EXPECT_EQ('0', m_offset);
    // Without a price the money cannot be turned into shares, so only the debt bounds the volume.
    // In a financing buy a zero price gives zero instead.
    EXPECT_EQ(3000, volume(store, OPT_BUY_SECU_REPAY, 0.0));
    EXPECT_EQ(2000, volume(store, OPT_BUY_SECU_REPAY, 10.0, 2000));
}

TEST_F(CreditVolumesTest, DirectReturnLeavesWhatWorkingReturnsHold) {
    CAccountDataPtr store = account("direct-return");
    owing(store, "L1", 3000);
    CPositionDetailPtr p = testkit::makePosition(store->getAccountInfo(), "SH", "600000", 5000);
    p->m_nCanUseVolume = 4000;  // 1 000 of the 5 000 frozen
    store->setData(p);
    // A return still at work: 600 of its 1,000 shares are not dealt yet. They are taken off the
    // debt, 3,000 - 600 = 2,400, while the 4,000 usable shares do not bind.
    COrderDetailPtr working = creditOrder(store->getAccountInfo(), "R1", '7', '0', 1000, 10.0);
    working->m_nVolumeTraded = 400;
    working->m_nVolumeTotal = 600;
    store->setData(working);
    EXPECT_EQ(2400, volume(store, OPT_DIRECT_SECU_REPAY, 10.0));
    EXPECT_EQ('1', m_direction);
    EXPECT_EQ('1', m_offset);

    // Fully dealt, the order holds nothing back any more. The contract itself still shows 3,000
    // because no settlement runs in this test, so the full debt is orderable again.
    working->m_nOrderStatus = '8';
    working->m_nVolumeTraded = 1000;
    working->m_nVolumeTotal = 0;
    store->setData(working);  // changed in place: filed again
    EXPECT_EQ(3000, volume(store, OPT_DIRECT_SECU_REPAY, 10.0));
}

TEST_F(CreditVolumesTest, DirectCashRepaymentInHundredths) {
    CAccountDataPtr store = account("cash");
    CStkCompactsPtr fin = contract(store, "F1", '0', '0');
    fin->m_dRealCompactBalance = 1234.567;
    // The volume counts hundredths of the currency unit. Only 1,000.00 is available for repaying
    // against a debt of 1,234.567, so the answer is 1,000 x 100 = 100,000.
    EXPECT_EQ(100000, volume(store, OPT_DIRECT_CASH_REPAY, 0.0));
    creditOf(store)->m_dFinEnrepaidBalance = 5000.0;
    // With 5,000 available the debt is the bound. 1,234.567 makes 123,456.7 hundredths and is cut
    // down, not rounded, so the repayment cannot exceed what is owed.
    EXPECT_EQ(123456, volume(store, OPT_DIRECT_CASH_REPAY, 0.0));
}

TEST_F(CreditVolumesTest, OwedSecuritiesAndTheSameDayRule) {
    CAccountDataPtr store = account("owed");
    // Makes L2 a contract of the current trade day and L1 one of the day before.
    store->setTradeDate("20151213");
    owing(store, "L1", 300, 20151212);
    owing(store, "L2", 200, 20151213);
    contract(store, "L3", '1', '3')->m_nRealCompactVol = 0;  // closed contracts count what they hold
    // Asked before the platform is listed, so the day's contract still counts: 300 + 200. Once it
    // is listed, only the 300 of the earlier day remain.
    EXPECT_EQ(500, m_calculator->getCompact(store, "SH", "600000"));
    sameDayReturnsOn({10001});
    EXPECT_EQ(300, m_calculator->getCompact(store, "SH", "600000"));
    EXPECT_EQ(0, m_calculator->getCompact(store, "SZ", "600000"));
}

TEST_F(CreditVolumesTest, OwedMoney) {
    CAccountDataPtr store = account("owed-cash");
    EXPECT_DOUBLE_EQ(0.0, m_calculator->getCompactCash(store));
    CStkCompactsPtr a = contract(store, "F1", '0', '0');
    a->m_dRealCompactBalance = 10000.0;
    a->m_dRealCompactFare = 5.0;
    a->m_dRealCompactInterest = 2.0;
    // Another code and already in status '3', yet it counts: money owed is summed over the whole
    // account, not per security or status.
    CStkCompactsPtr b = contract(store, "F2", '0', '3', 93000, "600001");
    b->m_dRealCompactBalance = 3000.0;
    b->m_dRealCompactFare = 1.0;
    b->m_dRealCompactInterest = 0.5;
    owing(store, "L1", 100)->m_dRealCompactBalance = 777.0;
    // 10,000 + 5 + 2 from F1 and 3,000 + 1 + 0.5 from F2 make 13,008.5. The lending contract's
    // balance of 777 is left out.
    EXPECT_DOUBLE_EQ(13008.5, m_calculator->getCompactCash(store));
    // A null store is allowed and owes nothing.
    EXPECT_EQ(0, m_calculator->getCompact(CAccountDataPtr(), "SH", "600000"));
}

// A position engine that keeps what the pledge look-ups are given and answers set records.
class PledgeEngine : public testkit::RecordingPositionEngine {
public:
    CPositionDetailPtr getPositionbyQueryPledgeresp(AccountPtr account,
                                                    boost::shared_ptr<StockQueryPledgeResp> pledge) override {
        seenAccount = account;
        seenPledge = pledge;
        calls.push_back("pledge");
        return bondAnswer;
    }
    CPositionDetailPtr getPosStandbyQueryPledgeresp(AccountPtr account, int market, std::string text) override {
        seenAccount = account;
        calls.push_back("standard " + std::to_string(market) + " " + text);
        return standardAnswer;
    }
    CPositionDetailPtr getStandPositonbyQueryPledgeresp(AccountPtr account, PledgeList pledges,
                                                        std::string market) override {
        seenAccount = account;
        // The copy has to be taken before the clear below, or the test would have only an empty
        // list to compare.
        seenList = pledges;
        calls.push_back("standard of list " + market);
        pledges.clear();  // its own copy: the caller's vector stays whole
        return standardAnswer;
    }
    int64_t getStandardBondNumbyQueryPledgeresp(AccountPtr account, const PledgeList& pledges,
                                                std::string market) override {
        seenAccount = account;
        // Keeps the address and not the contents, because the test checks that the caller's own
        // vector arrives here. It may only be compared, and only while that vector is alive.
        seenListAddress = &pledges;
        calls.push_back("bond count " + market);
        // Larger than a 32-bit integer can hold, so a narrowing anywhere on the way back would
        // change the number.
        return 5000000000LL;
    }

    // Two separate objects, so comparing pointers shows which answer came back and that it was
    // passed on without a copy.
    CPositionDetailPtr bondAnswer = boost::make_shared<CPositionDetail>();
    CPositionDetailPtr standardAnswer = boost::make_shared<CPositionDetail>();
    AccountPtr seenAccount;
    boost::shared_ptr<StockQueryPledgeResp> seenPledge;
    PledgeList seenList;
    const PledgeList* seenListAddress = nullptr;
};

TEST_F(CreditVolumesTest, PledgeLookUpsAreTheEnginesAnswers) {
    // The calculator is built on this engine instead of using the fixture's own, so each look-up
    // can be followed to the engine call it makes.
    boost::shared_ptr<PledgeEngine> engine = boost::make_shared<PledgeEngine>();
    Calculator calculator(engine);
    CAccountDataPtr store = account("pledges");
    boost::shared_ptr<StockQueryPledgeResp> a = boost::make_shared<StockQueryPledgeResp>();
    boost::shared_ptr<StockQueryPledgeResp> b = boost::make_shared<StockQueryPledgeResp>();
    std::vector<boost::shared_ptr<StockQueryPledgeResp> > list{a, b};

    EXPECT_EQ(engine->bondAnswer, calculator.getPositionbyQueryPledgeresp(store, a));
    EXPECT_EQ(a, engine->seenPledge);
    EXPECT_EQ(store, engine->seenAccount);

    EXPECT_EQ(engine->standardAnswer, calculator.getPosStandbyQueryPledgeresp(store, 2, "888880"));
    EXPECT_EQ(engine->standardAnswer, calculator.getStandPositonbyQueryPledgeresp(store, list, "SZ"));
    EXPECT_EQ(list, engine->seenList);
    EXPECT_EQ(2u, list.size());

    EXPECT_EQ(5000000000LL, calculator.getStandardBondNumbyQueryPledgeresp(store, list, "SH"));
    EXPECT_EQ(&list, engine->seenListAddress);  // by reference, not copied
    // One engine call per look-up, in the order made, with market and text passed on unchanged.
    EXPECT_EQ((std::vector<std::string>{"pledge", "standard 2 888880", "standard of list SZ", "bond count SH"}),
              engine->calls);
}

TEST_F(CreditVolumesTest, WithoutPledgesTheEngineAnswersEmptyHoldings) {
    std::vector<boost::shared_ptr<StockQueryPledgeResp> > none;
    CAccountDataPtr store = account("no-pledges");
    // The real position engine this time, to fix what it answers when there is nothing to count.
    Calculator calculator(boost::make_shared<PositionCalculator>());
    CPositionDetailPtr bond = calculator.getPositionbyQueryPledgeresp(store, boost::make_shared<StockQueryPledgeResp>());
    ASSERT_TRUE(bond);
    EXPECT_EQ(0, bond->m_nVolume);
    CPositionDetailPtr standard = calculator.getPosStandbyQueryPledgeresp(store, 1, "SH");
    ASSERT_TRUE(standard);
    // This look-up gives a holding of 1 where the others give 0. It gets no pledge record or list,
    // only a market number and a text.
    EXPECT_EQ(1, standard->m_nVolume);
    CPositionDetailPtr counted = calculator.getStandPositonbyQueryPledgeresp(store, none, "SH");
    ASSERT_TRUE(counted);
    EXPECT_EQ(0, counted->m_nVolume);
    EXPECT_EQ(0, calculator.getStandardBondNumbyQueryPledgeresp(store, none, "SH"));
    // The holdings returned above are free-standing answers: none of the look-ups files a position
    // in the store.
    EXPECT_TRUE(store->getVector(CPositionDetail::TYPE_ID).empty());
}

}  // namespace
}  // namespace zavodurez
