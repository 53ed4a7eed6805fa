/*
 * Registers the record classes, their descriptions and the containers they use with luabind. The
 * record units build on each other: credit records need the general ones, which need IData and its
 * descriptions, and each init function runs the one it depends on first. A flag in the Lua
 * registry marks a finished unit, so these may be called in any order and repeatedly for the same
 * state. The two container units at the end stand apart and keep no flag.
 */
#include "luakit/LuaRecords.h"

#include <map>
#include <string>
#include <vector>

#include "luakit/LuaRecordClass.h"
#include "recstore/StructDes.h"
#include "toolbox/Bson.h"

namespace luakit {

// Thrown by vecAt for a negative index as well as one past the end.
const char* const kSubscriptError = "invalid vector<T> subscript";

namespace detail {
// The generated units, one per share of the record classes (classes of a record parent last);
// each registers those of the family asked for.
void registerRecordsPart1(lua_State* L, RecordFamily family);
void registerRecordsPart2(lua_State* L, RecordFamily family);
void registerRecordsPart3(lua_State* L, RecordFamily family);
void registerRecordsPart4(lua_State* L, RecordFamily family);
void registerRecordsPart5(lua_State* L, RecordFamily family);
void registerRecordsPart6(lua_State* L, RecordFamily family);
void registerRecordsPart7(lua_State* L, RecordFamily family);
void registerRecordsPart8(lua_State* L, RecordFamily family);
}  // namespace detail

namespace {

using zavodurez::FieldDes;
using zavodurez::IData;
using zavodurez::IDataPtr;
using zavodurez::IDataVec;
using zavodurez::StructDes;

// Registry flags: the unit has run in the state.
char g_baseKey;
// Only the addresses of these variables matter, as registry keys that cannot clash with other
// keys; their contents are not read.
char g_structsKey;
char g_creditKey;

typedef std::map<int, FieldDes> FieldDesMap;
typedef std::map<std::string, std::string> StringMap;

// Points into the map, so the result is valid as long as the description that holds the map. An
// unknown id gives null, which a script sees as nil.
const FieldDes* fieldOf(const FieldDesMap& fields, int id) {
    auto it = fields.find(id);
    return it == fields.end() ? nullptr : &it->second;
}
int fieldCount(const FieldDesMap& fields) { return static_cast<int>(fields.size()); }

const StructDes& structDes(const IData& d) { return d.getStructDes(); }

// A script's value is written as the field's own kind; a value that does not convert to it, or
// an unknown field, writes nothing (false).
template <class T>
bool setAs(IData& d, int id, const luabind::object& value) {
    // The cast gives an empty optional when the Lua value does not fit T, and the record is then
    // left untouched.
    boost::optional<T> v = luabind::object_cast_nothrow<T>(value);
    return v && d.setData(id, *v);
}

// Lua has a single number type, so the value alone cannot tell which setData overload is meant.
// The field's declared kind decides: 5 goes in as long long for an EXT_DATA_LONG field and as
// double for an EXT_DATA_DOUBLE one.
bool setData(IData& d, int id, const luabind::object& value) {
    const FieldDes* field = d.getStructDes().findField(id);
    if (!field) return false;
    switch (field->m_nType) {
        case zavodurez::EXT_DATA_BOOL: return setAs<bool>(d, id, value);
        case zavodurez::EXT_DATA_INT: return setAs<int>(d, id, value);
        case zavodurez::EXT_DATA_LONG: return setAs<long long>(d, id, value);
        case zavodurez::EXT_DATA_DOUBLE: return setAs<double>(d, id, value);
        case zavodurez::EXT_DATA_STRING: return setAs<std::string>(d, id, value);
        case zavodurez::EXT_DATA_IDATA:
            // Nil empties a record field: it is passed on as an empty pointer without going
            // through the cast.
            if (luabind::type(value) == LUA_TNIL) return d.setData(id, IDataPtr());
            return setAs<IDataPtr>(d, id, value);
        // The list kinds expect the matching bound list, such as an IntVec for EXT_DATA_VINT, not
        // a plain Lua table. Those classes come from init_ClientTraderCommon, StringMap from
        // init_ZAVodurezCommon and BSONObj from init_Bson.
        case zavodurez::EXT_DATA_VBOOL: return setAs<std::vector<bool> >(d, id, value);
        case zavodurez::EXT_DATA_VINT: return setAs<std::vector<int> >(d, id, value);
        case zavodurez::EXT_DATA_VLONG: return setAs<std::vector<long long> >(d, id, value);
        case zavodurez::EXT_DATA_VDOUBLE: return setAs<std::vector<double> >(d, id, value);
        case zavodurez::EXT_DATA_VSTRING: return setAs<std::vector<std::string> >(d, id, value);
        case zavodurez::EXT_DATA_VIDATA: return setAs<IDataVec>(d, id, value);
        case zavodurez::EXT_DATA_BSON: return setAs<bson::BSONObj>(d, id, value);
        case zavodurez::EXT_DATA_STRING_MAP: return setAs<StringMap>(d, id, value);
    }
    // Reached for a field kind that has no case above.
    return false;
}

// A missing key and a stored empty text both give ""; mapHas tells them apart.
std::string mapGet(const StringMap& m, const std::string& key) {
    auto it = m.find(key);
    return it == m.end() ? std::string() : it->second;
}
void mapSet(StringMap& m, const std::string& key, const std::string& value) { m[key] = value; }
bool mapHas(const StringMap& m, const std::string& key) { return m.count(key) != 0; }
int mapSize(const StringMap& m) { return static_cast<int>(m.size()); }

// An absent key reads as nil, which counts as not run. The registry belongs to the state, so a
// second state starts with no units marked.
bool hasRun(lua_State* L, char* key) {
    lua_pushlightuserdata(L, key);
    lua_rawget(L, LUA_REGISTRYINDEX);
    const bool done = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return done;
}

// Called after a unit's registrations, so a unit that throws midway is not marked as done.
void markRun(lua_State* L, char* key) {
    lua_pushlightuserdata(L, key);
    lua_pushboolean(L, 1);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

// luabind needs a base class registered before the classes derived from it. The parts run in
// ascending order for that reason, with classes of a record parent in the later ones.
void registerRecords(lua_State* L, detail::RecordFamily family) {
    detail::registerRecordsPart1(L, family);
    detail::registerRecordsPart2(L, family);
    detail::registerRecordsPart3(L, family);
    detail::registerRecordsPart4(L, family);
    detail::registerRecordsPart5(L, family);
    detail::registerRecordsPart6(L, family);
    detail::registerRecordsPart7(L, family);
    detail::registerRecordsPart8(L, family);
}

}  // namespace

// IData is bound without a constructor: scripts receive records or create concrete classes, but
// cannot make a bare IData. Its setData is the function above, which chooses the overload by field
// kind.
bool init_RecordBase(lua_State* L) {
    if (hasRun(L, &g_baseKey)) return true;
    using namespace luabind;
    module(L)[class_<FieldDes>("FieldDes")
                  .def_readonly("m_nId", &FieldDes::m_nId)
                  .def_readonly("m_nType", &FieldDes::m_nType)
                  .def_readonly("m_strName", &FieldDes::m_strName),
              class_<FieldDesMap>("FieldDesMap").def("get", &fieldOf).def("size", &fieldCount),
              class_<StructDes>("StructDes")
                  .def_readonly("m_nId", &StructDes::m_nId)
                  .def_readonly("m_nBaseId", &StructDes::m_nBaseId)
                  .def_readonly("m_strName", &StructDes::m_strName)
                  .def_readonly("m_fields", &StructDes::m_fields),
              class_<IData, boost::shared_ptr<IData> >("IData")
                  .def("getStructDes", &structDes)
                  .def("getBool", &IData::getBool)
                  .def("getInt", &IData::getInt)
                  .def("getLong", &IData::getLong)
                  .def("getDouble", &IData::getDouble)
                  .def("getString", &IData::getString)
                  .def("getIData", &IData::getIData)
                  .def("getVBool", &IData::getVBool)
                  .def("getVInt", &IData::getVInt)
                  .def("getVLong", &IData::getVLong)
                  .def("getVDouble", &IData::getVDouble)
                  .def("getVString", &IData::getVString)
                  .def("getVIData", &IData::getVIData)
                  .def("setData", &setData)
                  .def("getKey", &IData::getKey)
                  .def("toString", &IData::toString)
                  .def("toBson", &IData::toBson),
              listClass<IDataVec>("IDataVec")];
    markRun(L, &g_baseKey);
    return true;
}

bool init_Structs(lua_State* L) {
    if (hasRun(L, &g_structsKey)) return true;
    // The record classes name IData or another record as their base, so the base unit has to be in
    // place first.
    init_RecordBase(L);
    registerRecords(L, detail::RecordFamily::General);
    markRun(L, &g_structsKey);
    return true;
}

// On a fresh state this one call runs the base unit, the general records and then the credit ones;
// parts already registered are passed over by their flags.
bool init_CreditStructs(lua_State* L) {
    if (hasRun(L, &g_creditKey)) return true;
    init_Structs(L);  // the classes a credit record derives from
    registerRecords(L, detail::RecordFamily::Credit);
    markRun(L, &g_creditKey);
    return true;
}

// Lists of plain values for list fields. Their at() returns the element by value, which also turns
// the proxy of vector<bool> into an ordinary bool. Without a flag, a second call would register
// the classes again, so call it once per state.
bool init_ClientTraderCommon(lua_State* L) {
    luabind::module(L)[listClass<std::vector<bool> >("BoolVec"), listClass<std::vector<int> >("IntVec"),
                       listClass<std::vector<long long> >("LongVec"), listClass<std::vector<double> >("DoubleVec"),
                       listClass<std::vector<std::string> >("StringVec")];
    return true;
}

// The text map that EXT_DATA_STRING_MAP fields take. It keeps no flag either: one call per state.
bool init_ZAVodurezCommon(lua_State* L) {
    luabind::module(L)[luabind::class_<StringMap>("StringMap")
                           .def(luabind::constructor<>())
                           .def("get", &mapGet)
                           .def("set", &mapSet)
                           .def("has", &mapHas)
                           .def("size", &mapSize)];
    return true;
}

}  // namespace luakit
