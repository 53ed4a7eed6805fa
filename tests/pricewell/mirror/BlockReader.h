#pragma once
// Reads a delta block back, as the mirror's clients do: the independent decoder the
// encoder's output is checked against.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace mirrorkit {

struct BlockHeader {
    int32_t first = 0;
    uint32_t n = 0, normalCount = 0;
    int normalWidth = 0, exceptionWidth = 0;
    bool signs = false, delta = false;
};

inline BlockHeader readHeader(const unsigned char* b) {
    BlockHeader h;
    h.first = static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    h.n = (uint32_t(b[4]) | uint32_t(b[5]) << 8) * 16 + (b[8] >> 4);
    h.normalCount = (uint32_t(b[6]) | uint32_t(b[7]) << 8) * 16 + (b[8] & 0xF);
    h.normalWidth = b[9];
    h.exceptionWidth = b[10];
    h.signs = (b[11] & 1) != 0;
    h.delta = (b[11] & 2) != 0;
    return h;
}

// One bit at a time on purpose: nothing shared with the encoder's word writes.
inline uint32_t readField(const unsigned char* payload, uint64_t pos, int bits) {
    uint32_t v = 0;
    for (int i = 0; i < bits; ++i) {
        const uint64_t p = pos + static_cast<uint64_t>(i);
        if ((payload[p / 8] >> (p % 8)) & 1) v |= 1u << i;
    }
    return v;
}

inline std::size_t payloadBytes(const BlockHeader& h) {
    const uint64_t f = h.signs ? 2 : 1;
    const uint64_t bits = f * h.n + uint64_t(h.normalWidth) * h.normalCount +
                          uint64_t(h.exceptionWidth) * (h.n - h.normalCount);
    return static_cast<std::size_t>((bits + 7) / 8);
}

// The values of a whole block (header and payload); throws when the block is shorter than
// its header says.
inline std::vector<int32_t> decodeBlock(const unsigned char* block, std::size_t size) {
    if (size < 12) throw std::runtime_error("block shorter than its header");
    const BlockHeader h = readHeader(block);
    if (size < 12 + payloadBytes(h)) throw std::runtime_error("block shorter than its payload");
    const unsigned char* payload = block + 12;
    const uint64_t f = h.signs ? 2 : 1;
    uint64_t normalPos = f * h.n;
    uint64_t exceptionPos = normalPos + uint64_t(h.normalWidth) * h.normalCount;
    std::vector<int32_t> out(h.n);
    for (uint32_t i = 0; i < h.n; ++i) {
        const uint32_t flag = readField(payload, f * i, static_cast<int>(f));
        uint32_t m;
        if (flag & 1) {
            m = readField(payload, normalPos, h.normalWidth);
            normalPos += static_cast<uint64_t>(h.normalWidth);
        } else {
            m = readField(payload, exceptionPos, h.exceptionWidth);
            exceptionPos += static_cast<uint64_t>(h.exceptionWidth);
        }
        const bool negative = h.signs && (flag & 2) == 0;
        const uint32_t d = negative ? 0u - m : m;
        if (h.delta)
            out[i] = i == 0 ? h.first : static_cast<int32_t>(static_cast<uint32_t>(out[i - 1]) + d);
        else
            out[i] = static_cast<int32_t>(d);
    }
    return out;
}

}  // namespace mirrorkit
