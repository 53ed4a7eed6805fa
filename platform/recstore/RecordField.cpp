/*
 * Moves single member values between records and BSON, and writes them as log text. The get
 * overloads check the element's kind first and report a mismatch by returning false. Nested
 * records recurse: writing calls the record's own appendElements, reading goes through TypeManager
 * or a fallback class. A SharedRecordEncoding on the stack lets a record that is written several
 * times on one thread be encoded once and copied afterwards.
 */
#include "recstore/RecordField.h"

#include <charconv>
#include <cmath>
#include <locale>

#include "recstore/SharedRecordEncoding.h"
#include "recstore/TypeManager.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

const char* extDataTypeName(EXT_DATA_TYPE type) {
    switch (type) {
    case EXT_DATA_BOOL: return "bool";
    case EXT_DATA_INT: return "int";
    case EXT_DATA_LONG: return "int64";
    case EXT_DATA_DOUBLE: return "double";
    case EXT_DATA_STRING: return "string";
    case EXT_DATA_IDATA: return "record";
    case EXT_DATA_VBOOL: return "bool list";
    case EXT_DATA_VINT: return "int list";
    case EXT_DATA_VLONG: return "int64 list";
    case EXT_DATA_VDOUBLE: return "double list";
    case EXT_DATA_VSTRING: return "string list";
    case EXT_DATA_VIDATA: return "record list";
    case EXT_DATA_BSON: return "document";
    case EXT_DATA_STRING_MAP: return "text map";
    }
    return "?";
}

namespace recfield {

namespace {
// Innermost open scope of this thread; the scopes form a list through m_outer. Being per thread,
// it needs no lock.
thread_local SharedRecordEncoding* t_sharedEncoding = nullptr;
}  // namespace

SharedRecordEncoding::SharedRecordEncoding(const IData* record) : m_record(record), m_outer(t_sharedEncoding) {
    t_sharedEncoding = this;
}

// Restores the outer scope, so scopes have to end in the reverse order of their creation and on
// the thread that made them.
SharedRecordEncoding::~SharedRecordEncoding() { t_sharedEncoding = m_outer; }

// Matches by address, not by content. The record is encoded at the first request, so changes made
// to it after that don't show in later copies. The returned pointer leads into the scope object
// and is valid no longer than that scope.
const bson::BSONObj* SharedRecordEncoding::find(const IData* rec) {
    if (!rec) return nullptr;
    for (SharedRecordEncoding* s = t_sharedEncoding; s; s = s->m_outer) {
        if (s->m_record != rec) continue;
        if (s->m_encoded.isEmpty()) {  // an encoding is never empty: it has a type element
            bson::BSONObjBuilder b;
            rec->appendElements(b);
            s->m_encoded = b.obj();
        }
        return &s->m_encoded;
    }
    return nullptr;
}

void putRecord(bson::BSONObjBuilder& b, const std::string& n, const IData* rec) {
    if (!rec) {
        // A null record is still written as an element, which getRecord reads back as a null
        // pointer.
        b.appendNull(n);
        return;
    }
    if (const bson::BSONObj* shared = SharedRecordEncoding::find(rec)) {
        b.append(n, *shared);
        return;
    }
    bson::BSONObjBuilder sub(b.subobjStart(n));
    rec->appendElements(sub);
    sub.done();
}

void putRecordElement(bson::BSONArrayBuilder& a, const IData* rec) {
    if (!rec) {
        // The null holds its place in the array, so the records after it keep their positions.
        a.appendNull();
        return;
    }
    if (const bson::BSONObj* shared = SharedRecordEncoding::find(rec)) {
        a.append(*shared);
        return;
    }
    bson::BSONObjBuilder sub(a.subobjStart());
    rec->appendElements(sub);
    sub.done();
}

bool get(const bson::BSONElement& e, bool& out) {
    if (e.type() != bson::Bool) return false;
    out = e.boolean();
    return true;
}

// Integer members also take a number of another BSON kind when it holds the value exactly
// (documents written by scripts carry every number as a double).
bool get(const bson::BSONElement& e, int& out) {
    switch (e.type()) {
    case bson::NumberInt: out = e._numberInt(); return true;
    case bson::NumberLong: {
        long long v = e._numberLong();
        if (v < INT_MIN || v > INT_MAX) return false;
        out = static_cast<int>(v);
        return true;
    }
    case bson::NumberDouble: {
        double v = e._numberDouble();
        // The range is tested before the cast, because converting a double outside it is
        // undefined. Written as a negation, the test also refuses NaN, for which both comparisons
        // are false. 3.0 gives 3, while 3.5 fails the trunc test.
        if (!(v >= INT_MIN && v <= INT_MAX) || v != std::trunc(v)) return false;
        out = static_cast<int>(v);
        return true;
    }
    default: return false;
    }
}

bool get(const bson::BSONElement& e, long long& out) {
    switch (e.type()) {
    case bson::NumberInt: out = e._numberInt(); return true;
    case bson::NumberLong: out = e._numberLong(); return true;
    case bson::NumberDouble: {
        double v = e._numberDouble();
        // 2^63 is the first double outside the range.
        if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0) || v != std::trunc(v)) return false;
        out = static_cast<long long>(v);
        return true;
    }
    default: return false;
    }
}

