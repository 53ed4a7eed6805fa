// The pool of ready states: nothing before start, ten after the fill, one refill per state
// handed out.
#include <set>

#include <gtest/gtest.h>

#include "Dealcore/base/scriptbridge/LuaStatePool.h"
#include "kit/TestClock.h"
#include "luakit/LuaStateGate.h"

namespace zavodurez {
namespace {

// Drains the strand by hand, so each refill runs at a point the test chooses and the pool can be
// seen before, between and after refills. The instance may have been started earlier in the same
// process, so the checks on an empty pool run under the isStarted guard. The states taken are
// collected in a set, where a state handed out twice would leave fewer than kFillTarget entries.
TEST(LuaStatePool, FillsToTenAndRefillsEachStateHandedOut) {
    boost::shared_ptr<LuaStatePool> pool = LuaStatePool::instance();
    if (!pool->isStarted()) {
        EXPECT_EQ(nullptr, pool->getState());
        EXPECT_EQ(0u, testkit::TestClock::runStrand()) << "an empty pool posts no refill";
    }
    pool->start();
    pool->start();
    testkit::TestClock::runStrand();
    ASSERT_EQ(LuaStatePool::kFillTarget, pool->size()) << "one fill, however often start is called";

    std::set<lua_State*> taken;
    for (size_t i = 0; i < LuaStatePool::kFillTarget; ++i) {
        // Each call posts a refill that waits on the strand, so this loop drains the pool to zero.
        lua_State* L = pool->getState();
        ASSERT_TRUE(L);
        taken.insert(L);
    }
    EXPECT_EQ(LuaStatePool::kFillTarget, taken.size()) << "every state is handed out once";
    EXPECT_EQ(nullptr, pool->getState()) << "the refills have not run yet";
    testkit::TestClock::runStrand();
    EXPECT_EQ(LuaStatePool::kFillTarget, pool->size());
    for (lua_State* L : taken) {
        // The comma first pushes the global onto the Lua stack; index -1 then reads the type of
        // that value.
        EXPECT_EQ(LUA_TTABLE, (lua_getglobal(L, "task_helper"), lua_type(L, -1))) << "a full state";
        // The taker closes the state; the pool has already replaced it.
        luakit::closeState(L);
    }
}

}  // namespace
}  // namespace zavodurez
