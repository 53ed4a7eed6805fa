// Statistics by order: each change of an order moves its statistics' frozen amounts, closable
// volume and order counts; close orders find the statistics of the holdings they close.
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "Dealcore/base/data/subaccount/SubAccount.h"
#include "kit/calculator/StockRoadFixture.h"
#include "recstore/RecordCodes.h"
#include "recstore/RecordConstants.h"

namespace zavodurez {
namespace {

// Each test files a statistics record in an account's store, passes an order and its previous
// state to the position code, and then reads the same record again. An empty COrderDetailPtr as
// the last argument says the order had no earlier state. The futures account is made here;
// m_store, m_positions and the order and holding helpers come from the base fixture.
class StatisticsByOrder : public testkit::StockRoadFixture {
protected:
    void SetUp() override {
        // This override hides the base set-up, so it has to be called by hand, and before the
        // futures account is started.
        StockRoadFixture::SetUp();
        m_futures = startedStore(BROKER_TYPE_FUTURE, "stats-futures");
    }
    // A filed statistics record of the account.
    CPositionStaticsPtr statics(const CAccountDataPtr& store, const std::string& market, const std::string& code,
                                int direction, bool today, int position) {
        // The tests read their results through the pointer returned here, so they rely on the
        // store filing this very object and on updates changing it in place.
        CPositionStaticsPtr s = boost::make_shared<CPositionStatics>();
        s->m_accountInfo = store->getAccountInfo();
        s->m_strExchangeID = market;
        s->m_strInstrumentID = code;
        s->m_nDirection = direction;
        // futuresOrder sets the same hedge flag, so orders and records agree in it and the tests
        // vary market, direction and day instead.
        s->m_nHedgeFlag = HEDGE_SPECULATION;
        s->m_bIsToday = today;
        s->m_strExpireDate = "";
        s->m_eSideFlag = SIDE_LONG;
        // Closable volume starts equal to the position. A test that needs them to differ
        // overwrites it on the returned record.
        s->m_nPosition = s->m_nCanCloseVolume = position;
        // Counts and frozen amounts start at zero, so an expected 1 or 500.0 is exactly what the
        // updates added. The frozen and usable volumes are left as constructed, which the stock
        // and futures comparison below depends on.
        s->m_nOpenTimes = s->m_nCancelTimes = 0;
        s->m_dFrozenMargin = s->m_dFrozenCommission = 0.0;
        store->setData(s);
        return s;
    }
    COrderDetailPtr futuresOrder(const std::string& market, int direction, int offset, int volume) {
        // The rising counter gives each futures order of a test its own reference.
        COrderDetailPtr o = testkit::makeOrder(m_futures->getAccountInfo(), "F" + std::to_string(++m_refs), "", market,
                                               "IF2601");
        o->m_nDirection = direction;
        o->m_nOffsetFlag = offset;
        o->m_nHedgeFlag = HEDGE_SPECULATION;
        o->m_nVolumeTotalOriginal = volume;
        o->m_nSecondaryStatus = '1';
        o->m_dFrozenMargin = o->m_dFrozenCommission = 0.0;
        return o;
    }
    // Builds a later state of an order on a copy, so the earlier state stays unchanged and can be
    // passed beside it as the previous one. The frozen margin is replaced, and drops to 0.0 unless
    // the caller gives one.
    static COrderDetailPtr next(const COrderDetailPtr& o, int status, double margin = 0.0) {
        COrderDetailPtr n = boost::dynamic_pointer_cast<COrderDetail>(o->copy());
        n->m_nOrderStatus = status;
        n->m_dFrozenMargin = margin;
        return n;
    }
    CAccountDataPtr m_futures;
};

TEST_F(StatisticsByOrder, AnOpenOrderCountsOnceAndItsFrozenAmountsFollowIt) {
    // The record is long and of today, the side that a buy to open works on.
    CPositionStaticsPtr s = statics(m_futures, "CFFEX", "IF2601", ENTRUST_BUY, true, 0);
    COrderDetailPtr open = futuresOrder("CFFEX", ENTRUST_BUY, OFFSET_OPEN, 2);
    open->m_dFrozenMargin = 500.0;
    open->m_dFrozenCommission = 5.0;
    m_positions->updatePositionStaticsByOrder(m_futures, open, COrderDetailPtr());
    EXPECT_EQ(1, s->m_nOpenTimes);
    EXPECT_DOUBLE_EQ(500.0, s->m_dFrozenMargin);
    EXPECT_DOUBLE_EQ(5.0, s->m_dFrozenCommission);
    // Handing over the earlier state lets its 500 be replaced by 600. Adding the new amount on top
    // would give 1 100, and taking the order for a new one would count a second open.
    m_positions->updatePositionStaticsByOrder(m_futures, next(open, ENTRUST_STATUS_REPORTED, 600.0), open);
    EXPECT_EQ(1, s->m_nOpenTimes);
    EXPECT_DOUBLE_EQ(600.0, s->m_dFrozenMargin);
}

TEST_F(StatisticsByOrder, AnOrderIsCancelledOnceWhateverCancelStatesFollow) {
    CPositionStaticsPtr s = statics(m_futures, "CFFEX", "IF2601", ENTRUST_BUY, true, 0);
    COrderDetailPtr reported = futuresOrder("CFFEX", ENTRUST_BUY, OFFSET_OPEN, 2);
    reported->m_nOrderStatus = ENTRUST_STATUS_REPORTED;
    COrderDetailPtr partly = next(reported, ENTRUST_STATUS_3);
    COrderDetailPtr cancelled = next(reported, ENTRUST_STATUS_CANCELED_6);
    // The three calls form a chain in which the state just applied is the previous state of the
    // next call. Both later states are cancel states, so the last step goes from one cancel state
    // to another and must not count again.
    m_positions->updatePositionStaticsByOrder(m_futures, reported, COrderDetailPtr());
    m_positions->updatePositionStaticsByOrder(m_futures, partly, reported);
    m_positions->updatePositionStaticsByOrder(m_futures, cancelled, partly);
    EXPECT_EQ(1, s->m_nCancelTimes);
}

TEST_F(StatisticsByOrder, CloseOrdersFindTheStatisticsOfTheHoldingsTheyClose) {
    // A sell closing on "SHFE" closes yesterday's longs; "DCE" keeps no days apart and falls back
    // to today's record when yesterday has none.
    CPositionStaticsPtr shfeOld = statics(m_futures, "SHFE", "IF2601", ENTRUST_BUY, false, 10);
    CPositionStaticsPtr shfeToday = statics(m_futures, "SHFE", "IF2601", ENTRUST_BUY, true, 10);
    CPositionStaticsPtr dceToday = statics(m_futures, "DCE", "IF2601", ENTRUST_BUY, true, 10);
    m_positions->updatePositionStaticsByOrder(m_futures, futuresOrder("SHFE", ENTRUST_SELL, OFFSET_CLOSE, 4), COrderDetailPtr());
    m_positions->updatePositionStaticsByOrder(m_futures, futuresOrder("DCE", ENTRUST_SELL, OFFSET_CLOSE, 3), COrderDetailPtr());
    // 10 - 4 = 6 on the older record, while today's stays at 10. On "DCE" the order for 3 leaves
    // 10 - 3 = 7 on today's record.
    EXPECT_EQ(6, shfeOld->m_nCanCloseVolume);
    EXPECT_EQ(10, shfeToday->m_nCanCloseVolume);
    EXPECT_EQ(7, dceToday->m_nCanCloseVolume);
}

TEST_F(StatisticsByOrder, ClosableVolumeNeverGoesBelowZero) {
    // Position and closable volume before the order, the volume ordered, and the closable volume
    // expected after it.
    struct Case {
        int position, canClose, ordered, left;
    };
    // 3 - 5 would be -2 and is held at 0. In the second row 7 - 1 would leave 6, but the position
    // is 0 and so is the answer: the floor alone does not explain the result. The third row is the
    // plain case, 8 - 5 = 3.
    for (const Case& c : std::vector<Case>{{3, 3, 5, 0}, {0, 7, 1, 0}, {10, 8, 5, 3}}) {
        SCOPED_TRACE(c.ordered);
        CPositionStaticsPtr s = statics(m_futures, "CFFEX", "IF2601", ENTRUST_BUY, true, c.position);
        // Set after the record was filed; the change reaches the store's record because both are
        // the same object.
        s->m_nCanCloseVolume = c.canClose;
        m_positions->updatePositionStaticsByOrder(m_futures, futuresOrder("CFFEX", ENTRUST_SELL, OFFSET_CLOSE_TODAY, c.ordered),
                                                  COrderDetailPtr());
        EXPECT_EQ(c.left, s->m_nCanCloseVolume);
    }
}

TEST_F(StatisticsByOrder, StockStatisticsCopyTheHoldingsVolumesFuturesDoNot) {
    // The sale moves the statistics of the long it sells.
    CPositionStaticsPtr stock = statics(m_store, "SH", "600000", ENTRUST_BUY, true, 500);
    // The holding has 500 in all, 400 usable and 100 frozen. These are the figures that the
    // statistics must show after the sale.
    CPositionDetailPtr h = hold("SH", "600000", 500, 400, 100);
    h->m_nStructFundVolume = 7;
    m_positions->updatePositionStaticsByOrder(m_store, order("SH", "600000", OFFSET_CLOSE, 100), COrderDetailPtr());
    // The record was filed without these three volumes, so what it shows now was brought in by the
    // update.
    EXPECT_EQ(100, stock->m_nFrozenVolume);
    EXPECT_EQ(400, stock->m_nCanUseVolume);
    EXPECT_EQ(7, stock->m_nStructFundVolume);

    CPositionStaticsPtr futures = statics(m_futures, "CFFEX", "IF2601", ENTRUST_BUY, true, 5);
    CPositionDetailPtr fh = testkit::makePosition(m_futures->getAccountInfo(), "CFFEX", "IF2601", 5);
    // The holding has a frozen volume of 3, so a copy would show on the futures record.
    fh->m_nFrozenVolume = 3;
    m_futures->setData(fh);
    m_positions->updatePositionStaticsByOrder(m_futures, futuresOrder("CFFEX", ENTRUST_SELL, OFFSET_CLOSE, 1), COrderDetailPtr());
    // Still the unset value: a futures order leaves this volume alone and moves the closable
    // volume, 5 - 1 = 4.
    EXPECT_EQ(INVALID_INT, futures->m_nFrozenVolume);
    EXPECT_EQ(4, futures->m_nCanCloseVolume);
}

TEST_F(StatisticsByOrder, AMergeOrderStopsAtTheFirstSonWithoutStatistics) {
    // The look-up gives the same two sons for any code it is asked about.
    m_store->m_fnStructFundFamily = [](const std::string&) {
        CStructuredFundInfoPtr fund = boost::make_shared<CStructuredFundInfo>();
        fund->setSonRatio("150002", 0.5);
        fund->setSonRatio("150003", 0.5);
        return fund;
    };
    // Only the second son has a record at first. The walk over the sons meets "150002" before it,
    // finds no statistics and stops, so this one is not counted.
    CPositionStaticsPtr b = statics(m_store, "SZ", "150003", ENTRUST_BUY, true, 100);
    // The order names the parent code, which has no record here. Its sons are reached through the
    // family look-up.
    COrderDetailPtr merge = order("SZ", "150001", OFFSET_OPEN, 100, 0.0, ENTRUST_BUY_SELL, BROKER_PRICE_FUND_MERGE_SPLIT);
    m_positions->updatePositionStaticsByOrder(m_store, merge, COrderDetailPtr());
    EXPECT_EQ(0, b->m_nOpenTimes);

    CPositionStaticsPtr a = statics(m_store, "SZ", "150002", ENTRUST_BUY, true, 100);
    // The same order is sent again as a new one. With both sons filed each counts one open, and
    // the 1 on "150003" also shows that the first attempt left nothing behind.
    m_positions->updatePositionStaticsByOrder(m_store, merge, COrderDetailPtr());
    EXPECT_EQ(1, a->m_nOpenTimes);
    EXPECT_EQ(1, b->m_nOpenTimes);
}

TEST_F(StatisticsByOrder, PledgeOrdersMoveTheirHoldingsStatistics) {
    CPositionStaticsPtr s = statics(m_store, "SZ", "101234", ENTRUST_BUY, true, 500);
    hold("SZ", "101234", 500, 400, 100);
    COrderDetailPtr in = order("SZ", "101234", OFFSET_PLEDGE_IN, 100);
    in->m_nOrderStatus = ENTRUST_STATUS_REPORTED;
    m_positions->updatePositionStaticsByOrder(m_store, in, COrderDetailPtr());
    // Frozen 100 and usable 400 are the holding's own figures; the closable volume is 500 - 100 =
    // 400.
    EXPECT_EQ(100, s->m_nFrozenVolume);
    EXPECT_EQ(400, s->m_nCanUseVolume);
    EXPECT_EQ(400, s->m_nCanCloseVolume);
    m_positions->updatePositionStaticsByOrder(m_store, next(in, ENTRUST_STATUS_CANCELED_6), in);
    // Both arguments are separate copies in the same cancelled state. The count stays at 1 because
    // the state did not change, not because the objects are the same.
    m_positions->updatePositionStaticsByOrder(m_store, next(in, ENTRUST_STATUS_CANCELED_6), next(in, ENTRUST_STATUS_CANCELED_6));
    EXPECT_EQ(1, s->m_nCancelTimes);
}


// Orders through an account's order handler (the sub-account's): a stock sale whose record reads
// direction '0' (the side is its offset flag) moves the long's statistics; option orders move
// the side they work on.
TEST_F(StatisticsByOrder, PushedOrdersFindTheStatisticsOfTheHoldingsTheyWorkOn) {
    CPositionStaticsPtr stock = statics(m_store, "SH", "600000", ENTRUST_BUY, true, 1000);
    CPositionDetailPtr h = hold("SH", "600000", 1000, 700, 300);
    h->m_nStructFundVolume = 11;
    h->m_nStructFundVolume2 = 12;
    // Filed again after the two fund volumes were set, so the store has the completed holding
    // before the order arrives.
    m_store->setData(h);
    COrderDetailPtr sale = order("SH", "600000", OFFSET_CLOSE, 300);
    sale->m_nDirection = ENTRUST_BUY;
    sale->m_nVolumeTotal = 300;
    sale->m_nOrderStatus = ENTRUST_STATUS_REPORTED;
    // The handler is a temporary that ends with this statement, so the statistics must be up to
    // date when onOrder returns.
    SubAccount(m_store, CFtConfigAccount()).onOrder(sale, false);
    EXPECT_EQ(300, stock->m_nFrozenVolume);
    EXPECT_EQ(700, stock->m_nCanUseVolume);
    EXPECT_EQ(11, stock->m_nStructFundVolume);
    EXPECT_EQ(12, stock->m_nStructFundVolume2);
    // 1 000 - 300 = 700. The order's buy direction must not send the update to a short record.
    EXPECT_EQ(700, stock->m_nCanCloseVolume);

    // The last two fields are what the moved record must show. Opening 3 adds an open and leaves
    // 10 closable; closing 3 adds no open and leaves 10 - 3 = 7.
    struct Case {
        const char* name;
        int direction, offset;
        bool movesShort;  // else the long
        int openTimes, canClose;
    };
    const std::vector<Case> cases = {
        {"sell to open", ENTRUST_SELL, OFFSET_OPEN, true, 1, 10},
        {"sell to close a long", ENTRUST_SELL, OFFSET_CLOSE, false, 0, 7},
        {"buy to close a short", ENTRUST_BUY, OFFSET_CLOSE, true, 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets its own account, so no count or volume carries over from the case
        // before.
        const CAccountDataPtr options = startedStore(BROKER_TYPE_STOCK_OPTION, std::string("stats-option-") + c.name);
        CPositionStaticsPtr longs = statics(options, "SH", "10001234", ENTRUST_BUY, true, 10);
        CPositionStaticsPtr shorts = statics(options, "SH", "10001234", ENTRUST_SELL, true, 10);
        // The helper files each record as long, so the short is given its side flag and filed
        // again.
        shorts->m_eSideFlag = SIDE_SHORT;
        options->setData(shorts);
        COrderDetailPtr o = testkit::makeOrder(options->getAccountInfo(), "O1", "", "SH", "10001234");
        o->m_nDirection = c.direction;
        o->m_nOffsetFlag = c.offset;
        o->m_nHedgeFlag = HEDGE_SPECULATION;
        o->m_eCoveredFlag = COVERED_NO;
        o->m_nVolumeTotalOriginal = o->m_nVolumeTotal = 3;
        o->m_nOrderStatus = ENTRUST_STATUS_REPORTED;
        o->m_nSecondaryStatus = SECONDARY_STATUS_FROM_ORDER_INFO;  // not final: the order still works
        SubAccount(options, CFtConfigAccount()).onOrder(o, false);
        const CPositionStaticsPtr& moved = c.movesShort ? shorts : longs;
        const CPositionStaticsPtr& other = c.movesShort ? longs : shorts;
        EXPECT_EQ(c.openTimes, moved->m_nOpenTimes);
        EXPECT_EQ(c.canClose, moved->m_nCanCloseVolume);
        // The opposite side must be untouched, or an order that moved both records would pass.
        EXPECT_EQ(0, other->m_nOpenTimes);
        EXPECT_EQ(10, other->m_nCanCloseVolume);
    }
}

}  // namespace
}  // namespace zavodurez
