#include "wirelay/WireFrame.h"

#include <cstdint>
#include <cstring>
#include <exception>

#include <mongo/bson/bson_validate.h>

namespace net {

namespace {
constexpr std::size_t LENGTH_BYTES = 4;
constexpr std::int32_t MIN_DOC_BYTES = 5;

DecodeResult fail(DecodeStatus status, const std::string& why) {
    DecodeResult r;
    r.status = status;
    r.error = why;
    return r;
}
}  // namespace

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
    bson::BSONElement seq = doc["seq"];
    bson::BSONElement kind = doc["kind"];
    bson::BSONElement name = doc["name"];
    bson::BSONElement mode = doc["mode"];
    bson::BSONElement body = doc["body"];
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
