#include <gtest/gtest.h>

#include "Dealcore/base/plugin/LuaCategory.h"
#include "kit/plugin/CategoryInstallation.h"
#include "kit/LogCapture.h"

using namespace zavodurez;
using namespace zavodurez::testkit;

namespace {

class LuaCategories : public ::testing::Test {
protected:
    LuaCategory* lua() { return utils::CSingletonT<LuaCategory>::instance(); }
    CategoryInstallation m_install;
};

}  // namespace

TEST_F(LuaCategories, EveryOperationBeforeInitFailsWithoutTouchingLua) {
    double value = 7;
    std::string id = "id", name = "name", error = "kept";
    EXPECT_FALSE(lua()->isStockInLuaCategory("SH", "600000", "", 10001));
    EXPECT_FALSE(lua()->getRemainYear("SH", "010107", value));
    EXPECT_FALSE(lua()->getModifiedduration("SH", "010107", value));
    EXPECT_FALSE(lua()->getPurchaseStartDate("SH", "010107", value));
    EXPECT_FALSE(lua()->getIssueData("SH", "010107", id, name));
    EXPECT_FALSE(lua()->getIssueId2Name("I1", name));
    EXPECT_FALSE(lua()->initSysType(1, error));
    EXPECT_FALSE(lua()->updateAHVersusStock());
    EXPECT_TRUE(lua()->getLuaCategoryIDs().empty());
    lua()->writeSysCodeGroup();
    EXPECT_EQ(value, 7);
    EXPECT_EQ(error, "kept");
    EXPECT_EQ(id, "id");
    EXPECT_TRUE(m_install.luaCategoryCalls().empty());
}

TEST_F(LuaCategories, ValuesIdsIssuersAndAHPairs) {
    m_install.luaCategoryFixture(R"lua(
lc.values["remainSH010107"] = "1.5"
lc.values["durationSH010107"] = "null"
lc.values["purchaseSH010107"] = "1e"
lc.values["remainSZ112001"] = 3
lc.ids = '{"content": [5, 6.7, "x"]}'
lc.issuers["SH010107"] = {"", "财政部"}
lc.members["SH600000@10001"] = true
lc.ahText = '{"AtoH": ["SH600036", "HK03968", "SH600036", "HK00000", "SZ000002"]}'
)lua");
    lua()->init(utils::CMySQLConf("h", 1, "d", "u"));
    ScopedLogCapture log(utils::LOG_LEVEL_ERROR);
    double value = 0;
    EXPECT_TRUE(lua()->getRemainYear("SH", "010107", value));
    EXPECT_EQ(value, 1.5);
    EXPECT_FALSE(lua()->getModifiedduration("SH", "010107", value));
    EXPECT_EQ(log.count("execute function run"), 0);  // "null" is no value, not a failure
    EXPECT_FALSE(lua()->getPurchaseStartDate("SH", "010107", value));
    EXPECT_EQ(log.count("execute function run unknown error when luabind"), 1);
    EXPECT_FALSE(lua()->getRemainYear("SZ", "112001", value));  // a Lua number, not a text
    EXPECT_EQ(log.count("run script error"), 1);
    EXPECT_EQ(value, 1.5);

    EXPECT_EQ(lua()->getLuaCategoryIDs(), (std::vector<int>{5, 6, 0}));
    std::string id = "x", name = "y";
    EXPECT_TRUE(lua()->getIssueData("SH", "010107", id, name));
    EXPECT_EQ(id, "");
    EXPECT_EQ(name, "财政部");
    EXPECT_TRUE(lua()->isStockInLuaCategory("SH", "600000", "浦发银行", 10001));
    EXPECT_FALSE(lua()->isStockInLuaCategory("SH", "600001", "", 10001));

    std::string partner;
    EXPECT_TRUE(lua()->getAHVersusStock("SH600036", partner));
    EXPECT_EQ(partner, "HK03968");
    EXPECT_FALSE(lua()->getAHVersusStock("SZ000002", partner));
    EXPECT_FALSE(lua()->getAHVersusStock("HK03968", partner));  // H keys search the empty H-to-A map
    EXPECT_FALSE(lua()->getAHVersusStock("S", partner));

    std::string error;
    EXPECT_TRUE(lua()->initSysType(1, error));
    EXPECT_FALSE(lua()->initSysType(-1, error));
    EXPECT_NE(error.find("bad system type"), std::string::npos);
    const auto calls = m_install.luaCategoryCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0], (std::vector<std::string>{"initLuaCategory", utils::CMySQLConf("h", 1, "d", "u").toParam()}));
}

TEST_F(LuaCategories, ScriptThatFailsToLoadLeavesNoState) {
    m_install.script("luaScripts/risk/luaCategoryID.lua", "function getLuaCategoryIds() return '{}' end\n)(");
    ScopedLogCapture log(utils::LOG_LEVEL_ERROR);
    lua()->init(utils::CMySQLConf());
    EXPECT_EQ(log.count("init lua state fail : "), 1);
    EXPECT_TRUE(lua()->getLuaCategoryIDs().empty());
    EXPECT_EQ(log.count("execute function run"), 0);
}

TEST_F(LuaCategories, ValueAnswersAreTakenOnlyAsWholeDecimalNumbers) {
    struct Case {
        const char* text;
        bool taken;
        double value;
    } cases[] = {
        {"12", true, 12},      {"-0.25", true, -0.25}, {"2.5E-1", true, 0.25}, {"1e3", true, 1000},
        {"0x10", false, 0},    {" 12", false, 0},      {"12 ", false, 0},      {"+12", false, 0},
        {"inf", false, 0},     {"nan", false, 0},      {"1e", false, 0},       {"1E+", false, 0},
        {"7-", false, 0},      {"1,5", false, 0},
    };
    std::string fixture;
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        fixture += "lc.values['remainSHC" + std::to_string(i) + "'] = [[" + cases[i].text + "]]\n";
    m_install.luaCategoryFixture(fixture);
    lua()->init(utils::CMySQLConf());
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        ScopedLogCapture log(utils::LOG_LEVEL_ERROR);
        double value = 77;
        EXPECT_EQ(lua()->getRemainYear("SH", "C" + std::to_string(i), value), c.taken);
        EXPECT_EQ(value, c.taken ? c.value : 77);
        // A refused text is a failure of the conversion, logged as one.
        EXPECT_EQ(log.count("execute function run unknown error when luabind"), c.taken ? 0 : 1);
    }
}
