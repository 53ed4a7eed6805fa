#pragma once
// Test seams of the state factory, for tests only: the allocator initLua hands the interpreter,
// and a runner through which initLua calls each binding unit (to watch a unit, or stand in for
// it). Unset, initLua makes the state as the interpreter does by default and calls every unit
// itself. Set them while no other thread builds a state.
#include <functional>

#include "Dealcore/DealcoreExport.h"
#include "Dealcore/base/scriptbridge/LuaHeaders.h"

namespace zavodurez {
namespace scriptbridge {

typedef bool (*BindingUnit)(lua_State*);
// Calls `unit` (named as in the code, "init_Bson" .. "init_yvRuleChecker") on L, or not; the
// result is initLua's to ignore as any unit's.
typedef std::function<bool(const char* name, BindingUnit unit, lua_State* L)> UnitRunner;

// Null: the interpreter's own allocator (and its panic message).
DEALCORE_EXPORT void setLuaAllocatorForTest(lua_Alloc alloc, void* userData);
// Empty: every unit called as it is.
DEALCORE_EXPORT void setUnitRunnerForTest(UnitRunner runner);

}  // namespace scriptbridge
}  // namespace zavodurez
