/*
 * Registers the CCategoryInfo class with luabind, taking its properties from the record's field
 * macro, so a member added there reaches scripts as well.
 */
#include "Dealcore/base/luawrapper/LuaRecordBindings.h"

#include <boost/shared_ptr.hpp>

#include "recstore/records/CCategoryInfo.h"

namespace zavodurez {

namespace {

// One property per member of the record's member table.
#define ZW_LUA_PROPERTY(type, member, ...) .def_readwrite(#member, &CCategoryInfo::member)

}  // namespace

// boost::shared_ptr is the holder type, so a script's object and C++ code can own the same record.
bool bindCategoryRecords(lua_State* L) {
    luabind::module(L)[luabind::class_<CCategoryInfo, boost::shared_ptr<CCategoryInfo> >("CCategoryInfo")
                           .def(luabind::constructor<>())
                           .def("getKey", &CCategoryInfo::getKey)
                               ZW_CCategoryInfo_FIELDS(ZW_LUA_PROPERTY)];
    return true;
}

#undef ZW_LUA_PROPERTY

}  // namespace zavodurez
