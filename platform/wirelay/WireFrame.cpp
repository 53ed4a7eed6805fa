#include "wirelay/WireFrame.h"

#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <stdexcept>

#include <mongo/bson/bson_validate.h>

namespace net {

namespace {
constexpr std::size_t LENGTH_BYTES = 4;
constexpr std::int32_t MIN_DOC_BYTES = 5;
// The frame opens with its length, then the element "seq" (type byte, "seq\0", int64).
constexpr std::size_t SEQ_VALUE_OFFSET = LENGTH_BYTES + 1 + 4;
static_assert(SEQ_VALUE_OFFSET + 8 == WireFrame::SEQ_END_BYTES, "the sequence number ends the frame's head");

// Little-endian, as the BSON format is (and every supported target).
void putInt32(std::string& out, std::int32_t v) { out.append(reinterpret_cast<const char*>(&v), sizeof v); }
void putInt64(std::string& out, std::int64_t v) { out.append(reinterpret_cast<const char*>(&v), sizeof v); }

// Type byte and field name (its terminating zero included) of one element.
template <std::size_t N>
void putField(std::string& out, bson::BSONType type, const char (&field)[N]) {
    out.push_back(static_cast<char>(type));
    out.append(field, N);
}

void putDocument(std::string& out, const bson::BSONObj& doc) {
    out.append(doc.objdata(), static_cast<std::size_t>(doc.objsize()));
}

// Fields of a frame up to the element "body" (its value follows, `bodyBytes` long).
void putFrameHead(std::string& out, long long seq, int kind, const std::string& name, int mode,
                  std::size_t bodyBytes) {
    constexpr std::size_t FIXED_BYTES = 64;  // length, field names, numbers, terminators
    out.clear();
    out.reserve(FIXED_BYTES + name.size() + bodyBytes);
    putInt32(out, 0);  // length, set by closeDocument
    putField(out, bson::NumberLong, "seq");
    putInt64(out, seq);
    putField(out, bson::NumberInt, "kind");
    putInt32(out, kind);
    putField(out, bson::String, "name");
    if (name.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw std::length_error("package name too long");
    putInt32(out, static_cast<std::int32_t>(name.size() + 1));
    out.append(name.c_str(), name.size() + 1);
    putField(out, bson::NumberInt, "mode");
    putInt32(out, mode);
    putField(out, bson::Object, "body");
}

// Ends the document begun at `start` of out: terminator, then its length.
void closeDocument(std::string& out, std::size_t start) {
    out.push_back('\0');
    const std::size_t len = out.size() - start;
    if (len > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw std::length_error("frame too large");
    const std::int32_t v = static_cast<std::int32_t>(len);
    std::memcpy(&out[start], &v, sizeof v);
}

// A field's head at `at`: its type byte and name (with its terminating zero).
template <std::size_t N>
bool fieldAt(const char* data, std::size_t at, bson::BSONType type, const char (&field)[N]) {
    return data[at] == static_cast<char>(type) && std::memcmp(data + at + 1, field, N) == 0;
}

template <class T>
T readLE(const char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

enum class Checked { VALID, INVALID, OTHER_TYPES };
// Documents nested deeper are left to the library's check.
constexpr int MAX_CHECKED_DEPTH = 32;

// The document at p, of at most `avail` bytes, with elements of the usual types; its length in
// `len` when valid. OTHER_TYPES: it holds an element of another type (or nests deeper), for
// which nothing is said.
Checked checkDocument(const char* p, std::size_t avail, int depth, std::size_t& len) {
    if (depth > MAX_CHECKED_DEPTH) return Checked::OTHER_TYPES;
    if (avail < static_cast<std::size_t>(MIN_DOC_BYTES)) return Checked::INVALID;
    const std::int32_t size = readLE<std::int32_t>(p);
    if (size < MIN_DOC_BYTES || static_cast<std::size_t>(size) > avail || p[size - 1] != '\0') return Checked::INVALID;
    const char* const end = p + size - 1;  // the terminating zero
    const char* q = p + LENGTH_BYTES;
    while (q < end) {
        const char type = *q++;
        const void* nameEnd = std::memchr(q, '\0', static_cast<std::size_t>(end - q));
        if (!nameEnd) return Checked::INVALID;
        q = static_cast<const char*>(nameEnd) + 1;
        const std::size_t left = static_cast<std::size_t>(end - q);
        std::size_t n = 0;
        switch (type) {
            case bson::NumberDouble:
            case bson::Date:
            case bson::NumberLong:
                n = 8;
                break;
            case bson::NumberInt:
                n = 4;
                break;
            case bson::Bool:
                if (left >= 1 && q[0] != 0 && q[0] != 1) return Checked::OTHER_TYPES;
                n = 1;
                break;
            case bson::jstNULL:
                break;
            case bson::String: {
                if (left < 4) return Checked::INVALID;
                const std::int32_t chars = readLE<std::int32_t>(q);
                if (chars < 1 || static_cast<std::size_t>(chars) > left - 4 || q[4 + chars - 1] != '\0')
                    return Checked::INVALID;
                n = 4 + static_cast<std::size_t>(chars);
                break;
            }
            case bson::Object:
            case bson::Array: {
                const Checked inner = checkDocument(q, left, depth + 1, n);
                if (inner != Checked::VALID) return inner;
                break;
            }
            default:
                return Checked::OTHER_TYPES;
        }
        if (n > left) return Checked::INVALID;
        q += n;
    }
    if (q != end) return Checked::INVALID;
    len = static_cast<std::size_t>(size);
    return Checked::VALID;
}

// Frames as ours are written: the five fields in order, the body last. Their head is read in
// place, and only the body goes through the document check; false (nothing set) for any other
// layout, which the general road takes. `bodyValid` says whether the body passed that check.
bool decodeOurLayout(const char* data, std::size_t frameLen, NetPackage& out, bool& bodyValid) {
    constexpr std::size_t SEQ_AT = LENGTH_BYTES, KIND_AT = SEQ_AT + 1 + 4 + 8, NAME_AT = KIND_AT + 1 + 5 + 4;
    constexpr std::size_t NAME_TEXT_AT = NAME_AT + 1 + 5 + 4;
    // After the name's text: "mode" and its value, "body", the body's length, the terminator.
    constexpr std::size_t AFTER_NAME = (1 + 5 + 4) + (1 + 5) + 4 + 1;
    if (frameLen < NAME_TEXT_AT + 1 + AFTER_NAME + MIN_DOC_BYTES - 4 || data[frameLen - 1] != '\0') return false;
    if (!fieldAt(data, SEQ_AT, bson::NumberLong, "seq") || !fieldAt(data, KIND_AT, bson::NumberInt, "kind") ||
        !fieldAt(data, NAME_AT, bson::String, "name"))
        return false;
    const std::int32_t nameBytes = readLE<std::int32_t>(data + NAME_AT + 1 + 5);
    if (nameBytes < 1 || static_cast<std::size_t>(nameBytes) > frameLen - NAME_TEXT_AT - AFTER_NAME) return false;
    const std::size_t modeAt = NAME_TEXT_AT + static_cast<std::size_t>(nameBytes);
    const std::size_t bodyAt = modeAt + (1 + 5 + 4) + (1 + 5);
    if (data[modeAt - 1] != '\0' || !fieldAt(data, modeAt, bson::NumberInt, "mode") ||
        !fieldAt(data, modeAt + 1 + 5 + 4, bson::Object, "body"))
        return false;
    const std::int32_t bodyBytes = readLE<std::int32_t>(data + bodyAt);
    if (bodyBytes < MIN_DOC_BYTES || static_cast<std::size_t>(bodyBytes) != frameLen - 1 - bodyAt) return false;
    bodyValid = WireFrame::documentValid(data + bodyAt, static_cast<std::size_t>(bodyBytes));
    if (!bodyValid) return true;
    out.setSeq(readLE<std::int64_t>(data + SEQ_AT + 1 + 4));
    out.setKind(readLE<std::int32_t>(data + KIND_AT + 1 + 5));
    out.setName(data + NAME_TEXT_AT, static_cast<std::size_t>(nameBytes) - 1);
    out.setMode(readLE<std::int32_t>(data + modeAt + 1 + 5));
    out.setBody(bson::BSONObj(data + bodyAt));
    return true;
}

DecodeResult fail(DecodeStatus status, const std::string& why) {
    DecodeResult r;
    r.status = status;
    r.error = why;
    return r;
}
}  // namespace

void WireFrame::encodeTo(std::string& out, long long seq, int kind, const std::string& name, int mode,
                         const bson::BSONObj& body) {
    putFrameHead(out, seq, kind, name, mode, static_cast<std::size_t>(body.objsize()));
    putDocument(out, body);
    closeDocument(out, 0);
}

void WireFrame::encodeReplyTo(std::string& out, long long seq, int mode, int status, const bson::BSONObj& params) {
    constexpr std::size_t REPLY_FIELDS_BYTES = 32;  // length, "status" and its value, "params", terminator
    static const std::string noName;
    putFrameHead(out, seq, PACKAGE_REPLY, noName, mode, REPLY_FIELDS_BYTES + static_cast<std::size_t>(params.objsize()));
    const std::size_t body = out.size();
    putInt32(out, 0);
    putField(out, bson::NumberInt, "status");
    putInt32(out, status);
    putField(out, bson::Object, "params");
    putDocument(out, params);
    closeDocument(out, body);
    closeDocument(out, 0);
}

void WireFrame::setSeq(std::string& frame, long long seq) {
    const std::int64_t v = seq;
    std::memcpy(&frame[SEQ_VALUE_OFFSET], &v, sizeof v);
}

bool WireFrame::documentValid(const char* data, std::size_t len) {
    std::size_t size = 0;
    switch (checkDocument(data, len, 0, size)) {
        case Checked::VALID:
            return true;
        case Checked::INVALID:
            return false;
        case Checked::OTHER_TYPES:
            break;
    }
    return bson::validateBSON(data, len).isOK();
}

bool WireFrame::replyParts(const bson::BSONObj& body, int& status, bson::BSONObj& params) {
    // As encodeReplyTo writes it, read in place; any other order is looked up by name.
    constexpr std::size_t STATUS_AT = LENGTH_BYTES, PARAMS_AT = STATUS_AT + 1 + 7 + 4, DOC_AT = PARAMS_AT + 1 + 7;
    const char* data = body.objdata();
    if (static_cast<std::size_t>(body.objsize()) >= DOC_AT + MIN_DOC_BYTES + 1 &&
        fieldAt(data, STATUS_AT, bson::NumberInt, "status") && fieldAt(data, PARAMS_AT, bson::Object, "params")) {
        status = readLE<std::int32_t>(data + STATUS_AT + 1 + 7);
        params = bson::BSONObj(data + DOC_AT);
        return true;
    }
    const bson::BSONElement s = body["status"];
    const bson::BSONElement p = body["params"];
    if (!s.isNumber() || p.type() != bson::Object) return false;
    status = s.numberInt();
    params = p.Obj();
    return true;
}

DecodeResult WireFrame::decode(const char* data, std::size_t len, std::size_t maxFrame, NetPackage& out) {
    // Whatever the BSON library throws ends this frame only, never the process.
    try {
        return decodeChecked(data, len, effectiveFrameBound(maxFrame), out);
    } catch (const std::exception& e) {
        return fail(DECODE_MALFORMED, std::string("undecodable frame: ") + e.what());
    } catch (...) {
        return fail(DECODE_MALFORMED, "undecodable frame");
    }
}

DecodeResult WireFrame::decodeChecked(const char* data, std::size_t len, std::size_t maxFrame, NetPackage& out) {
    if (len < LENGTH_BYTES) return DecodeResult();
    std::uint32_t raw = 0;
    std::memcpy(&raw, data, LENGTH_BYTES);  // little-endian on every supported target
    const std::int32_t announced = static_cast<std::int32_t>(raw);
    if (announced < MIN_DOC_BYTES) return fail(DECODE_MALFORMED, "bad frame length " + std::to_string(announced));
    const std::size_t frameLen = static_cast<std::size_t>(announced);
    if (frameLen > maxFrame)
        return fail(DECODE_TOO_LARGE,
                    "frame of " + std::to_string(frameLen) + " bytes above the bound of " + std::to_string(maxFrame));
    if (len < frameLen) return DecodeResult();

    bool bodyValid = false;
    if (decodeOurLayout(data, frameLen, out, bodyValid)) {
        if (!bodyValid) return fail(DECODE_MALFORMED, "invalid BSON frame");
        DecodeResult r;
        r.status = DECODE_OK;
        r.consumed = frameLen;
        return r;
    }
    if (!documentValid(data, frameLen)) return fail(DECODE_MALFORMED, "invalid BSON frame");
    bson::BSONObj doc(data);
    // One pass over the fields; the first of a name counts, as a lookup by name would have it.
    // Frames of ours have them in this order: each field is first compared with the name
    // expected at its place.
    static const char* const NAMES[] = {"seq", "kind", "name", "mode", "body"};
    constexpr int FIELDS = 5;
    bson::BSONElement slots[FIELDS];
    int place = 0;
    for (bson::BSONObjIterator it(doc); it.more(); ++place) {
        const bson::BSONElement e = it.next();
        const char* field = e.fieldName();
        int found = place < FIELDS && std::strcmp(field, NAMES[place]) == 0 ? place : -1;
        for (int i = 0; found < 0 && i < FIELDS; ++i)
            if (std::strcmp(field, NAMES[i]) == 0) found = i;
        if (found >= 0 && slots[found].eoo()) slots[found] = e;
    }
    const bson::BSONElement &seq = slots[0], &kind = slots[1], &name = slots[2], &mode = slots[3], &body = slots[4];
    if (seq.type() != bson::NumberLong || kind.type() != bson::NumberInt || name.type() != bson::String ||
        body.type() != bson::Object || (!mode.eoo() && mode.type() != bson::NumberInt))
        return fail(DECODE_MALFORMED, "frame without the package fields");
    out.setSeq(seq.Long());
    out.setKind(kind.Int());
    out.setName(name.String());
    out.setMode(mode.eoo() ? 0 : mode.Int());
    out.setBody(body.Obj());
    DecodeResult r;
    r.status = DECODE_OK;
    r.consumed = frameLen;
    return r;
}

}  // namespace net
