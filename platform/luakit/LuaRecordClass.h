#pragma once
// How one record class becomes a Lua class: its name, a constructor, every member of its member
// table as a read-write property, and the list of its shared records as "<Class>Vec". Used by
// the generated units of LuaRecords.cpp, one ZW_LUA_RECORD line per record class.
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "luakit/LuaHeaders.h"
#include "recstore/IData.h"
#include "recstore/RecordFamily.h"

namespace luakit {

// The text of an index at or past the end of a bound list.
extern const char* const kSubscriptError;

template <class V>
typename V::value_type vecAt(const V& v, int index) {
    if (index < 0 || static_cast<size_t>(index) >= v.size()) throw std::out_of_range(kSubscriptError);
    return v[static_cast<size_t>(index)];
}
template <class V>
void vecPushBack(V& v, const typename V::value_type& value) {
    v.push_back(value);
}
template <class V>
int vecSize(const V& v) {
    return static_cast<int>(v.size());
}

// A list class with its no-argument constructor, at (0-based), push_back and size. The name
// stays referenced by the binder: a string literal.
template <class V>
luabind::class_<V> listClass(const char* name) {
    return luabind::class_<V>(name)
        .def(luabind::constructor<>())
        .def("at", &vecAt<V>)
        .def("push_back", &vecPushBack<V>)
        .def("size", &vecSize<V>);
}

namespace detail {

// The two shares of the record classes: a credit account's own records (ZW_CREDIT_RECORD) and
// every other one. The others go first: a credit class may derive from one of them.
enum class RecordFamily { General, Credit };
template <class T>
constexpr RecordFamily familyOf() {
    return ::zavodurez::IsCreditRecord<T>::value ? RecordFamily::Credit : RecordFamily::General;
}

// A member as a read-write property. A record held by a member (shared) is read as a copy of the
// pointer: the binder's reference to the member would hand its holder over to Lua and leave
// the record's member empty.
template <class P, P member>
struct MemberProperty;
template <class C, class M, M C::*member>
struct MemberProperty<M C::*, member> {
    template <class Class>
    static void bind(Class& c, const char* name) {
        c.def_readwrite(name, member);
    }
};
template <class C, class T, boost::shared_ptr<T> C::*member>
struct MemberProperty<boost::shared_ptr<T> C::*, member> {
    static boost::shared_ptr<T> get(const C& self) { return self.*member; }
    static void set(C& self, const boost::shared_ptr<T>& value) { self.*member = value; }
    template <class Class>
    static void bind(Class& c, const char* name) {
        c.property(name, &get, &set);
    }
};

// Names stay referenced by the binder: string literals only. Only a record of `family`.
template <class T, class Parent, class Members>
void registerRecord(lua_State* L, RecordFamily family, const char* name, const char* listName, Members members) {
    static_assert(familyOf<Parent>() == RecordFamily::General || familyOf<T>() == RecordFamily::Credit,
                  "a class derived from a credit record is one");
    if (familyOf<T>() != family) return;
    luabind::class_<T, luabind::bases<Parent>, boost::shared_ptr<T> > c(name);
    c.def(luabind::constructor<>());
    members(c);
    luabind::module(L)[c];
    luabind::module(L)[listClass<std::vector<boost::shared_ptr<T> > >(listName)];
}

}  // namespace detail
}  // namespace luakit

#define ZW_LUA_PROPERTY_(type, member, ...) \
    ::luakit::detail::MemberProperty<decltype(&ZwLuaSelf::member), &ZwLuaSelf::member>::bind(c, #member);
#define ZW_LUA_RECORD(Class, Parent)                                                            \
    ::luakit::detail::registerRecord< ::zavodurez::Class, ::zavodurez::Parent>(                 \
        L, family, #Class, #Class "Vec", [](luabind::class_< ::zavodurez::Class, luabind::bases< ::zavodurez::Parent>, \
                                      boost::shared_ptr< ::zavodurez::Class> >& c) {            \
            typedef ::zavodurez::Class ZwLuaSelf;                                               \
            (void)sizeof(ZwLuaSelf*);                                                           \
            ZW_##Class##_FIELDS(ZW_LUA_PROPERTY_)                                               \
        });
