// The cells of an instruction row: description pieces, progress texts by display mode and
// share-unit switch, the frozen-volume column, the fixed texts.
#include <gtest/gtest.h>

#include "Briefboard/data/CommandRow.h"
#include "DataKit.h"
#include "recstore/records/CFutureHedgeParamPair.h"

namespace zavodurez {
namespace {

using bbtest::makeCommand;
using bbtest::makeParam;
using KQ::CHpfCommandData;

class CommandRowTest : public ::testing::Test {
protected:
    // Puts the user configuration back after each test, so a changed shareUnit does not reach the
    // next one.
    bbtest::UserScope m_user;
    CAccountInfoPtr m_stock = testkit::makeAccountInfo(BROKER_TYPE_STOCK, "310000001");
};

TEST_F(CommandRowTest, StockVolumesInTradingUnitsUnlessTheShareSwitchIsOn) {
    COrderCommandPtr c = makeCommand(1, TRADER_TYPE_STOCK,
                                     {makeParam(m_stock, "SH", "600000", 1000), makeParam(m_stock, "SH", "600000", 500)});
    c->m_dDeltNum = 300;
    m_user.user().shareUnit = false;
    // The parameters add up to 1000 + 500 = 1500 shares with 300 dealt; in units of 100 that is 3
    // of 15. Each check builds a new row after the switch is set, so nothing is shown here about
    // an existing row following a change.
    EXPECT_EQ("3/15", CHpfCommandData(c).getProgressStrByStatus());
    m_user.user().shareUnit = true;
    EXPECT_EQ("300/1500", CHpfCommandData(c).getProgressStrByStatus());
}

TEST_F(CommandRowTest, FirstLegHedgeSplitsTheDealtVolumeBetweenTheLegs) {
    CFutureHedgeParamPair pair;
    pair.m_nVolume1 = 10;
    pair.m_nVolume2 = 10;
    pair.m_nOddVolumeFactor = 1;
    COrderCommandPtr c = makeCommand(2, TRADER_TYPE_FUTURE, {});
    c->m_eZwHedgeType = ZW_HEDGE_PAIR_FIRST;
    // The instruction has no stock parameters, so the leg volumes of 10 can come only from this
    // document.
    c->m_hedgeParam = pair.toBson();
    c->m_dDeltNum = 5;
    CHpfCommandData row(c);
    // The 5 dealt do not halve evenly: the first leg takes 3 and the second 2.
    EXPECT_EQ("3/10 | 2/10", row.getProgressStrByStatus());
    EXPECT_EQ("", row.itemText(KQ::CMD_COL_FROZEN));
}

TEST_F(CommandRowTest, PercentModeThroughTheModel) {
    COrderCommandPtr c = makeCommand(3, TRADER_TYPE_STOCK, {makeParam(m_stock, "SZ", "131800", 200)});
    c->m_dDeltNum = 50;
    KQ::CHpfCommandDataModel model;
    auto row = std::make_shared<CHpfCommandData>(c);
    model.addData(row);
    // Set after addData, so the mode has to reach a row already in the model; 50 dealt of 200
    // gives 25.00%.
    model.setDisplayMode(KQ::PROGRESS_PERCENT);
    EXPECT_EQ("25.00%", row->itemText(KQ::CMD_COL_PROGRESS));
    // A row added later takes the model's mode.
    auto later = std::make_shared<CHpfCommandData>(c);
    model.updateData(later);
    EXPECT_EQ("25.00%", later->itemText(KQ::CMD_COL_PROGRESS));
    // Both rows wrap the same instruction, so the update replaced the first row instead of adding
    // a second.
    EXPECT_EQ(1, model.rowCount());
}

TEST_F(CommandRowTest, FiveParametersShowThreePiecesAndAnEllipsis) {
    std::vector<CCodeOrderParamPtr> params;
    for (int i = 0; i < 5; ++i) params.push_back(makeParam(m_stock, "SH", "60000" + std::to_string(i), 100));
    // Only the first parameter gets a fixed price; the others keep the latest-price type from
    // makeParam, so their pieces must not show 10.5.
    params[0]->m_ePriceType = PRICE_TYPE_FIX;
    params[0]->m_dFixPrice = 10.5;
    CHpfCommandData row(makeCommand(4, TRADER_TYPE_STOCK, params));
    const QStringList pieces = row.itemText(KQ::CMD_COL_OPERATION).split(" / ");
    ASSERT_EQ(4, pieces.size());
    EXPECT_EQ("...", pieces[3]);
    // The spaces make sure the price stands as a word of its own and is not part of a longer
    // number.
    EXPECT_TRUE(pieces[0].contains(" 10.5 ")) << pieces[0].toStdString();
    EXPECT_FALSE(pieces[1].contains("10.5")) << pieces[1].toStdString();
    // The detail column counts all the parameters, not the three pieces that are shown.
    EXPECT_EQ(5, row.itemInt(KQ::CMD_COL_DETAIL));
}

TEST_F(CommandRowTest, FrozenColumnRoundsEachSideBeforeTheDifference) {
    CCodeOrderParamPtr p = makeParam(m_stock, "SH", "600000", 1000);
    p->m_dFrozenNum = 250.5;
    COrderCommandPtr c = makeCommand(5, TRADER_TYPE_128, {p});
    c->m_dDeltNum = 100.4;
    CHpfCommandData row(c);
    // 250.5 rounds to 251 and 100.4 to 100, which leaves 151. Rounding the plain difference of
    // 150.1 would give 150, so the numbers tell the two orders apart; itemDouble keeps the
    // unrounded value.
    EXPECT_EQ("151", row.itemText(KQ::CMD_COL_FROZEN));
    EXPECT_EQ(151, row.itemInt(KQ::CMD_COL_FROZEN));
    EXPECT_NEAR(150.1, row.itemDouble(KQ::CMD_COL_FROZEN), 1e-9);
}

TEST_F(CommandRowTest, DirectRepaymentOfACreditInstructionShowsNoProgress) {
    CCodeOrderParamPtr p = makeParam(testkit::makeAccountInfo(BROKER_TYPE_CREDIT, "88"), "SH", "600000", 0,
                                     OPT_DIRECT_CASH_REPAY);
    p->m_dAmount = 5000;
    // Not zero on purpose: the "0" in the frozen column then comes from the kind of operation and
    // not from a missing frozen volume. The volume is 0 as well, so the description has to show
    // the amount.
    p->m_dFrozenNum = 40;
    CHpfCommandData row(makeCommand(6, TRADER_TYPE_CREDIT, {p}));
    EXPECT_EQ("0", row.itemText(KQ::CMD_COL_FROZEN));
    EXPECT_EQ(0, row.itemInt(KQ::CMD_COL_FROZEN));
    EXPECT_EQ("", row.itemText(KQ::CMD_COL_PROGRESS));
    EXPECT_TRUE(row.itemText(KQ::CMD_COL_OPERATION).contains(QString::fromUtf8("5000元")));
}

TEST_F(CommandRowTest, TerminalPriorityLimitAndTimeTexts) {
    // Terminals 2 and 99 share one text, which makes it the fallback for an unlisted number.
    // Priority 5 is outside the named 0 to 2 and gives an empty text in the default colour.
    struct Case {
        int terminal;
        const char* terminalText;
        int priority;
        const char* priorityText;
        const char* colour;
    } cases[] = {
        {1, "行情客户端", 0, "慢", "clr_global_fall"},   {3, "代理服务器", 1, "普通", "clr_default"},
        {4, "透明代理服务", 2, "快", "clr_global_rise"}, {6, "API", 5, "", "clr_default"},
        {7, "移动终端", 1, "普通", "clr_default"},        {8, "透明代理DLL", 1, "普通", "clr_default"},
        {2, "客户端", 1, "普通", "clr_default"},          {99, "客户端", 1, "普通", "clr_default"},
    };
    for (const Case& k : cases) {
        // Adds the terminal number to a failure message, since all the cases share the same
        // checks.
        SCOPED_TRACE(k.terminal);
        COrderCommandPtr c = makeCommand(7, TRADER_TYPE_STOCK, {});
        c->m_nTerminalType = k.terminal;
        c->m_nPriority = k.priority;
        // Terminal 1 alone has the limit flag and a start time of 0; the rest have no flag and
        // INVALID_INT. Both start values must therefore give an empty start cell.
        c->m_nLimitPriceFlag = k.terminal == 1 ? 1 : 0;
        c->m_startTime = k.terminal == 1 ? 0 : INVALID_INT;
        CHpfCommandData row(c);
        EXPECT_EQ(QString::fromUtf8(k.terminalText), row.itemText(KQ::CMD_COL_TERMINAL));
        EXPECT_EQ(k.terminal, row.itemInt(KQ::CMD_COL_TERMINAL));
        EXPECT_EQ(QString::fromUtf8(k.priorityText), row.itemText(KQ::CMD_COL_PRIORITY));
        EXPECT_EQ(k.colour, row.itemColor(KQ::CMD_COL_PRIORITY).toStdString());
        EXPECT_EQ(QString::fromUtf8(k.terminal == 1 ? "限价" : "不限价"), row.itemText(KQ::CMD_COL_LIMIT));
        EXPECT_EQ("", row.itemText(KQ::CMD_COL_START));
    }
}

TEST_F(CommandRowTest, ARowWithoutInstructionGivesTheNoneValues) {
    // Braces are needed: with parentheses this line would declare a function instead of a row.
    CHpfCommandData row{COrderCommandPtr()};
    EXPECT_EQ("", row.getProgressStrByStatus());
    // A missing id reads as INVALID_INT, but the detail column is a count and so reads as 0.
    EXPECT_EQ(INVALID_INT, row.itemInt(KQ::CMD_COL_ID));
    EXPECT_EQ(0, row.itemInt(KQ::CMD_COL_DETAIL));
}

}  // namespace
}  // namespace zavodurez
