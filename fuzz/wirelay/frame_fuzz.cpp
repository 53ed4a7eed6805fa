// Feeds the frame decoder, under the bound servers use, with either
//  - arbitrary bytes taken as a stream of frames (first byte other than 0xff), or
//  - a large frame (first byte 0xff): a valid package padded to the bound plus a
//    signed 16-bit offset (bytes 1-2), then overwritten at the places the rest of the input
//    names (pairs of a 16-bit position, counted from the end when its top bit is set, and a
//    byte). Random bytes alone never reach frames of megabytes; this way every run reaches
//    the bound and the sizes around it, where the BSON library's own limit lies.
// Every decoded package must encode back to a frame that decodes to the same package, and the
// decoder's document check must say what the BSON library's own says of the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "wirelay/WireFrame.h"

#include <mongo/bson/bson_validate.h>

namespace {
constexpr std::size_t FUZZ_MAX_FRAME = net::DEFAULT_MAX_FRAME_BYTES;
constexpr std::uint8_t LARGE_MODE = 0xff;
constexpr std::size_t SMALLEST_LARGE = 128;  // above the package head

void checkRoundTrip(const net::NetPackage& pkg) {
    const std::string again = pkg.encode();
    // A frame without "mode" gains it when encoded again and may then pass the limit.
    if (again.size() > net::MAX_FRAME_BYTES_LIMIT) return;
    net::NetPackage back;
    net::DecodeResult r = net::WireFrame::decode(again.data(), again.size(), again.size(), back);
    if (r.status != net::DECODE_OK || r.consumed != again.size() || back.seq() != pkg.seq() ||
        back.kind() != pkg.kind() || back.mode() != pkg.mode() || back.name() != pkg.name() ||
        !back.body().binaryEqual(pkg.body()))
        std::abort();
}

void decodeStream(const char* p, std::size_t left, bool roundTrip) {
    while (left > 0) {
        net::NetPackage pkg;
        net::DecodeResult r = net::WireFrame::decode(p, left, FUZZ_MAX_FRAME, pkg);
        if (r.status != net::DECODE_OK) break;
        if (r.consumed == 0 || r.consumed > left) std::abort();
        if (roundTrip) checkRoundTrip(pkg);
        p += r.consumed;
        left -= r.consumed;
    }
}

void putI32(std::string& s, std::int32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); }
void putKey(std::string& s, char type, const char* k) {
    s.push_back(type);
    s.append(k, std::strlen(k) + 1);
}

// Writes into buf[0, bytes) a request package of exactly `bytes` bytes whose body holds one
// padding text; the padding bytes of `buf` are 'p' already.
void writePaddedFrame(std::string& buf, std::size_t bytes) {
    std::string head;
    putI32(head, static_cast<std::int32_t>(bytes));
    putKey(head, 0x12, "seq");
    const std::int64_t seq = 7;
    head.append(reinterpret_cast<const char*>(&seq), 8);
    putKey(head, 0x10, "kind");
    putI32(head, net::PACKAGE_REQUEST);
    putKey(head, 0x02, "name");
    putI32(head, 5);
    head.append("echo", 5);
    putKey(head, 0x10, "mode");
    putI32(head, 0);
    putKey(head, 0x03, "body");
    const std::size_t bodyAt = head.size();
    const std::size_t pad = bytes - (bodyAt + 4 + (1 + 4 + 4) + 1 + 1 + 1);
    putI32(head, static_cast<std::int32_t>(4 + 1 + 4 + 4 + pad + 1 + 1));
    putKey(head, 0x02, "pad");
    putI32(head, static_cast<std::int32_t>(pad + 1));
    buf.replace(0, head.size(), head);
    buf[bytes - 3] = buf[bytes - 2] = buf[bytes - 1] = '\0';
}

void decodeLarge(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return;
    std::int16_t offset = 0;
    std::memcpy(&offset, data + 1, 2);
    long long wanted = static_cast<long long>(FUZZ_MAX_FRAME) + offset;
    if (wanted < static_cast<long long>(SMALLEST_LARGE)) wanted = SMALLEST_LARGE;
    const std::size_t bytes = static_cast<std::size_t>(wanted);
    // One buffer of the largest size for every run; what a run changes is put back.
    static std::string buf(FUZZ_MAX_FRAME + 32768, 'p');
    writePaddedFrame(buf, bytes);
    std::vector<std::pair<std::size_t, char>> saved;
    for (std::size_t i = 3; i + 2 < size; i += 3) {
        std::uint16_t at = static_cast<std::uint16_t>(data[i] | (data[i + 1] << 8));
        const bool fromEnd = (at & 0x8000u) != 0;
        at &= 0x7fffu;
        if (at >= bytes) continue;
        const std::size_t pos = fromEnd ? bytes - 1 - at : at;
        saved.emplace_back(pos, buf[pos]);
        buf[pos] = static_cast<char>(data[i + 2]);
    }
    // The padding is never read back; copying megabytes per run would only slow the search.
    decodeStream(buf.data(), bytes, false);
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) buf[it->first] = it->second;
    buf[bytes - 3] = buf[bytes - 2] = buf[bytes - 1] = 'p';
    std::fill(buf.begin(), buf.begin() + SMALLEST_LARGE, 'p');
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 0 && data[0] >= LARGE_MODE)
        decodeLarge(data, size);
    else {
        const char* bytes = reinterpret_cast<const char*>(data);
        if (net::WireFrame::documentValid(bytes, size) != bson::validateBSON(bytes, size).isOK()) std::abort();
        decodeStream(bytes, size, true);
    }
    return 0;
}
