// Codes, names, terms, expiry dates and interest of reverse repos and pledges.
#include <string>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/plugin/ConfigCollector.h"
#include "support/records/FeeBuilders.h"
#include "support/records/RecordBuilders.h"

namespace zavodurez {
namespace {

// ConfigCollector is one shared instance, so a platform list set by one test would still be in
// force in the next. TearDown therefore puts back an empty "spx" list after each test.
class RepoCodesTest : public ::testing::Test {
protected:
    void listSpx(std::vector<int> ids) { ConfigCollector::instance()->setPts({{"spx", ids}}); }
    void TearDown() override { listSpx({}); }
};

// The code depends on the market, the platform and whether that platform is listed under "spx".
// Platform 10077 gives SHRQ88 or SZRQ88 while listed, and platforms 10019 and 11019 give 900000 on
// SZ while unlisted. A market with no standard bond in the table, such as SF or NEEQ, gives an
// empty code.
TEST_F(RepoCodesTest, StandardBondCodeByPlatform) {
    struct Case {
        bool spxListed;
        const char* market;
        int platform;
        const char* code;
    };
    const Case cases[] = {
        {false, "SH", 10001, "888880"}, {false, "SZ", 10019, "900000"}, {false, "SZ", 11019, "900000"},
        {false, "SZ", 10010, "131990"}, {false, "SF", 10001, ""},       {true, "SH", 10010, "888880"},
        {true, "SZ", 10010, "131990"},  {true, "SZ", 11010, "131990"},  {true, "SH", 10077, "SHRQ88"},
        {true, "SZ", 10077, "SZRQ88"},  {true, "NEEQ", 10077, ""},
    };
    for (const Case& c : cases) {
        // The list is set again for each row, so a row does not depend on the one before it.
        listSpx(c.spxListed ? std::vector<int>{10010, 11010, 10077} : std::vector<int>{});
        EXPECT_EQ(c.code, getStandBandCode(c.market, c.platform)) << c.market << " " << c.platform;
        EXPECT_EQ(c.code, DataHelper::getPledgeLoanRepurchaseImpawnCode(c.market, c.platform));
    }
}

// A repo code of its own market is replaced by the standard bond of that market and platform.
// Other codes come back unchanged, so a caller can pass in a share such as 600000.
TEST_F(RepoCodesTest, PositionCodeAndNameOfARepoDeal) {
    EXPECT_EQ("888880", getGovernmentLoanRepurchasePositionCode("SH", "204001", 10001));
    EXPECT_EQ("131990", getGovernmentLoanRepurchasePositionCode("SZ", "131810", 10001));
    // The standard bond is no repo code; market and code class must agree.
    EXPECT_EQ("131990", getGovernmentLoanRepurchasePositionCode("SZ", "131990", 10001));
    EXPECT_EQ("131810", getGovernmentLoanRepurchasePositionCode("SH", "131810", 10001));
    EXPECT_EQ("600000", getGovernmentLoanRepurchasePositionCode("SH", "600000", 10001));

    EXPECT_EQ("新标准券", getGovernmentLoanRepurchasePositionName("SH", "204007", 10001));
    EXPECT_EQ("标准券", getGovernmentLoanRepurchasePositionName("SZ", "131801", 10001));
    // The name lookup differs from the code lookup here: a code that is no repo gives an empty
    // name, not its own text.
    EXPECT_EQ("", getGovernmentLoanRepurchasePositionName("SZ", "131990", 10001));
    listSpx({10077});
    EXPECT_EQ("国标准券", getGovernmentLoanRepurchasePositionName("SZ", "131801", 10077));
}

// Repo codes and standard bond codes both count, and the platform does not narrow the answer:
// SHRQ88 is accepted for platform 10001 as well. The market still has to match, so 131810 fails on
// SH.
TEST_F(RepoCodesTest, RepoTestAcceptsEveryPlatform) {
    for (int platform : {0, 10001, 10077, 99999}) {
        EXPECT_TRUE(DataHelper::isIpwanPos("SH", "SHRQ88", platform));
        EXPECT_TRUE(DataHelper::isIpwanPos("SH", "204001", platform));
        EXPECT_TRUE(DataHelper::isIpwanPos("SZ", "131990", platform));
        EXPECT_FALSE(DataHelper::isIpwanPos("SH", "131810", platform));
        EXPECT_FALSE(DataHelper::isIpwanPos("SZ", "000001", platform));
    }
}

TEST_F(RepoCodesTest, PledgeCodesGoThroughTheStoresTranslations) {
    CAccountDataPtr store = boost::make_shared<CAccountData>(CAccountData::PRICE_UPDATE_OFF);
    // With no translation set in the store, an SH code has no pledge code, while an SZ code serves
    // as its own.
    EXPECT_EQ("", DataHelper::getPledgeCode("SH", "600000", store));
    EXPECT_EQ("000001", DataHelper::getPledgeCode("SZ", "000001", store));
    EXPECT_EQ("", DataHelper::getPledgeOrderPosCode("SH", "090001", CAccountDataPtr(), OFFSET_PLEDGE_IN));
    // The two lambdas mark their results with p and s, so the assertions show which direction of
    // translation ran and with which market and code.
    store->m_funcGetPledgeCode = [](const std::string& m, const std::string& c) { return m + ":p" + c; };
    store->m_funcGetCodeByPledgeCode = [](const std::string& m, const std::string& c) { return m + ":s" + c; };
    EXPECT_EQ("SH:p600000", DataHelper::getPledgeCode("SH", "600000", store));
    EXPECT_EQ("SH:s090001", DataHelper::getCodeByPledgeCode("SH", "090001", store));
    EXPECT_EQ("SH:s090001", DataHelper::getPledgeOrderPosCode("SH", "090001", store, OFFSET_PLEDGE_IN));
    // Pledging out affects the standard bond, whatever the translation says.
    EXPECT_EQ("888880", DataHelper::getPledgeOrderPosCode("SH", "090001", store, OFFSET_PLEDGE_OUT));
    EXPECT_EQ("131990", DataHelper::getPledgeOrderPosCode("SZ", "101001", store, OFFSET_PLEDGE_OUT));
}

// Interest is amount x rate in percent x days / 365: 100000 x 2.5% x 7 / 365 = 47.9452. The expiry
// is the trade date plus the term in calendar days, so a one-day deal of 20151231 expires on
// 20160101. A code without a known term gives an empty expiry and no interest.
TEST_F(RepoCodesTest, TermsExpiryAndInterestOfRepoDeals) {
    struct Case {
        const char* code;
        const char* tradeDate;
        double rate, amount;
        const char* expiry;
        double interest;
    };
    const Case cases[] = {
        {"204007", "20150930", 2.5, 100000, "20151007", 47.94},  // 47.9452... cut, not rounded
        {"204001", "20151231", 3.65, 1000000, "20160101", 100.0},
        {"131810", "20151231", 3.65, 1000000, "20160101", 100.0},
        {"204005", "20151231", 3.65, 1000000, "", 0.0},  // no such term
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Each deal is made on SH, also the one for 131810, so that row shows the term being found
        // by the code alone.
        CDealDetailPtr deal = testkit::makeDeal(testkit::makeAccountInfo(BROKER_TYPE_STOCK, "repo"), "T1", "E1", 10,
                                                "SH", c.code);
        deal->m_strTradeDate = c.tradeDate;
        deal->m_dPrice = c.rate;
        deal->m_dTradeAmount = c.amount;
        EXPECT_EQ(c.expiry, DataHelper::getRepurchaseExpireDate(deal, 0));
        EXPECT_DOUBLE_EQ(c.interest, DataHelper::getRepurchasePrice(deal));
    }
    EXPECT_DOUBLE_EQ(0.0, DataHelper::getRepurchasePrice(CDealDetailPtr()));
    EXPECT_EQ(7, DataHelper::getRepurchaseExpireDays(testkit::makeInstrument("SH", "204007")));
    EXPECT_EQ(3, DataHelper::getRepurchaseExpireDays(testkit::makeInstrument("SZ", "131800")));
    // An unknown term and a null instrument both give -1, which a caller must check before adding
    // the days to a date.
    EXPECT_EQ(-1, DataHelper::getRepurchaseExpireDays(testkit::makeInstrument("SH", "204999")));
    EXPECT_EQ(-1, DataHelper::getRepurchaseExpireDays(CInstrumentDetailPtr()));
}

}  // namespace
}  // namespace zavodurez
