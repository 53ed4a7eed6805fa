#pragma once
// Lua 5.2 with its 5.1 compatibility and the binder, as every unit of the scripting interface
// sees them (one configuration, from the Lua helper layer).
#include "luakit/LuaHeaders.h"
