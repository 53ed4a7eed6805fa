// The task bindings of the scripts: the market-status functions, the task classes and the
// table "task_helper".
#include <stdexcept>
#include <string>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "Dealcore/base/scriptbridge/LuaHeaders.h"
#include "Dealcore/base/scriptbridge/ScriptHandle.h"
#include "Dealcore/base/scriptbridge/ScriptStack.h"
#include "Dealcore/base/scriptbridge/TaskLuaCallback.h"
#include "Dealcore/base/scriptbridge/TaskScriptbridge.h"
#include "Dealcore/base/task/TaskImp.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/COrderInfo.h"
#include "Dealcore/base/data/helpers/instruments/TradingUnits.h"

namespace zavodurez {
namespace scriptbridge {

namespace {

const char* const kCallLogName = "scriptbridge::TaskLuaCallback::call";
const char* const kTaskGone = "the task of this script has ended";

// The script's global "task": the task is resolved at each call, so a state never keeps its
// task (and through it the task's logic and the state itself) alive.
struct TaskHandle {
    boost::weak_ptr<TaskImp> task;
    boost::shared_ptr<TaskImp> resolve() const {
        // The share taken here lives until the call expression in ThroughHandle ends, so the task
        // can't vanish while one of its methods runs.
        boost::shared_ptr<TaskImp> alive = task.lock();
        if (!alive) throw std::runtime_error(kTaskGone);
        return alive;
    }
};

// The task's methods for scripts: on a TaskImp object itself, or through the global's handle.
template <auto f>
struct DirectMethod {
    static constexpr auto value = f;
};
template <auto f>
struct HandleMethod {
    static constexpr auto value = throughHandle<TaskHandle, f>;
};
template <template <auto> class Method, class Class>
Class taskMethods(Class binding) {
    // One list serves both classes, so a script finds the same method names on a TaskImp and on
    // the global's handle; a method added here reaches both.
    binding.def("report", Method<&TaskImp::report>::value)
        .def("reportRunningStatus", Method<&TaskImp::reportRunningStatus>::value)
        .def("appendParamInfo", Method<&TaskImp::appendParamInfo>::value)
        .def("reportComposeRunningStatus", Method<&TaskImp::reportComposeRunningStatus>::value)
        .def("order", Method<&TaskImp::order>::value)
        .def("cancel", Method<&TaskImp::cancel>::value)
        .def("stop", Method<&TaskImp::stop>::value)
        .def("getPrice", Method<&TaskImp::getPrice>::value)
        .def("getOrders", Method<&TaskImp::getOrders>::value)
        .def("isPaused", Method<&TaskImp::isPaused>::value)
        .def("isCompleteOrCancel", Method<&TaskImp::isCompleteOrCancel>::value)
        .def("setCompleted", Method<&TaskImp::setCompleted>::value)
        .def("getKey", Method<&TaskImp::getKey>::value)
        .def("logTag", Method<&TaskImp::logTag>::value);
    return binding;
}

}  // namespace

// m_logic is never read; holding it is its whole purpose, since without that share the state could
// close before a pending delivery.
TaskLuaCallback::TaskLuaCallback(lua_State* L, int index, const BaseTaskLogicPtr& logic)
    : m_callback(boost::make_shared<luakit::LuaCallback>(L, index, kCallLogName)), m_logic(logic) {}

void TaskLuaCallback::run0() const { m_callback->deliverHere(luakit::LuaCallback::Pusher()); }

template <class T>
void TaskLuaCallback::run1(const boost::shared_ptr<T>& value) const {
    // The lambda copies the shared pointer, so the record lives as long as the delivery needs it.
    // Its result tells how many values were pushed.
    m_callback->deliverHere([value](lua_State* L) { return luakit::pushShared(L, value); });
}

void TaskLuaCallback::run2(const IDataPtr& record, const utils::YVError& error) const {
    m_callback->deliverHere([record, error](lua_State* L) {
        luakit::pushShared(L, record);
        luakit::pushShared(L, boost::make_shared<utils::YVError>(error));
        return 2;
    });
}

// The header only declares run1, so a use with another type from a different source file needs a
// line here to link.
template void TaskLuaCallback::run1<CPriceData>(const boost::shared_ptr<CPriceData>&) const;
template void TaskLuaCallback::run1<IData>(const boost::shared_ptr<IData>&) const;

namespace {

// Steps shared by the "task_helper" functions: the count, then the task, then the arguments
// before the callback by type (each converted after its check), then the callback itself.
struct Request {
    // A strong share for the length of one helper call, so the task stays alive from the lookup to
    // the operation; empty when the task has ended.
    boost::shared_ptr<TaskImp> task;
    TaskLuaCallbackPtr callback;
};

// False with `error` set on a refusal; true with an empty task when there is nothing to do.
bool openRequest(lua_State* L, int minimum, std::string& error, Request& request) {
    // The count is tested ahead of the task, so a short call is refused even after the task has
    // ended: getPrice_async with three arguments gives "param num is not right, must 4".
    if (!scriptstack::checkCount(L, minimum, error)) return false;
    luabind::object task = luabind::globals(L)["task"];
    // nil would convert to an empty task: a missing task is the same failure as another class.
    if (luabind::type(task) == LUA_TUSERDATA) {
        if (boost::optional<TaskHandle*> handle = luabind::object_cast_nothrow<TaskHandle*>(task)) {
            // An ended task: nothing to do.
            request.task = (*handle)->task.lock();
            // Success with an empty task lets the helper return quietly, unlike a method called on
            // the handle, which raises.
            return true;
        }
        // The global may also hold a TaskImp object itself, which is registered with a shared
        // pointer as its holder, so that form is tried next.
        if (boost::optional<boost::shared_ptr<TaskImp> > held =
                luabind::object_cast_nothrow<boost::shared_ptr<TaskImp> >(task)) {
            request.task = *held;
            return true;
        }
    }
    error = "unable to make cast: the global task is not a TaskImp";
    return false;
}

bool takeCallback(lua_State* L, int position, std::string& error, Request& request) {
    if (!scriptstack::checkType(L, position, LUA_TFUNCTION, error)) return false;
    // Needs a non-empty request.task, so the bodies test it before they come here.
    request.callback = boost::make_shared<TaskLuaCallback>(L, position, request.task->getTaskLogic());
    // Whatever follows the function is kept as extra values: for startTimer(5, true, f, "a", 7)
    // the position is 3 and the top is 5, so arguments 4 and 5 are appended.
    for (int i = position + 1; i <= lua_gettop(L); ++i) request.callback->appendParam(L, i);
    return true;
}

// (platform, market, code, callback): the two quote requests.
template <void (TaskImp::*Operation)(int, const std::string&, const std::string&, const QuoteCallback&)>
bool quoteBody(lua_State* L, std::string& error) {
    Request r;
    if (!openRequest(L, 4, error, r)) return false;
    // Returns before the type checks, so with an ended task wrong argument types go unreported.
    if (!r.task) return true;
    int platform = 0;
    std::string market, code;
    if (!scriptstack::readQuoteKey(L, platform, market, code, error)) return false;
    if (!takeCallback(L, 4, error, r)) return false;
    ((*r.task).*Operation)(platform, market, code,
                           boost::bind(&TaskLuaCallback::run1<CPriceData>, r.callback, boost::placeholders::_1));
    return true;
}

bool orderBody(lua_State* L, std::string& error) {
    Request r;
    if (!openRequest(L, 2, error, r)) return false;
    if (!r.task) return true;
    if (!scriptstack::checkType(L, 1, LUA_TUSERDATA, error)) return false;
    // The type check accepts userdata of any class; the cast tests the class and throws on a
    // mismatch, which run turns into the script's error.
    COrderInfoPtr order = luabind::object_cast<COrderInfoPtr>(luabind::object(luabind::from_stack(L, 1)));
    if (!takeCallback(L, 2, error, r)) return false;
    // bind copies the shared callback, so it can outlive the local request and wait for the
    // answer.
    r.task->order_async(order, boost::bind(&TaskLuaCallback::run2, r.callback, boost::placeholders::_1,
                                           boost::placeholders::_2));
    return true;
}

bool cancelBody(lua_State* L, std::string& error) {
    Request r;
    if (!openRequest(L, 2, error, r)) return false;
    if (!r.task) return true;
    if (!scriptstack::checkType(L, 1, LUA_TUSERDATA, error)) return false;
    // Cast to the base type first, so a record of another class can be ignored below; a direct
    // cast to COrderInfo would raise an error for it.
    IDataPtr record = luabind::object_cast<IDataPtr>(luabind::object(luabind::from_stack(L, 1)));
    COrderInfoPtr order = boost::dynamic_pointer_cast<COrderInfo>(record);
    // Checked here although takeCallback checks it again: a wrong callback is then refused even
    // when the record is no order.
    if (!scriptstack::checkType(L, 2, LUA_TFUNCTION, error)) return false;
    if (!order) return true;  // a record of another class is no order: nothing to call back
    if (!takeCallback(L, 2, error, r)) return false;
    r.task->cancel_async(order, boost::bind(&TaskLuaCallback::run2, r.callback, boost::placeholders::_1,
                                            boost::placeholders::_2));
    return true;
}

bool subscribeBody(lua_State* L, std::string& error) {
    Request r;
    if (!openRequest(L, 2, error, r)) return false;
    if (!r.task) return true;
    if (!scriptstack::checkType(L, 1, LUA_TNUMBER, error)) return false;
    const int typeId = scriptstack::toInt(L, 1);
    if (!takeCallback(L, 2, error, r)) return false;
    r.task->subscribe(typeId, boost::bind(&TaskLuaCallback::run1<IData>, r.callback, boost::placeholders::_1));
    return true;
}

bool timerBody(lua_State* L, std::string& error) {
    Request r;
    if (!openRequest(L, 3, error, r)) return false;
    if (!r.task) return true;
    if (!scriptstack::checkType(L, 1, LUA_TNUMBER, error)) return false;
    const int interval = scriptstack::toInt(L, 1);
    // lua_toboolean alone counts 0 as true, so startTimer(5, 0, f) would be taken as a one-time
    // timer; this check refuses it with "param 2 must be LUA_TBOOLEAN".
    if (!scriptstack::checkType(L, 2, LUA_TBOOLEAN, error)) return false;
    const bool once = lua_toboolean(L, 2) != 0;
    if (!takeCallback(L, 3, error, r)) return false;
    r.task->startTimer(interval, once, boost::bind(&TaskLuaCallback::run0, r.callback));
    return true;
}

template <scriptstack::Body body>
int helper(lua_State* L) {
    // lua_error doesn't return; by now the body's request and run's string are destroyed, and the
    // message is on top of the stack.
    if (!scriptstack::run(L, body)) return lua_error(L);
    return 0;
}

// luaL_register reads up to the entry of null pointers, so that one must stay last. Both quote
// requests share quoteBody and differ in the TaskImp method given as template argument.
const luaL_Reg kTaskHelper[] = {
    {"getPrice_async", &helper<&quoteBody<&TaskImp::getPrice_async> >},
    {"order_async", &helper<&orderBody>},
    {"cancel_async", &helper<&cancelBody>},
    {"subscribe", &helper<&subscribeBody>},
    {"subscribePrice", &helper<&quoteBody<&TaskImp::subscribePrice> >},
    {"startTimer", &helper<&timerBody>},
    {nullptr, nullptr},
};

int exchangeStatusValue(CAccountInfoPtr account, std::string market, std::string code) {
    return static_cast<int>(getAccountExchangeStatus(account, market, code));
}

}  // namespace
}  // namespace scriptbridge

bool initTask(lua_State* L) {
    using namespace luabind;
    // module without a name registers into the globals; L must have been opened for luabind first.
    module(L)[def("now", &now), def("isCheckExchange", &isCheckExchange),
              def("isExchangeUpToDate", &isExchangeUpToDate),
              def("getAccountExchangeStatus", &scriptbridge::exchangeStatusValue),
              def("getAccountMarketTradeStatus", &getAccountMarketTradeStatus),
              def("getAccountMarketTradeStatusString", &getAccountMarketTradeStatusString),
              def("getAccountExchangeTimeDelta", &getAccountExchangeTimeDelta),
              def("getTradeMinUnit", &getTradeMinUnit),
              def("getPricePrecisionByInstrumentDetail", &getPricePrecisionByInstrumentDetail),
              def("operationToString", &operationValueToString), def("secondToString", &secondToString),
              class_<BaseTask>("BaseTask").def("run", &BaseTask::run).def("stop", &BaseTask::stop),
              scriptbridge::taskMethods<scriptbridge::DirectMethod>(
                  class_<TaskImp, boost::shared_ptr<TaskImp> >("TaskImp")),
              scriptbridge::taskMethods<scriptbridge::HandleMethod>(class_<scriptbridge::TaskHandle>("TaskHandle"))];
    luaL_register(L, "task_helper", scriptbridge::kTaskHelper);
    // luaL_register leaves the table on the stack; the pop restores the height the caller had.
    lua_pop(L, 1);
    return true;
}

void setScriptTask(lua_State* L, const boost::shared_ptr<TaskImp>& task) {
    // The binder stores its own copy of the handle, so the temporary may end here; a later call
    // replaces the global.
    luabind::globals(L)["task"] = scriptbridge::TaskHandle{task};
}

}  // namespace zavodurez
