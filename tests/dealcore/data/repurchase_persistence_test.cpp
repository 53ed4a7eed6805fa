// Repurchase and pledge-debt records in the persistence layer: accrued interest, the day
// change across a restart, and each account selecting exactly its own records.
#include <cfloat>
#include <string>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/data/helpers/DataHelper.h"
#include "keepsake/PersistService.h"
#include "kit/store/StoreFixture.h"
#include "kit/store/PersistFile.h"
#include "kit/LogCapture.h"

namespace zavodurez {
namespace {

// Repurchase records and pledge debts share this table, and their keys tell them apart:
// "repurchase-" at the front for the one, "pledgedebt-" before the deal key for the other.
const char* const TABLE = "ZwLoanRepurchaseImpawnData";

// Each test works on a persistence file of its own, so a test may read the whole table with ".*"
// and count what it finds.
class RepoPersistenceTest : public testkit::StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        // The file is opened after the base fixture is set up and released before that is torn
        // down, so its life lies within the life of the base fixture.
        m_file.reset(new testkit::PersistFile());
    }
    void TearDown() override {
        m_file.reset();
        StoreFixture::TearDown();
    }

    // A sub-account store (interest is credited) with an account detail.
    CAccountDataPtr subAccount(const std::string& id, const std::string& sub = "sub1") {
        CAccountDataPtr store = makeStore(BROKER_TYPE_STOCK, id, false);
        // An empty id turns the store into a super account, whose records are removed without any
        // interest being credited.
        store->getAccountInfo()->m_strSubAccountId = sub;
        // The previous balance starts at 1000, so credited interest can be read as the excess over
        // it: 1100 means that 100 was credited.
        store->setData(testkit::makeAccountDetail(store->getAccountInfo(), 1000.0));
        return store;
    }
    // The rate is a percentage and goes into the deal's price. With 3.65 on 1000000 a one-day deal
    // earns exactly 100.0 and a two-day deal 200.0, which keeps the sums below easy to follow.
    CDealDetailPtr repoDeal(const CAccountDataPtr& store, const std::string& code, const std::string& day, double rate,
                            double amount, int volume, const std::string& tradeId = "T1") {
        CDealDetailPtr d = testkit::makeDeal(store->getAccountInfo(), tradeId, "E" + tradeId, volume, "SH", code);
        d->m_strTradeDate = day;
        d->m_dPrice = rate;
        d->m_dTradeAmount = amount;
        return d;
    }
    // Every figure starts away from zero, so a test can tell a field that the day change cleared
    // from one that it left alone.
    CPositionDetailPtr repoPosition(const CAccountDataPtr& store, const std::string& code, const std::string& expiry) {
        CPositionDetailPtr p = testkit::makePosition(store->getAccountInfo(), "SH", code, 10, 10);
        p->m_strExpireDate = expiry;
        p->m_dOpenCost = 1000.0;
        p->m_nCanUseVolume = 10;
        p->m_nOnRoadVolume = 3;
        p->m_dFloatProfit = 5.0;
        p->m_dMarketValue = 990.0;
        return p;
    }
    // This has to build the same key as saveRepurchase, or the reads below find nothing. It holds
    // the account and the position but not the deal, so later deals on one position land in the
    // same record.
    static std::string repoKey(const CAccountDataPtr& store, const CPositionDetailPtr& p) {
        return "repurchase-" + store->getAccountInfo()->getKey() + "-" + p->getKey();
    }
    static persist::CPersistService* service() { return testkit::PersistFile::service(); }
    static double preBalance(const CAccountDataPtr& store) { return store->getAccountDetail()->m_dPreBalance; }

    // Its restart() lets a test check that records outlive the service that wrote them.
    std::unique_ptr<testkit::PersistFile> m_file;
};

