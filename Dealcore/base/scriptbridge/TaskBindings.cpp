// The task bindings of the scripts: the market-status functions, the task classes and the
// table "task_helper".
#include <string>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "Dealcore/base/scriptbridge/LuaHeaders.h"
#include "Dealcore/base/scriptbridge/ScriptStack.h"
#include "Dealcore/base/scriptbridge/TaskLuaCallback.h"
#include "Dealcore/base/scriptbridge/TaskScriptbridge.h"
#include "Dealcore/base/task/TaskImp.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/COrderInfo.h"

namespace zavodurez {
namespace scriptbridge {

namespace {

const char* const kCallLogName = "scriptbridge::TaskLuaCallback::call";

template <class T>
int pushShared(lua_State* L, const boost::shared_ptr<T>& value) {
    if (value)
        luabind::object(L, value).push(L);
    else
        lua_pushnil(L);
    return 1;
}

}  // namespace

TaskLuaCallback::TaskLuaCallback(lua_State* L, int index, const BaseTaskLogicPtr& logic)
    : m_callback(boost::make_shared<luakit::LuaCallback>(L, index, kCallLogName)), m_logic(logic) {}

void TaskLuaCallback::run0() const { m_callback->deliverHere(luakit::LuaCallback::Pusher()); }

template <class T>
void TaskLuaCallback::run1(const boost::shared_ptr<T>& value) const {
    m_callback->deliverHere([value](lua_State* L) { return pushShared(L, value); });
}

void TaskLuaCallback::run2(const IDataPtr& record, const utils::YVError& error) const {
    m_callback->deliverHere([record, error](lua_State* L) {
        pushShared(L, record);
        pushShared(L, boost::make_shared<utils::YVError>(error));
        return 2;
    });
}

template void TaskLuaCallback::run1<CPriceData>(const boost::shared_ptr<CPriceData>&) const;
template void TaskLuaCallback::run1<IData>(const boost::shared_ptr<IData>&) const;

namespace {

// Steps shared by the "task_helper" functions: the count, then the task, then the arguments
// before the callback by type (each converted after its check), then the callback itself.
struct Request {
    boost::shared_ptr<TaskImp> task;
    TaskLuaCallbackPtr callback;
};

// False with `error` set on a refusal; true with an empty task when there is nothing to do.
bool openRequest(lua_State* L, int minimum, std::string& error, Request& request) {
    if (!scriptstack::checkCount(L, minimum, error)) return false;
    luabind::object task = luabind::globals(L)["task"];
    // nil would convert to an empty task: a missing task is the same failure as another class.
    if (luabind::type(task) != LUA_TUSERDATA) {
        error = "unable to make cast: the global task is not a TaskImp";
        return false;
    }
    request.task = luabind::object_cast<boost::shared_ptr<TaskImp> >(task);
    return true;
}

bool takeCallback(lua_State* L, int position, std::string& error, Request& request) {
    if (!scriptstack::checkType(L, position, LUA_TFUNCTION, error)) return false;
    request.callback = boost::make_shared<TaskLuaCallback>(L, position, request.task->getTaskLogic());
    for (int i = position + 1; i <= lua_gettop(L); ++i) request.callback->appendParam(L, i);
    return true;
}

// (platform, market, code, callback): the two quote requests.
template <void (TaskImp::*Operation)(int, const std::string&, const std::string&, const QuoteCallback&)>
bool quoteBody(lua_State* L, std::string& error) {
    Request r;
    if (!openRequest(L, 4, error, r)) return false;
    if (!r.task) return true;
    if (!scriptstack::checkType(L, 1, LUA_TNUMBER, error)) return false;
    const int platform = scriptstack::toInt(L, 1);
    if (!scriptstack::checkType(L, 2, LUA_TSTRING, error)) return false;
    const std::string market = scriptstack::toText(L, 2);
    if (!scriptstack::checkType(L, 3, LUA_TSTRING, error)) return false;
    const std::string code = scriptstack::toText(L, 3);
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
    COrderInfoPtr order = luabind::object_cast<COrderInfoPtr>(luabind::object(luabind::from_stack(L, 1)));
    if (!takeCallback(L, 2, error, r)) return false;
    r.task->order_async(order, boost::bind(&TaskLuaCallback::run2, r.callback, boost::placeholders::_1,
                                           boost::placeholders::_2));
    return true;
}

bool cancelBody(lua_State* L, std::string& error) {
    Request r;
    if (!openRequest(L, 2, error, r)) return false;
    if (!r.task) return true;
    if (!scriptstack::checkType(L, 1, LUA_TUSERDATA, error)) return false;
    IDataPtr record = luabind::object_cast<IDataPtr>(luabind::object(luabind::from_stack(L, 1)));
    COrderInfoPtr order = boost::dynamic_pointer_cast<COrderInfo>(record);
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
    if (!scriptstack::checkType(L, 2, LUA_TBOOLEAN, error)) return false;
    const bool once = lua_toboolean(L, 2) != 0;
    if (!takeCallback(L, 3, error, r)) return false;
    r.task->startTimer(interval, once, boost::bind(&TaskLuaCallback::run0, r.callback));
    return true;
}

template <scriptstack::Body body>
int helper(lua_State* L) {
    if (!scriptstack::run(L, body)) return lua_error(L);
    return 0;
}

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
              class_<TaskImp, boost::shared_ptr<TaskImp> >("TaskImp")
                  .def("report", &TaskImp::report)
                  .def("reportRunningStatus", &TaskImp::reportRunningStatus)
                  .def("appendParamInfo", &TaskImp::appendParamInfo)
                  .def("reportComposeRunningStatus", &TaskImp::reportComposeRunningStatus)
                  .def("order", &TaskImp::order)
                  .def("cancel", &TaskImp::cancel)
                  .def("stop", &TaskImp::stop)
                  .def("getPrice", &TaskImp::getPrice)
                  .def("getOrders", &TaskImp::getOrders)
                  .def("isPaused", &TaskImp::isPaused)
                  .def("isCompleteOrCancel", &TaskImp::isCompleteOrCancel)
                  .def("setCompleted", &TaskImp::setCompleted)
                  .def("getKey", &TaskImp::getKey)
                  .def("logTag", &TaskImp::logTag)];
    luaL_register(L, "task_helper", scriptbridge::kTaskHelper);
    lua_pop(L, 1);
    return true;
}

}  // namespace zavodurez
