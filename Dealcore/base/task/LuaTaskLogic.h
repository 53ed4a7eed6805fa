#pragma once
// The script-driven task logics: LuaTaskLogic (scripts run on the task thread manager's
// workers) and LuaCallbackTaskLogic (scripts called back on the strand, with a trade logic).
// Here they keep their script, parameters and trade; running a script is built elsewhere, so
// run only sets the running flag and stop clears it.
#include <mutex>
#include <string>

#include "Dealcore/DealcoreExport.h"
#include "Dealcore/base/task/BaseTaskLogic.h"
#include "Dealcore/base/task/trade/CTrade.h"
#include "toolbox/Bson.h"

namespace zavodurez {

class DEALCORE_EXPORT LuaTaskLogic : public BaseTaskLogic {
public:
    LuaTaskLogic(const TaskStrandPtr& strand, const CTaskDetailPtr& task);

    void run() override;
    void stop() override;
    COrderInfoPtr wbrnOrder(const COrderInfoPtr& order, utils::YVError& error) override;

    void setParam(const bson::BSONObj& params, const std::string& unused);
    void setLuaScript(const std::string& script);
    bson::BSONObj getParam() const;
    std::string getLuaScript() const;

protected:
    mutable std::mutex m_mutex;
    bson::BSONObj m_params;
    std::string m_strScript;
};

class DEALCORE_EXPORT LuaCallbackTaskLogic : public LuaTaskLogic {
public:
    LuaCallbackTaskLogic(const TaskStrandPtr& strand, const CTaskDetailPtr& task);

    // Replaces a trade kept before.
    void setTrade(const CTradePtr& trade);
    CTradePtr getTrade() const;

private:
    CTradePtr m_trade;
};

}  // namespace zavodurez
