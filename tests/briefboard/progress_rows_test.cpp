// Progress rows of an instruction: one row per account, instrument and operation; amounts and
// orders of the row's own operation from the store's instrument index; task groups; bars;
// unfilled lines and the count of working orders; the code classes.
#include <gtest/gtest.h>

#include "Briefboard/data/ProgressRows.h"
#include "DataKit.h"
#include "StoreKit.h"

namespace zavodurez {
namespace {

using bbtest::makeCommand;
using bbtest::makeParam;
using bbtest::StoreKit;
using KQ::CCommandProgressTableData;

// Orders, deals and tasks are filed in a stock account's store, then updateProgressRows fills the
// model from an instruction and the tests read the rows or the bars it returns. The store has to
// be filled before that call, since the rows take their amounts, order counts and groups from it.
// The tests of unfilledLines and workingOrderCount go straight from the instruction, without the
// model. The code classes and colours need neither store nor fixture.
class ProgressRowsTest : public ::testing::Test {
protected:
    ProgressRowsTest() : m_store(m_kit.openStore(BROKER_TYPE_STOCK, "500001")) {}

    // The pointer owns nothing; the row must stay in the model while it is used. The cast gives
    // null if the row is of another type.
    CCommandProgressTableData* row(int index) {
        return dynamic_cast<CCommandProgressTableData*>(m_model.dataAt(index).get());
    }

