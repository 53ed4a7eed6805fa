/*
 * Builds a ready Lua state for the trading scripts in initLua. It copies the test hooks, makes the
 * interpreter, installs the binder's error handler once per process, opens the standard libraries
 * and luabind, and then walks a fixed table of binding units. One of those units,
 * initServiceClasses, is defined here and publishes the root object as a handle that is resolved
 * when used. The process-wide data are g_hooks, guarded by g_hooksMutex, and the once flag; the
 * finished state goes to the caller and no pointer to it is kept here.
 */
#include "Dealcore/base/scriptbridge/InitLua.h"

#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

#include <boost/format.hpp>

#include "Dealcore/Dealcore.h"
#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/data/center/CreatorCenter.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "Dealcore/base/data/center/ICreator.h"
#include "Dealcore/base/data/center/IModule.h"
#include "Dealcore/base/data/center/IPrimitive.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/scriptbridge/DataBindings.h"
#include "Dealcore/base/scriptbridge/InitLuaTestHooks.h"
#include "Dealcore/base/scriptbridge/ScriptHandle.h"
#include "Dealcore/base/scriptbridge/TaskScriptbridge.h"
#include "Dealcore/base/scriptbridge/YvRuleChecker.h"
#include "luakit/LuaBase.h"
#include "luakit/LuaBson.h"
#include "luakit/LuaEnums.h"
#include "luakit/LuaRecordClass.h"
#include "luakit/LuaRecords.h"
#include "recstore/records/CAccountInfo.h"
#include "toolbox/LogCenter.h"
#include "toolbox/StringUtil.h"
#include "toolbox/YVError.h"

namespace zavodurez {

namespace {

// The error id a script's YVError starts from when it names none.
const int YV_ERROR_DEFAULT = 300000;

typedef std::vector<boost::shared_ptr<utils::YVError> > YVErrorVec;

// Threads that make their first state at the same moment wait here until one of them has set the
// callback, so none of them goes on to luabind::open without it.
std::once_flag g_pcallCallbackOnce;

// allocData has a meaning only beside alloc. A default-built value means no hooks: luaL_newstate
// makes the state and the units are called directly.
struct TestHooks {
    lua_Alloc alloc = nullptr;
    void* allocData = nullptr;
    scriptbridge::UnitRunner runUnit;
};
std::mutex g_hooksMutex;
TestHooks g_hooks;

// Returns a copy, so one build works with one consistent set of hooks even if a setter runs
// meanwhile. The lock is also free again before a unit runner is called; g_hooksMutex is not
// recursive, so a runner that called a setter under it would deadlock.
TestHooks currentHooks() {
    std::lock_guard<std::mutex> lock(g_hooksMutex);
    return g_hooks;
}

// The global "g_dealcore": the root object of the moment, never a share of it (the root owns the
// tasks whose logics own the states).
struct RootHandle {
    // The handle has no members, so the copy stored in a Lua state keeps nothing alive. The
    // instance is looked up when resolve runs, not when the state was built.
    DealcorePtr resolve() const { return Dealcore::instance(); }
};
// Takes members of Dealcore as well as free functions whose first parameter is Dealcore&, such as
// setPrimitiveOf; both kinds are registered below.
template <auto f>
constexpr auto throughRoot = scriptbridge::throughHandle<RootHandle, f>;

// nil is no gateway or calculator: a script cannot empty the root object's slots.
void setPrimitiveOf(Dealcore& core, const IPrimitivePtr& gateway) {
    // Thrown before setPrimitive is reached, so a refused nil leaves the gateway that was there in
    // its slot.
    if (!gateway) throw std::invalid_argument("setPrimitive: nil is not a gateway");
    core.setPrimitive(gateway);
}
void setCalculatorOf(Dealcore& core, const CalculatorPtr& calculator) {
    if (!calculator) throw std::invalid_argument("setCalculator: nil is not a calculator");
    core.setCalculator(calculator);
}

// Registers the classes first and sets the globals afterwards. The order matters for g_dealcore:
// the binder converts a RootHandle through its registered class, so the "Dealcore" registration
// has to come before the assignment.
bool initServiceClasses(lua_State* L) {
    using namespace luabind;
    using utils::YVError;
    module(L)[class_<IPrimitive, IPrimitivePtr>("IPrimitive"),
              class_<YVError, boost::shared_ptr<YVError> >("YVError")
                  .def(constructor<>())
                  .def(constructor<int>())
                  .def(constructor<int, const std::string&>())
                  .def("setErrorId", &YVError::setErrorId)
                  .def("setErrorMsg", &YVError::setErrorMsg)
                  .def("isSuccess", &YVError::isSuccess)
                  .def("errorID", &YVError::errorID)
                  .def("errorMsg", &YVError::errorMsg),
              luakit::listClass<YVErrorVec>("YVErrorVec"),
              class_<IModule, boost::shared_ptr<IModule> >("IModule").def("check", &IModule::check),
              class_<ICreator, ICreatorPtr>("ICreator").def("create", &ICreator::create),
              class_<CreatorCenter, boost::shared_ptr<CreatorCenter> >("CreatorCenter")
                  .def(constructor<>())
                  .def("addCreator", &CreatorCenter::addCreator)
                  .def("removeCreator", &CreatorCenter::removeCreator),
              class_<Calculator, CalculatorPtr>("Calculator").def(constructor<>()),
              class_<RootHandle>("Dealcore")
                  .def("getDataCenter", throughRoot<&Dealcore::getDataCenter>)
                  .def("getCreatorManager", throughRoot<&Dealcore::getCreatorCenter>)
                  .def("getPrimitive", throughRoot<&Dealcore::getPrimitive>)
                  .def("getCalculator", throughRoot<&Dealcore::getCalculator>)
                  .def("setPrimitive", throughRoot<&setPrimitiveOf>)
                  .def("setCalculator", throughRoot<&setCalculatorOf>)];
    object g = globals(L);
    // Stored by value; the script holds the empty handle and not the root object.
    g["g_dealcore"] = RootHandle();
    g["YV_ERROR_DEFAULT"] = YV_ERROR_DEFAULT;
    g["YVError_NULL"] = boost::shared_ptr<YVError>();
    g["CAccountInfo_NULL"] = CAccountInfoPtr();
    g["CAccountData_NULL"] = CAccountDataPtr();
    g["KEY_SPLITTER"] = std::string(KEY_SPLITTER);
    return true;
}

}  // namespace

// Lua calls this with the error value on top of the stack. The lookups below work above `top` and
// are dropped again, so returning 1 hands back the same error value. When a script has replaced
// the debug table, the text stays empty and the line is still logged.
int luabindErrorHandler(lua_State* L) {
    const int top = lua_gettop(L);
    std::string text;
    lua_getglobal(L, "debug");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "traceback");
        // traceback runs under its own lua_pcall, since an error raised inside a message handler
        // would replace the script's error. The text is copied into a std::string because the
        // settop below takes it off the stack, after which Lua may collect it.
        if (lua_isfunction(L, -1) && lua_pcall(L, 0, 1, 0) == LUA_OK && lua_isstring(L, -1)) text = lua_tostring(L, -1);
    }
    lua_settop(L, top);
    if (utils::logOn(utils::LOGGER_STD, utils::LOG_LEVEL_WARN))
        utils::writeLog(utils::LOGGER_STD, utils::LOG_LEVEL_WARN,
                        utils::formatText(boost::format("%s, %s") % "zavodurez::luabindErrorHandler" % text));
    return 1;
}

