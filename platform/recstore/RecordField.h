/*
 * Gives every kind of record member one uniform accessor. Overloaded free functions write, read,
 * compare, print and deepen a value according to its C++ type, and the list templates apply the
 * matching element function to each entry. MemberFieldBase turns a call on a whole record into one
 * of these functions by way of a pointer to member, and MemberField adds typed access for nested
 * records and lists of them. newStructDes and deepCopy work one level up, on a class's
 * description, whose accessors are applied field by field. Nested records go through IData
 * pointers, so a member's own class is checked again whenever a record is stored.
 */
#pragma once
// Per-type behaviour of record members and the accessor template that the record macros
// instantiate once per member (see recstore/Record.h). Stateless; thread-neutral.
#include <cmath>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include <boost/pointer_cast.hpp>
#include <boost/shared_ptr.hpp>

#include "recstore/FieldAccessor.h"
#include "recstore/IData.h"
#include "recstore/RecordConstants.h"

namespace zavodurez {

typedef std::map<std::string, std::string> StringMap;

namespace recfield {

// Default of a member: the kind's unset marker, or the value the declaration gives.
template <class T>
T initial() {
    return T();
}
template <class T, class V>
T initial(const V& v) {
    return T(v);
}
// A full specialisation is an ordinary function, not a template, so it needs inline to be defined
// in a header that several sources include.
template <>
inline int initial<int>() {
    return INVALID_INT;
}
template <>
inline long long initial<long long>() {
    return INVALID_LONG;
}
template <>
inline double initial<double>() {
    return INVALID_DOUBLE;
}
// A bool has no spare value to mark it as unset, so an unset flag cannot be told from false.
template <>
inline bool initial<bool>() {
    return false;
}

// Left undefined on purpose of the lookup: a member whose type has no specialisation here fails to
// compile in MemberFieldBase::type().
template <class T>
struct Kind;
template <> struct Kind<bool> { static const EXT_DATA_TYPE value = EXT_DATA_BOOL; };
template <> struct Kind<int> { static const EXT_DATA_TYPE value = EXT_DATA_INT; };
template <> struct Kind<long long> { static const EXT_DATA_TYPE value = EXT_DATA_LONG; };
template <> struct Kind<double> { static const EXT_DATA_TYPE value = EXT_DATA_DOUBLE; };
template <> struct Kind<std::string> { static const EXT_DATA_TYPE value = EXT_DATA_STRING; };
template <> struct Kind<std::vector<bool>> { static const EXT_DATA_TYPE value = EXT_DATA_VBOOL; };
template <> struct Kind<std::vector<int>> { static const EXT_DATA_TYPE value = EXT_DATA_VINT; };
template <> struct Kind<std::vector<long long>> { static const EXT_DATA_TYPE value = EXT_DATA_VLONG; };
template <> struct Kind<std::vector<double>> { static const EXT_DATA_TYPE value = EXT_DATA_VDOUBLE; };
template <> struct Kind<std::vector<std::string>> { static const EXT_DATA_TYPE value = EXT_DATA_VSTRING; };
template <> struct Kind<bson::BSONObj> { static const EXT_DATA_TYPE value = EXT_DATA_BSON; };
template <> struct Kind<StringMap> { static const EXT_DATA_TYPE value = EXT_DATA_STRING_MAP; };
// Every record class maps to the same kind; which class a member holds is told by recordDes() of
// its accessor.
template <class R> struct Kind<boost::shared_ptr<R>> { static const EXT_DATA_TYPE value = EXT_DATA_IDATA; };
template <class R> struct Kind<std::vector<boost::shared_ptr<R>>> { static const EXT_DATA_TYPE value = EXT_DATA_VIDATA; };

// --- BSON writing ---
inline void put(bson::BSONObjBuilder& b, const std::string& n, bool v) { b.appendBool(n, v); }
inline void put(bson::BSONObjBuilder& b, const std::string& n, int v) { b.append(n, v); }
inline void put(bson::BSONObjBuilder& b, const std::string& n, long long v) { b.append(n, v); }
inline void put(bson::BSONObjBuilder& b, const std::string& n, double v) { b.append(n, v); }
inline void put(bson::BSONObjBuilder& b, const std::string& n, const std::string& v) { b.append(n, v); }
inline void put(bson::BSONObjBuilder& b, const std::string& n, const bson::BSONObj& v) { b.append(n, v); }
void put(bson::BSONObjBuilder& b, const std::string& n, const StringMap& v);
void putRecord(bson::BSONObjBuilder& b, const std::string& n, const IData* rec);
template <class R>
void put(bson::BSONObjBuilder& b, const std::string& n, const boost::shared_ptr<R>& v) {
    putRecord(b, n, v.get());
}
inline void putElement(bson::BSONArrayBuilder& a, bool v) { a.append(v); }
inline void putElement(bson::BSONArrayBuilder& a, int v) { a.append(v); }
inline void putElement(bson::BSONArrayBuilder& a, long long v) { a.append(v); }
inline void putElement(bson::BSONArrayBuilder& a, double v) { a.append(v); }
inline void putElement(bson::BSONArrayBuilder& a, const std::string& v) { a.append(v); }
void putRecordElement(bson::BSONArrayBuilder& a, const IData* rec);
template <class R>
void putElement(bson::BSONArrayBuilder& a, const boost::shared_ptr<R>& v) {
    putRecordElement(a, v.get());
}

// The element overloads must stay declared above this template. For plain types such as int or
// double, argument-dependent lookup does not search recfield, so an overload added further down
// would not be found.
template <class T>
void put(bson::BSONObjBuilder& b, const std::string& n, const std::vector<T>& v) {
    bson::BSONArrayBuilder arr(b.subarrayStart(n));
    for (size_t i = 0; i < v.size(); ++i) {
        // The copy into a T matters for std::vector<bool>, whose operator[] gives a proxy object
        // and not a bool; putElement then sees the exact element type.
        T x = v[i];
        putElement(arr, x);
    }
    // The array is built inside the buffer of `b`, so it has to be closed before anything else is
    // appended to `b`.
    arr.done();
}

// --- BSON reading: false for an element of the wrong kind, `out` then unspecified ---
bool get(const bson::BSONElement& e, bool& out);
bool get(const bson::BSONElement& e, int& out);
bool get(const bson::BSONElement& e, long long& out);
bool get(const bson::BSONElement& e, double& out);
bool get(const bson::BSONElement& e, std::string& out);
bool get(const bson::BSONElement& e, bson::BSONObj& out);
bool get(const bson::BSONElement& e, StringMap& out);
// A record element: a sub-document (with or without a type element) or null. `fallback`
// describes the member's class, used for a sub-document that names no type.
bool getRecord(const bson::BSONElement& e, const StructDes& fallback, IDataPtr& out);
template <class R>
bool get(const bson::BSONElement& e, boost::shared_ptr<R>& out) {
    IDataPtr rec;
    if (!getRecord(e, R::staticStructDes(), rec)) return false;
    boost::shared_ptr<R> typed = boost::dynamic_pointer_cast<R>(rec);
    // A null element gives a null `rec`, which passes and clears `out`. Only a record that exists
    // but is not an R is refused.
    if (rec && !typed) return false;
    out = typed;
    return true;
}
template <class T>
bool get(const bson::BSONElement& e, std::vector<T>& out) {
    // Unlike a single record, a list does not accept null: anything but an array is refused.
    if (e.type() != bson::Array) return false;
    std::vector<T> items;
    bson::BSONObjIterator it(e.embeddedObject());
    while (it.more()) {
        T x;
        // One bad element refuses the whole list. Items are gathered aside and swapped in at the
        // end, so `out` keeps its old content on failure and is replaced, not extended, on
        // success.
        if (!get(it.next(), x)) return false;
        items.push_back(x);
    }
    out.swap(items);
    return true;
}

// --- equality (exact; NaN equals NaN so a record always equals its copy) ---
template <class T>
bool same(const T& a, const T& b) {
    return a == b;
}
// Without this overload the generic == would make a record holding NaN differ from its own copy.
// There is no tolerance: 0.1 + 0.2 and 0.3 are different values here.
inline bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }
// Compares the raw bytes, so the same fields in another order, or a number stored as another BSON
// type, count as different.
inline bool same(const bson::BSONObj& a, const bson::BSONObj& b) { return a.binaryEqual(b); }
bool sameRecord(const IData* a, const IData* b);
template <class R>
bool same(const boost::shared_ptr<R>& a, const boost::shared_ptr<R>& b) {
    return sameRecord(a.get(), b.get());
}
// Order counts: {1,2} and {2,1} differ. Elements go back through same(), so doubles and nested
// records in a list follow the same rules as single members.
template <class T>
bool same(const std::vector<T>& a, const std::vector<T>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!same(T(a[i]), T(b[i]))) return false;
    return true;
}

