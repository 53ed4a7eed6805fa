/*
 * Runs a task's Lua script inside a gated state. LuaTaskLogic hands one call of the script's "run"
 * to the thread manager, closes the state and posts the outcome to the task's strand.
 * LuaCallbackTaskLogic works on the strand: it starts a trade if one is set, otherwise it calls
 * the script's "init" and keeps the state for later "wbrnOrder" and "destroy" calls. Both get
 * their state from initLua and enter it through a gate Scope. m_mutex guards the gate, script
 * name, parameters, run id and trade, and is let go before Lua is entered.
 */
#include "Dealcore/base/scriptbridge/LuaTaskLogic.h"

#include <boost/asio/post.hpp>
#include <boost/bind/bind.hpp>
#include <boost/format.hpp>

#include "Dealcore/Dealcore.h"
#include "Dealcore/base/scriptbridge/InitLua.h"
#include "Dealcore/base/scriptbridge/LuaScripts.h"
#include "Dealcore/base/scriptbridge/LuaStatePool.h"
#include "Dealcore/base/scriptbridge/TaskScriptbridge.h"
#include "Dealcore/base/task/TaskCenter.h"
#include "Dealcore/base/task/TaskImp.h"
#include "Dealcore/base/task/TaskThreadManager.h"
#include "Dealcore/base/task/trade/TradeLogics.h"
#include "luakit/LuaCallback.h"
#include "recstore/TypeManager.h"
#include "recstore/records/CCodeOrderParam.h"
#include "recstore/records/CCodeOrderParamList.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

namespace {

// Chinese for "unknown error"; used where a failure leaves no text of its own, so the task still
// ends with a message.
const char* const kUnknownError = "未知错误";
const char* const kNoThreadManager = "task thread manager is not started: the script cannot run";
const char* const kNoState = "no Lua state could be made for the script";

// "%s, %s" at warn with the qualified function first.
void warnLine(const char* function, const std::string& text) {
    if (utils::logOn(utils::LOGGER_STD, utils::LOG_LEVEL_WARN))
        utils::writeLog(utils::LOGGER_STD, utils::LOG_LEVEL_WARN,
                        utils::formatText(boost::format("%s, %s") % function % text));
}
void exceptionLine(const char* function) {
    if (utils::logOn(utils::LOGGER_STD, utils::LOG_LEVEL_INFO))
        utils::writeLog(utils::LOGGER_STD, utils::LOG_LEVEL_INFO,
                        utils::formatText(boost::format("%s, exception") % function));
}

// The record that the field's embedded document describes replaces `out`; false when absent.
bool fieldRecord(const bson::BSONObj& obj, const char* field, IDataPtr& out) {
    // Leaves `out` untouched, so a default record the caller put there survives when the field is
    // missing.
    if (!obj.hasField(field)) return false;
    out = TypeManager::instance()->parse(obj.getField(field));
    return true;
}

// The message of a failed binder call (on top of the stack), taken off the stack.
std::string binderErrorText(lua_State* L, int top) {
    // The height check matters when the failed call left nothing behind: the top value would then
    // belong to someone further down the stack. The text is copied before settop removes it.
    const std::string text = lua_gettop(L) > top ? luakit::valueText(L, -1) : std::string();
    lua_settop(L, top);
    return text;
}

}  // namespace

// --- LuaTaskLogic ---

LuaTaskLogic::LuaTaskLogic(const TaskStrandPtr& strand, const CTaskDetailPtr& task) : BaseTaskLogic(strand, task) {}

LuaTaskLogic::~LuaTaskLogic() {
    // Reads m_gate without the lock, since no other owner of the object is left at this point.
    if (m_gate) m_gate->closeWhenFree();
}

// Binding this pointer into posted work keeps the logic alive until that work has run.
boost::shared_ptr<LuaTaskLogic> LuaTaskLogic::self() {
    return boost::static_pointer_cast<LuaTaskLogic>(shared_from_this());
}

luakit::LuaStateGatePtr LuaTaskLogic::gate() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_gate;
}

