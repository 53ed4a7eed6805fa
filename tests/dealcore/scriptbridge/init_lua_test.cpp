// A fresh script state: its globals, the service classes and the independence of two states;
// the factory when the interpreter makes no state and when a binding unit fails; the record
// classes registered by their two units.
#include <cstdlib>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/scriptbridge/InitLuaTestHooks.h"
#include "kit/store/StoreFixture.h"
#include "luakit/LuaRecords.h"
#include "recstore/records/CCreditAccountDetail.h"
#include "recstore/records/COrderInfo.h"
#include "recstore/records/CStkCompacts.h"
#include "scriptbridge/ScriptKit.h"

namespace zavodurez {
namespace {

using scripttest::ScriptState;

// Adds nothing to the base fixture, whose core and calculator the tests compare with what scripts
// see. It is a class of its own so that the failure tests below can derive from it.
class InitLuaTest : public testkit::StoreFixture {};

// The three _NULL names are expected to read as nil. The service tables must also be the ones in
// package.loaded, where require looks first, so a script that requires data gets the same table as
// the global.
TEST_F(InitLuaTest, FreshStateCarriesTheServiceGlobals) {
    ScriptState s;
    ASSERT_TRUE(s.get());
    EXPECT_EQ("", s.run(R"(
        assert(KEY_SPLITTER == "____")
        assert(type(YV_ERROR_DEFAULT) == "number" and YV_ERROR_DEFAULT == 300000)
        assert(LLV_ERROR == 4 and LLV_FATAL == 5 and CBD_NEGATIVE == 1)
        assert(ZW_COrderDetail == 542 and ZW_CAccountDetail == 543)
        assert(MARKET_TRADE_STATUS_FLAG_NONE == 0 and MARKET_TRADE_STATUS_FLAG_TRADE == 3)
        assert(YVError_NULL == nil and CAccountInfo_NULL == nil and CAccountData_NULL == nil)
        for _, lib in ipairs({"string", "table", "math", "io", "os", "debug", "package"}) do
            assert(type(_G[lib]) == "table", lib)
        end
        assert(type(data.subQuote) == "function" and type(task_helper.startTimer) == "function")
        assert(package.loaded.data == data and package.loaded.task_helper == task_helper)
    )"));
}

TEST_F(InitLuaTest, PackagePathIsTheInterpretersDefault) {
    ScriptState s;
    // A bare interpreter with the standard libraries serves as the reference, so the test holds
    // wherever Lua was built with another default path.
    lua_State* plain = luaL_newstate();
    luaL_openlibs(plain);
    lua_getglobal(plain, "package");
    lua_getfield(plain, -1, "path");
    // Copied into a string before the state is closed, because the text belongs to the state.
    const std::string expected = lua_tostring(plain, -1);
    lua_close(plain);
    // Long brackets keep backslashes in a path from being read as escapes.
    EXPECT_EQ("", s.run("assert(package.path == [[" + expected + "]], package.path)"));
}

// An error made with no arguments counts as success, and one made with an id alone keeps that id.
// Reading past the end of the list raises a Lua error that pcall can catch.
TEST_F(InitLuaTest, ErrorTypeAndItsList) {
    ScriptState s;
    EXPECT_EQ("", s.run(R"(
        local e = YVError(5, "x")
        assert(e:errorID() == 5 and e:errorMsg() == "x" and not e:isSuccess())
        assert(YVError(7):errorID() == 7 and YVError():isSuccess())
        local v = YVErrorVec()
        assert(v:size() == 0)
        local ok, err = pcall(function() return v:at(0) end)
        assert(not ok and string.find(err, "invalid vector<T> subscript", 1, true), err)
        v:push_back(YVError(1))
        assert(v:size() == 1 and v:at(0):errorID() == 1)
    )"));
}

// Scripts reach the root object only through g_dealcore: calling the class to make another one
// raises an error. Setting a nil calculator raises as well, and a name that is not bound reads as
// nil.
TEST_F(InitLuaTest, RootObjectThroughItsOwnNames) {
    ScriptState s;
    EXPECT_EQ("", s.run(R"(
        assert(g_dealcore:getCreatorManager() ~= nil)
        assert(g_dealcore.getCreatorCenter == nil)
        assert(not pcall(function() return Dealcore() end))
        assert(g_dealcore:getDataCenter() ~= nil)
        assert(not pcall(function() g_dealcore:setCalculator(nil) end))
        assert(g_dealcore:getCalculator() ~= nil)
    )"));
    EXPECT_EQ(m_calculator, m_core->getCalculator()) << "a refused nil leaves the calculator";
}

// A plain global set in one state is nil in the other, while a calculator installed through
// g_dealcore in the first state changes the core that both reach.
TEST_F(InitLuaTest, TwoStatesShareTheRootObjectButNoLuaData) {
    ScriptState a, b;
    EXPECT_EQ("", a.run("shared = 1; g_dealcore:setCalculator(Calculator())"));
    EXPECT_EQ("", b.run("assert(shared == nil)"));
    EXPECT_NE(m_calculator, m_core->getCalculator()) << "the script's calculator is installed";
    EXPECT_EQ("", b.run("assert(g_dealcore:getCalculator() ~= nil)"));
}

// Checks a record from end to end: fields set in Lua, its key and type id read back, and the
// record taken through a typed list whose positions start at 0.
TEST_F(InitLuaTest, RecordTypesComeFromTheRecordLibrary) {
    ScriptState s;
    EXPECT_EQ("", s.run(R"(
        local o = COrderInfo()
        o.m_strInstrumentId = "600000"
        o.m_nOrderNum = 300
        assert(o:getKey() ~= nil and o:getStructDes().m_nId == ZW_COrderInfo)
        local list = COrderInfoVec()
        list:push_back(o)
        assert(list:size() == 1 and list:at(0).m_nOrderNum == 300)
        assert(EOperationType ~= nil)
    )"));
}

// A record member that is itself a record is held, not copied: the script and the host see
// one object, nil empties the member, and reading it leaves it in place.
TEST_F(InitLuaTest, ARecordsSubObjectAssignedFromLuaIsTheSameObject) {
    ScriptState s;
    // The account id is changed from X1 to X2 after the assignment. Reading X2 through the order
    // is possible only if the member is the assigned object; a copy would still say X1.
    ASSERT_EQ("", s.run(R"(
        account = CAccountInfo()
        account.m_strAccountId = "X1"
        order = COrderInfo()
        order.m_accountInfo = account
        account.m_strAccountId = "X2"
        assert(order.m_accountInfo.m_strAccountId == "X2", "the member is the assigned object")
        emptied = COrderInfo()
        emptied.m_accountInfo = account
        emptied.m_accountInfo = nil
        assert(emptied.m_accountInfo == nil)
    )"));
    // The globals are fetched as host pointers, so that sameness can be checked by address as well
    // as by field.
    COrderInfoPtr order = luabind::object_cast<COrderInfoPtr>(luabind::globals(s.get())["order"]);
    CAccountInfoPtr account = luabind::object_cast<CAccountInfoPtr>(luabind::globals(s.get())["account"]);
    // Must stop the test on an empty pointer, since the lines after it dereference both.
    ASSERT_TRUE(order && account);
    ASSERT_EQ(account, order->m_accountInfo);
    EXPECT_EQ("X2", order->m_accountInfo->m_strAccountId);
    EXPECT_FALSE(luabind::object_cast<COrderInfoPtr>(luabind::globals(s.get())["emptied"])->m_accountInfo);

    // A record of another class does not fit the member.
    const std::string error = s.run("order.m_accountInfo = COrderInfo()");
    // The assignment has to fail with an error the script can see, not pass quietly; the member is
    // checked after it.
    EXPECT_NE("", error);
    EXPECT_EQ(account, order->m_accountInfo) << "left as it was";

    // A host record read by a script keeps its members.
    COrderInfoPtr native = boost::make_shared<COrderInfo>();
    // This sub-record is made by the host, so the case covers a member that Lua did not create.
    native->m_accountInfo = boost::make_shared<CAccountInfo>();
    native->m_accountInfo->m_strAccountId = "N1";
    luabind::globals(s.get())["native"] = native;
    // The member is read twice in a row. If a read moved the pointer out of the record, the second
    // would find nil.
    EXPECT_EQ("", s.run(R"(
        assert(native.m_accountInfo.m_strAccountId == "N1")
        local again = native.m_accountInfo
        assert(again.m_strAccountId == "N1")
    )"));
    ASSERT_TRUE(native->m_accountInfo) << "a read hands nothing over";
    EXPECT_EQ("N1", native->m_accountInfo->m_strAccountId);
}

// A credit record handed over as a plain record reaches the script as its own class.
TEST_F(InitLuaTest, CreditRecordsReachScriptsAsTheirOwnClasses) {
    ScriptState s;
    auto detail = boost::make_shared<CCreditAccountDetail>();
    detail->m_dFinEnbuyBalance = 1234.5;
    // The pointer is given as the base record type, so the script can reach a credit member only
    // if the object's real class is looked up when it is handed over.
    luabind::globals(s.get())["credit"] = IDataPtr(detail);
    EXPECT_EQ("", s.run(R"(
        assert(credit:getStructDes().m_nId == ZW_CCreditAccountDetail)
        assert(credit.m_dFinEnbuyBalance == 1234.5, "a member of the derived class")
        local contract = CStkCompacts()
        assert(contract:getStructDes().m_nId == ZW_CStkCompacts)
        local contracts = CStkCompactsVec()
        contracts:push_back(contract)
        assert(contracts:size() == 1)
    )"));
}

// The record classes come in two units: the credit records only from the second, each class
// once however often a unit runs.
TEST_F(InitLuaTest, CreditRecordClassesComeFromTheirOwnUnit) {
    // A bare state is used because the factory runs both record units one after the other, which
    // would hide what each adds.
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    // Luabind has to be opened in a state before classes can be registered in it, and the factory
    // is not here to do it.
    luabind::open(L);
    // One chunk serves both directions. A first line sets the global expected, and each name must
    // then be present if it is true and absent if it is false.
    const char* const creditClasses = R"(
        for _, name in ipairs({"CCreditAccountDetail", "CStkSubjects", "CStkCompacts", "CStkCompactsVec"}) do
            assert((_G[name] ~= nil) == expected, name)
        end
    )";
    ASSERT_TRUE(luakit::init_Structs(L));
    EXPECT_EQ("", scripttest::runChunk(L, "assert(COrderInfo ~= nil and CAccountDetail ~= nil and COrderInfoVec ~= nil)"));
    EXPECT_EQ("", scripttest::runChunk(L, std::string("expected = false\n") + creditClasses));
    ASSERT_TRUE(luakit::init_Structs(L));
    // Keeps the class as it stands after two runs of the unit, for comparison after the third.
    EXPECT_EQ("", scripttest::runChunk(L, "orderClass = COrderInfo"));

    // Runs twice in a row, and the plain unit once more after it, to cover repetition in mixed
    // order.
    ASSERT_TRUE(luakit::init_CreditStructs(L));
    ASSERT_TRUE(luakit::init_CreditStructs(L));
    ASSERT_TRUE(luakit::init_Structs(L));
    EXPECT_EQ("", scripttest::runChunk(L, std::string("expected = true\n") + creditClasses));
    // If a later run had registered the class again, COrderInfo would be a new object and no
    // longer equal to the one kept. The base id 543 is that of ZW_CAccountDetail, which files the
    // credit record with the ordinary funds records.
    EXPECT_EQ("", scripttest::runChunk(L, R"(
        assert(rawequal(orderClass, COrderInfo), "registered once")
        local detail = CCreditAccountDetail()
        detail.m_dFinEnbuyBalance = 5
        detail.m_dBalance = 7  -- a member of the parent class
        assert(detail.m_dFinEnbuyBalance == 5 and detail.m_dBalance == 7)
        assert(detail:getStructDes().m_nBaseId == 543, "filed as a funds record")
    )"));
    lua_close(L);
}

// The factory's test seams, put back at the end of each case.
class InitLuaFailureTest : public InitLuaTest {
protected:
    // Done in the destructor so that it also happens when an ASSERT leaves the test early. The
    // runner holds a pointer to this fixture and must be gone before the fixture is.
    ~InitLuaFailureTest() override {
        scriptbridge::setLuaAllocatorForTest(nullptr, nullptr);
        scriptbridge::setUnitRunnerForTest(scriptbridge::UnitRunner());
    }
    // Records every unit's name; `standIn` decides what a unit does instead (or nothing).
    void watchUnits(std::function<bool(const std::string&, scriptbridge::BindingUnit, lua_State*)> standIn) {
        scriptbridge::setUnitRunnerForTest([this, standIn](const char* name, scriptbridge::BindingUnit unit, lua_State* L) {
            m_units.push_back(name);
            return standIn(name, unit, L);
        });
    }
    // Grows with each state made while the runner is in place and is never cleared, so a test that
    // compares the whole list must make just one state that runs units.
    std::vector<std::string> m_units;
};

// Follows Lua's rule for allocators: a size of 0 asks for the block to be freed, and any other
// request is answered with null, which means no memory.
void* refuseEverything(void*, void* block, size_t, size_t size) {
    if (size == 0) std::free(block);
    return nullptr;
}

TEST_F(InitLuaFailureTest, NoStateFromTheInterpreterRunsNoUnit) {
    watchUnits([](const std::string&, scriptbridge::BindingUnit unit, lua_State* L) { return unit(L); });
    scriptbridge::setLuaAllocatorForTest(&refuseEverything, nullptr);
    // With no memory the interpreter cannot make a state, so the factory returns null, and the
    // empty list shows that no unit was given a null state.
    EXPECT_EQ(nullptr, initLua());
    EXPECT_TRUE(m_units.empty());

    // Only the allocator is put back. The runner stays, so the names of this second state are the
    // ones compared below.
    scriptbridge::setLuaAllocatorForTest(nullptr, nullptr);
    ScriptState s;
    ASSERT_TRUE(s.get()) << "the default allocator again";
    // The thirteen units in the order the factory must run them. The list holds them once each
    // because the first attempt added nothing.
    const std::vector<std::string> order = {"init_Bson",          "initBase",           "initData",
                                            "initTask",           "init_Enums",         "init_ExtraEnums",
                                            "init_Structs",       "init_CreditStructs", "init_Math",
                                            "initServiceClasses", "init_ClientTraderCommon",
                                            "init_ZAVodurezCommon", "init_yvRuleChecker"};
    EXPECT_EQ(order, m_units) << "every unit once, in order";
}

// A unit that fails, having registered nothing or part of its names: the state comes back with
// every later unit's names.
TEST_F(InitLuaFailureTest, AFailedUnitLeavesTheLaterUnitsInPlace) {
    // Checks names from units on both sides of a failure. For init_Math the record classes come
    // from units that ran before it, and for initTask from units that ran after it.
    const char* const laterNames = R"(
        assert(LLV_ERROR == 4 and COrderInfo ~= nil and CStkCompacts ~= nil, "steps 8 to 11")
        assert(YVError ~= nil and g_dealcore ~= nil and KEY_SPLITTER == "____", "step 13")
        assert(StringMap ~= nil and getCodeOrderParms ~= nil, "steps 15 and 16")
        assert(data ~= nil and type(data.subQuote) == "function", "the unit before it")
    )";
    struct Case {
        const char* unit;
        // Covers the two ways to fail. What a unit registered before it reported failure stays in
        // the state, so task_helper is there in the second row and nil in the first.
        bool runsFirst;  // it registers its names, then reports failure
        // Empty for init_Math, where no name of its own is checked; an empty chunk runs without
        // error.
        const char* itsNames;
    } cases[] = {
        {"initTask", false, "assert(task_helper == nil)"},
        {"initTask", true, "assert(type(task_helper.startTimer) == 'function')"},
        {"init_Math", false, ""},
    };
    for (const Case& c : cases) {
        // The unit initTask appears twice, so the trace also says which way it failed.
        SCOPED_TRACE(std::string(c.unit) + (c.runsFirst ? " runs, then fails" : " registers nothing"));
        // Has to come before the state is made, as the constructor of ScriptState is what runs the
        // units. The case is captured by value, so the runner does not depend on the loop
        // variable.
        watchUnits([c](const std::string& name, scriptbridge::BindingUnit unit, lua_State* L) {
            if (name != c.unit) return unit(L);
            // The unit's own result is dropped, and failure is reported whatever it was.
            if (c.runsFirst) unit(L);
            return false;
        });
        ScriptState s;
        // A failed unit must not cost the caller the state: the factory still returns one that
        // runs scripts.
        ASSERT_TRUE(s.get());
        EXPECT_EQ("", s.run(laterNames));
        EXPECT_EQ("", s.run(c.itsNames));
    }
}

}  // namespace
}  // namespace zavodurez
