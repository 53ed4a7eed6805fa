// Futures sums over spread orders: a spread close prices each leg against today's volume of
// that leg's own side, "CZCE" charges exempt and spread orders in full, and a spread order's
// frozen margin computed on the way enters the total.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "Dealcore/base/data/helpers/DataHelper.h"
#include "kit/calculator/FundsFixture.h"
#include "recstore/RecordCodes.h"

namespace zavodurez {
namespace {

// Checks the futures commission and margin sums when spread orders are among the orders. The
// fixture starts one futures store and puts a fee record per contract into it; positions and
// orders are built by hand and passed as arguments to the DataHelper calls, which get the store as
// well. The fee of a contract is stored before a sum that involves it, for both legs of a spread
// too. The sums run while the test holds the store's lock.
const int PLATFORM_RELIEF = 20001;

class SpreadOrderMarginTest : public testkit::FundsFixture {
protected:
    void SetUp() override {
        FundsFixture::SetUp();
        m_store = started(BROKER_TYPE_FUTURE, "spread-sums");
        m_account = m_store->getAccountInfo();
    }
    // Margin 10% long, 12% short by money; close 2 and close today 3 a contract; limit up 3000.
    void fee(const std::string& exchange, const std::string& code, bool exempt = false) {
        CInstrumentDetailPtr contract = testkit::makeContract(exchange, code, 10, 3000.0, 2000.0, 2500.0);
        // An exempt contract is charged for both sides, 400 + 300 = 700 in the CZCE test, where a
        // plain one pays for the larger side, 400.
        if (exempt) contract->m_eBigSideMargin = BIG_SIDE_MARGIN_EXCLUDED;
        m_store->setData(testkit::makeFeeWithRates(m_account, contract));
    }
    CPositionDetailPtr today(const std::string& exchange, const std::string& code, int direction, int volume,
                             double margin = 0.0) {
        CPositionDetailPtr p = testkit::makePosition(m_account, exchange, code, volume, 0, direction);
        p->m_bIsToday = true;
        p->m_dMargin = margin;
        p->m_eFutureTradeType = FUTURE_TRADE_COMMON;
        return p;
    }
    COrderDetailPtr order(const std::string& exchange, const std::string& code, int direction, int offset,
                          double frozenMargin) {
        COrderDetailPtr o =
            workingOrder(m_account, "ref" + std::to_string(++m_refs), "", exchange, code, direction, offset, 5, 2500.0);
        // A number here is used as given; INVALID_DOUBLE marks the margin as unset, and the sum
        // then works it out and writes it into the order.
        o->m_dFrozenMargin = frozenMargin;
        o->m_dFrozenCommission = 0.0;
        return o;
    }
    double frozenMargin(const std::vector<IDataPtr>& positions, const std::vector<IDataPtr>& orders) {
        // Both outputs start at -1, so a result left unwritten cannot pass for a sum of 0.
        double frozen = -1.0, current = -1.0;
        CAccountData::Lock lock(m_store);
        DataHelper::calcSingleMargin(positions, orders, {}, frozen, current, PLATFORM_RELIEF, m_store);
        return frozen;
    }

    CAccountDataPtr m_store;
    CAccountInfoPtr m_account;
    int m_refs = 0;
};

TEST_F(SpreadOrderMarginTest, ASpreadCloseSearchesTodaysVolumeOfEachLegOnItsOwnSide) {
    fee("DCE", "m2609");
    fee("DCE", "m2701");
    // Buying the spread back closes the first leg's short and the second leg's long.
    const std::vector<IDataPtr> positions = {
        today("DCE", "m2609", ENTRUST_SELL, 3), today("DCE", "m2609", ENTRUST_BUY, 5),
        today("DCE", "m2701", ENTRUST_BUY, 2), today("DCE", "m2701", ENTRUST_SELL, 4)};
    double out = -1.0;
    CAccountData::Lock lock(m_store);
    // Each contract has different volumes on its two sides, so a leg searched on the wrong side
    // shows: 5 longs would make the first leg 15 instead of 13, 4 shorts the second 14 instead of
    // 12.
    DataHelper::calcFrozenCommission(m_store, positions,
                                     {order("DCE", "SP m2609&m2701", ENTRUST_BUY, OFFSET_CLOSE, 0.0)}, {}, out);
    // First leg 3 x 3 + 2 x 2, second leg 2 x 3 + 3 x 2.
    EXPECT_DOUBLE_EQ(25.0, out);
}

TEST_F(SpreadOrderMarginTest, CzceChargesExemptAndSpreadOrdersInFullAndPoolsTheRest) {
    fee("CZCE", "CF609", true);
    fee("CZCE", "SR609");
    fee("CZCE", "SR701");
    struct Case {
        const char* name;
        const char* code;
        double frozen;
    };
    const Case cases[] = {
        {"exempt instrument", "CF609", 700.0},
        {"spread", "SPD SR609&SR701", 700.0},
        {"pooled instrument: the larger side", "SR609", 400.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(c.frozen, frozenMargin({}, {order("CZCE", c.code, ENTRUST_BUY, OFFSET_OPEN, 400.0),
                                                     order("CZCE", c.code, ENTRUST_SELL, OFFSET_OPEN, 300.0)}));
    }
}

TEST_F(SpreadOrderMarginTest, ASpreadOrdersMarginComputedOnTheWayEntersTheTotal) {
    fee("DCE", "m2609");
    fee("DCE", "m2701");
    COrderDetailPtr spread = order("DCE", "SP m2609&m2701", ENTRUST_BUY, OFFSET_OPEN, INVALID_DOUBLE);
    const double frozen = frozenMargin({}, {spread, order("DCE", "m2609", ENTRUST_BUY, OFFSET_OPEN, 300.0)});
    // The vector shares the order by pointer, so the computed margin can be read back here. The
    // unset marker is ruled out first, because the comparisons below would prove nothing with it.
    ASSERT_NE(INVALID_DOUBLE, spread->m_dFrozenMargin);
    EXPECT_GT(spread->m_dFrozenMargin, 0.0);
    EXPECT_DOUBLE_EQ(spread->m_dFrozenMargin + 300.0, frozen);
}

}  // namespace
}  // namespace zavodurez