TEST_F(RepoPersistenceTest, SecondDealSoonAfterTheFirstKeepsTheFirstsInterest) {
    CAccountDataPtr store = subAccount("repo-twice");
    CPositionDetailPtr p = repoPosition(store, "204001", "20160101");
    ASSERT_TRUE(DataHelper::saveRepurchase(p, repoDeal(store, "204001", "20151231", 3.65, 1000000, 10)));
    // No flush in between: the read must see the queued write.
    ASSERT_TRUE(DataHelper::saveRepurchase(p, repoDeal(store, "204007", "20150930", 2.5, 100000, 4, "T2")));
    const bson::BSONObj doc = service()->readData(TABLE, repoKey(store, p));
    // The interest adds up over both deals: 100.0 from the first and 47.94 from the second.
    EXPECT_DOUBLE_EQ(147.94, doc.getField("price").Double());
    // Apart from the interest, the record describes the latest deal: the volume is 4 and not 14,
    // and the date and code are those of the second deal.
    EXPECT_EQ(4, doc.getField("volume").Int());
    EXPECT_EQ("20151007", doc.getField("date").String());
    EXPECT_EQ("204007", doc.getField("code").String());
    EXPECT_EQ(p->getKey(), doc.getField("key").String());
    EXPECT_EQ("SH", doc.getField("market").String());
    EXPECT_EQ(10, doc.getField("m_nVolume").Int());  // the position's own fields come first
}

// A stored price is added to the new interest just when it is a real amount. The value 0.00001 and
// the unset marker both count as nothing, so the result is exactly 100.0.
TEST_F(RepoPersistenceTest, StoredInterestThatIsTinyOrUnsetIsNotAdded) {
    CAccountDataPtr store = subAccount("repo-tiny");
    CPositionDetailPtr p = repoPosition(store, "204001", "");
    for (double stored : {0.00001, INVALID_DOUBLE}) {
        // In the second round this replaces the 100.0 saved by the first, which would otherwise
        // bring the sum to 200.0.
        service()->writeData(TABLE, repoKey(store, p), BSON("price" << stored), false);
        ASSERT_TRUE(DataHelper::saveRepurchase(p, repoDeal(store, "204001", "20151231", 3.65, 1000000, 10)));
        EXPECT_DOUBLE_EQ(100.0, service()->readData(TABLE, repoKey(store, p)).getField("price").Double());
    }
}

TEST_F(RepoPersistenceTest, SavesRefuseMissingInputsAndUnreadableTradingDays) {
    CAccountDataPtr store = subAccount("repo-bad");
    CPositionDetailPtr p = repoPosition(store, "204001", "");
    CDealDetailPtr noAccount = repoDeal(store, "204001", "20151231", 3.65, 1000000, 10);
    // The deal is complete but for its account, so the refusals below can be put down to that
    // alone.
    noAccount->m_accountInfo.reset();
    EXPECT_FALSE(DataHelper::saveRepurchase(CPositionDetailPtr(), repoDeal(store, "204001", "20151231", 1, 1, 1)));
    EXPECT_FALSE(DataHelper::saveRepurchase(p, noAccount));
    EXPECT_FALSE(DataHelper::savePledgeDebtbyDeal(noAccount));

    testkit::ScopedLogCapture log(utils::LOG_LEVEL_ERROR);
    // A trading day is written as eight digits. With dashes it cannot be read, no expiry can be
    // worked out, and both saves refuse the deal.
    CDealDetailPtr badDay = repoDeal(store, "204001", "2015-12-31", 3.65, 1000000, 10);
    EXPECT_FALSE(DataHelper::saveRepurchase(p, badDay));
    EXPECT_FALSE(DataHelper::savePledgeDebtbyDeal(badDay));
    // Each of the two saves logs the unreadable day once.
    EXPECT_EQ(2, log.count("trading day \"2015-12-31\""));
    // A refused save must leave no partial record behind, whichever input was at fault.
    EXPECT_TRUE(service()->readAllData(TABLE, ".*").empty());
}

