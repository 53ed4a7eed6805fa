// Orderable volumes that skip or take other roads: fund operations answer without the order-size
// clamp, and a combination instrument opens as many units as the money pays for the spread's
// margin and both legs' commissions.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <string>

#include "kit/calculator/VolumeFixture.h"
#include "recstore/records/CStructuredFundInfo.h"

namespace zavodurez {
namespace {

class FundAndCombinationVolumesTest : public testkit::VolumeFixture {};

TEST_F(FundAndCombinationVolumesTest, FundOperationsAreNotClampedToTheOrderSize) {
    CAccountDataPtr store = account(BROKER_TYPE_STOCK, "fund-unclamped", 10000.0);
    CInstrumentFeePtr etf = stockFee(store, "SH", "510050", 0.0003, 0.0, 1000, 100);
    CInstrumentFeePtr structured = stockFee(store, "SH", "502000", 0.0, 0.0, 1, 100);
    CInstrumentFeePtr parent = stockFee(store, "SZ", "160001", 0.0, 0.0, 1, 100);
    for (const CInstrumentFeePtr& fee : {etf, structured, parent}) {
        fee->m_instrumentDetail->m_nMaxOrderVolume = 500;
        fee->m_instrumentDetail->m_nMinOrderVolume = 100;
    }
    holdStructuredFund(store, "502000", 12345, 777, 1000);
    // Two sons of half a parent unit each: 3,000 and 2,001 make 4,002 parent units.
    hold(store, "SZ", "150001", ENTRUST_BUY, 0, false)->m_nStructFundVolume = 3000;
    hold(store, "SZ", "150002", ENTRUST_BUY, 0, false)->m_nStructFundVolume = 2001;
    CStructuredFundInfoPtr family = boost::make_shared<CStructuredFundInfo>();
    family->setSonRatio("150001", 0.5);
    family->setSonRatio("150002", 0.5);
    store->m_fnStructFundFamily = [family](const std::string& key) {
        return key == "SZ160001" ? family : CStructuredFundInfoPtr();
    };
    struct Case {
        const char* name;
        const char* market;
        const char* code;
        int operation;
        int64_t volume;
    };
    const Case cases[] = {
        {"subscription", "SH", "510050", OPT_FUND_SUBSCRIBE, 9900},
        {"split", "SH", "502000", OPT_FUND_SPLIT, 12000},
        {"redemption", "SH", "502000", OPT_FUND_REDEMPTION, 777},
        {"merge", "SZ", "160001", OPT_FUND_MERGE, 4002},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int direction = 0, offset = 0;
        EXPECT_EQ(c.volume, calculator()->getOpVolume(store, c.market, c.code, c.operation, HEDGE_SPECULATION, direction,
                                                      offset, 0.0, 1000000, true));
    }
}

// The open capacity in reach of the test.
class OpenCapacity : public Calculator {
public:
    using Calculator::canOpen;
};

TEST_F(FundAndCombinationVolumesTest, ACombinationOpensWhatTheMoneyPaysForBothLegs) {
    CAccountDataPtr store = account(BROKER_TYPE_FUTURE, "combination-open");
    // No margin; opening costs 2 a contract on the first leg and 3 on the second.
    futuresFee(store, "DCE", "m2609", 0.0, "m");
    futuresFee(store, "DCE", "m2701", 0.0, "m");
    testkit::setCommissionPerContract(store->getInstrumentFee("DCE", "m2609"), 2.0, 2.0, 2.0);
    testkit::setCommissionPerContract(store->getInstrumentFee("DCE", "m2701"), 3.0, 3.0, 3.0);
    OpenCapacity capacity;
    struct Case {
        const char* code;
        double money;
        int64_t volume;
        bool ok;
    };
    const char* const priced = "SP m2609&m2701";
    // A leg without a fee record leaves the unit unpriced: unlimited, bounded by the caller's cap.
    const char* const unpriced = "SP m2609&m2801";
    for (const Case& c : {Case{priced, 100.0, 20, true}, Case{priced, 104.9, 20, true}, Case{priced, 4.0, 0, true},
                          Case{priced, -10.0, -2, false}, Case{unpriced, 100.0, 100000000, true}}) {
        SCOPED_TRACE(std::string(c.code) + " " + std::to_string(c.money));
        int64_t volume = -99;
        EXPECT_EQ(c.ok,
                  capacity.canOpen(store, "DCE", c.code, ENTRUST_BUY, HEDGE_SPECULATION, 2500.0, c.money, volume));
        EXPECT_EQ(c.volume, volume);
    }
}

}  // namespace
}  // namespace zavodurez
