// The rows of the kept instructions: which show, what their cells say, that a rebuild keeps
// the rows that did not change and looks each instrument up once, the split written into the
// rows, the statistics and the step of the total cell.
#include <gtest/gtest.h>

#include "Evenhand/data/FairRows.h"
#include "briefboard/DataKit.h"

namespace zavodurez {
namespace {

using namespace KQ::fair;
using bbtest::makeCommand;
using bbtest::makeParam;
using testkit::makeAccountInfo;
using testkit::makeInstrument;

// FairRows gets its instrument details through a callback, which here reads a map. That lets the
// tests run without a core, panel or data centre and count the lookups.
class FairRowsTest : public ::testing::Test {
protected:
    // The callback holds this and reads m_details at the time of the call, so the details added in
    // the body are found although m_rows was constructed before them. An unknown key gives a null
    // detail.
    FairRowsTest()
        : m_rows([this](const std::string& key) {
              auto found = m_details.find(key);
              return found == m_details.end() ? CInstrumentDetailPtr() : found->second;
          }) {
        m_account = makeAccountInfo(BROKER_TYPE_STOCK, "310000001");
        addDetail("SH", "600000", "浦发银行", 0.01);
        addDetail("SZ", "000001", "平安银行", 0.01);
        addDetail("SH", "204001", "GC001", 0.005);
        addDetail("SH", "510300", "沪深300ETF", 0.001);
    }
    // The key is market and code joined without a separator, such as SH600000, and must match the
    // key that FairRows asks for.
    void addDetail(const std::string& market, const std::string& code, const std::string& name, double tick) {
        CInstrumentDetailPtr d = makeInstrument(market, code, name);
        d->m_dPriceTick = tick;
        m_details[market + code] = d;
    }
    // A price of 0 makes a row that the default filter hides; frozen is the part of num that is no
    // longer open, so 500 with 200 frozen has a rest of 300.
    CCodeOrderParamPtr param(const std::string& market, const std::string& code, const std::string& name, int num,
                             double price, int operation = OPT_BUY, double frozen = 0) {
        CCodeOrderParamPtr p = makeParam(m_account, market, code, num, operation, name);
        p->m_dFixPrice = price;
        p->m_dFrozenNum = frozen;
        return p;
    }
    // The default filter takes all names, one direction, no column filters and any price above 0,
    // so a test changes just the part it is about.
    RowFilter filter(const char* direction = BUY_TEXT) {
        return RowFilter{QString::fromUtf8(ALL_NAMES), QString::fromUtf8(direction), {}, PRICE_GREATER, 0};
    }
    std::vector<int64_t> shares() {
        std::vector<int64_t> out;
        for (const FairRowPtr& row : m_rows.shown()) out.push_back(row->share());
        return out;
    }

