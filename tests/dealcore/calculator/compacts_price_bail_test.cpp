// A batch of prices revalues the open contracts; only a sub-account recomputes their bail, a
// broker account keeps the bail its broker reported.
#include <gtest/gtest.h>

#include <string>

#include "kit/calculator/CreditFixture.h"
#include "recstore/RecordCodes.h"

namespace zavodurez {
namespace {

class CompactsPriceBailTest : public testkit::CreditFixture {};

TEST_F(CompactsPriceBailTest, OnlySubAccountsRecomputeTheBailOfRepricedContracts) {
    struct Case {
        const char* name;
        bool broker;
        double bail;
    };
    // 1,000 owed at the new 12.0, half of it as bail.
    const Case cases[] = {{"sub-account", false, 6000.0}, {"broker account", true, 777.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAccountDataPtr store = creditStore(std::string("bail-") + (c.broker ? "broker" : "sub"), 10001, c.broker);
        CStkCompactsPtr lent = contract(store, "L1", COMPACT_TYPE_SECURITIES_LENDING, COMPACT_STATUS_OPEN);
        lent->m_nRealCompactVol = 1000;
        lent->m_dBailRatio = 0.5;
        lent->m_dUsedBailBalance = 777.0;
        CompactsCalculator::PriceMap prices;
        prices[std::make_pair(std::string("SH"), std::string("600000"))] = testkit::makePrice("SH", "600000", 12.0);
        compacts()->updatePrice(store, prices);
        EXPECT_DOUBLE_EQ(12.0, lent->m_dLastPrice);
        EXPECT_DOUBLE_EQ(c.bail, lent->m_dUsedBailBalance);
    }
}

}  // namespace
}  // namespace zavodurez
