/*
 * Implements the behaviour records share, driven by the class description that getStructDes
 * returns. Printing, BSON writing and comparison walk the description's ordered fields, while
 * typed access and BSON reading look a field up by id or by name. Each path then reaches the
 * member through the field's accessor, either by its raw address or by the accessor's own
 * operations. None of these methods takes the record's mutex; a caller that shares a record holds
 * IData::Lock around the whole sequence of calls.
 */
#include "recstore/IData.h"

#include <cstring>
#include <exception>
#include <sstream>

#include "recstore/RecordField.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

// Keeps its own reference to the record, so the mutex cannot be destroyed while it is held, even
// if the caller resets its pointer. The mutex is recursive, so one thread may nest locks on the
// same record.
IData::Lock::Lock(const IDataPtr& data) : m_data(data) {
    if (m_data) m_data->m_mutex.lock();
}

// The body runs before m_data is destroyed, so the mutex is unlocked before a possibly last
// reference goes.
IData::Lock::~Lock() {
    if (m_data) m_data->m_mutex.unlock();
}

IData::~IData() {}

namespace {
// Serves the warning about a refused field; a kind without a case here, such as a date, reads
// "other".
const char* bsonKindName(int type) {
    switch (type) {
    case bson::NumberDouble: return "double";
    case bson::String: return "string";
    case bson::Object: return "object";
    case bson::Array: return "array";
    case bson::Bool: return "bool";
    case bson::jstNULL: return "null";
    case bson::NumberInt: return "int";
    case bson::NumberLong: return "long";
    default: return "other";
    }
}
}  // namespace

// Both text forms come from here and differ only in the mask. A class Quote with fields a=1 and
// secret b gives "Quote[ a=1, b=*** ]"; a secret value never reaches its accessor's print when
// masked.
void IData::writeFields(std::ostream& os, bool maskSecrets) const {
    const StructDes& des = getStructDes();
    os << des.m_strName << "[ ";
    for (size_t i = 0; i < des.m_ordered.size(); ++i) {
        const FieldDes& f = *des.m_ordered[i];
        if (i) os << ", ";
        os << f.name() << "=";
        if (maskSecrets && f.m_bSecret)
            os << "***";
        else
            f.m_accessor->print(os, *this);
    }
    os << " ]";
}

void IData::toStream(std::ostream& os) const { writeFields(os, false); }

void IData::toLogStream(std::ostream& os) const { writeFields(os, true); }

std::string IData::toString() const {
    std::ostringstream os;
    // Uses the log form, so the text is masked; the full values come only from toStream.
    toLogStream(os);
    return os.str();
}

namespace {

// An element's kind and name written in one piece, with room for `valueBytes` after them; the
// value's place is returned. The names written here are the record library's member names,
// which hold no NUL: the library's search of every name for one is spared (it is a tenth of
// a big save). The bytes are those the library writes.
char* elementStart(bson::BufBuilder& bb, bson::BSONType kind, const std::string& name, int valueBytes) {
    // The extra byte is the NUL that ends a BSON element name.
    const int nameBytes = static_cast<int>(name.size()) + 1;
    // One grow covers kind, name and value: for "price" with a double that is 1 + 6 + 8 = 15
    // bytes, the value starting at offset 7. A later grow may move the buffer, so the returned
    // place must be filled before the next element is started.
    char* p = bb.grow(1 + nameBytes + valueBytes);
    *p = static_cast<char>(kind);
    std::memcpy(p + 1, name.c_str(), static_cast<size_t>(nameBytes));
    return p + 1 + nameBytes;
}

// T must have the width the BSON kind prescribes, 4 bytes for NumberInt and 8 for NumberLong and
// NumberDouble, since sizeof(T) sets the space reserved. BSON stores numbers in little-endian
// order.
template <class T>
void appendNumber(bson::BufBuilder& bb, bson::BSONType kind, const std::string& name, T value) {
    bson::DataView(elementStart(bb, kind, name, sizeof(T))).writeLE(value);
}

// Writes a member of a scalar or text kind; false for the other kinds, which their accessor writes.
bool appendScalar(bson::BufBuilder& bb, const FieldDes& f, const IData& d) {
    // The address carries no type, so each cast below relies on m_nType matching the member's real
    // type.
    const void* v = f.m_accessor->address(const_cast<IData&>(d));
    switch (f.m_nType) {
    case EXT_DATA_BOOL:
        *elementStart(bb, bson::Bool, f.name(), 1) = *static_cast<const bool*>(v) ? 1 : 0;
        return true;
    case EXT_DATA_INT: appendNumber(bb, bson::NumberInt, f.name(), *static_cast<const int*>(v)); return true;
    case EXT_DATA_LONG: appendNumber(bb, bson::NumberLong, f.name(), *static_cast<const long long*>(v)); return true;
    case EXT_DATA_DOUBLE: appendNumber(bb, bson::NumberDouble, f.name(), *static_cast<const double*>(v)); return true;
    case EXT_DATA_STRING: {
        const std::string& text = *static_cast<const std::string*>(v);
        // The BSON length prefix counts the closing NUL but not its own 4 bytes: "abc" has size 4
        // and takes 8 bytes of value. Because size() is used, a NUL inside the text is kept.
        const int size = static_cast<int>(text.size()) + 1;
        char* p = elementStart(bb, bson::String, f.name(), 4 + size);
        bson::DataView(p).writeLE(size);
        std::memcpy(p + 4, text.c_str(), static_cast<size_t>(size));
        return true;
    }
    default: return false;
    }
}

// Built once, so writing a type element does not construct a string each time.
const std::string& typeFieldName() {
    static const std::string name(BSON_TYPE_FIELD);
    return name;
}

}  // namespace

