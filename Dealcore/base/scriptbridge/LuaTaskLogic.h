#pragma once
// The script-driven task logics. LuaTaskLogic (run type 0): the script's "run" is called once
// with the task's parameters on a worker of the task thread manager; its result completes the
// task ("") or ends it with an exception stop. LuaCallbackTaskLogic (run type 1): drives the
// built-in trade logic the task centre chose, or without one calls the script's "init" on the
// task's strand and hands orders to its "wbrnOrder".
//
// Each start takes a state (from the pool, else initLua) and closes the state of the start
// before; a stop, the end of a run and the logic's end close it too. The state knows its task
// only weakly (the global "task" is a handle), so it never keeps its task or itself alive.
// Everything that enters the state goes through its gate: deliveries run on the task's strand
// and wait while a worker or the host's thread is inside. Script files are opened only under
// the installation's script directory.
#include <mutex>
#include <string>

#include "Dealcore/DealcoreExport.h"
#include "Dealcore/base/scriptbridge/LuaHeaders.h"
#include "Dealcore/base/task/BaseTaskLogic.h"
#include "Dealcore/base/task/trade/CTrade.h"
#include "luakit/LuaStateGate.h"
#include "toolbox/Bson.h"

namespace zavodurez {

class DEALCORE_EXPORT LuaTaskLogic : public BaseTaskLogic {
public:
    LuaTaskLogic(const TaskStrandPtr& strand, const CTaskDetailPtr& task);
    ~LuaTaskLogic() override;

    void run() override;
    void stop() override;
    COrderInfoPtr wbrnOrder(const COrderInfoPtr& order, utils::YVError& error) override;

    void setParam(const bson::BSONObj& params, const std::string& unused);
    void setLuaScript(const std::string& script);
    bson::BSONObj getParam() const;
    std::string getLuaScript() const;

protected:
    // Takes a new state (closing the one before), points its deliveries at the strand and sets
    // the global "task". False when no state could be had.
    bool initLua();
    virtual void doRun();
    boost::shared_ptr<LuaTaskLogic> self();
    // The current state's gate (empty before the first start).
    luakit::LuaStateGatePtr gate() const;
    // Loads the task's script file and runs its chunk, inside the gate. False with the message.
    bool loadScript(lua_State* L, std::string& error) const;
    // Closes the current state once no thread is inside it: the task's deliveries end with it.
    void closeState();

    mutable std::mutex m_mutex;
    bson::BSONObj m_params;
    std::string m_strScript;
    int m_nRunId = -1;

private:
    luakit::LuaStateGatePtr m_gate;
};

class DEALCORE_EXPORT LuaCallbackTaskLogic : public LuaTaskLogic {
public:
    LuaCallbackTaskLogic(const TaskStrandPtr& strand, const CTaskDetailPtr& task);

    void run() override;
    void stop() override;
    COrderInfoPtr wbrnOrder(const COrderInfoPtr& order, utils::YVError& error) override;

    // Replaces a trade kept before.
    void setTrade(const CTradePtr& trade);
    CTradePtr getTrade() const;

protected:
    void doRun() override;
    // Calls the script's "destroy"; nothing calls it on a stop.
    void doStop();
    boost::shared_ptr<LuaCallbackTaskLogic> self();

private:
    void startTrade(const CTradePtr& trade);
    void startScript();

    CTradePtr m_trade;
};

}  // namespace zavodurez