// Takes a ready state from the pool, or builds one on the calling thread when the pool has none.
// Without a state the old gate is still replaced, by null, so later calls through gate() find
// nothing instead of the previous run's state.
bool LuaTaskLogic::initLua() {
    lua_State* L = LuaStatePool::instance()->getState();
    if (!L) L = zavodurez::initLua();
    luakit::LuaStateGatePtr fresh = L ? luakit::LuaStateGate::of(L) : luakit::LuaStateGatePtr();
    luakit::LuaStateGatePtr old;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        old = m_gate;
        m_gate = fresh;
    }
    // Requests of the start before may still hold the old state: closed, they deliver nothing.
    if (old) old->close();
    if (!fresh) return false;
    TaskStrandPtr strand = m_strand;
    // Captures the strand and not the logic. The logic owns the gate and the gate holds this
    // function, so capturing self() would make a cycle that keeps both alive.
    fresh->setExecutor([strand](const luakit::LuaStateGate::Work& work) { boost::asio::post(*strand, work); });
    luakit::LuaStateGate::Scope inside(*fresh);
    setScriptTask(L, m_task.lock());
    return true;
}

// Works on a copy of the gate pointer, and m_gate stays set. Later users therefore have to check
// isOpen() or state() as well as the pointer.
void LuaTaskLogic::closeState() {
    luakit::LuaStateGatePtr g = gate();
    if (g) g->closeWhenFree();
}

// On failure `error` is never empty: it holds the path message, Lua's own message or
// kUnknownError. The stack is back at its old height in either case, and a refused path leaves L
// untouched.
bool LuaTaskLogic::loadScript(lua_State* L, std::string& error) const {
    std::string path;
    if (!taskScriptPath(getLuaScript(), path, error)) return false;
    const int top = lua_gettop(L);
    if (luaL_loadfile(L, path.c_str()) == LUA_OK && lua_pcall(L, 0, LUA_MULTRET, 0) == LUA_OK) {
        lua_settop(L, top);
        return true;
    }
    error = luakit::valueText(L, -1);
    if (error.empty()) error = kUnknownError;
    lua_settop(L, top);
    return false;
}

// Does nothing while a run is in progress. With a manager, doRun goes to it as a runnable and the
// returned id is kept for stop; without one the task ends here as failed.
void LuaTaskLogic::run() {
    if (isRunning()) return;
    setRunning(true);
    boost::shared_ptr<TaskThreadManager> manager = Dealcore::instance()->getTaskCenter()->getThreadManager();
    if (!manager) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A negative id tells stop that there is no runnable to remove.
        m_nRunId = -1;
    }
    if (!manager) {
        YV_LOG_ERROR(boost::format("[zavodurez::LuaTaskLogic::run] %1%") % kNoThreadManager);
        onComplete(true, kNoThreadManager);
        return;
    }
    bool started = false;
    const int id = manager->addRunnable(boost::bind(&LuaTaskLogic::doRun, self()),
                                        boost::bind(&LuaTaskLogic::report, self(), boost::placeholders::_1), started);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_nRunId = id;
}

// The running flag goes down first, so a doRun that has not begun yet returns at its first check.
// The id is copied out under the lock, so m_mutex is not held during removeRunnable.
void LuaTaskLogic::stop() {
    setRunning(false);
    boost::shared_ptr<TaskThreadManager> manager = Dealcore::instance()->getTaskCenter()->getThreadManager();
    int id = -1;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        id = m_nRunId;
    }
    if (manager && id >= 0) manager->removeRunnable(id);
    closeState();
}

// The script's "run" answers with text, and empty text means success: "" ends the task with failed
// false, while "no price" ends it with failed true and that text as the message.
void LuaTaskLogic::doRun() {
    if (!isRunning()) return;
    // Starts as true, so a path that never gets an answer from "run" counts as a failure without
    // setting it again.
    bool failed = true;
    std::string result;
    try {
        if (!initLua()) {
            result = kNoState;
        } else {
            luakit::LuaStateGatePtr g = gate();
            // Lives until the end of this branch, so the load and the call happen in one stay in
            // the state, and the scope is left before closeState below.
            luakit::LuaStateGate::Scope inside(*g);
            lua_State* L = g->state();
            const int top = lua_gettop(L);
            if (!loadScript(L, result)) {
                failed = true;
            } else {
                try {
                    luabind::object answer = luabind::call_function<luabind::object>(L, "run", getParam());
                    // An answer of nil or a number is a failure too: this exception lands in the
                    // catch-all below and the task ends with kUnknownError.
                    if (luabind::type(answer) != LUA_TSTRING) throw std::runtime_error("run gave no text");
                    result = luabind::object_cast<std::string>(answer);
                    failed = !result.empty();
                } catch (const luabind::error&) {
                    result = binderErrorText(L, top);
                    if (result.empty()) result = kUnknownError;
                } catch (...) {
                    lua_settop(L, top);
                    result = kUnknownError;
                }
            }
        }
    } catch (...) {
        result = kUnknownError;
        failed = true;
    }
    // The script is done with its state once run has returned.
    closeState();
    // doRun was handed to the thread manager, so completion is posted to the task's strand. The
    // bind holds its own copy of the result text.
    boost::asio::post(*m_strand, boost::bind(&LuaTaskLogic::onComplete, self(), failed, result));
}

