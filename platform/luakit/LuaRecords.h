#pragma once
// The record library's types for Lua, registered from its own member tables and descriptions.
//   init_RecordBase: FieldDes, StructDes, the field map FieldDesMap, IData with its accessors
//                    by field id, and IDataVec (idempotent; the later units need it first).
//   init_Structs:    every record class but the credit ones: a constructor, each member as a
//                    property, and the list of its records "<Class>Vec"; a record reaches Lua as
//                    its most-derived class. Runs init_RecordBase when it has not run.
//   init_CreditStructs: the same for the credit records (ZW_CREDIT_RECORD: a credit account's
//                    funds record, subjects, contracts). Runs init_Structs when it has not run.
//   init_ClientTraderCommon: lists of plain values BoolVec, IntVec, LongVec, DoubleVec, StringVec.
//   init_ZAVodurezCommon: StringMap (get, set, has, size) of the text-to-text members.
// Each registers into the global scope of L, after luabind::open, once per state (a second
// call does nothing), and returns true.
#include "luakit/LuaHeaders.h"

namespace luakit {

bool init_RecordBase(lua_State* L);
bool init_Structs(lua_State* L);
bool init_CreditStructs(lua_State* L);
bool init_ClientTraderCommon(lua_State* L);
bool init_ZAVodurezCommon(lua_State* L);

}  // namespace luakit