    CAccountInfoPtr m_account;
    // Declared before m_rows, so the map exists before the rows that look into it and is destroyed
    // after them.
    std::map<std::string, CInstrumentDetailPtr> m_details;
    FairRows m_rows;
};

TEST_F(FairRowsTest, ThreeProductsSplitAsWorkedAndSumInTheStatistics) {
    FairRows::Commands commands;
    commands[1] = makeCommand(1, TRADER_TYPE_STOCK, {param("SH", "600000", "浦发银行", 500, 10.0, OPT_BUY, 200)});
    commands[2] = makeCommand(2, TRADER_TYPE_STOCK, {param("SZ", "000001", "平安银行", 100, 12.0)});
    commands[3] = makeCommand(3, TRADER_TYPE_STOCK, {param("SH", "510300", "沪深300ETF", 600, 4.0)});
    m_rows.rebuild(commands, filter());
    ASSERT_EQ(3u, m_rows.shown().size());
    // The first row lacks 500 - 200 = 300. Split over rests of 300, 100 and 600, 500 gives 150, 50
    // and 300, cut to 100, 0 and 300.
    m_rows.split(500, false);
    EXPECT_EQ((std::vector<int64_t>{100, 0, 300}), shares());

    const SplitStats sums = m_rows.stats();
    // The target sum takes the full 500 + 100 + 600, while the rest sum has the frozen 200 taken
    // off.
    EXPECT_EQ(1200, sums.target);
    EXPECT_EQ(1000, sums.rest);
    EXPECT_EQ(400, sums.share);
    EXPECT_DOUBLE_EQ(100 * 10.0 + 300 * 4.0, sums.value);

    const FairRowPtr& first = m_rows.shown()[0];
    EXPECT_EQ("1", first->itemText(COL_COMMAND));
    EXPECT_EQ("600000", first->itemText(COL_CODE));
    EXPECT_EQ(QString::fromUtf8("浦发银行"), first->itemText(COL_NAME));
    EXPECT_EQ("310000001", first->itemText(COL_ACCOUNT));
    EXPECT_EQ(QString::fromUtf8("买入"), first->itemText(COL_OPERATION));
    // The number of decimals follows the instrument's price tick: a tick of 0.01 shows 10.00, and
    // the tick of 0.001 of 510300 shows 4.000 further down.
    EXPECT_EQ("10.00", first->itemText(COL_PRICE));
    EXPECT_EQ("500", first->itemText(COL_TARGET));
    EXPECT_EQ("300", first->itemText(COL_REST));
    EXPECT_EQ("100", first->itemText(COL_SHARE));
    EXPECT_EQ("1000.00", first->itemText(COL_VALUE));
    EXPECT_EQ("4.000", m_rows.shown()[2]->itemText(COL_PRICE));
}

TEST_F(FairRowsTest, SellTakesTheWholeOddRestAndRepurchaseIsValuedByUnits) {
    FairRows::Commands commands;
    commands[1] = makeCommand(1, TRADER_TYPE_STOCK, {param("SH", "600000", "浦发银行", 150, 10.0, OPT_SELL)});
    commands[2] = makeCommand(2, TRADER_TYPE_STOCK, {param("SH", "204001", "GC001", 10, 2.5, OPT_SELL)});
    m_rows.rebuild(commands, filter(SELL_TEXT));
    // The total exceeds both rests, so each sale takes its whole rest even when that is no
    // multiple of the unit: 150 with a unit of 100, and 10 with a unit of 1000.
    m_rows.split(1000000, true);
    EXPECT_EQ((std::vector<int64_t>{150, 10}), shares());
    // A repurchase counts 100 for each unit, so 10 units are worth 1000 and the price of 2.5 plays
    // no part.
    EXPECT_DOUBLE_EQ(1000, m_rows.shown()[1]->value());

    m_rows.rebuild(commands, filter(BUY_TEXT));
    EXPECT_TRUE(m_rows.shown().empty());
}

TEST_F(FairRowsTest, FiltersHideRowsAndCreditShowsOnlyBuysAndSells) {
    FairRows::Commands commands;
    commands[1] = makeCommand(1, TRADER_TYPE_STOCK, {param("SH", "600000", "浦发银行", 100, 10.0),
                                                     param("SZ", "000001", "平安银行", 100, 0.0)});
    commands[2] = makeCommand(2, TRADER_TYPE_CREDIT, {param("SH", "510300", "沪深300ETF", 100, 4.0),
                                                      param("SH", "600000", "浦发银行", 100, 9.0, OPT_FIN_BUY)});
    // The unpriced row stays hidden under (">", 0).
    m_rows.rebuild(commands, filter());
    ASSERT_EQ(2u, m_rows.shown().size());
    // A row's key is the instruction's number and the position of the parameter in it, so 2|0 is
    // the first parameter of instruction 2. The financed buy, 2|1, gets no row.
    EXPECT_EQ("1|0", m_rows.shown()[0]->key());
    EXPECT_EQ("2|0", m_rows.shown()[1]->key());

    RowFilter named = filter();
    // Both 1|0 and the financed buy 2|1 carry this name, so the single row also shows that a name
    // filter does not let the financed buy in.
    named.name = QString::fromUtf8("浦发银行");
    m_rows.rebuild(commands, named);
    ASSERT_EQ(1u, m_rows.shown().size());
    EXPECT_EQ("1|0", m_rows.shown()[0]->key());

    RowFilter byColumn = filter();
    byColumn.columns[COL_CODE] = {FILTER_CONTAINS, {"5103"}};
    m_rows.rebuild(commands, byColumn);
    ASSERT_EQ(1u, m_rows.shown().size());
    EXPECT_EQ("2|0", m_rows.shown()[0]->key());
    // Column filters read the cells as loaded: a share column never matches its split value.
    m_rows.split(100, false);
    // The row 2|0 still passes the code filter and its share cell does read 100 after the split,
    // so only the share filter can be what hides it.
    byColumn.columns[COL_SHARE] = {FILTER_EXACT, {"100"}};
    m_rows.rebuild(commands, byColumn);
    EXPECT_TRUE(m_rows.shown().empty());

    // Filters applied to the rows shown, without a rebuild.
    m_rows.rebuild(commands, filter());
    ColumnFilters banks;
    banks[COL_NAME] = {FILTER_CONTAINS, {QString::fromUtf8("银行")}};
    // Removal has to reach the list of shown rows, the table model and the search by parameter
    // alike; the three checks after it cover one each.
    m_rows.removeFailing(banks);
    ASSERT_EQ(1u, m_rows.shown().size());
    EXPECT_EQ("1|0", m_rows.shown()[0]->key());
    EXPECT_EQ(1, m_rows.model().rowCount());
    EXPECT_FALSE(m_rows.findParam(*commands[2]->m_stockParams[0]));
}

// A rebuild compares with the rows it already has instead of filling the model anew, so a change
// to one instruction costs a few row updates and no reset.
TEST_F(FairRowsTest, RebuildTouchesOnlyChangedRowsAndLooksEachInstrumentUpOnce) {
    FairRows::Commands commands;
    for (int id = 1; id <= 50; ++id)
        commands[id] = makeCommand(id, TRADER_TYPE_STOCK, {param("SH", "600000", "浦发银行", 100 * id, 10.0),
                                                           param("SZ", "000001", "平安银行", 100, 12.0)});
    WQ::HpfChangeCounts repaints;
    m_rows.model().setListener(&repaints);
    m_rows.rebuild(commands, filter());
    m_rows.split(1000, false);
    EXPECT_EQ(100, m_rows.model().rowCount());
    // A hundred rows share two instruments, and each instrument is asked for once.
    EXPECT_EQ(2, m_rows.lookups());

    // Clears the counts of the first load, so what follows measures the second rebuild alone.
    repaints = WQ::HpfChangeCounts();
    COrderCommandPtr changed = boost::dynamic_pointer_cast<COrderCommand>(commands[7]->copy());
    // The target of instruction 7 goes from 700 to 900, which changes its first row and leaves its
    // second as it was.
    changed->m_stockParams[0]->m_nNum = 900;
    commands[7] = changed;
    commands.erase(9);
    m_rows.rebuild(commands, filter());
    EXPECT_EQ(0, repaints.resets);
    EXPECT_EQ(3, repaints.removed);   // the changed row and both rows of 9
    EXPECT_EQ(1, repaints.inserted);  // the changed row again
    EXPECT_EQ(98, m_rows.model().rowCount());
    // The count runs on over rebuilds, so a value still at 2 means that the second rebuild asked
    // for nothing again.
    EXPECT_EQ(2, m_rows.lookups());
    // The listener is a local object and m_rows outlives it, so it must be detached before the
    // body ends.
    m_rows.model().setListener(nullptr);
}

// rebuild returns just the names it had not met before, in the order of the rows, so a caller can
// append them to a selector without checking for duplicates.
TEST_F(FairRowsTest, NamesAreMetOnceAndStepFollowsTheSelection) {
    FairRows::Commands commands;
    commands[1] = makeCommand(1, TRADER_TYPE_STOCK, {param("SH", "600000", "浦发银行", 100, 10.0),
                                                     param("SH", "600000", "浦发银行", 200, 11.0)});
    commands[2] = makeCommand(2, TRADER_TYPE_STOCK, {param("SH", "204001", "GC001", 100, 1.0)});
    const std::vector<QString> met = m_rows.rebuild(commands, filter());
    EXPECT_EQ((std::vector<QString>{QString::fromUtf8("浦发银行"), "GC001"}), met);
    EXPECT_TRUE(m_rows.rebuild(commands, filter()).empty());
    // When the rows have different units no larger step suits them all, so it falls back to 1; an
    // unknown name gives 1 as well.
    EXPECT_EQ(1, m_rows.step(QString::fromUtf8(ALL_NAMES)));  // units 100 and 1000
    EXPECT_EQ(1000, m_rows.step("GC001"));
    EXPECT_EQ(100, m_rows.step(QString::fromUtf8("浦发银行")));
    EXPECT_EQ(1, m_rows.step("unknown"));

    commands.erase(2);
    m_rows.rebuild(commands, filter());
    // The step for all names follows the rows of the last rebuild: without instruction 2 only the
    // unit of 100 is left.
    EXPECT_EQ(100, m_rows.step(QString::fromUtf8(ALL_NAMES)));
    EXPECT_EQ(1000, m_rows.step("GC001"));  // a name once met stays known
}

TEST_F(FairRowsTest, ProgressFindsTheRowOfAParameterAndShowsItsRest) {
    FairRows::Commands commands;
    commands[1] = makeCommand(1, TRADER_TYPE_STOCK, {param("SH", "600000", "浦发银行", 1000, 10.0)});
    m_rows.rebuild(commands, filter());
    // A separate object with the same account, instrument, target, price and direction, as a task
    // record would bring it; findParam has to match by content, not by pointer.
    CCodeOrderParamPtr progress = param("SH", "600000", "浦发银行", 1000, 10.0, OPT_BUY, 400);
    FairRowPtr row = m_rows.findParam(*progress);
    ASSERT_TRUE(row);
    EXPECT_TRUE(m_rows.setShownRest(row, restOf(progress->m_nNum, progress->m_dFrozenNum)));
    EXPECT_EQ("600", row->itemText(COL_REST));
    // The result tells whether the cell changed, so setting 600 a second time gives false and a
    // caller can skip the repaint.
    EXPECT_FALSE(m_rows.setShownRest(row, 600));
    // The split keeps weighing what the row lacked when loaded.
    m_rows.split(500, false);
    EXPECT_EQ(500, row->share());
    // The direction is part of the match: a sale of the same instrument must not move the rest of
    // the buy.
    EXPECT_FALSE(m_rows.findParam(*param("SH", "600000", "浦发银行", 1000, 10.0, OPT_SELL)));
}

}  // namespace
}  // namespace zavodurez