// Gives back a copy, so changes to the result do not reach the caller's order; null stays null and
// the error argument is not touched.
COrderInfoPtr LuaTaskLogic::wbrnOrder(const COrderInfoPtr& order, utils::YVError&) {
    return order ? boost::dynamic_pointer_cast<COrderInfo>(order->copy()) : order;
}

void LuaTaskLogic::setParam(const bson::BSONObj& params, const std::string&) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A BSONObj may be a mere view of the caller's buffer. getOwned makes sure the stored
    // parameters have their own memory, since they are read later, from doRun.
    m_params = params.getOwned();
}

void LuaTaskLogic::setLuaScript(const std::string& script) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_strScript = script;
}

bson::BSONObj LuaTaskLogic::getParam() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_params;
}

std::string LuaTaskLogic::getLuaScript() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_strScript;
}

// --- LuaCallbackTaskLogic ---

LuaCallbackTaskLogic::LuaCallbackTaskLogic(const TaskStrandPtr& strand, const CTaskDetailPtr& task)
    : LuaTaskLogic(strand, task) {}

boost::shared_ptr<LuaCallbackTaskLogic> LuaCallbackTaskLogic::self() {
    return boost::static_pointer_cast<LuaCallbackTaskLogic>(shared_from_this());
}

// Decides which way doRun goes: with a trade set, no Lua state is made. It has to be set before
// the posted doRun reads it.
void LuaCallbackTaskLogic::setTrade(const CTradePtr& trade) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_trade = trade;
}

CTradePtr LuaCallbackTaskLogic::getTrade() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_trade;
}

// Posts to the task's strand and not to the thread manager, so "init" runs on the same strand to
// which the gate's executor sends its work.
void LuaCallbackTaskLogic::run() {
    if (isRunning()) return;
    setRunning(true);
    boost::asio::post(*m_strand, boost::bind(&LuaCallbackTaskLogic::doRun, self()));
}

// Does not call the script's "destroy"; doStop does that, and it needs a state that is still
// there, so it has to come before this.
void LuaCallbackTaskLogic::stop() {
    setRunning(false);
    closeState();
}

void LuaCallbackTaskLogic::doRun() {
    if (!isRunning()) return;
    CTradePtr trade = getTrade();
    if (trade)
        startTrade(trade);
    else
        startScript();
}

// Picks an empty default record from the trade's parameter type. For any other type the parameter
// stays null unless the task's document has "m_param".
void LuaCallbackTaskLogic::startTrade(const CTradePtr& trade) {
    IDataPtr param;
    if (trade->getParamType() == CCodeOrderParam::TYPE_ID)
        param = boost::make_shared<CCodeOrderParam>();
    else if (trade->getParamType() == CCodeOrderParamList::TYPE_ID)
        param = boost::make_shared<CCodeOrderParamList>();
    // The result is ignored on purpose of the default: a missing "m_param" leaves the record
    // chosen above in place.
    fieldRecord(getParam(), "m_param", param);
    // Set before init, so the trade already knows its task when init runs.
    trade->setTaskImp(m_task);
    trade->init(param);
}

void LuaCallbackTaskLogic::startScript() {
    const char* const function = "zavodurez::LuaCallbackTaskLogic::doRun";
    if (!initLua()) {
        warnLine(function, kNoState);
        onComplete(true, kNoState);
        return;
    }
    luakit::LuaStateGatePtr g = gate();
    // Declared outside the block because it is used after the Scope has ended; the state is closed
    // only once this function has left it.
    std::string loadError;
    {
        luakit::LuaStateGate::Scope inside(*g);
        lua_State* L = g->state();
        if (loadScript(L, loadError)) {
            const int top = lua_gettop(L);
            try {
                // A failing "init" is only logged. The task is not completed by it, and the state
                // stays open for later calls.
                luabind::call_function<void>(L, "init", getParam());
            } catch (const luabind::error&) {
                warnLine(function, binderErrorText(L, top));
            } catch (...) {
                lua_settop(L, top);
                exceptionLine(function);
            }
            return;
        }
    }
    // A script that cannot start (a missing file included) ends its task with the loader's message.
    warnLine(function, loadError);
    closeState();
    onComplete(true, loadError);
}