// Direct writes and accessor writes go to the same builder's buffer, so the elements stay in the
// description's order whichever way each is written.
void IData::appendElementsWithNoTypeIdWithBson(bson::BSONObjBuilder& b) const {
    const StructDes& des = getStructDes();
    bson::BufBuilder& bb = b.bb();
    for (const FieldDes* f : des.m_ordered)
        if (!appendScalar(bb, *f, *this)) f->m_accessor->append(b, f->name(), *this);
}

// The type element goes in ahead of the fields, and the virtual call lets a class replace how its
// fields are written.
void IData::appendElements(bson::BSONObjBuilder& b) const {
    appendNumber(b.bb(), bson::NumberInt, typeFieldName(), getTypeId());
    appendElementsWithNoTypeIdWithBson(b);
}

bson::BSONObj IData::toBsonWithBson() const {
    bson::BSONObjBuilder b;
    appendElements(b);
    return b.obj();
}

// Goes through the document's elements, not the class's fields, so a field the document lacks
// keeps its value and does not make the result false. If a name occurs twice, the last readable
// element wins.
bool IData::bsonValueFromObj(const bson::BSONObj& obj) {
    const StructDes& des = getStructDes();
    bool allRead = true;
    try {
        bson::BSONObjIterator it(obj);
        while (it.more()) {
            bson::BSONElement e = it.next();
            const FieldDes* f = des.findField(e.fieldName());
            if (!f) continue;
            if (!f->m_accessor->read(e, *this)) {
                allRead = false;
                YV_LOG_WARN(boost::format("[IData::bsonValueFromObj] %1%: field %2% (BSON type %3%) "
                                          "is no %4%; value kept") %
                            des.m_strName % f->name() % bsonKindName(e.type()) % extDataTypeName(f->m_nType));
            }
        }
    } catch (const std::exception& ex) {
        // Nothing is rolled back: fields read before the exception keep their new values, so false
        // can mean a partly filled record.
        YV_LOG_WARN(boost::format("[IData::bsonValueFromObj] %1%: unreadable document: %2%") % des.m_strName %
                    ex.what());
        return false;
    }
    return allRead;
}

// Measures from the IData part of the object to the member, in bytes; the result is meaningful for
// this class's layout only.
int IData::getOffset(int fieldId) const {
    const FieldDes* f = getStructDes().findField(fieldId);
    if (!f) return -1;
    return static_cast<int>(static_cast<const char*>(f->m_accessor->address(*this)) -
                            reinterpret_cast<const char*>(this));
}

bool IData::isEqual(const IData& other) const {
    const StructDes& des = getStructDes();
    // Descriptions are compared by address, so two records match only if they share the one
    // description object. This also has to come first, because the accessors below are applied to
    // both records as the same class.
    if (&des != &other.getStructDes()) return false;
    for (const FieldDes* f : des.m_ordered)
        if (!f->m_accessor->equal(*this, other)) return false;
    return true;
}

std::string IData::getKey() const { return ""; }

// The kind check is what makes the cast valid, so type must be the kind that stands for T. Nothing
// is converted: asking for an int field as long long fails, and out is left untouched.
template <class T>
bool IData::readField(int fieldId, EXT_DATA_TYPE type, T& out) const {
    const FieldDes* f = getStructDes().findField(fieldId);
    if (!f || f->m_nType != type) return false;
    out = *static_cast<const T*>(f->m_accessor->address(*this));
    return true;
}

// The same check guards writing: an int passed to a double field is refused, not widened.
template <class T>
bool IData::writeField(int fieldId, EXT_DATA_TYPE type, const T& value) {
    const FieldDes* f = getStructDes().findField(fieldId);
    if (!f || f->m_nType != type) return false;
    *static_cast<T*>(f->m_accessor->address(*this)) = value;
    return true;
}