// --- text ---
inline void print(std::ostream& os, bool v) { os << (v ? "true" : "false"); }
inline void print(std::ostream& os, int v) { os << v; }
inline void print(std::ostream& os, long long v) { os << v; }
void print(std::ostream& os, double v);
inline void print(std::ostream& os, const std::string& v) { os << v; }
inline void print(std::ostream& os, const bson::BSONObj& v) { os << v.toString(); }
void print(std::ostream& os, const StringMap& v);
void printRecord(std::ostream& os, const IData* rec);
template <class R>
void print(std::ostream& os, const boost::shared_ptr<R>& v) {
    printRecord(os, v.get());
}
// Entries are joined without quoting or escaping: {1,2,3} prints as [1,2,3], an empty list as [],
// and the one string "a,b" as [a,b], just like two strings. The text is for reading and cannot be
// parsed back.
template <class T>
void print(std::ostream& os, const std::vector<T>& v) {
    os << "[";
    for (size_t i = 0; i < v.size(); ++i) {
        if (i) os << ",";
        print(os, T(v[i]));
    }
    os << "]";
}

// --- deep copy of nested records ---
template <class T>
void deepen(T&) {}
template <class R>
void deepen(boost::shared_ptr<R>& v) {
    // The cast is unchecked, so copy() must return an object of class R or one derived from it. A
    // null pointer stays null.
    if (v) v = boost::static_pointer_cast<R>(v->copy());
}
template <class R>
void deepen(std::vector<boost::shared_ptr<R>>& v) {
    for (size_t i = 0; i < v.size(); ++i) deepen(v[i]);
}

