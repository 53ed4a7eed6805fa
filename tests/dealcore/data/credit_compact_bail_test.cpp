// Bail occupied by credit contracts: pending opening volume, owed balance or owed volume.
#include <cfloat>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/data/helpers/credit/CStkCompactsHelper.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/CStkCompacts.h"
#include "kit/store/StoreFixture.h"

namespace zavodurez {
namespace {

// Builds a contract, runs calcCompactBail on it and reads the bail written into the contract
// itself. Contracts share one credit store per test, so a fee record put into it affects the
// calculations that follow in that test.
class CompactBailTest : public testkit::StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        m_store = makeStore(BROKER_TYPE_CREDIT, "credit-bail");
    }
    // With zero volumes and balances, a test sets just the figures it is about. Order price 8.0
    // and latest price 10.0 differ so that the result shows which one was used, and the used bail
    // starts at -1 so that an untouched field stands out.
    CStkCompactsPtr compact(int type, int status) {
        CStkCompactsPtr c = boost::make_shared<CStkCompacts>();
        c->m_accountInfo = m_store->getAccountInfo();
        c->m_strExchangeID = "SH";
        c->m_strInstrumentID = "600000";
        c->m_eCompactType = type;
        c->m_eCompactStatus = status;
        c->m_dBailRatio = 0.5;
        c->m_nEntrustVol = 0;
        c->m_nBusinessVol = 0;
        c->m_nCancelVol = 0;
        c->m_dEntrustPrice = 8.0;
        c->m_dLastPrice = 10.0;
        c->m_dBusinessBalance = 0;
        c->m_dRealCompactBalance = 0;
        c->m_nRealCompactVol = 0;
        c->m_dUsedBailBalance = -1;
        return c;
    }
    // Under the store lock, as the contract engine calls it.
    void bail(const CStkCompactsPtr& c) {
        CAccountData::Lock lock(m_store);
        calcCompactBail(m_store, c);
    }
    CAccountDataPtr m_store;
};

// The bail is half of what the contract ties up, as the ratio is 0.5. Lending owes shares: 1000 *
// 10.0 / 2 = 5000, or 4000 at the order price when the latest is zero or unset. Pending volume is
// ordered less dealt less withdrawn, 100 - 20 - 30 = 50, so financing gives (50 * 8.0 + 2000) / 2
// = 1200.
TEST_F(CompactBailTest, BailFollowsTheContractKind) {
    struct Case {
        const char* name;
        int type, status;
        int ordered, dealt, withdrawn;
        double latest, dealtBalance, owedBalance;
        // While a contract is being opened the owed figures do not count. The 999s would show up
        // in the result if they did: lending gives (50 * 10.0 + 3000) / 2 = 1750.
        int owedVolume;
        double bail;
    };
    const Case cases[] = {
        {"lending owes 1000 at 10.0", COMPACT_TYPE_SECURITIES_LENDING, COMPACT_STATUS_OPEN, 0, 0, 0, 10.0, 0, 0, 1000,
         5000.0},
        {"lending without a latest price", COMPACT_TYPE_SECURITIES_LENDING, COMPACT_STATUS_OPEN, 0, 0, 0, 0.0, 0, 0,
         1000, 4000.0},
        {"lending with an unset latest price", COMPACT_TYPE_SECURITIES_LENDING, COMPACT_STATUS_OPEN, 0, 0, 0,
         INVALID_DOUBLE, 0, 0, 1000, 4000.0},
        // 50 pending at the order price 8.0, and the owed balance.
        {"financing", COMPACT_TYPE_FINANCING, COMPACT_STATUS_OPEN, 100, 20, 30, 10.0, 0, 2000, 0, 1200.0},
        // Being opened: the dealt balance, whatever the kind; lending prices at the latest.
        {"lending being opened", COMPACT_TYPE_SECURITIES_LENDING, COMPACT_STATUS_FROM_ORDER, 100, 20, 30, 10.0, 3000,
         999, 999, 1750.0},
        {"financing being opened", COMPACT_TYPE_FINANCING, COMPACT_STATUS_FROM_ORDER, 100, 20, 30, 10.0, 3000, 999, 999,
         1700.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStkCompactsPtr k = compact(c.type, c.status);
        k->m_nEntrustVol = c.ordered;
        k->m_nBusinessVol = c.dealt;
        k->m_nCancelVol = c.withdrawn;
        k->m_dLastPrice = c.latest;
        k->m_dBusinessBalance = c.dealtBalance;
        k->m_dRealCompactBalance = c.owedBalance;
        k->m_nRealCompactVol = c.owedVolume;
        bail(k);
        EXPECT_DOUBLE_EQ(c.bail, k->m_dUsedBailBalance);
    }
}

// The fee record is found for the instrument but has no stock rates, so the result must stay at
// exactly 100 * 8.0 / 2 = 400.
TEST_F(CompactBailTest, FeeRecordWithoutStockRatesAddsNoCommission) {
    CInstrumentFeePtr fee = testkit::makeInstrumentFee(m_store->getAccountInfo(), "SH", "600000", "");
    m_store->setData(fee);
    CStkCompactsPtr k = compact(COMPACT_TYPE_FINANCING, COMPACT_STATUS_OPEN);
    k->m_nEntrustVol = 100;
    bail(k);
    EXPECT_DOUBLE_EQ(400.0, k->m_dUsedBailBalance);
}

// A kind that is neither lending nor financing leaves the field as it was, not at zero; 77.0 is
// there to tell the two apart.
TEST_F(CompactBailTest, UnknownKindKeepsItsBailAndEmptyPointersDoNothing) {
    CStkCompactsPtr k = compact('9', COMPACT_STATUS_OPEN);
    k->m_dUsedBailBalance = 77.0;
    bail(k);
    EXPECT_DOUBLE_EQ(77.0, k->m_dUsedBailBalance);
    // Called directly, because bail() always passes and locks m_store and so cannot try an empty
    // store.
    calcCompactBail(CAccountDataPtr(), k);
    bail(CStkCompactsPtr());
    EXPECT_DOUBLE_EQ(77.0, k->m_dUsedBailBalance);
}

}  // namespace
}  // namespace zavodurez
