// Holdings from the broker's pledge answers: the number of standard bonds the pledged bonds are
// worth, the market's standard-bond holding carrying it and a pledged bond's holding.
#include <climits>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "kit/calculator/StockRoadFixture.h"
#include "kit/LogCapture.h"

namespace zavodurez {
namespace {

// Pledge answers are handed straight to m_real, and the tests read the number or the holding it
// returns. m_store supplies the account and whatever holdings are already stored.
class QueriedPledges : public testkit::StockRoadFixture {
protected:
    // The answers are passed as arguments and not filed in the store. Their volume is a double
    // while a holding counts in whole units, hence inputs such as 300.7 and 5e9.
    StockQueryPledgeRespPtr pledge(const std::string& market, const std::string& code, double volume) {
        StockQueryPledgeRespPtr p = boost::make_shared<StockQueryPledgeResp>();
        p->m_accountInfo = m_store->getAccountInfo();
        p->exchangeID = market;
        p->stockCode = code;
        p->stockAccount = "A123";
        p->pledgeVolume = volume;
        return p;
    }
};

TEST_F(QueriedPledges, StandardBondNumbers) {
    // Rates are keyed by market and code run together. 204001 and 101234 are given none.
    installPledgeLookups({}, {{"SH010107", 0.98}, {"SH010108", 0.5}});
    struct Case {
        const char* name;
        PositionCalculator::PledgeList pledges;
        const char* market;
        int64_t number;
    };
    // 1 000 × 0.98 gives 980, to which the 500 of 204001 add nothing. Two records of 1 × 0.5 are
    // each cut to 0 and give 0, where summing before cutting would give 1.
    const std::vector<Case> cases = {
        {"reverse repos are skipped", {pledge("SH", "010107", 1000), pledge("SH", "204001", 500)}, "SH", 980},
        {"each record is cut before the next adds", {pledge("SH", "010108", 1), pledge("SH", "010108", 1)}, "SH", 0},
        {"another market's records do not count", {pledge("SZ", "101234", 100)}, "SH", 0},
        {"without a rate one for one", {pledge("SZ", "101234", 100)}, "SZ", 100},
        {"none", {}, "SH", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.number, m_real->getStandardBondNumbyQueryPledgeresp(m_store, c.pledges, c.market));
    }
    // Opened after the loop, because a case there also lacks a rate and would add to the count.
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_DEBUG);
    m_real->getStandardBondNumbyQueryPledgeresp(m_store, {pledge("SZ", "101234", 100)}, "SZ");
    EXPECT_EQ(1, log.count("can't get pledge rate with market SZ , code 101234 ."));
}

TEST_F(QueriedPledges, TheStandardBondHoldingCarriesTheNumber) {
    // No stored holding: a new one, not filed.
    CPositionDetailPtr fresh = m_real->getStandPositonbyQueryPledgeresp(m_store, {pledge("SZ", "101234", 300)}, "SZ");
    EXPECT_EQ("131990", fresh->m_strInstrumentID);
    EXPECT_EQ("国标准券", fresh->m_strInstrumentName);
    EXPECT_EQ(300, fresh->m_nVolume);
    EXPECT_EQ(300, fresh->m_nCanUseVolume);
    EXPECT_EQ(0, holdingCount());

    // The stored one changes and is filed again.
    CPositionDetailPtr held = hold("SH", "888880", 50, 50, 200);
    std::vector<int> published;
    SubRequestPtr sub = m_store->subscribe(CPositionDetail::TYPE_ID, "", [&](const IDataPtr& d) {
        // The volume is read at the moment of publishing, so the entry of 1 000 shows that the new
        // number was set before the holding was filed.
        published.push_back(boost::dynamic_pointer_cast<CPositionDetail>(d)->m_nVolume);
    });
    CPositionDetailPtr h = m_real->getStandPositonbyQueryPledgeresp(m_store, {pledge("SH", "010107", 1000)}, "SH");
    EXPECT_EQ(held, h);
    // This test installs no rates, so the 1 000 bonds count one for one.
    EXPECT_EQ(1000, h->m_nVolume);
    // The 200 given to hold() stay held back: 1 000 − 200 = 800.
    EXPECT_EQ(800, h->m_nCanUseVolume);
    EXPECT_EQ("新标准券", h->m_strInstrumentName);
    EXPECT_EQ(std::vector<int>({1000}), published);
}

// 5e9 fits a 64-bit number but not the int volume of a holding, so it is held at 2 147 483 647 and
// does not wrap.
TEST_F(QueriedPledges, ANumberBeyondTheVolumesRangeSaturates) {
    CPositionDetailPtr h = m_real->getStandPositonbyQueryPledgeresp(m_store, {pledge("SH", "010107", 5e9)}, "SH");
    EXPECT_EQ(INT_MAX, h->m_nVolume);
    EXPECT_EQ(INT_MAX, h->m_nCanUseVolume);
}

TEST_F(QueriedPledges, APledgedBondsHoldingIsItsMarketsAndCodes) {
    // The same code in another market: a look-up by code alone would return this holding.
    CPositionDetailPtr other = hold("SZ", "010107", 70, 70);
    CPositionDetailPtr made = m_real->getPositionbyQueryPledgeresp(m_store, pledge("SH", "010107", 300.7));
    EXPECT_NE(other, made);
    EXPECT_EQ("SH", made->m_strExchangeID);
    EXPECT_EQ("上证所", made->m_strExchangeName);
    EXPECT_EQ("A123", made->m_strSecuAccount);
    // The fraction of 300.7 is dropped, and the whole 300 is frozen, which leaves nothing usable.
    EXPECT_EQ(300, made->m_nVolume);
    EXPECT_EQ(300, made->m_nFrozenVolume);
    EXPECT_EQ(0, made->m_nCanUseVolume);

    CPositionDetailPtr own = hold("SH", "010107", 90, 90);
    // Once the market has a holding of its own, that very object is returned and no second one is
    // made.
    EXPECT_EQ(own, m_real->getPositionbyQueryPledgeresp(m_store, pledge("SH", "010107", 300.7)));
}

}  // namespace
}  // namespace zavodurez