// Accessor of member `T C::*`: what every member kind shares.
template <class C, class T>
class MemberFieldBase : public FieldAccessor {
public:
    explicit MemberFieldBase(T C::*member) : m_member(member) {}
    EXT_DATA_TYPE type() const override { return Kind<T>::value; }
    // The caller gets an untyped pointer into the record itself and must cast it to the C++ type
    // that belongs to type(). It is good only as long as the record lives.
    void* address(IData& d) const override { return &ref(d); }
    void append(bson::BSONObjBuilder& b, const std::string& name, const IData& d) const override {
        put(b, name, cref(d));
    }
    bool read(const bson::BSONElement& e, IData& d) const override {
        // Decoding goes into a local value because get() may leave its output half set. The record
        // is written only after success, so a refused element leaves the member as it was.
        T v = cref(d);
        if (!get(e, v)) return false;
        ref(d) = v;
        return true;
    }
    bool equal(const IData& a, const IData& b) const override { return same(cref(a), cref(b)); }
    // Qualified because the member function of the same name hides the free overloads inside this
    // class; deepen below needs it for the same reason.
    void print(std::ostream& os, const IData& d) const override { recfield::print(os, cref(d)); }
    void deepen(IData& d) const override { recfield::deepen(ref(d)); }

protected:
    // Unchecked cast: `d` must really be a C or derive from it. Accessors inherited from a
    // parent's description meet this, since a child record is also a parent record.
    T& ref(IData& d) const { return static_cast<C&>(d).*m_member; }
    const T& cref(const IData& d) const { return static_cast<const C&>(d).*m_member; }

private:
    T C::*m_member;
};

