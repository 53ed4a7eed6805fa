// Feeds arbitrary bytes to the frame decoder as a stream of frames. Every decoded package
// must encode back to a frame that decodes to the same package.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "wirelay/WireFrame.h"

namespace {
constexpr std::size_t FUZZ_MAX_FRAME = 1 << 20;

void checkRoundTrip(const net::NetPackage& pkg) {
    const std::string again = pkg.encode();
    net::NetPackage back;
    net::DecodeResult r = net::WireFrame::decode(again.data(), again.size(), again.size(), back);
    if (r.status != net::DECODE_OK || r.consumed != again.size() || back.seq() != pkg.seq() ||
        back.kind() != pkg.kind() || back.mode() != pkg.mode() || back.name() != pkg.name() ||
        !back.body().binaryEqual(pkg.body()))
        std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* p = reinterpret_cast<const char*>(data);
    std::size_t left = size;
    while (left > 0) {
        net::NetPackage pkg;
        net::DecodeResult r = net::WireFrame::decode(p, left, FUZZ_MAX_FRAME, pkg);
        if (r.status != net::DECODE_OK) break;
        if (r.consumed == 0 || r.consumed > left) std::abort();
        checkRoundTrip(pkg);
        p += r.consumed;
        left -= r.consumed;
    }
    return 0;
}
