/*
 * Drives the category engine with a scripted installation and checks which ids an instrument
 * belongs to, which calls the Lua script receives, and what remains when a query or script fails.
 * A typical test fills exchanges and instruments, puts the script in place and then calls init;
 * loading ids comes before writing their member lists. The script records its calls and can ask
 * the engine back, and the tests compare that record. Tables and member lists follow from stored
 * ids, instruments and nested categories together. The engine is a singleton, so tests that need a
 * new one release it first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <thread>

#include <boost/make_shared.hpp>

#include "Dealcore/base/plugin/CategoryInstrumentRows.h"
#include "Dealcore/base/plugin/CppCategory.h"
#include "Dealcore/base/plugin/LuaCategory.h"
#include "recstore/RecordConstants.h"
#include "recstore/records/CPriceData.h"
#include "toolbox/DateTime.h"
#include "recstore/TypeManager.h"
#include "recstore/records/CExchangeDetail.h"
#include "kit/plugin/CategoryInstallation.h"
#include "kit/store/StoreFixture.h"
#include "kit/LogCapture.h"
#include "support/Wait.h"

using namespace zavodurez;
using namespace zavodurez::testkit;

namespace {

// SetUp fills these markets and TearDown empties the same list, so both must cover each market
// that a test puts instruments into.
const std::vector<std::string> kMarkets{"SHFE", "DCE", "CZCE", "CFFEX", "SH", "SZ", "HGT", "NEEQ", "SHO"};

// Makes a contract whose name is its own code. The expiry date and the main-contract flag come
// back in the member rows as "20260115" and "1".
CInstrumentDetailPtr futures(const std::string& exchange, const std::string& code, const std::string& product,
                             const std::string& productName = "") {
    CInstrumentDetailPtr i = makeInstrument(exchange, code, code, product);
    i->m_strProductName = productName;
    i->m_strExpireDate = "20260115";
    i->m_nMainContract = 1;
    return i;
}

// The name is what ends up as the last column of a member row.
CExchangeDetailPtr exchange(const std::string& id, const std::string& name) {
    CExchangeDetailPtr e = boost::make_shared<CExchangeDetail>();
    e->m_strExchangeID = id;
    e->m_strExchangeName = name;
    return e;
}

// Stored DCE product m at 2210, two custom categories, names of the built-in ids 2005 and
// 2102 (a futures-product id) for trader type 2.
const char* const kStoredCategories = R"lua(
rc.ftCategories[2200] = '{"content": [{"_typeId": 20010, "m_nCategoryId": 2210, "m_strName": "豆粕", "m_strCode": "m", "m_eSysType": 1, "m_eTradeType": 1}, 7]}'
rc.customIds = {'{"ids": [10005, 10007]}', 'FAIL', '{"ids": [10007]}'}
rc.names["10005"] = "自定义五"; rc.types["10005"] = "0"
rc.names["10007"] = "自定义七"; rc.types["10007"] = "1"
)lua";

class CategoryEngine : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        // Deliberately not in text order: init asks for products in the order CFFEX, CZCE, DCE,
        // SHFE, which the first test checks.
        m_dataCenter->setExchanges({exchange("SHFE", "上海期货交易所"), exchange("DCE", "大连商品交易所"),
                                    exchange("CFFEX", "中国金融期货交易所"),
                                    exchange("CZCE", "郑州商品交易所"), exchange("SH", "上海证券交易所")});
        // Two cu contracts make one product, and al follows cu here although it is numbered first.
        // HGT 99999 is there to be left out of the rows.
        m_dataCenter->setInstrumentDetail(
            kMarkets, {futures("SHFE", "cu2601", "cu", "铜"), futures("SHFE", "cu2602", "cu", "铜"),
                       futures("SHFE", "al2601", "al"), futures("DCE", "m2601", "m"), futures("DCE", "y2601", "y"),
                       futures("CZCE", "SR601", "SR"), futures("CFFEX", "IF2601", "IF"), makeInstrument("SH", "600000"),
                       makeInstrument("HGT", "99999"), makeInstrument("HGT", "00700")});
        // 2005 becomes a system category under this name. 2102 lies in the futures product range,
        // so it shows whether a registered name can replace a product.
        TypeManager::instance()->registerEnum("zavodurez::EZWRcCategoryID",
                                              {{2005, "商品期货", 2}, {2102, "内置2102", 2}});
        m_conf = utils::CMySQLConf("db.local", 3307, "rc", "risk");
    }
    // Empties the data centre before the base class takes its part down.
    void TearDown() override {
        m_dataCenter->setInstrumentDetail(kMarkets, {});
        m_dataCenter->setExchanges({});
        StoreFixture::TearDown();
    }
    // Asks for the instance each time, because some tests release the singleton and a kept pointer
    // would then be invalid.
    CppCategory* engine() { return utils::CSingletonT<CppCategory>::instance(); }

    // gtest builds a new fixture object for each test, so scripts and recorded calls do not pass
    // from one to the next.
    CategoryInstallation m_install;
    utils::CMySQLConf m_conf;
};

}  // namespace

TEST_F(CategoryEngine, InitRunsItsStepsInOrderAndNumbersNewProductsAboveTheStoredOnes) {
    // The script has to be there before init, which loads it and takes its stored answers.
    m_install.riskControlFixture(kStoredCategories);
    // Captures from debug level up, so the check that the connection text is not logged covers
    // debug lines as well.
    ScopedLogCapture log(utils::LOG_LEVEL_DEBUG);
    engine()->init(m_conf);

    const auto calls = m_install.riskControlCalls();
    // Four product queries, one per futures exchange, then the custom id list, then name and type
    // for each of the two listed ids: nine calls.
    const std::vector<std::string> expected{"queryFtCategories", "queryFtCategories",      "queryFtCategories",
                                            "queryFtCategories", "queryCustomCategoryIds", "queryCategoryName",
                                            "queryCategoryType", "queryCategoryName",      "queryCategoryType"};
    EXPECT_EQ(CategoryInstallation::names(calls), expected);
    // Exchanges in text order with their blocks; the connection text as toParam gives it.
    ASSERT_GE(calls.size(), 4u);
    // The last two arguments are the first and last id of the block, here 2150 to 2199.
    EXPECT_EQ(calls[0], (std::vector<std::string>{"queryFtCategories", m_conf.toParam(), "2150", "2199"}));
    EXPECT_EQ(calls[1][2], "2250");
    EXPECT_EQ(calls[2][2], "2200");
    EXPECT_EQ(calls[3][2], "2100");

    // New products are numbered in code order above the highest stored id of their block. SHFE has
    // none stored, so al gets 2101 and cu 2102. DCE has m stored at 2210, so y gets 2211 and not
    // 2201.
    struct Expect {
        int id;
        const char* code;
    } products[] = {{2101, "al"}, {2102, "cu"}, {2151, "IF"}, {2210, "m"}, {2211, "y"}, {2251, "SR"}};
    for (const Expect& p : products) {
        CCategoryInfoPtr info = engine()->getCategory(p.id);
        ASSERT_TRUE(info) << p.id;
        EXPECT_EQ(info->m_strCode, p.code) << p.id;  // 2102's built-in name does not replace cu
        EXPECT_EQ(info->m_eTradeType, 1);
    }
    // al has no product name, so its code stands in.
    EXPECT_EQ(engine()->getCategory(2101)->m_strName, "al");
    EXPECT_NE(engine()->getCategory(2102)->m_strName, "内置2102");
    // The first cu contract creates category 2102 and the second finds it there, hence one "new"
    // line and one "old" line.
    EXPECT_EQ(log.count("Ftproduct category new future product SHFE cu2601, categoryId 2102 "), 1);
    EXPECT_EQ(log.count("Ftproduct category old future product SHFE cu2602, categoryId 2102 "), 1);
    EXPECT_EQ(log.count("read: id:2210, product:m "), 1);
    // The name comes from the stored record, as the contract itself has none.
    EXPECT_EQ(engine()->getCategory(2210)->m_strName, "豆粕");
    EXPECT_EQ(log.count("init lua state success."), 1);
    EXPECT_EQ(log.count(m_conf.toParam()), 0);  // the connection text is never logged

    // System groups, and the id list built before the custom categories came.
    CCategoryInfoPtr all = engine()->getCategory(1);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->m_strName, "所有证券和期货");
    EXPECT_EQ(all->m_eTradeType, -1);
    // 2005 exists because the fixture registered a name for it.
    EXPECT_TRUE(engine()->getCategory(2005));
    EXPECT_FALSE(engine()->getCategory(2006));  // no item name
    const std::vector<int> ids = engine()->getCategoryIds();
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    // The category 10005 can be looked up, yet it is missing from the id list, which was built
    // earlier in init.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 10005), 0);
    EXPECT_EQ(ids.front(), 1);
    EXPECT_EQ(engine()->getCategory(10005)->m_eSysType, 0);
    EXPECT_EQ(engine()->getCategory(10007)->m_eTradeType, 1);
}

TEST_F(CategoryEngine, FailedCustomReloadKeepsTheCategoriesAndAGoodOneRemovesTheDropped) {
    // The stored answers for the custom ids are used up one per query: init takes the first, the
    // two updates below take the failure and then the shorter list.
    m_install.riskControlFixture(kStoredCategories);
    engine()->init(m_conf);
    ScopedLogCapture log(utils::LOG_LEVEL_ERROR);
    engine()->updateCustomCategory();  // the ids query fails
    EXPECT_TRUE(engine()->getCategory(10005));
    EXPECT_TRUE(engine()->getCategory(10007));
    EXPECT_EQ(log.count("fail: my_sql : ip = db.local, port = 3307, db = rc"), 1);
    // The line names the operation itself, without the engine's "[address] [function]" beginning.
    const std::vector<std::string> lines = log.lines();
    // Compares the entire line, where the count above also accepts the text as a part of a longer
    // one.
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "zavodurez::CppCategory::updateCustomCategory fail: my_sql : ip = db.local, port = 3307, db = rc"),
              1);
    engine()->updateCustomCategory();  // lists 10007 only
    // 10005 is missing from the new list, so a successful reload removes it.
    EXPECT_FALSE(engine()->getCategory(10005));
    EXPECT_TRUE(engine()->getCategory(10007));
}

TEST_F(CategoryEngine, ScriptsAreFoundFromTheProgramDirectoryAndABrokenOneLeavesNoState) {
    // Relative script paths start from the program directory, here the bin directory under the
    // root, so one step up leads to the installation's config.
    EXPECT_EQ(installationPath("../config/config.lua"), m_install.root() + "/config/config.lua");
    // An empty directory brings back the default, the place of the running executable.
    setProgramDirectory("");
    EXPECT_EQ(programDirectory(), boost::filesystem::canonical("/proc/self/exe").parent_path().string());
    // Must be set again before init, which would otherwise look for scripts beside the test
    // program.
    setProgramDirectory(m_install.root() + "/bin");

    // The first line alone would be a good script. The second makes the load fail, so the function
    // in the first must not be callable either.
    m_install.script("config/configForRiskControl.lua", "function updateCategoryIndexTable() end\nthis is not lua");
    ScopedLogCapture log(utils::LOG_LEVEL_ERROR);
    engine()->init(m_conf);
    EXPECT_EQ(log.count("init lua state fail : "), 1);
    // Product 2101 is numbered from the instruments, which does not need the script.
    EXPECT_TRUE(engine()->getCategory(2101));  // the later steps still run
    engine()->writeCategoryIndexTable();        // no half-loaded state to call
    // The call returns without trying to run a function, so no line about a failed one appears.
    EXPECT_EQ(log.count("execute function run"), 0);
}

TEST_F(CategoryEngine, MembershipDispatchesByTheIdRange) {
    m_install.riskControlFixture(kStoredCategories);
    engine()->init(m_conf);
    // A logic group over two products: copper 2102 or 2211, which init gives to y.
    engine()->updateLogicGroupingCategory(70001, R"({"m_logicCategory": ["2102", "||", "2211"]})");
    engine()->updateConditionalCategory(
        50001, R"({"description": {"m_nBaseCategoryId": 2102, "m_nConditionKind": 2003,
                   "m_valueRange": {"_typeId": 20071, "m_nValueKind": 1, "m_dValue1": 0.0, "m_nCompare1": 4}}})");
    // Mixes a group id without a record, which counts as not a member, with the conditional 50001,
    // so the answer is that of 50001.
    engine()->updateLogicGroupingCategory(70002, R"({"m_logicCategory": ["45000", "||", "50001"]})");
    // 2100, the start of the SHFE block, and 2301, just past the product range, have no members.
    // 50000 and 40001 are group ids without a record and answer false.
    struct Case {
        int id;
        const char* market;
        const char* code;
        bool member;
    } cases[] = {
        {2102, "SHFE", "cu2601", true},  {2102, "SHFE", "al2601", false}, {2100, "SHFE", "cu2601", false},
        {2301, "DCE", "m2601", false},   {70001, "DCE", "y2601", true},   {70001, "DCE", "m2601", false},
        {50001, "SHFE", "cu2602", true}, {50001, "DCE", "y2601", false},  {50000, "SHFE", "cu2601", false},
        {70002, "SHFE", "cu2601", true}, {70002, "DCE", "y2601", false},  {40001, "SHFE", "cu2601", false},
        {10005, "SHFE", "cu2601", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine()->isStockInCppCategory(c.market, c.code, "", c.id), c.member) << c.id << " " << c.code;
    EXPECT_TRUE(m_install.luaCategoryCalls().empty());  // 10005 went to the built-in rule

    // A logic group naming itself is not followed without end.
    engine()->updateLogicGroupingCategory(70003, R"({"m_logicCategory": ["70003", "||", "2102"]})");
    // The inner 70003 counts as not a member, so 2102 decides: cu is in the group and y is not.
    EXPECT_TRUE(engine()->isStockInCppCategory("SHFE", "cu2601", "", 70003));
    EXPECT_FALSE(engine()->isStockInCppCategory("DCE", "y2601", "", 70003));
}

// The probes are questions the script puts back to the engine while it runs, each with market,
// code, a third text and a category id. The two grouping answers serve one good and one failing
// query.
TEST_F(CategoryEngine, TablesAndMemberListsReachTheScriptAsRecordedCalls) {
    m_install.riskControlFixture(std::string(kStoredCategories) + R"lua(
rc.groupingIds = {'{"ids": [40001]}', 'FAIL'}
rc.grouping["40001"] = '{"description": {"_typeId": 20065, "m_vecCategoryIds": [2102, 2101]}}'
rc.probes = {{"SHFE", "cu2601", "", 2102}, {"SHFE", "al2601", "", 40001}}
)lua");
    engine()->init(m_conf);
    // Drops what init recorded, so the counts below cover the calls made from here on.
    m_install.clearCalls();
    // The ids must be read before the table is written, for the writer goes through the ids held
    // by the engine.
    engine()->readGroupingCategoryIds();
    engine()->writeGroupingCategoryTable();
    engine()->readGroupingCategoryIds();  // fails: the record stays
    EXPECT_EQ(engine()->getAllGroupingCategoryIds(), std::vector<int>{40001});
    // Runs a script function that calls back for the id count, single ids, categories and the
    // probes.
    engine()->writeCategoryIndexTable();

    const auto calls = m_install.riskControlCalls();
    std::vector<std::string> members;
    for (const auto& call : calls)
        if (call[0] == "updateGroupingCategoryTable") members.push_back(call[2]);
    ASSERT_EQ(members.size(), 1u);
    // The category names 2102 before 2101, yet al comes before cu, so the rows do not follow the
    // order of the ids. A row holds type code, code, market, name, expiry, main flag and exchange
    // name.
    EXPECT_EQ(members[0],
              R"([["1", "al2601", "SHFE", "al2601", "20260115", "1", "上海期货交易所"], )"
              R"(["1", "cu2601", "SHFE", "cu2601", "20260115", "1", "上海期货交易所"], )"
              R"(["1", "cu2602", "SHFE", "cu2602", "20260115", "1", "上海期货交易所"]])");
    const size_t n = engine()->getCategoryIds().size();
    auto has = [&](const std::vector<std::string>& call) { return std::count(calls.begin(), calls.end(), call); };
    EXPECT_EQ(has({"getCategoryIdNum", std::to_string(n)}), 1);
    // Positions are counted from 0. Both -1 and n lie outside and answer 0, while n - 1 gives the
    // last id.
    EXPECT_EQ(has({"getCategoryIdAt", "-1", "0"}), 1);
    EXPECT_EQ(has({"getCategoryIdAt", std::to_string(n), "0"}), 1);
    EXPECT_EQ(has({"getCategoryIdAt", std::to_string(n - 1), std::to_string(engine()->getCategoryIds().back())}), 1);
    EXPECT_EQ(has({"getCategory", "1", "所有证券和期货", "-1"}), 1);
    // An unknown id reaches the script as nil.
    EXPECT_EQ(has({"getCategory", "99999", "nil"}), 1);
    EXPECT_EQ(has({"isStockInCppCategory", "SHFE", "cu2601", "2102", "true"}), 1);
    // A grouping id is answered from the logic expressions, which hold none for 40001.
    EXPECT_EQ(has({"isStockInCppCategory", "SHFE", "al2601", "40001", "false"}), 1);
}

// The rows are written as JSON text, so a list without rows must still be valid: two brackets.
TEST_F(CategoryEngine, CodeGroupRowsAreJsonTexts) {
    EXPECT_EQ(CInstrumentRowList(&sysGroupTypeCode).text(), "[]");
    CInstrumentDetailPtr quoted = makeInstrument("SH", "600000");
    // A name that would close its row and open another if its quotes and backslash were not
    // escaped.
    quoted->m_strInstrumentName = "A\"],[\"B\\";
    quoted->m_nMainContract = 0;
    CInstrumentRowList rows(&sysGroupTypeCode);
    rows.add(*quoted);
    // Added but absent from the expected text: three adds give two rows.
    rows.add(*makeInstrument("HGT", "99999"));
    // IF has no entry among the exchanges, so the last column of its row is empty.
    CInstrumentDetailPtr index = makeInstrument("IF", "IF2601");
    index->m_nMainContract = 0;
    rows.add(*index);
    EXPECT_EQ(rows.text(), R"([["0", "600000", "SH", "A\"],[\"B\\", "", "0", "上海证券交易所"], )"
                           R"(["1", "IF2601", "IF", "", "", "0", ""]])");
    // Built from the fixture's instruments, where 99999 is left out again and 00700 carries the
    // type code 7.
    const std::string all = genSysCodeGroupJson();
    EXPECT_NE(all.find(R"(["7", "00700", "HGT")"), std::string::npos);
    EXPECT_EQ(all.find("99999"), std::string::npos);
}

// The trading service path has numbers of its own: here cu answers to 2101, which init gives to
// al, and IF answers to 2150, which init leaves unused.
TEST_F(CategoryEngine, TradingServiceProductsAndUnconfiguredIds) {
    engine()->initLuaStateForTS();
    EXPECT_TRUE(engine()->isStockInCategoryForTS("CFFEX", "IF2601", "", 2150));
    EXPECT_TRUE(engine()->isStockInCategoryForTS("SHFE", "cu2601", "", 2101));
    EXPECT_FALSE(engine()->isStockInCategoryForTS("SHFE", "al2601", "", 2101));
    // A contract without a product matches neither the unconfigured id 2102 nor the block start
    // 2100.
    CInstrumentDetailPtr noProduct = futures("SHFE", "xx01", "");
    m_dataCenter->setInstrumentDetail({"SHFE"}, {noProduct});
    EXPECT_FALSE(engine()->isStockInCategoryForTS("SHFE", "xx01", "", 2102));  // not configured
    EXPECT_FALSE(engine()->isStockInCategoryForTS("SHFE", "xx01", "", 2100));

    // The key x1 is no number and ends the reading of the product text: 2160 before it is kept,
    // 2161 after it is not.
    m_install.tradingServiceFixture(R"lua(ftProductText = '{"2160": "T", "x1": "TF", "2161": "TS"}')lua");
    // The old engine has already loaded its products, so a new one is needed to read this script.
    utils::CSingletonT<CppCategory>::release();
    ScopedLogCapture log(utils::LOG_LEVEL_ERROR);
    engine()->initLuaStateForTS();
    m_dataCenter->setInstrumentDetail({"CFFEX"}, {futures("CFFEX", "T2603", "T"), futures("CFFEX", "TS2603", "TS")});
    EXPECT_TRUE(engine()->isStockInCategoryForTS("CFFEX", "T2603", "", 2160));
    EXPECT_FALSE(engine()->isStockInCategoryForTS("CFFEX", "TS2603", "", 2161));
    // One error line stands for the whole broken text.
    EXPECT_EQ(log.count("execute function run unknown error when luabind"), 1);
}

TEST_F(CategoryEngine, FactoryCodesAndNestingCycles) {
    bson::BSONObjBuilder b;
    // The array is read in pairs of key and code. The key a appears twice and keeps its first code
    // A1, while c at the end has no partner and answers with an empty text.
    b.append("factoryCodes", BSON_ARRAY("a" << "A1" << "a" << "A2" << "b" << "B1" << "c"));
    engine()->updateFactoryCode(b.obj());
    EXPECT_EQ(engine()->getFactoryCode("a"), "A1");
    EXPECT_EQ(engine()->getFactoryCode("b"), "B1");
    EXPECT_EQ(engine()->getFactoryCode("c"), "");
    // An object without the factory code list leaves the codes as they were, so a and b remain.
    engine()->updateFactoryCode(BSON("other" << 1));
    EXPECT_EQ(engine()->getFactoryCodes().size(), 2u);

    // Builds the chain 70001 to 70002 to 50001, and 1001, which is not a nested id.
    engine()->updateLogicGroupingCategory(70001, R"({"m_logicCategory": ["70002"]})");
    engine()->updateLogicGroupingCategory(70002, R"({"m_logicCategory": ["50001", "&&", "1001"]})");
    // False means the change would close a cycle: 50001 would name 70001, which leads back to
    // 50001. Naming 1001 leads nowhere, so the next check is true.
    EXPECT_FALSE(engine()->testUpdateNestCategoryTopologyCircular(50001, 50001, {70001}));
    EXPECT_TRUE(engine()->testUpdateNestCategoryTopologyCircular(50001, 50001, {1001}));
    // A category that names itself is the shortest cycle.
    EXPECT_FALSE(engine()->testUpdateNestCategoryTopologyCircular(70005, 70005, {70005}));
}

// Checks ids on both sides of the limits. Products run from 2101 to 2300, conditions from 50001 to
// 70000, and logic groups start at 70001. 50000 is still a group id and so not a nested one.
TEST(CategoryIds, RangeTests) {
    EXPECT_FALSE(CppCategory::isFtProductCategoryId(2100));
    EXPECT_TRUE(CppCategory::isFtProductCategoryId(2101));
    EXPECT_TRUE(CppCategory::isFtProductCategoryId(2300));
    EXPECT_FALSE(CppCategory::isFtProductCategoryId(2301));
    EXPECT_TRUE(CppCategory::isGroupCategoryId(40001));
    EXPECT_TRUE(CppCategory::isGroupCategoryId(50000));
    EXPECT_TRUE(CppCategory::isConditionCategoryId(50001));
    EXPECT_TRUE(CppCategory::isConditionCategoryId(70000));
    EXPECT_TRUE(CppCategory::isLogicGroupCategoryId(70001));
    EXPECT_TRUE(CppCategory::isNestCategoryId(70001));
    EXPECT_FALSE(CppCategory::isNestCategoryId(50000));
}

TEST(CategorySingleton, ConcurrentFirstUseBuildsOneEngine) {
    // Drops the present engine, so that the first use falls among the threads below.
    utils::CSingletonT<CppCategory>::release();
    std::vector<CppCategory*> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i]() { seen[i] = utils::CSingletonT<CppCategory>::instance(); });
    for (std::thread& t : threads) t.join();
    // The set joins equal pointers, so a size of 1 means that all threads got the same engine.
    EXPECT_EQ(std::set<CppCategory*>(seen.begin(), seen.end()).size(), 1u);
    utils::CSingletonT<CppCategory>::release();
}

// A writer that holds the conditional records while it calls the script, beside a script that
// runs under the Lua state and asks conditional memberships back: the two used to take the
// two locks in opposite orders and hang for good. Both run many rounds; the wait is bounded,
// so a return of the fault fails the run instead of hanging it.
TEST_F(CategoryEngine, ConditionalWriterAndScriptCallBacksNeverDeadlock) {
    const int kConditionals = 16;
    // Builds one probe per conditional id, 50001 to 50016. Lua accepts the comma after the last
    // one.
    std::string probes = "rc.probes = {";
    for (int i = 0; i < kConditionals; ++i) probes += "{'SH', '600000', '', " + std::to_string(50001 + i) + "}, ";
    m_install.riskControlFixture(std::string(kStoredCategories) + probes + "}\n");
    engine()->init(m_conf);
    // Conditionals whose base is a Lua category: the writer calls the script under their lock.
    for (int i = 0; i < kConditionals; ++i)
        engine()->updateConditionalCategory(50001 + i, R"({"description": {"m_nBaseCategoryId": 20000}})");
    // The expected call counts below are multiples of this number, so the test stops here if a
    // record was not taken.
    ASSERT_EQ(engine()->getAllConditionalCategoryIds().size(), static_cast<size_t>(kConditionals));

    const int kRounds = 30;
    // Counts the threads that are through, because join itself has no time limit.
    std::atomic<int> finished(0);
    std::thread writer([&]() {
        for (int round = 0; round < kRounds; ++round) engine()->writeConditionalCategoryTable();
        ++finished;
    });
    std::thread script([&]() {
        for (int round = 0; round < kRounds; ++round) engine()->writeCategoryIndexTable();
        ++finished;
    });
    if (!testsupport::waitUntil([&]() { return finished == 2; }, std::chrono::minutes(1))) {
        // The two threads hang inside the engine: neither joining nor tearing down can end.
        std::fprintf(stderr, "deadlock: the conditional writer and the script call-backs hang\n");
        std::fflush(stderr);
        // Leaves at once: the destructor of a thread that was not joined would end the program
        // anyway, and normal shutdown could wait for the locked engine.
        std::_Exit(EXIT_FAILURE);
    }
    // Both threads have counted themselves done, so these joins do not wait long.
    writer.join();
    script.join();

    const auto calls = m_install.riskControlCalls();
    auto count = [&](const std::string& name) {
        return std::count_if(calls.begin(), calls.end(), [&](const std::vector<std::string>& c) { return c[0] == name; });
    };
    // 30 rounds over 16 conditionals make 480 calls on either side, so no round was cut short.
    EXPECT_EQ(count("updateConditionalCategoryTableFromLuaCategory"), kRounds * kConditionals);
    // The base 20000 is a Lua category the test script does not hold: no member.
    EXPECT_EQ(count("isStockInCppCategory"), kRounds * kConditionals);
    EXPECT_EQ(std::count(calls.begin(), calls.end(),
                         std::vector<std::string>{"isStockInCppCategory", "SH", "600000", "50001", "false"}),
              kRounds);
}

// Each condition kind's figure, against a range that holds it and one just beside it.
TEST_F(CategoryEngine, ConditionalFiguresByKindAndMarket) {
    // The keys join the figure's name, the market and the code. The future also has a remaining
    // term of 2.5, so its later refusal is not due to a missing value.
    m_install.luaCategoryFixture(R"lua(
lc.values["remainSH010107"] = "2.5"; lc.values["remainSHFEcu2601"] = "2.5"
lc.values["durationSH010107"] = "4.25"
lc.values["purchaseSH010107"] = "20260110"; lc.values["purchaseSHO10000001"] = "20260110"
lc.issuers["SH010107"] = {"I7", "财政部"}; lc.issuers["SZ000001"] = {"I9", ""}
)lua");
    // The Lua category object is initialised on its own, after its script is in place, because
    // kinds 2903, 2904, 2908 and 2909 get their values from it.
    utils::CSingletonT<LuaCategory>::instance()->init(m_conf);

    // With the quoted close of 10, kind 2004 gives 1000 x 10 = 10000 and kind 2005 gives 3000 x 10
    // = 30000. The instrument's own close of 20 would give 20000, which the table refuses.
    CInstrumentDetailPtr share = makeInstrument("SH", "600000");
    share->m_dFloatVolumn = 1000;
    share->m_dTotalVolumn = 3000;
    share->m_dPreClose = 20;
    share->m_nDayCountFromIPO = 30;
    // The quote set for this code below has an unset close, so its own close of 2 counts: 1000 x 2
    // = 2000 and 5000 x 2 = 10000.
    CInstrumentDetailPtr connect = makeInstrument("HGT", "00700");
    connect->m_dFloatVolumn = 1000;
    connect->m_dTotalVolumn = 5000;
    connect->m_dPreClose = 2;
    connect->m_nDayCountFromIPO = 30;
    CInstrumentDetailPtr future = futures("SHFE", "cu2601", "cu");
    // Written with dashes, unlike in the helper, so the days to expiry must be found from this
    // form too.
    future->m_strExpireDate = "2026-01-15";
    // Has no quote at all and falls back to its own close: 100 x 7 = 700.
    CInstrumentDetailPtr unquoted = makeInstrument("SZ", "000001");
    unquoted->m_dFloatVolumn = 100;
    unquoted->m_dPreClose = 7;
    m_dataCenter->setInstrumentDetail(kMarkets, {share, connect, future, unquoted, makeInstrument("SH", "010107"),
                                                 makeInstrument("SHO", "10000001")});
    boost::shared_ptr<CPriceData> quote = boost::make_shared<CPriceData>();
    quote->m_dPreClosePrice = 10;
    m_gateway->setQuote(10000, "SH", "600000", quote);
    boost::shared_ptr<CPriceData> unset = boost::make_shared<CPriceData>();
    unset->m_dPreClosePrice = INVALID_DOUBLE;
    m_gateway->setQuote(10000, "HGT", "00700", unset);
    // Sets the clock to 2026-01-05, ten days before the future expires, which is the 10 expected
    // for kind 2902.
    m_gateway->setNow(utils::d8_datetimeToSecond(20260105, 0));

    // Equal bounds single out one figure, as both comparisons include the bound. For issuers the
    // range plays no part: the text must equal the issuer's id or its name, so I7 matches with a
    // range of 5, and an empty text matches nothing even where the name is empty.
    struct Case {
        int kind;
        const char* market;
        const char* code;
        double lo, hi;
        bool member;
        const char* issuer;
    } cases[] = {
        {2001, "SH", "600000", 1000, 1000, true, nullptr},    {2001, "SH", "600000", 1001, 2000, false, nullptr},
        {2001, "HGT", "00700", 0, 0, true, nullptr},          {2001, "HGT", "00700", 1000, 1000, false, nullptr},  // no float figure
        {2002, "HGT", "00700", 5000, 5000, true, nullptr},    {2002, "SHFE", "cu2601", 0, 0, true, nullptr},
        {2004, "SH", "600000", 10000, 10000, true, nullptr},  {2004, "SH", "600000", 20000, 20000, false, nullptr},  // the quote's close
        {2004, "HGT", "00700", 2000, 2000, true, nullptr},    {2004, "SZ", "000001", 700, 700, true, nullptr},       // no usable quote
        {2005, "SH", "600000", 30000, 30000, true, nullptr},  {2005, "HGT", "00700", 10000, 10000, true, nullptr},
        {2901, "SH", "600000", 30, 30, true, nullptr},        {2901, "HGT", "00700", 0, 0, true, nullptr},
        {2902, "SHFE", "cu2601", 10, 10, true, nullptr},      {2902, "SHFE", "cu2601", 11, 20, false, nullptr},
        {2902, "SH", "600000", 0, 0, true, nullptr},          {2903, "SH", "010107", 2.5, 2.5, true, nullptr},
        {2903, "SH", "010107", 3, 4, false, nullptr},         {2903, "SHFE", "cu2601", 0, 10, false, nullptr},       // futures: never
        {2903, "SH", "600000", 0, 10, false, nullptr},        {2904, "SH", "010107", 4.25, 4.25, true, nullptr},     // no value: never
        {2909, "SH", "010107", 20260110, 20260110, true, nullptr}, {2909, "SHO", "10000001", 0, 30000000, false, nullptr},
        {2905, "SH", "600000", 0, 0, true, nullptr},          {2905, "SH", "600000", 1, 1, false, nullptr},
        {2908, "SH", "010107", 0, 0, true, "财政部"}, {2908, "SH", "010107", 5, 5, true, "I7"},
        {2908, "SH", "010107", 0, 0, false, "I8"},   {2908, "SZ", "000001", 0, 0, true, "I9"},
        {2908, "SZ", "000001", 0, 0, false, ""},
    };
    int id = 50100;
    for (const Case& c : cases) {
        // Each row gets an id of its own, so no earlier record can answer for it.
        ++id;
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.market + " " + c.code);
        // The base is category 1, which holds securities and futures alike, so the condition alone
        // decides. to_string writes six decimals, enough for bounds such as 4.25.
        const std::string conf =
            std::string(R"({"description": {"m_nBaseCategoryId": 1, "m_nConditionKind": )") + std::to_string(c.kind) +
            R"(, "m_strIssuer": ")" + (c.issuer ? c.issuer : "") +
            R"(", "m_valueRange": {"_typeId": 20071, "m_nValueKind": 1, "m_dValue1": )" + std::to_string(c.lo) +
            R"(, "m_nCompare1": 3, "m_dValue2": )" + std::to_string(c.hi) + R"(, "m_nCompare2": 3}}})";
        engine()->updateConditionalCategory(id, conf);
        // The ids are sorted and this one is the highest, so it stands last if the record was
        // accepted. Otherwise a false answer could just mean a missing record.
        ASSERT_EQ(engine()->getAllConditionalCategoryIds().back(), id);
        EXPECT_EQ(engine()->isStockInConditionalCategory(c.market, c.code, "", id), c.member);
        // The general lookup must reach the same answer by way of the id range.
        EXPECT_EQ(engine()->isStockInCppCategory(c.market, c.code, "", id), c.member);
    }
}

TEST_F(CategoryEngine, ConditionalReloadAndMemberListsReachTheScript) {
    // The id query has three stored answers: a good list, a failure and a shorter list. 50002 has
    // a Lua category as its base, 50003 an unknown logic group, and the type text of 50004 begins
    // with a space.
    m_install.riskControlFixture(std::string(kStoredCategories) + R"lua(
rc.conditionalIds = {'{"ids": [50003, 50001, 50002, 50004]}', 'FAIL', '{"ids": [50001]}'}
rc.conditional["50001"] = '{"description": {"m_nBaseCategoryId": 2102, "m_nConditionKind": 2003, "m_valueRange": {"_typeId": 20071, "m_nValueKind": 1, "m_dValue1": 0.0, "m_nCompare1": 4}}}'
rc.conditional["50002"] = '{"description": {"m_nBaseCategoryId": 20000}}'
rc.conditional["50003"] = '{"description": {"m_nBaseCategoryId": 70009, "m_nConditionKind": 2003}}'
rc.conditional["50004"] = '{"description": {"m_nBaseCategoryId": 2102}}'
rc.names["50001"] = "铜条件"; rc.types["50001"] = "1"
rc.names["50002"] = "脚本条件"; rc.types["50002"] = "0"
rc.names["50003"] = "嵌套条件"; rc.types["50003"] = "1"
rc.names["50004"] = "坏类型"; rc.types["50004"] = " 1"
)lua");
    engine()->init(m_conf);
    // A record that the stored list does not name, so the reload must remove it.
    engine()->updateConditionalCategory(50099, R"({"description": {"m_nBaseCategoryId": 2102}})");
    ScopedLogCapture log(utils::LOG_LEVEL_ERROR);
    engine()->readConditionalCategoryIds();
    // A type text that is not wholly an integer leaves its id out of both tables; the earlier
    // record not in the list is gone.
    EXPECT_EQ(engine()->getAllConditionalCategoryIds(), (std::vector<int>{50001, 50002, 50003}));
    ASSERT_TRUE(engine()->getCategory(50001));
    EXPECT_EQ(engine()->getCategory(50001)->m_strName, "铜条件");
    EXPECT_EQ(engine()->getCategory(50001)->m_eSysType, CATEGORY_SYS_CONDITIONAL);
    EXPECT_EQ(engine()->getCategory(50001)->m_eTradeType, 1);
    EXPECT_FALSE(engine()->getCategory(50004));
    EXPECT_FALSE(engine()->getCategory(50099));
    // A nested base enters the topology: replacing 70009's list by one naming 50003 is a cycle.
    EXPECT_FALSE(engine()->testUpdateNestCategoryTopologyCircular(50003, 70009, {50003}));
    // 50001 does not lead to 70009, so seen from there the same change closes no cycle.
    EXPECT_TRUE(engine()->testUpdateNestCategoryTopologyCircular(50001, 70009, {50003}));

    m_install.clearCalls();
    engine()->writeConditionalCategoryTable();
    engine()->writeCategoryConditionIndexTable();
    const std::vector<std::vector<std::string> > written = m_install.riskControlCalls();
    const std::string conn = m_conf.toParam();
    // Tables are written in ascending id order, though the stored list began with 50003. For the
    // Lua base 20000 the script receives base and own id instead of rows. A base without members
    // still writes an empty list.
    const std::vector<std::vector<std::string> > expected{
        {"updateConditionalCategoryTable", "50001",
         R"([["1", "cu2601", "SHFE", "cu2601", "20260115", "1", "上海期货交易所"], )"
         R"(["1", "cu2602", "SHFE", "cu2602", "20260115", "1", "上海期货交易所"]])",
         conn},
        {"updateConditionalCategoryTableFromLuaCategory", conn, "20000", "50002"},
        {"updateConditionalCategoryTable", "50003", "[]", conn},
        {"updateConditionalCategoryIndexTable", conn},
    };
    EXPECT_EQ(written, expected);

    // A failed id query keeps what there is, with its line; a good one replaces it.
    engine()->readConditionalCategoryIds();
    EXPECT_EQ(log.count("CServiceWebConfig reloadUserGroups fail: my_sql : ip=db.local, port=3307, db=rc."), 1);
    // A failed query must not be taken for an empty list.
    EXPECT_EQ(engine()->getAllConditionalCategoryIds().size(), 3u);
    engine()->readConditionalCategoryIds();
    EXPECT_EQ(engine()->getAllConditionalCategoryIds(), std::vector<int>{50001});
    EXPECT_FALSE(engine()->getCategory(50002));
    // With 50003 gone from the topology, the link that was a cycle before is allowed.
    EXPECT_TRUE(engine()->testUpdateNestCategoryTopologyCircular(50003, 70009, {50003}));
}

TEST_F(CategoryEngine, LogicGroupingReloadsRemovalsAndMemberLists) {
    // Two stored answers for the id query: the first read takes the list, the full reload at the
    // end of the test meets the failure.
    m_install.riskControlFixture(std::string(kStoredCategories) + R"lua(
rc.logicIds = {'{"ids": [70001, 70002]}', 'FAIL'}
rc.names["70001"] = "铜或豆油"; rc.types["70001"] = "1"
rc.names["70002"] = "港股通"; rc.types["70002"] = "0"
rc.grouping["70001"] = '{"m_logicCategory": ["2102", "||", "2211"]}'
rc.grouping["70002"] = '{"m_logicCategory": ["1701"]}'
)lua");
    engine()->init(m_conf);
    // The id -1 with mode 1 reads all logic groups, together with names, types and expressions.
    engine()->readLogicGroupingCategoryIds(-1, 1);
    EXPECT_EQ(engine()->getAllLogicGroupingCategoryIds(), (std::vector<int>{70001, 70002}));
    ASSERT_TRUE(engine()->getCategory(70001));
    EXPECT_EQ(engine()->getCategory(70001)->m_strName, "铜或豆油");
    EXPECT_EQ(engine()->getCategory(70001)->m_eSysType, CATEGORY_SYS_LOGIC_GROUP);
    EXPECT_EQ(engine()->getCategory(70002)->m_eTradeType, 0);
    EXPECT_TRUE(engine()->isStockInCppCategory("DCE", "y2601", "", 70001));
    EXPECT_TRUE(engine()->isStockInCppCategory("HGT", "00700", "", 70002));

    m_install.clearCalls();
    // The full write makes two calls and the write of 70002 in mode 0 a third, which sends an
    // empty list.
    engine()->writeLogicGroupingCategoryTable(-1, 1);
    engine()->writeLogicGroupingCategoryTable(70002, 0);
    std::vector<std::vector<std::string> > calls = m_install.riskControlCalls();
    ASSERT_EQ(CategoryInstallation::names(calls), std::vector<std::string>(3, "updateGroupingCategoryTable"));
    EXPECT_EQ(calls[0][1], "70001");
    for (const char* row : {R"(["1", "y2601", "DCE", "y2601", "20260115", "1", "大连商品交易所"])",
                            R"(["1", "cu2601", "SHFE", "cu2601", "20260115", "1", "上海期货交易所"])",
                            R"(["1", "cu2602", "SHFE", "cu2602", "20260115", "1", "上海期货交易所"])"})
        EXPECT_NE(calls[0][2].find(row), std::string::npos) << row;
    // One bracket opens the list and one each row, so four brackets mean three rows and no further
    // members.
    EXPECT_EQ(std::count(calls[0][2].begin(), calls[0][2].end(), '['), 4);  // three rows
    EXPECT_EQ(calls[1][1], "70002");
    EXPECT_EQ(calls[1][2].find(R"([["7", "00700", "HGT", )"), 0u);  // the logic writer's type code of HGT
    EXPECT_EQ(calls[1][2].find("99999"), std::string::npos);
    EXPECT_EQ(calls[2], (std::vector<std::string>{"updateGroupingCategoryTable", "70002", "[]", m_conf.toParam()}));

    // Mode 0 forgets the one id everywhere; another mode with the id reads it back.
    engine()->readLogicGroupingCategoryIds(70002, 0);
    EXPECT_EQ(engine()->getAllLogicGroupingCategoryIds(), std::vector<int>{70001});
    EXPECT_FALSE(engine()->getCategory(70002));
    // The expression goes together with the id and the category, so membership ends as well.
    EXPECT_FALSE(engine()->isStockInCppCategory("HGT", "00700", "", 70002));
    engine()->readLogicGroupingCategoryIds(70002, 1);
    EXPECT_TRUE(engine()->isStockInCppCategory("HGT", "00700", "", 70002));

    // A failed full reload keeps the expressions.
    ScopedLogCapture log(utils::LOG_LEVEL_ERROR);
    engine()->readLogicGroupingCategoryIds(-1, 1);
    EXPECT_EQ(log.count("[CppCategory::reloadLogicGroupingCategoryIds] zavodurez::CppCategory::readLogicGroupingCategoryIds "
                        "fail: my_sql : ip = db.local, port = 3307, db = rc"),
              1);
    // 70002 is still there because the failed query is not applied.
    EXPECT_EQ(engine()->getAllLogicGroupingCategoryIds(), (std::vector<int>{70001, 70002}));
}

TEST_F(CategoryEngine, SystemCodeGroupReachesTheScriptWithItsLines) {
    m_install.riskControlFixture(kStoredCategories);
    engine()->init(m_conf);
    m_install.clearCalls();
    ScopedLogCapture log(utils::LOG_LEVEL_INFO);
    // Must come after init, as the rows are handed to a function of the loaded script.
    engine()->writeSysCodeGroup();
    const auto calls = m_install.riskControlCalls();
    ASSERT_EQ(calls.size(), 1u);
    // The script receives the same text the generator gives directly, followed by the connection
    // text.
    EXPECT_EQ(calls[0], (std::vector<std::string>{"updateSysCodeGroup", genSysCodeGroupJson(), m_conf.toParam()}));
    EXPECT_NE(calls[0][1].find(R"(["0", "600000", "SH", )"), std::string::npos);
    const std::vector<std::string> lines = log.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "done updateSysCodeGroup"), 1);  // a bare line
    EXPECT_EQ(log.count("] write sys group done use time="), 1);

    // A script without the function: the failure is logged and the bare line is not written.
    m_install.script("config/configForRiskControl.lua", "function updateCategoryIndexTable() end");
    // The running engine holds the script it loaded, so the changed one takes effect in a new
    // engine.
    utils::CSingletonT<CppCategory>::release();
    engine()->init(m_conf);
    ScopedLogCapture failed(utils::LOG_LEVEL_INFO);
    engine()->writeSysCodeGroup();
    EXPECT_EQ(failed.count("done updateSysCodeGroup"), 0);
    EXPECT_EQ(failed.count("run script error"), 1);
    // The time line is written in both cases, so it does not tell whether the script succeeded;
    // the bare line does.
    EXPECT_EQ(failed.count("write sys group done use time="), 1);
}

TEST_F(CategoryEngine, IdListAndItsLuaCountFollowATableChangeOnlyAfterItIsRebuilt) {
    m_install.riskControlFixture(kStoredCategories);
    engine()->init(m_conf);
    // A copy of the list that init built, before the custom categories were added.
    const std::vector<int> before = engine()->getCategoryIds();
    CCategoryInfoPtr added = boost::make_shared<CCategoryInfo>();
    added->m_nCategoryId = 999;
    // Changes the category table but leaves the id list alone until it is rebuilt.
    engine()->updateCategory(added);
    m_install.clearCalls();
    engine()->writeCategoryIndexTable();
    EXPECT_EQ(engine()->getCategoryIds(), before);

    engine()->genCategoryIdList();
    engine()->writeCategoryIndexTable();
    // The table's ids in ascending order: the added one and the custom ones read after init built it.
    const std::vector<int> after = engine()->getCategoryIds();
    std::vector<int> table;
    for (const auto& entry : engine()->getCategories()) table.push_back(entry.first);
    EXPECT_EQ(after, table);
    // Three ids more: the added 999 and the custom 10005 and 10007.
    EXPECT_EQ(after.size(), before.size() + 3);
    EXPECT_EQ(std::count(after.begin(), after.end(), 999), 1);
    std::vector<std::string> counts;
    for (const auto& call : m_install.riskControlCalls())
        if (call[0] == "getCategoryIdNum") counts.push_back(call[1]);
    // The script was told the old count before the rebuild and the new one after it, so it must be
    // run again to learn of a change.
    EXPECT_EQ(counts, (std::vector<std::string>{std::to_string(before.size()), std::to_string(after.size())}));
}