// Plain kinds add nothing, so for them the record functions stay as FieldAccessor defines them;
// the two specialisations below override them.
template <class C, class T>
class MemberField : public MemberFieldBase<C, T> {
public:
    using MemberFieldBase<C, T>::MemberFieldBase;
};

// Record member: set only from a record of class R (or null).
template <class C, class R>
class MemberField<C, boost::shared_ptr<R>> : public MemberFieldBase<C, boost::shared_ptr<R>> {
    typedef MemberFieldBase<C, boost::shared_ptr<R>> Base;

public:
    using Base::Base;
    const StructDes* recordDes() const override { return &R::staticStructDes(); }
    // Hands out the member's own record, not a copy: a change made through the result shows in
    // `d`.
    IDataPtr getRecord(const IData& d) const override { return this->cref(d); }
    bool setRecord(IData& d, const IDataPtr& v) const override {
        boost::shared_ptr<R> typed = boost::dynamic_pointer_cast<R>(v);
        if (v && !typed) return false;
        this->ref(d) = typed;
        return true;
    }
};

// Record list member: set only from records of class R (or null entries).
template <class C, class R>
class MemberField<C, std::vector<boost::shared_ptr<R>>>
    : public MemberFieldBase<C, std::vector<boost::shared_ptr<R>>> {
    typedef MemberFieldBase<C, std::vector<boost::shared_ptr<R>>> Base;

public:
    using Base::Base;
    const StructDes* recordDes() const override { return &R::staticStructDes(); }
    IDataVec getRecords(const IData& d) const override {
        // The vector is new but its entries point at the records held by `d`. cref returns a
        // reference, so both iterators come from the same list.
        return IDataVec(this->cref(d).begin(), this->cref(d).end());
    }
    bool setRecords(IData& d, const IDataVec& v) const override {
        std::vector<boost::shared_ptr<R>> typed;
        for (size_t i = 0; i < v.size(); ++i) {
            boost::shared_ptr<R> r = boost::dynamic_pointer_cast<R>(v[i]);
            // All or nothing: a record of another class at any position returns false before the
            // swap, and the member keeps its old list.
            if (v[i] && !r) return false;
            typed.push_back(r);
        }
        this->ref(d).swap(typed);
        return true;
    }
};

template <class C>
IDataPtr createRecord() {
    return IDataPtr(new C());
}

// Member-wise copy, then nested records replaced by their own copies.
template <class C>
IDataPtr deepCopy(const C& src) {
    boost::shared_ptr<C> p(new C(src));
    const StructDes& des = src.getStructDes();
    // After the copy constructor, *p still points at the nested records of `src`; deepen swaps
    // each pointer in *p for a copy and leaves `src` alone. The accessors cast *p unchecked, so
    // the description must be that of C or of a parent.
    for (const FieldDes* f : des.m_ordered) f->m_accessor->deepen(*p);
    return p;
}

// Description of class C: the parent's fields first (same ids), then C's own fields.
template <class C>
StructDes* newStructDes(const char* name, int ownId, int baseId) {
    // The caller receives the only pointer to the description. With ownId 7 and baseId -1 its
    // typeId() is 7; with baseId 3 it is 3.
    StructDes* d = new StructDes();
    d->m_nId = ownId;
    d->m_nBaseId = baseId;
    d->m_strName = name;
    d->m_create = &createRecord<C>;
    typedef typename C::ZwParent P;
    // inherit() overwrites the field tables, so it has to run before C's own fields are added.
    // Asking the parent for its description builds that one first if needed. For a direct child of
    // IData the call is not compiled at all.
    if constexpr (!std::is_same<P, IData>::value) d->inherit(P::staticStructDes());
    return d;
}

}  // namespace recfield
}  // namespace zavodurez