bool get(const bson::BSONElement& e, double& out) {
    switch (e.type()) {
    case bson::NumberDouble: out = e._numberDouble(); return true;
    case bson::NumberInt: out = e._numberInt(); return true;
    case bson::NumberLong: out = static_cast<double>(e._numberLong()); return true;
    default: return false;
    }
}

bool get(const bson::BSONElement& e, std::string& out) {
    if (e.type() != bson::String) return false;
    // valuestrsize counts the closing zero byte: "abc" has size 4 and gives 3 characters.
    // Assigning by length also keeps zero bytes inside the text.
    out.assign(e.valuestr(), e.valuestrsize() - 1);
    return true;
}

bool get(const bson::BSONElement& e, bson::BSONObj& out) {
    if (e.type() != bson::Object) return false;
    // embeddedObject points into the source document's buffer; getOwned gives the member its own
    // copy, which outlives that document.
    out = e.embeddedObject().getOwned();
    return true;
}

// A text map is a sub-document of text elements.
void put(bson::BSONObjBuilder& b, const std::string& n, const StringMap& v) {
    bson::BSONObjBuilder sub(b.subobjStart(n));
    for (StringMap::const_iterator it = v.begin(); it != v.end(); ++it) sub.append(it->first, it->second);
    sub.done();
}

bool get(const bson::BSONElement& e, StringMap& out) {
    if (e.type() != bson::Object) return false;
    // Entries are gathered aside and swapped in at the end, so one element that isn't text refuses
    // the whole map and leaves out unchanged.
    StringMap items;
    bson::BSONObjIterator it(e.embeddedObject());
    while (it.more()) {
        bson::BSONElement x = it.next();
        if (!get(x, items[x.fieldName()])) return false;
    }
    out.swap(items);
    return true;
}

// The stream's own text of a number ("%g" at its precision), written without the stream's
// number formatting where its settings are the plain ones: record texts of the logs carry
// dozens of numbers, unset ones at the largest double, which the C library writes slowly.
void print(std::ostream& os, double v) {
    const std::ios_base::fmtflags shaping = std::ios_base::floatfield | std::ios_base::showpoint |
                                            std::ios_base::showpos | std::ios_base::uppercase;
    const std::streamsize precision = os.precision();
    // Each of these settings could make the stream's text differ from to_chars, so the stream does
    // the work itself. The limit of 17 digits also bounds the length: the longest text, such as
    // -1.7976931348623157e+308, has 24 characters and fits the buffer. At precision 6 the same
    // number is -1.79769e+308.
    if (!std::isfinite(v) || (os.flags() & shaping) || os.width() != 0 || precision <= 0 || precision > 17 ||
        os.getloc() != std::locale::classic()) {
        os << v;
        return;
    }
    char text[32];
    const std::to_chars_result r =
        std::to_chars(text, text + sizeof text, v, std::chars_format::general, static_cast<int>(precision));
    if (r.ec != std::errc()) {
        os << v;
        return;
    }
    // to_chars adds no closing zero byte, so the length comes from r.ptr.
    os.write(text, r.ptr - text);
}

void print(std::ostream& os, const StringMap& v) {
    os << "{";
    for (StringMap::const_iterator it = v.begin(); it != v.end(); ++it)
        os << (it == v.begin() ? "" : ",") << it->first << ":" << it->second;
    os << "}";
}

bool getRecord(const bson::BSONElement& e, const StructDes& fallback, IDataPtr& out) {
    if (e.type() == bson::jstNULL) {
        out.reset();
        return true;
    }
    if (e.type() != bson::Object) return false;
    bson::BSONObj obj = e.embeddedObject();
    // A document that names its type decides its own class, which may differ from the fallback;
    // the fallback serves documents without that element. In both cases out is replaced, and a
    // null result from parse returns false.
    if (obj.hasField(BSON_TYPE_FIELD)) {
        out = TypeManager::instance()->parse(obj);
    } else {
        out = fallback.m_create();
        out->bsonValueFromObj(obj);
    }
    return bool(out);
}

bool sameRecord(const IData* a, const IData* b) {
    // Two nulls are the same; a null and a record are not.
    if (!a || !b) return a == b;
    return a->isEqual(*b);
}

void printRecord(std::ostream& os, const IData* rec) {
    if (rec)
        rec->toLogStream(os);
    else
        os << "null";
}

}  // namespace recfield
}  // namespace zavodurez
