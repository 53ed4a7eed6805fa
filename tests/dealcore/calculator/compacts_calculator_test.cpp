// Contract ids drawn from the one persisted sequence, and the interest contracts accrue.
#include <string>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/calculator/compacts/CompactsCalculator.h"
#include "kit/calculator/CalculatorFixture.h"
#include "kit/store/PersistFile.h"
#include "recstore/records/CStkCompacts.h"
#include "toolbox/Bson.h"

namespace zavodurez {
namespace {

// Checks the compacts calculator from three sides. The id test draws numbers, reads the stored
// sequence back and builds new calculators over it. The rounding test feeds amounts to a static
// function. The accrual test files contracts in a store, runs the daily interest over them and
// reads the results through the same pointers, so the store must share those objects.
class CompactsCalculatorTest : public testkit::CalculatorFixture {
protected:
    static bson::BSONObj storedSequence() {
        return testkit::PersistFile::service()->readData("ZwTradeData", "compactCalculatorSeq");
    }
};

TEST_F(CompactsCalculatorTest, IdsFollowTheStoredSequenceAcrossARestart) {
    testkit::PersistFile file;
    m_gateway->setNow(1000);
    {
        CompactsCalculator engine;
        EXPECT_EQ("1000_1", engine.getCompactID());
        // Read after the first draw, so the number has to be stored as it is handed out, not when
        // the calculator is destroyed.
        bson::BSONObj stored = storedSequence();
        ASSERT_TRUE(stored.hasField("SeqNum"));
        EXPECT_EQ(bson::NumberLong, stored["SeqNum"].type());
        EXPECT_EQ(1, stored["SeqNum"].Long());
        for (int i = 2; i <= 10; ++i) EXPECT_EQ("1000_" + std::to_string(i), engine.getCompactID());
    }
    file.restart();
    CompactsCalculator restarted;
    // The clock still stands at 1000, so only the stored number keeps this id apart from the
    // earlier ten.
    EXPECT_EQ("1000_11", restarted.getCompactID()) << "no number repeats after a restart";

    testkit::PersistFile::service()->writeData("ZwTradeData", "compactCalculatorSeq",
                                                    BSON("SeqNum" << 41LL), false);
    EXPECT_EQ("1000_42", CompactsCalculator().getCompactID());
    testkit::PersistFile::service()->writeData("ZwTradeData", "compactCalculatorSeq", BSON("other" << 1), false);
    EXPECT_EQ("1000_1", CompactsCalculator().getCompactID()) << "a document without the number starts again";
}

TEST_F(CompactsCalculatorTest, InterestIsBroughtToCentsIn64Bits) {
    struct Case {
        double x;
        double cents;
    };
    // 21474836.48 is 2147483648 cents, one more than a 32-bit int holds, and 123456789.125 is an
    // exact half cent that goes up.
    for (const Case& c : {Case{1.234, 1.23}, Case{1.235, 1.24}, Case{0.004, 0.0}, Case{24.0, 24.0},
                          Case{21474836.48, 21474836.48}, Case{123456789.125, 123456789.13}})
        EXPECT_DOUBLE_EQ(c.cents, CompactsCalculator::roundToCents(c.x)) << c.x;
}

TEST_F(CompactsCalculatorTest, OpenContractsAccrueTheirDaysOfInterest) {
    CAccountDataPtr store = startedStore(3, "compacts-interest");
    CAccountInfoPtr account = store->getAccountInfo();
    auto contract = [&](const std::string& no, int type, int status) {
        CStkCompactsPtr c = boost::make_shared<CStkCompacts>();
        c->m_accountInfo = account;
        c->m_strExchangeID = "SH";
        c->m_strInstrumentID = "600000";
        c->m_strEntrustNo = no;
        c->m_eCompactType = type;
        c->m_eCompactStatus = status;
        c->m_dCompactInterest = c->m_dRealCompactInterest = 0.0;
        store->setData(c);
        return c;
    };
    // One day accrues 100000 × 0.0864 / 360 = 24.0.
    CStkCompactsPtr financing = contract("1", '0', '0');
    financing->m_dRealCompactBalance = 100000.0;
    financing->m_dYearRate = 0.0864;
    CStkCompactsPtr lending = contract("2", '1', '1');
    lending->m_dBusinessBalance = 10000.0;
    lending->m_nBusinessVol = 1000;
    // 600 of the 1000 dealt shares are still owed, so interest runs on 10000 × 600 / 1000 = 6000,
    // and a day at 0.108 gives 1.8.
    lending->m_nRealCompactVol = 600;
    lending->m_dYearRate = 0.108;
    CStkCompactsPtr nothingDealt = contract("3", '1', '0');
    // The owed share is a division by the dealt volume, so zero must yield no interest rather than
    // a NaN.
    nothingDealt->m_nBusinessVol = 0;
    nothingDealt->m_dYearRate = 0.108;
    CStkCompactsPtr closed = contract("4", '0', '3');
    closed->m_dRealCompactBalance = 100000.0;
    closed->m_dYearRate = 0.0864;

    CAccountData::Lock lock(store);
    m_calculator->calcInterest(store, 1);
    EXPECT_DOUBLE_EQ(24.0, financing->m_dCompactInterest);
    EXPECT_DOUBLE_EQ(24.0, financing->m_dRealCompactInterest);
    EXPECT_DOUBLE_EQ(1.8, lending->m_dCompactInterest);
    EXPECT_DOUBLE_EQ(0.0, nothingDealt->m_dCompactInterest);
    EXPECT_DOUBLE_EQ(0.0, closed->m_dCompactInterest);
    // Adds 3 × 24.0 to the first day's interest, still reckoned on the balance alone.
    m_calculator->calcInterest(store, 3);
    EXPECT_DOUBLE_EQ(24.0 + 72.0, financing->m_dCompactInterest);
}

}  // namespace
}  // namespace zavodurez
