#pragma once
// Ranks of the category services' locks (utils::RankedMutex): a thread takes them in rising
// rank only. The Lua-category state ranks last, since the engine asks it under its own locks.
namespace zavodurez {

enum ECategoryLockRank {
    CATEGORY_LOCK_LOGIC_GROUP = 1,
    CATEGORY_LOCK_CONDITIONAL,
    CATEGORY_LOCK_LUA,
    CATEGORY_LOCK_CATEGORY,
    CATEGORY_LOCK_NEST_TOPOLOGY,
    CATEGORY_LOCK_GROUPING,
    CATEGORY_LOCK_FACTORY_CODE,
    CATEGORY_LOCK_LUA_CATEGORY,
};

}  // namespace zavodurez