namespace scriptbridge {

void setLuaAllocatorForTest(lua_Alloc alloc, void* userData) {
    std::lock_guard<std::mutex> lock(g_hooksMutex);
    g_hooks.alloc = alloc;
    // Without an allocator the user data has no use, so a stale pointer is not kept.
    g_hooks.allocData = alloc ? userData : nullptr;
}

// A build already under way keeps the runner it copied at its start; the new one applies from the
// next initLua call.
void setUnitRunnerForTest(UnitRunner runner) {
    std::lock_guard<std::mutex> lock(g_hooksMutex);
    g_hooks.runUnit = std::move(runner);
}

}  // namespace scriptbridge

lua_State* initLua() {
    const TestHooks hooks = currentHooks();
    lua_State* L = hooks.alloc ? lua_newstate(hooks.alloc, hooks.allocData) : luaL_newstate();
    // An allocator that refuses the first request ends here, before any library or unit has
    // touched a state.
    if (!L) return nullptr;
    // Process-wide in the binder: written once, never while another thread calls through it.
    std::call_once(g_pcallCallbackOnce, [] { luabind::set_pcall_callback(&luabindErrorHandler); });
    // Standard libraries come first because luabindErrorHandler reads the debug table they create.
    // luabind::open has to come before the units, which register their classes through it.
    luaL_openlibs(L);
    luabind::open(L);
    // In this order, each once; a unit's result changes nothing (a failed unit leaves the later
    // ones to run).
    static const struct {
        // The name is used only as the label given to a test runner.
        const char* name;
        scriptbridge::BindingUnit run;
    } kUnits[] = {
        {"init_Bson", &luakit::init_Bson},
        {"initBase", &luakit::initBase},
        {"initData", &initData},
        {"initTask", &initTask},
        {"init_Enums", &luakit::init_Enums},
        {"init_ExtraEnums", &luakit::init_ExtraEnums},
        {"init_Structs", &luakit::init_Structs},
        {"init_CreditStructs", &luakit::init_CreditStructs},
        {"init_Math", &luakit::init_Math},
        {"initServiceClasses", &initServiceClasses},
        {"init_ClientTraderCommon", &luakit::init_ClientTraderCommon},
        {"init_ZAVodurezCommon", &luakit::init_ZAVodurezCommon},
        {"init_yvRuleChecker", &init_yvRuleChecker},
    };
    // With a runner set, calling the unit is left to it. A runner that returns without calling
    // "initTask" leaves that unit out, and the loop still offers it the other twelve.
    for (const auto& unit : kUnits) {
        if (hooks.runUnit)
            hooks.runUnit(unit.name, unit.run, L);
        else
            unit.run(L);
    }
    return L;
}

}  // namespace zavodurez
