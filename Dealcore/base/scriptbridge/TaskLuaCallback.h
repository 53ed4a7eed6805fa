#pragma once
// The script function and extra values of one "task_helper" request, with a share of the
// task's logic: the logic owns the script's state, so the state stays open while a request can
// still deliver. Copies share one held function. Deliveries come on the task's strand and enter
// the state through its gate (they wait while the state is in use on a worker thread).
#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"
#include "Dealcore/base/task/BaseTaskLogic.h"
#include "luakit/LuaCallback.h"
#include "recstore/records/CPriceData.h"
#include "toolbox/YVError.h"

namespace zavodurez {
namespace scriptbridge {

class DEALCORE_EXPORT TaskLuaCallback {
public:
    // The function at `index` of L's stack.
    TaskLuaCallback(lua_State* L, int index, const BaseTaskLogicPtr& logic);

    void appendParam(lua_State* L, int index) { m_callback->appendParam(L, index); }
    lua_State* getState() const { return m_callback->getState(); }

    void run0() const;
    template <class T>
    void run1(const boost::shared_ptr<T>& value) const;
    void run2(const IDataPtr& record, const utils::YVError& error) const;

private:
    luakit::LuaCallbackPtr m_callback;
    BaseTaskLogicPtr m_logic;
};

typedef boost::shared_ptr<TaskLuaCallback> TaskLuaCallbackPtr;

}  // namespace scriptbridge
}  // namespace zavodurez
