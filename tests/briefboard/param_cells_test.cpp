// The parameter table's cells by operation, order type and price type; volumes in trading
// units; the module switches of the trigger and stop columns.
#include <gtest/gtest.h>

#include "Briefboard/data/ParamCells.h"
#include "DataKit.h"

namespace zavodurez {
namespace {

using bbtest::makeParam;
using KQ::ParamCell;

// Each test turns an order parameter into a row with KQ::paramRowCells and checks the cells by
// column number. SetUp files one stock and one futures contract in the shared exchange client and
// turns on the trigger and stop columns. Two kinds of blank matter throughout: a cell of kind
// EMPTY holds nothing, while a text cell with "-" counts as filled. The client and the module
// switches are singletons that outlive a test, so what is set on them can reach the next one.
class ParamCellsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The stock is filed under market plus code, the future under its code alone. Rows are
        // looked up by these keys, and 000002, which is not filed here, serves as the unknown
        // instrument.
        KQ::CExchangeClient* client = KQ::CExchangeClient::instance();
        CInstrumentDetailPtr share = testkit::makeInstrument("SH", "600000", "浦发银行");
        share->m_dPriceTick = 0.01;
        client->addInstrument("SH600000", share);
        CInstrumentDetailPtr future = testkit::makeInstrument("SHFE", "rb2705", "螺纹钢");
        future->m_dPriceTick = 1;
        client->addInstrument("rb2705", future);
        m_switches.setModule({"mdl_order", "mdl_order_trigger_price"}, true);
        m_switches.setModule({"mdl_order", "mdl_order_stop_profit_loss"}, true);
    }
    void TearDown() override {
        // The switches are put back so that later tests start with both modules off. The
        // instruments stay registered, and the next SetUp files them again under the same keys.
        m_switches.setModule({"mdl_order", "mdl_order_trigger_price"}, false);
        m_switches.setModule({"mdl_order", "mdl_order_stop_profit_loss"}, false);
    }

    // Columns that hold something.
    static std::vector<int> filled(const std::vector<ParamCell>& cells) {
        std::vector<int> out;
        for (size_t i = 0; i < cells.size(); ++i)
            if (cells[i].kind != ParamCell::EMPTY) out.push_back(static_cast<int>(i));
        return out;
    }

    bbtest::UserScope m_user;
    // A reference to the shared object, so a switch set here takes effect at the next
    // paramRowCells call.
    KQ::LuaModuleCtrl& m_switches = *KQ::LuaModuleCtrl::instance();
    CAccountInfoPtr m_stock = testkit::makeAccountInfo(BROKER_TYPE_STOCK, "s1");
    CAccountInfoPtr m_future = testkit::makeAccountInfo(BROKER_TYPE_FUTURE, "f1");
};

TEST_F(ParamCellsTest, FuturesLimitPriceOrderShowsNoBaseOrSuperPrice) {
    CCodeOrderParamPtr p = makeParam(m_future, "SHFE", "rb2705", 10, OPT_OPEN_LONG);
    p->m_eOrderType = ORDER_TYPE_ORDINARY;
    p->m_ePriceType = PRICE_TYPE_LIMIT;
    p->m_dStopProfitPrice = 3800;
    // Two ways to have no price: INVALID_DOUBLE marks the stop loss as unset, while the trigger
    // below is a real number too close to zero. Both end as "-", and 3800 stays a price.
    p->m_dStopLossPrice = INVALID_DOUBLE;
    p->m_dTriggerPrice = 0.000001;
    const std::vector<ParamCell> cells = KQ::paramRowCells(p);
    // Columns 9 and 12, the base and super price, are missing from the list. Columns 30 to 32 are
    // in it although two of them hold a dash.
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 26, 30, 31, 32}), filled(cells));
    EXPECT_EQ("-", cells[30].text.toStdString());  // a trigger this small counts as none
    EXPECT_EQ(ParamCell::PRICE, cells[31].kind);
    EXPECT_EQ("-", cells[32].text.toStdString());
    // The parameter is unchanged; with the stop module off, column 31 turns from the price 3800
    // into a dash.
    m_switches.setModule({"mdl_order", "mdl_order_stop_profit_loss"}, false);
    EXPECT_EQ("-", KQ::paramRowCells(p)[31].text.toStdString());
}

TEST_F(ParamCellsTest, AShareVolumesInTradingUnitsUnlessTheShareSwitchIsOn) {
    CCodeOrderParamPtr p = makeParam(m_stock, "SH", "600000", 1500);
    p->m_eOrderType = ORDER_TYPE_ORDINARY;
    m_user.user().shareUnit = false;
    // 1500 shares at 100 to the trading unit give 15.00. The switch changes the kind of the cell
    // too, from text with two decimals to a plain integer.
    EXPECT_EQ("15.00", KQ::paramRowCells(p)[10].text.toStdString());
    m_user.user().shareUnit = true;
    const ParamCell shares = KQ::paramRowCells(p)[10];
    EXPECT_EQ(ParamCell::INT, shares.kind);
    EXPECT_EQ(1500, shares.intValue);
}