// The two trade kinds below prepare the order in C++; anything else goes to the script's
// "wbrnOrder". When the script path fails, the caller gets its own order back and `error` carries
// id -1, so the error has to be checked, not the returned pointer.
COrderInfoPtr LuaCallbackTaskLogic::wbrnOrder(const COrderInfoPtr& order, utils::YVError& error) {
    const char* const function = "zavodurez::LuaCallbackTaskLogic::wbrnOrder";
    CTradePtr trade = getTrade();
    if (trade && trade->getTradeKind() == TRADE_KIND_WBRN_BATCH) {
        // The kind alone is not enough: if the cast fails, control falls through to the script
        // path.
        if (CWbrnBatchTrade* batch = dynamic_cast<CWbrnBatchTrade*>(trade.get())) return batch->prepareOrder(order);
    }
    if (trade && trade->getTradeKind() == TRADE_KIND_WBRN_ORDINARY) {
        if (CWbrnOrdinaryTrade* ordinary = dynamic_cast<CWbrnOrdinaryTrade*>(trade.get()))
            return ordinary->prepareOrder(order);
    }
    YV_LOG_INFO(boost::format("%1%") % "lua callback!!");
    bson::BSONObjBuilder fields;
    // A null order is sent as an empty document, so the script receives "m_param" with no fields
    // in it.
    if (order) order->appendElements(fields);
    bson::BSONObjBuilder document;
    document.append("m_param", fields.obj());
    const bson::BSONObj message = document.obj();
    luakit::LuaStateGatePtr g = gate();
    if (!g || !g->isOpen()) {
        error = utils::YVError(-1, "lua exception");
        exceptionLine(function);
        return order;
    }
    luakit::LuaStateGate::Scope inside(*g);
    lua_State* L = g->state();
    // Asked again inside the Scope, because the gate may have been closed between the isOpen()
    // check and the entry.
    if (!L) {
        error = utils::YVError(-1, "lua exception");
        return order;
    }
    const int top = lua_gettop(L);
    try {
        luabind::object answer = luabind::call_function<luabind::object>(L, "wbrnOrder", message);
        // An answer of another type makes the cast throw, and a null order throws on the next
        // line. Neither is a luabind::error, so both end in the catch-all with the text "lua
        // exception", while an error raised in the script keeps its own message.
        COrderInfoPtr result = luabind::object_cast<COrderInfoPtr>(answer);
        if (!result) throw std::runtime_error("no order");
        return result;
    } catch (const luabind::error&) {
        const std::string text = binderErrorText(L, top);
        error = utils::YVError(-1, text);
        warnLine(function, text);
    } catch (...) {
        lua_settop(L, top);
        error = utils::YVError(-1, "lua exception");
        exceptionLine(function);
    }
    return order;
}

// Calls the script's "destroy" and leaves the state open; closing is the work of stop. Without a
// gate or a state there is no script to tell, and it returns quietly.
void LuaCallbackTaskLogic::doStop() {
    const char* const function = "zavodurez::LuaCallbackTaskLogic::doStop";
    luakit::LuaStateGatePtr g = gate();
    if (!g) return;
    luakit::LuaStateGate::Scope inside(*g);
    lua_State* L = g->state();
    if (!L) return;
    const int top = lua_gettop(L);
    try {
        luabind::call_function<void>(L, "destroy");
    } catch (const luabind::error&) {
        // Drops the error value, so the logged line carries the text of debug.traceback, which
        // stays empty if that function is absent or fails.
        lua_settop(L, top);
        std::string trace;
        lua_getglobal(L, "debug");
        if (lua_istable(L, -1)) {
            lua_getfield(L, -1, "traceback");
            if (lua_isfunction(L, -1) && lua_pcall(L, 0, 1, 0) == LUA_OK) trace = luakit::valueText(L, -1);
        }
        lua_settop(L, top);
        warnLine(function, trace);
    } catch (...) {
        lua_settop(L, top);
        exceptionLine(function);
    }
}

}  // namespace zavodurez