// A repo position is cleared when its expiry is empty or is the new day. The share also has an
// empty expiry but keeps its volume, because its code is no repo code. Positions are judged by
// their own expiry and records by their stored date.
TEST_F(RepoPersistenceTest, DayChangeClearsExpiredPositionsAndSettlesMaturedRecordsAcrossARestart) {
    CAccountDataPtr store = subAccount("repo-day");
    CPositionDetailPtr noExpiry = repoPosition(store, "204001", "");
    CPositionDetailPtr today = repoPosition(store, "204002", "20160101");
    CPositionDetailPtr later = repoPosition(store, "204003", "20160102");
    CPositionDetailPtr share = repoPosition(store, "600000", "");
    for (const CPositionDetailPtr& p : {noExpiry, today, later, share}) store->setData(p);

    // One record matures on 20160101 (100.0), the other on 20160102 (200.0).
    ASSERT_TRUE(DataHelper::saveRepurchase(today, repoDeal(store, "204001", "20151231", 3.65, 1000000, 10)));
    ASSERT_TRUE(DataHelper::saveRepurchase(later, repoDeal(store, "204002", "20151231", 3.65, 1000000, 10, "T2")));
    // After the restart the day change has to find the records in the file, not in the memory of
    // the service that wrote them.
    m_file->restart();

    {
        CAccountData::Lock lock(store);  // as the day change holds it
        DataHelper::repurchaseDataChange(store, "20160101");
    }
    for (const CPositionDetailPtr& p : {noExpiry, today}) {
        EXPECT_EQ(0, p->m_nVolume);
        EXPECT_EQ(0, p->m_nCanUseVolume);
        EXPECT_EQ(0, p->m_nOnRoadVolume);
        EXPECT_EQ(0, p->m_nYesterdayVolume);
        EXPECT_DOUBLE_EQ(0.0, p->m_dOpenCost);
        EXPECT_DOUBLE_EQ(0.0, p->m_dFloatProfit);
        // The open price has to be worked out before the cost and the volume are set to zero,
        // since both are needed for it. The market value is left as it was.
        EXPECT_DOUBLE_EQ(100.0, p->m_dOpenPrice);  // open cost 1000 / volume 10
        EXPECT_DOUBLE_EQ(990.0, p->m_dMarketValue);
    }
    EXPECT_EQ(10, later->m_nVolume);
    EXPECT_EQ(10, share->m_nVolume);
    // Just the record that matures on this day is credited: 1000 + 100.
    EXPECT_DOUBLE_EQ(1100.0, preBalance(store));
    // A settled record is removed, so a later day change cannot credit the same interest twice.
    EXPECT_TRUE(service()->readData(TABLE, repoKey(store, today)).isEmpty());
    EXPECT_FALSE(service()->readData(TABLE, repoKey(store, later)).isEmpty());

    m_file->restart();
    {
        CAccountData::Lock lock(store);  // as the day change holds it
        DataHelper::repurchaseDataChange(store, "20160102");
    }
    // The second record adds its 200.0 to the 1100.0 from the day before.
    EXPECT_DOUBLE_EQ(1300.0, preBalance(store));
    EXPECT_TRUE(service()->readAllData(TABLE, ".*").empty());
}

TEST_F(RepoPersistenceTest, RecordsWithoutDateSettleAndWithoutPriceCreditNothing) {
    CAccountDataPtr store = subAccount("repo-partial");
    const std::string prefix = "repurchase-" + store->getAccountInfo()->getKey() + "-";
    // The "key" field of a record begins with the account key as well, so these handmade records
    // carry it there and in the table key.
    const std::string own = store->getAccountInfo()->getKey() + "____p";
    // Without a date the record counts as due and its 30.0 is credited. The next one is due by its
    // date but has no price, so it adds nothing. The third holds its date as a number instead of
    // text, which is logged, and its 5.0 is still credited.
    service()->writeData(TABLE, prefix + own + "1", BSON("key" << own + "1" << "price" << 30.0), false);
    service()->writeData(TABLE, prefix + own + "2", BSON("key" << own + "2" << "date" << "20160101"), false);
    service()->writeData(TABLE, prefix + own + "3", BSON("key" << own + "3" << "date" << 20160101 << "price" << 5.0),
                         false);
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_ERROR);
    {
        CAccountData::Lock lock(store);  // as the day change holds it
        DataHelper::repurchaseDataChange(store, "20160101");
    }
    // 1000 + 30 + 0 + 5.
    EXPECT_DOUBLE_EQ(1035.0, preBalance(store));
    // The error is logged for the date of the wrong type, while a date that is simply absent does
    // not add a second one.
    EXPECT_EQ(1, log.count("persist_ipawn_test : repurchaseDataChange error 2 bson parse date error"));
    EXPECT_TRUE(service()->readAllData(TABLE, ".*").empty());
}

TEST_F(RepoPersistenceTest, SuperAccountsRecordsAreRemovedWithoutInterest) {
    CAccountDataPtr store = subAccount("repo-super", "");
    CPositionDetailPtr p = repoPosition(store, "204001", "");
    ASSERT_TRUE(DataHelper::saveRepurchase(p, repoDeal(store, "204001", "20151231", 3.65, 1000000, 10)));
    {
        CAccountData::Lock lock(store);  // as the day change holds it
        DataHelper::repurchaseDataChange(store, "20160101");
    }
    // The record had matured with 100.0 of interest, yet the balance stays at 1000.
    EXPECT_DOUBLE_EQ(1000.0, preBalance(store));
    EXPECT_TRUE(service()->readAllData(TABLE, ".*").empty());
}

