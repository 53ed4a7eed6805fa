#pragma once
// The delta block encoder: one column of 32-bit signed values packed into a 12-byte header
// and a bit stream. Each value is optionally differenced from the one before, split into
// magnitude and sign, and stored at a common narrow width W; the few whose magnitude does
// not fit W ("exceptions") are stored at width E, the width of the largest one. The clients
// of the whole-market mirrors decode these blocks, so every bit of the layout is wire format.
//
// Header (little-endian): x[0] as int32; n >> 4 (uint16); C >> 4 (uint16); C & 15 | (n & 15) << 4;
// W; E; bit 0 sign bits present, bit 1 delta flag. The payload holds, without padding between
// them, F flag bits per value (F = 2 with sign bits: normal bit, then 1 for >= 0), the normal
// magnitudes (W bits each) and the exception magnitudes (E bits each), in index order.
//
// Pure functions; no state, any thread.
#include <cstddef>
#include <cstdint>

namespace quoter {

// The share of values allowed to be exceptions; every caller passes it, as single precision.
constexpr float kExceptionRatio = 0.2f;
constexpr std::size_t kBlockHeaderBytes = 12;
// n and C are 20-bit numbers in the header.
constexpr uint32_t kMaxColumnValues = (1u << 20) - 1;
// writeBits may touch 16 bytes from the byte of its position on.
constexpr std::size_t kWriteBitsReach = 16;

enum DeltaBlockStatus { DELTA_BLOCK_OK = 0, DELTA_BLOCK_BAD_COUNT = 1 };

// Packs values[0..n) into block: the header at block[length], the payload right behind it;
// length grows by the block's size. The block needs room for 12 + n * 8 + kWriteBitsReach
// bytes from block + length on, zero-filled (the payload bytes are ORed into). n must be
// 1..kMaxColumnValues; any other count writes nothing and answers DELTA_BLOCK_BAD_COUNT.
int encodeColumn(int delta, unsigned char* block, std::size_t& length, const int32_t* values, uint32_t n,
                 float ratio);

// The payload only: differencing (delta 1), the sign split, the width choice and the packing.
// length is set to the payload's size; signFlag to 1 when any stored value is negative.
void encodeBlock(const int32_t* values, uint32_t n, float ratio, unsigned char* payload, int& W, int& E,
                 uint32_t& C, std::size_t& length, int& signFlag, int delta);

// The narrow width W and the count C of values that fit it, the exception width E: the
// cheapest width in bits with at most trunc((1 - ratio) * n) exceptions, a later width winning
// a tie.
void chooseWidths(int& E, const uint32_t* magnitudes, uint32_t n, float ratio, int& W, uint32_t& C);

// Writes the flag, normal and exception areas of the payload (zeroed first) and sets length.
// signs[i] is 1 for a value >= 0; they are stored only when signFlag is 1.
void packBits(const uint32_t* magnitudes, const uint8_t* signs, uint32_t n, unsigned char* payload, int W, int E,
              uint32_t C, std::size_t& length, int signFlag);

// ORs the low `count` bits of value into the stream at bit position pos (bit p is bit p % 8 of
// byte p / 8), least significant byte first on any host.
void writeBits(unsigned char* buffer, uint64_t pos, int count, uint64_t value);

}  // namespace quoter