#define ZW_PLAIN_ACCESS(T, KIND)                                                              \
    bool IData::getData(int fieldId, T& out) const { return readField(fieldId, KIND, out); } \
    bool IData::setData(int fieldId, const T& value) { return writeField(fieldId, KIND, value); }

ZW_PLAIN_ACCESS(std::string, EXT_DATA_STRING)
ZW_PLAIN_ACCESS(std::vector<bool>, EXT_DATA_VBOOL)
ZW_PLAIN_ACCESS(std::vector<int>, EXT_DATA_VINT)
ZW_PLAIN_ACCESS(std::vector<long long>, EXT_DATA_VLONG)
ZW_PLAIN_ACCESS(std::vector<double>, EXT_DATA_VDOUBLE)
ZW_PLAIN_ACCESS(std::vector<std::string>, EXT_DATA_VSTRING)
ZW_PLAIN_ACCESS(StringMap, EXT_DATA_STRING_MAP)
#undef ZW_PLAIN_ACCESS

#define ZW_SCALAR_ACCESS(T, KIND)                                                             \
    bool IData::getData(int fieldId, T& out) const { return readField(fieldId, KIND, out); } \
    bool IData::setData(int fieldId, T value) { return writeField(fieldId, KIND, value); }

ZW_SCALAR_ACCESS(bool, EXT_DATA_BOOL)
ZW_SCALAR_ACCESS(int, EXT_DATA_INT)
ZW_SCALAR_ACCESS(long long, EXT_DATA_LONG)
ZW_SCALAR_ACCESS(double, EXT_DATA_DOUBLE)
#undef ZW_SCALAR_ACCESS

bool IData::getData(int fieldId, bson::BSONObj& out) const {
    if (!readField(fieldId, EXT_DATA_BSON, out)) return false;
    // A BSONObj may merely point into a buffer held elsewhere; getOwned gives the caller one that
    // stays valid by itself.
    out = out.getOwned();
    return true;
}

// Stores an owned document, so the record does not depend on the caller's buffer living on.
bool IData::setData(int fieldId, const bson::BSONObj& value) {
    return writeField(fieldId, EXT_DATA_BSON, value.getOwned());
}

// Record kinds go through getRecord instead of a cast of the address. True says that the field
// exists and has this kind; the pointer may still be empty.
bool IData::getData(int fieldId, IDataPtr& out) const {
    const FieldDes* f = getStructDes().findField(fieldId);
    if (!f || f->m_nType != EXT_DATA_IDATA) return false;
    out = f->m_accessor->getRecord(*this);
    return true;
}

bool IData::setData(int fieldId, const IDataPtr& value) {
    const FieldDes* f = getStructDes().findField(fieldId);
    // The id and kind are checked before setRecord, which has the last word and may refuse a
    // record of another class.
    return f && f->m_nType == EXT_DATA_IDATA && f->m_accessor->setRecord(*this, value);
}

bool IData::getData(int fieldId, IDataVec& out) const {
    const FieldDes* f = getStructDes().findField(fieldId);
    if (!f || f->m_nType != EXT_DATA_VIDATA) return false;
    out = f->m_accessor->getRecords(*this);
    return true;
}

bool IData::setData(int fieldId, const IDataVec& value) {
    const FieldDes* f = getStructDes().findField(fieldId);
    return f && f->m_nType == EXT_DATA_VIDATA && f->m_accessor->setRecords(*this, value);
}

// Typed getters: the kind's unset marker when the field cannot be read.
#define ZW_GETTER(T, name, unset)         \
    T IData::name(int fieldId) const {    \
        T v = unset;                      \
        if (getData(fieldId, v)) return v; \
        return unset;                     \
    }

// The type of v picks the getData overload. A field that holds the marker looks like a failed
// read: getBool gives false for both, and only getData tells them apart.
ZW_GETTER(bool, getBool, false)
ZW_GETTER(int, getInt, INVALID_INT)
ZW_GETTER(long long, getLong, INVALID_LONG)
ZW_GETTER(double, getDouble, INVALID_DOUBLE)
ZW_GETTER(std::string, getString, std::string())
ZW_GETTER(IDataPtr, getIData, IDataPtr())
ZW_GETTER(std::vector<bool>, getVBool, std::vector<bool>())
ZW_GETTER(std::vector<int>, getVInt, std::vector<int>())
ZW_GETTER(std::vector<long long>, getVLong, std::vector<long long>())
ZW_GETTER(std::vector<double>, getVDouble, std::vector<double>())
ZW_GETTER(std::vector<std::string>, getVString, std::vector<std::string>())
ZW_GETTER(IDataVec, getVIData, IDataVec())
#undef ZW_GETTER

}  // namespace zavodurez