// The account key must be matched as a whole and as plain text. If "s" matched as a prefix, the
// records of "s-x" would be settled with it, and "s*" read as a pattern could also take in those
// of "s" and "sZZ".
TEST_F(RepoPersistenceTest, EachAccountSelectsExactlyItsOwnRecords) {
    // "s" is a prefix of "s-x", and "s*" would be a wildcard in a pattern.
    CAccountDataPtr plain = subAccount("acct", "s");
    CAccountDataPtr dashed = subAccount("acct", "s-x");
    CAccountDataPtr starred = subAccount("acct", "s*");
    CAccountDataPtr other = subAccount("acct", "sZZ");
    for (const CAccountDataPtr& store : {plain, dashed, starred, other}) {
        CPositionDetailPtr p = repoPosition(store, "204001", "");
        ASSERT_TRUE(DataHelper::saveRepurchase(p, repoDeal(store, "204001", "20151231", 3.65, 1000000, 10)));
        ASSERT_TRUE(DataHelper::savePledgeDebtbyDeal(repoDeal(store, "204001", "20151231", 3.65, 1000000, 10)));
    }
    {
        CAccountData::Lock lock(plain);  // as the day change holds it
        DataHelper::repurchaseDataChange(plain, "20160101");
    }
    DataHelper::removePledgeDebtbyDateChange(plain, "20160101");
    {
        CAccountData::Lock lock(starred);  // as the day change holds it
        DataHelper::repurchaseDataChange(starred, "20160101");
    }
    DataHelper::removePledgeDebtbyDateChange(starred, "20160101");
    EXPECT_DOUBLE_EQ(1100.0, preBalance(plain));
    EXPECT_DOUBLE_EQ(1100.0, preBalance(starred));
    EXPECT_DOUBLE_EQ(1000.0, preBalance(dashed));
    EXPECT_DOUBLE_EQ(1000.0, preBalance(other));
    // What is left belongs to the two untouched accounts: one repurchase and one debt each.
    const std::map<std::string, bson::BSONObj> left = service()->readAllData(TABLE, ".*");
    // Four accounts saved two records each, and the two settled accounts lost both of theirs: 8 -
    // 4 = 4.
    ASSERT_EQ(4u, left.size());
    for (const auto& entry : left) {
        const bool dashedOrOther = entry.first.find(dashed->getAccountInfo()->getKey()) != std::string::npos ||
                                   entry.first.find(other->getAccountInfo()->getKey()) != std::string::npos;
        EXPECT_TRUE(dashedOrOther) << entry.first;
    }
}

// A pledge debt goes on the day it expires: the one-day debt on 20160101, the two-day debt on
// 20160102.
TEST_F(RepoPersistenceTest, PledgeDebtsLiveUntilTheirExpiry) {
    CAccountDataPtr store = subAccount("pledge");
    CDealDetailPtr oneDay = repoDeal(store, "204001", "20151231", 3.65, 1000000, 10);
    CDealDetailPtr twoDays = repoDeal(store, "204002", "20151231", 3.65, 1000000, 10, "T2");
    ASSERT_TRUE(DataHelper::savePledgeDebtbyDeal(oneDay));
    ASSERT_TRUE(DataHelper::savePledgeDebtbyDeal(twoDays));
    // The key ends with the deal's key, so each deal has a debt record of its own and two deals of
    // one account do not overwrite each other.
    const std::string key = "99999999____" + store->getAccountInfo()->getKey() + "____pledgedebt-" + oneDay->getKey();
    const bson::BSONObj doc = service()->readData(TABLE, key);
    // "date" holds the expiry that decides about the removal, and "today" holds the trade date of
    // the deal.
    EXPECT_EQ("20160101", doc.getField("date").String());
    EXPECT_EQ("20151231", doc.getField("today").String());
    EXPECT_EQ(oneDay->getKey(), doc.getField("key").String());
    m_file->restart();
    EXPECT_TRUE(DataHelper::removePledgeDebtbyDateChange(store, "20160101"));
    EXPECT_TRUE(service()->readData(TABLE, key).isEmpty());
    // The two-day debt must survive the first day change.
    EXPECT_EQ(1u, service()->readAllData(TABLE, ".*").size());
    EXPECT_TRUE(DataHelper::removePledgeDebtbyDateChange(store, "20160102"));
    EXPECT_TRUE(service()->readAllData(TABLE, ".*").empty());
}

}  // namespace
}  // namespace zavodurez