    bbtest::UserScope m_user;
    // Must stay declared before m_store: members are built in this order, and the constructor
    // opens the store through the kit.
    StoreKit m_kit;
    CAccountDataPtr m_store;
    KQ::CCommandProgressTableModel m_model;
};

TEST_F(ProgressRowsTest, ParametersOfOneKeyShareARowWithTheLastVolumes) {
    CCodeOrderParamPtr a = makeParam(m_store->getAccountInfo(), "SH", "600000", 1000);
    CCodeOrderParamPtr b = makeParam(m_store->getAccountInfo(), "SH", "600000", 300);
    a->m_nDealNum = 100;
    b->m_nDealNum = 450;
    KQ::updateProgressRows(m_model, makeCommand(8, TRADER_TYPE_STOCK, {a, b}), true);
    ASSERT_EQ(1, m_model.rowCount());
    // The later parameter replaces the earlier one; nothing is summed, or the volumes would be
    // 1300 and 550. The unfilled count is 300 - 450 = -150 and keeps its sign here, unlike in
    // unfilledLines.
    EXPECT_EQ(300, row(0)->volume);
    EXPECT_EQ(450, row(0)->dealtVolume);
    EXPECT_EQ("-150", row(0)->itemText(KQ::PROGRESS_COL_UNFILLED).toStdString());
    EXPECT_EQ(-150, row(0)->itemInt(KQ::PROGRESS_COL_UNFILLED));
}

TEST_F(ProgressRowsTest, ABuyRowAndASellRowOfOneInstrumentEachCountTheirOwnTrades) {
    const CAccountInfoPtr account = m_store->getAccountInfo();
    // A tag carries the instruction, the operation, the group and the task. The third order
    // matches the first in instrument and operation and differs by instruction, so counting it
    // would give the buy row 1070 and two orders.
    StoreKit::order(m_store, "1", "SH", "600000", StoreKit::tag(8, OPT_BUY, 5, 51, 1));
    StoreKit::order(m_store, "2", "SH", "600000", StoreKit::tag(8, OPT_SELL, 6, 61, 2));
    StoreKit::order(m_store, "3", "SH", "600000", StoreKit::tag(9, OPT_BUY, 9, 91, 3));  // another instruction
    StoreKit::deal(m_store, "1", "SH", "600000", 1000.0, StoreKit::tag(8, OPT_BUY, 5, 51, 1));
    StoreKit::deal(m_store, "2", "SH", "600000", 250.0, StoreKit::tag(8, OPT_SELL, 6, 61, 2));
    StoreKit::deal(m_store, "3", "SH", "600000", 70.0, StoreKit::tag(9, OPT_BUY, 9, 91, 3));
    KQ::updateProgressRows(m_model,
                           makeCommand(8, TRADER_TYPE_STOCK,
                                       {makeParam(account, "SH", "600000", 100, OPT_BUY),
                                        makeParam(account, "SH", "600000", 100, OPT_SELL)}),
                           true);
    ASSERT_EQ(2, m_model.rowCount());
    // Rows are told apart by their operation, so the test does not depend on which comes first.
    for (int i = 0; i < 2; ++i) {
        const CCommandProgressTableData* r = row(i);
        SCOPED_TRACE(r->operation);
        const bool buy = r->operation == OPT_BUY;
        EXPECT_DOUBLE_EQ(buy ? 1000.0 : 250.0, r->tradedAmount);
        EXPECT_EQ(1, r->orderCount);
        EXPECT_EQ(buy ? 5 : 6, r->groupId);
        EXPECT_EQ(buy ? 51 : 61, r->taskId);
    }
}

TEST_F(ProgressRowsTest, RowsWithoutTaskGroupTakeTheFirstGroupFound) {
    const CAccountInfoPtr account = m_store->getAccountInfo();
    // Just one of the three instruments has an order. Its group 7 is shown on the other two rows
    // as well.
    StoreKit::order(m_store, "1", "SZ", "000001", StoreKit::tag(8, OPT_BUY, 7, 70, 1));
    const COrderCommandPtr c = makeCommand(8, TRADER_TYPE_STOCK,
                                           {makeParam(account, "SH", "600000", 100), makeParam(account, "SZ", "000001", 100),
                                            makeParam(account, "SH", "601318", 100)});
    KQ::updateProgressRows(m_model, c, true);
    ASSERT_EQ(3, m_model.rowCount());
    for (int i = 0; i < 3; ++i) EXPECT_EQ("7", row(i)->itemText(KQ::PROGRESS_COL_GROUP).toStdString());

    // A fresh model and an instruction without orders: there is no group to borrow, so the text is
    // empty and not a zero.
    KQ::CCommandProgressTableModel none;
    KQ::updateProgressRows(none, makeCommand(9, TRADER_TYPE_STOCK, {makeParam(account, "SH", "600000", 100)}), true);
    EXPECT_EQ("", none.dataAt(0)->itemText(KQ::PROGRESS_COL_GROUP).toStdString());
}

TEST_F(ProgressRowsTest, AShareBarsInTradingUnitsUnlessTheShareSwitchIsOn) {
    CCodeOrderParamPtr share = makeParam(m_store->getAccountInfo(), "SH", "600000", 1000);
    share->m_nDealNum = 250;
    CCodeOrderParamPtr bond = makeParam(m_store->getAccountInfo(), "SH", "010107", 1000);
    bond->m_nDealNum = 250;
    const COrderCommandPtr c = makeCommand(8, TRADER_TYPE_STOCK, {share, bond});
    // With false as the last argument the A share is counted in units of 100: 1000 becomes 10, and
    // 250 becomes 2 with the half unit dropped. The bond is no A share and keeps 1000. Bars come
    // in the order of the parameters.
    std::vector<KQ::ProgressBar> bars = KQ::updateProgressRows(m_model, c, false);
    ASSERT_EQ(2u, bars.size());
    EXPECT_EQ(10, bars[0].volume);
    EXPECT_EQ(2, bars[0].dealt);
    EXPECT_EQ(1000, bars[1].volume);
    bars = KQ::updateProgressRows(m_model, c, true);
    EXPECT_EQ(1000, bars[0].volume);
    EXPECT_EQ(250, bars[0].dealt);
}

TEST_F(ProgressRowsTest, UnfilledLinesOfKnownInstrumentsNeverNegative) {
    // Lines need the instrument's name, so the two instruments are filed first; 000002 is left out
    // and gets no line.
    KQ::CExchangeClient* client = KQ::CExchangeClient::instance();
    client->addInstrument("SH600000", testkit::makeInstrument("SH", "600000", "浦发银行"));
    client->addInstrument("IF2701", testkit::makeInstrument("CFFEX", "IF2701", "沪深300"));
    CCodeOrderParamPtr over = makeParam(m_store->getAccountInfo(), "SH", "600000", 100);
    // 100 - 150 would be -50 and is shown as 0; the future below gives 5 - 2 = 3.
    over->m_nDealNum = 150;
    CCodeOrderParamPtr futures = makeParam(testkit::makeAccountInfo(BROKER_TYPE_FUTURE, "f1"), "CFFEX", "IF2701", 5);
    futures->m_nDealNum = 2;
    CCodeOrderParamPtr unknown = makeParam(m_store->getAccountInfo(), "SZ", "000002", 100);
    // Its instrument is known, so it is the operation that keeps the cash repay out of the list.
    // The last check, with this parameter alone, shows the same.
    CCodeOrderParamPtr repay = makeParam(m_store->getAccountInfo(), "SH", "600000", 100, OPT_DIRECT_CASH_REPAY);
    const QStringList lines =
        KQ::unfilledLines(makeCommand(8, TRADER_TYPE_BASKET, {over, futures, unknown, repay}));
    ASSERT_EQ(2, lines.size());
    EXPECT_EQ(QString::fromUtf8("600000\t浦发银行\t0"), lines[0]);
    EXPECT_EQ(QString::fromUtf8("IF2701\t沪深300\t3"), lines[1]);
    EXPECT_TRUE(KQ::unfilledLines(makeCommand(8, TRADER_TYPE_BASKET, {repay})).isEmpty());
}

TEST_F(ProgressRowsTest, WorkingOrdersAreTheTasksOrdersTheBrokerReportsWorking) {
    const CZwOrderTagPtr working = StoreKit::tag(8, OPT_BUY, 1, 1, 1);
    const CZwOrderTagPtr done = StoreKit::tag(8, OPT_BUY, 1, 1, 2);
    StoreKit::order(m_store, "1", "SH", "600000", working);
    StoreKit::order(m_store, "2", "SH", "600000", done, ENTRUST_STATUS_FINAL_8);
    const COrderCommandPtr c = makeCommand(8, TRADER_TYPE_BASKET, {makeParam(m_store->getAccountInfo(), "SH", "600000", 100)});
    // Both orders are already in the store, yet the count is 0: orders are reached through the
    // instruction's task, which is filed next. After that the order with the final status is still
    // left out, which gives 1.
    EXPECT_EQ(0, KQ::workingOrderCount(c));
    m_kit.task(8, m_store->getAccountInfo(), {working, done});
    EXPECT_EQ(1, KQ::workingOrderCount(c));
}

TEST(ProgressCodesTest, MarketByCodeAndShareClasses) {
    struct Case {
        const char* code;
        const char* market;
        bool aShare;
        bool bShare;
    } cases[] = {
        {"600000", "SH", true, false}, {"900901", "SH", false, true}, {"510300", "SH", false, false},
        {"000001", "SZ", true, false}, {"300750", "SZ", true, false}, {"200002", "SZ", false, true},
        {"159915", "SZ", false, false}, {"131810", "SZ", false, false}, {"6", "", false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.code);
        // The market found here is passed on to both share checks. The code "6" is too short to
        // place, so its market is empty and it belongs to neither class; 510300 and 159915 have a
        // market but are neither A nor B shares.
        const std::string market = KQ::getMarketByCode(k.code);
        EXPECT_EQ(k.market, market);
        EXPECT_EQ(k.aShare, KQ::isAShareCode(market, k.code));
        EXPECT_EQ(k.bShare, KQ::isBShareCode(market, k.code));
    }
}

TEST(ProgressCodesTest, OperationColours) {
    CCommandProgressTableData r;
    r.operation = OPT_OPEN_LONG_CLOSE_TODAY_FIRST;
    EXPECT_EQ("clr_global_rise", r.itemColor(KQ::PROGRESS_COL_OPERATION).toStdString());
    r.operation = OPT_OPEN_SHORT;
    EXPECT_EQ("clr_global_fall", r.itemColor(KQ::PROGRESS_COL_OPERATION).toStdString());
    // The operation is still set to open short, but colour by direction applies to the operation
    // column and not to the code column.
    EXPECT_EQ("clr_default", r.itemColor(KQ::PROGRESS_COL_CODE).toStdString());
}

}  // namespace
}  // namespace zavodurez
