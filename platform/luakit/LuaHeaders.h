#pragma once
// Lua 5.2 with its 5.1 compatibility (LUA_COMPAT_ALL is defined for the whole build) and the
// binder, included in one place so every unit sees the same configuration.
#include <lua.hpp>

#include <luabind/luabind.hpp>
// Shared-pointer arguments take an object of the class or of a class derived from it.
#include <luabind/shared_ptr_converter.hpp>
