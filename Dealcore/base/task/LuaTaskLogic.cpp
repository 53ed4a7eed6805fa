/*
 * Keeps the script, parameters and trade of a script-driven logic behind one mutex, so that
 * setters and getters may be called from different threads.
 */
#include "Dealcore/base/task/LuaTaskLogic.h"

namespace zavodurez {

LuaTaskLogic::LuaTaskLogic(const TaskStrandPtr& strand, const CTaskDetailPtr& task) : BaseTaskLogic(strand, task) {}

void LuaTaskLogic::run() { setRunning(true); }

void LuaTaskLogic::stop() { setRunning(false); }

COrderInfoPtr LuaTaskLogic::wbrnOrder(const COrderInfoPtr& order, utils::YVError& error) {
    (void)error;
    // The order passes through unchanged and the error is left as it came.
    return order;
}

void LuaTaskLogic::setParam(const bson::BSONObj& params, const std::string& unused) {
    (void)unused;
    std::lock_guard<std::mutex> lock(m_mutex);
    // A BSONObj may only point into the caller's buffer; getOwned makes sure the kept one has its
    // own data.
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

LuaCallbackTaskLogic::LuaCallbackTaskLogic(const TaskStrandPtr& strand, const CTaskDetailPtr& task)
    : LuaTaskLogic(strand, task) {}

void LuaCallbackTaskLogic::setTrade(const CTradePtr& trade) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_trade = trade;
}

CTradePtr LuaCallbackTaskLogic::getTrade() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The returned pointer stays valid when setTrade replaces the trade later.
    return m_trade;
}

}  // namespace zavodurez