// A column in neither list must be EMPTY, because both lists are compared whole. The two repay
// cases cover columns 0 to 34 between their lists; the lock case leaves 8, 9 and 12 to 25, among
// others, empty.
TEST_F(ParamCellsTest, DirectLockAndUnknownRows) {
    struct Case {
        int operation;
        std::vector<int> dashes;  // columns holding "-"
        std::vector<int> others;  // columns holding something else
    } cases[] = {
        {OPT_DIRECT_SECU_REPAY,
         {7, 8, 9, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 27, 28, 29, 30, 31, 32, 33, 34},
         {0, 1, 2, 3, 4, 5, 6, 10, 11, 26}},
        {OPT_DIRECT_CASH_REPAY,
         {7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 27, 28, 29, 30, 31, 32, 33, 34},
         {0, 1, 2, 3, 4, 5, 6, 10, 26}},
        {OPT_OPTION_SECU_LOCK, {30, 31, 32}, {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 26}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.operation);
        CCodeOrderParamPtr p = makeParam(m_stock, "SH", "600000", 300, k.operation);
        // Volume and amount are both set, so column 10 shows which one the operation uses: the
        // cash repay takes 1234.5, not 300.
        p->m_dAmount = 1234.5;
        p->m_eOrderType = ORDER_TYPE_ALGORITHM;
        const std::vector<ParamCell> cells = KQ::paramRowCells(p);
        std::vector<int> dashes;
        std::vector<int> others;
        for (int c = 0; c < KQ::PARAM_COLUMN_COUNT; ++c) {
            if (cells[c].kind == ParamCell::EMPTY) continue;
            (cells[c].kind == ParamCell::TEXT && cells[c].text == "-" ? dashes : others).push_back(c);
        }
        EXPECT_EQ(k.dashes, dashes);
        EXPECT_EQ(k.others, others);
        if (k.operation == OPT_DIRECT_CASH_REPAY) {
            EXPECT_EQ(ParamCell::DOUBLE, cells[10].kind);
            EXPECT_EQ(2, cells[10].decimals);
            EXPECT_DOUBLE_EQ(1234.5, cells[10].doubleValue);
        }
    }
    // An unknown instrument gives a row of dashes, a missing account a row of empty cells.
    CCodeOrderParamPtr unknown = makeParam(m_stock, "SZ", "000002", 100);
    for (const ParamCell& c : KQ::paramRowCells(unknown)) EXPECT_EQ("-", c.text.toStdString());
    CCodeOrderParamPtr noAccount = makeParam(CAccountInfoPtr(), "SH", "600000", 100);
    EXPECT_TRUE(filled(KQ::paramRowCells(noAccount)).empty());
}

TEST_F(ParamCellsTest, AlgorithmOrderFillsItsColumns) {
    CCodeOrderParamPtr p = makeParam(m_stock, "SH", "600000", 1000);
    p->m_eOrderType = ORDER_TYPE_ALGORITHM;
    p->m_ePriceType = PRICE_TYPE_FIX;
    p->m_dFixPrice = 10.0;
    p->m_eVolumeType = VOLUME_TYPE_REMAIN;
    p->m_nTailMinNum = 100;
    // PRICE_TYPE_NONE is a choice and not an unset value, so column 28 names it instead of staying
    // empty.
    p->m_eUnfilledPriceType = PRICE_TYPE_NONE;
    const std::vector<ParamCell> cells = KQ::paramRowCells(p);
    EXPECT_EQ(ParamCell::EMPTY, cells[12].kind);  // a fixed price has no super price
    EXPECT_EQ(ParamCell::PRICE, cells[9].kind);
    EXPECT_EQ(ParamCell::INT, cells[16].kind);    // the tail minimum of the remainder volume type
    EXPECT_EQ(QString::fromUtf8("不处理"), cells[28].text);
    EXPECT_EQ(ParamCell::EMPTY, cells[17].kind);  // time-sliced columns stay empty
    EXPECT_EQ(ParamCell::EMPTY, cells[33].kind);
}

TEST_F(ParamCellsTest, UnsetValuesLeaveTheirCellsEmpty) {
    CCodeOrderParamPtr p = makeParam(m_stock, "SH", "600000", 1000);  // no price, limits or window set
    p->m_eOrderType = ORDER_TYPE_ALGORITHM;
    const std::vector<ParamCell> cells = KQ::paramRowCells(p);
    for (int c : {9, 12, 13, 18, 19, 20, 21, 22, 23, 24, 25}) {
        SCOPED_TRACE(c);
        EXPECT_EQ(ParamCell::EMPTY, cells[c].kind);
    }
    // The volume comes from makeParam, 1000 / 100, which shows that the row was built and that the
    // empty cells above are not those of a row without an account.
    EXPECT_EQ("10.00", cells[10].text.toStdString());
}

}  // namespace
}  // namespace zavodurez
