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

    if (!bson::validateBSON(data, frameLen).isOK()) return fail(DECODE_MALFORMED, "invalid BSON frame");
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
