/*
 * Lets scripts read BSON documents by field name and build new ones, through small free functions
 * and a builder wrapper bound in init_Bson. Documents made from a parent document, a builder or a
 * parser are turned into owned copies before they reach Lua, because the garbage collector frees
 * objects in no order that a borrowed buffer could rely on.
 */
#include "luakit/LuaBson.h"

#include <string>

#include <luabind/return_reference_to_policy.hpp>

#include "toolbox/Bson.h"

namespace luakit {

namespace {

// Readers of one field; a missing field or one of another kind gives the kind's empty value.
std::string getString(const bson::BSONObj& o, const std::string& name) {
    // The type is tested before the value is taken, so a number under this name reads as "" and is
    // not converted to text.
    bson::BSONElement e = o.getField(name);
    return e.type() == bson::String ? e.String() : std::string();
}
double getDouble(const bson::BSONObj& o, const std::string& name) {
    // Any numeric kind is accepted and converted: a field stored as the integer 3 reads as 3.0.
    // The integer readers below work the same way.
    bson::BSONElement e = o.getField(name);
    return e.isNumber() ? e.numberDouble() : 0.0;
}
int getInt(const bson::BSONObj& o, const std::string& name) {
    bson::BSONElement e = o.getField(name);
    return e.isNumber() ? e.numberInt() : 0;
}
long long getLong(const bson::BSONObj& o, const std::string& name) {
    bson::BSONElement e = o.getField(name);
    return e.isNumber() ? e.numberLong() : 0;
}
bool getBool(const bson::BSONObj& o, const std::string& name) {
    bson::BSONElement e = o.getField(name);
    // Numbers do not count as booleans here: a field holding 1 reads as false.
    return e.type() == bson::Bool ? e.Bool() : false;
}
bson::BSONObj getObject(const bson::BSONObj& o, const std::string& name) {
    bson::BSONElement e = o.getField(name);
    // The nested document lies inside the parent's bytes. getOwned gives it a buffer of its own,
    // so a script may keep it after the parent is collected.
    return e.isABSONObj() ? e.Obj().getOwned() : bson::BSONObj();
}
bool hasField(const bson::BSONObj& o, const std::string& name) { return o.hasField(name); }
bool isEmpty(const bson::BSONObj& o) { return o.isEmpty(); }
int nFields(const bson::BSONObj& o) { return o.nFields(); }
std::string toJson(const bson::BSONObj& o) { return o.jsonString(); }

// A script's text that is not JSON is a Lua error with the parser's message.
bson::BSONObj fromJson(const std::string& text) { return bson::fromjson(text).getOwned(); }

// One method per kind, because a Lua number does not say which BSON kind is wanted: appendInt,
// appendLong and appendDouble let the script choose. Appending does not look for an earlier field
// of the same name, so a repeated name is stored twice.
class Builder {
public:
    Builder& appendString(const std::string& name, const std::string& v) { m_b.append(name, v); return *this; }
    Builder& appendDouble(const std::string& name, double v) { m_b.append(name, v); return *this; }
    Builder& appendInt(const std::string& name, int v) { m_b.append(name, v); return *this; }
    Builder& appendLong(const std::string& name, long long v) { m_b.append(name, v); return *this; }
    Builder& appendBool(const std::string& name, bool v) { m_b.appendBool(name, v); return *this; }
    Builder& appendObject(const std::string& name, const bson::BSONObj& v) { m_b.append(name, v); return *this; }
    // asTempObj closes the document but leaves the builder open, and the copy detaches the result.
    // A script can call obj(), append more and call obj() again: the first document stays as it
    // was, the second holds the old and new fields.
    bson::BSONObj obj() { return m_b.asTempObj().getOwned(); }

private:
    bson::BSONObjBuilder m_b;
};

}  // namespace

// The return_reference_to(_1) policy hands the script the same builder it called, so appends can
// be chained without copying the builder. The reader functions take the document first, which lets
// luabind bind them as methods.
bool init_Bson(lua_State* L) {
    using namespace luabind;
    module(L)[class_<bson::BSONObj>("BSONObj")
                  .def(constructor<>())
                  .def("isEmpty", &isEmpty)
                  .def("nFields", &nFields)
                  .def("hasField", &hasField)
                  .def("getString", &getString)
                  .def("getDouble", &getDouble)
                  .def("getInt", &getInt)
                  .def("getLong", &getLong)
                  .def("getBool", &getBool)
                  .def("getObject", &getObject)
                  .def("toString", &toJson),
              class_<Builder>("BSONObjBuilder")
                  .def(constructor<>())
                  .def("appendString", &Builder::appendString, return_reference_to(_1))
                  .def("appendDouble", &Builder::appendDouble, return_reference_to(_1))
                  .def("appendInt", &Builder::appendInt, return_reference_to(_1))
                  .def("appendLong", &Builder::appendLong, return_reference_to(_1))
                  .def("appendBool", &Builder::appendBool, return_reference_to(_1))
                  .def("appendObject", &Builder::appendObject, return_reference_to(_1))
                  .def("obj", &Builder::obj),
              def("bsonFromJson", &fromJson)];
    return true;
}

}  // namespace luakit
