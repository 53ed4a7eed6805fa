/*
 * Packs a column of 32-bit integers into a header and a bit stream, with one width for the values
 * that fit it and a larger one for the rest. encodeColumn checks the count and has the payload
 * made first, because the header needs the widths and counts found on the way. encodeBlock makes
 * magnitudes and signs, chooseWidths picks the widths from a histogram, and packBits fills three
 * bit areas side by side. The areas can meet inside a byte, so bits are ORed into zeroed memory.
 * Nothing is kept between calls.
 */
#include "Pricewell/mirror/DeltaBlock.h"

#include <cstring>
#include <memory>

namespace quoter {

namespace {

constexpr int kMaxWidth = 32;
constexpr int kNibble = 4;
constexpr uint32_t kNibbleMask = 0xF;
constexpr unsigned char kSignBitsPresent = 0x1;
constexpr unsigned char kDeltaFlag = 0x2;

// 1 for 0, else the position of the highest set bit plus one.
int bitLength(uint32_t m) {
    // __builtin_clz is undefined for 0, hence the separate case. For 5 it counts 29 leading zeros,
    // which gives 3 bits.
    return m == 0 ? 1 : kMaxWidth - __builtin_clz(m);
}

uint32_t magnitudeOf(int32_t d) {
    const uint32_t u = static_cast<uint32_t>(d);
    // Negating in unsigned arithmetic is defined for the smallest int32 too: it gives 2^31, which
    // needs all 32 bits.
    return d < 0 ? 0u - u : u;
}

void storeLe(unsigned char* at, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

void orLe(unsigned char* at, uint64_t value) {
    // Touches eight bytes however few bits are set, so the buffer needs room past the end of the
    // stream.
    for (int i = 0; i < 8; ++i) at[i] |= static_cast<unsigned char>(value >> (8 * i));
}

// One area of the stream: bits gathered in a word and written when the next field would
// pass 32 bits.
class BitArea {
public:
    // Nothing is written on destruction: the user of an area has to flush it at the end.
    BitArea(unsigned char* buffer, uint64_t start) : m_buffer(buffer), m_pos(start) {}
    void put(uint32_t value, int bits) {
        // A field is not split: with 30 bits held, a 5-bit field first sends the 30 out. The shift
        // below therefore stays under 32.
        if (m_bits + bits > kMaxWidth) flush();
        m_word |= static_cast<uint64_t>(value) << m_bits;
        m_bits += bits;
    }
    void flush() {
        if (m_bits == 0) return;
        writeBits(m_buffer, m_pos, m_bits, m_word);
        m_pos += static_cast<uint64_t>(m_bits);
        m_word = 0;
        m_bits = 0;
    }

private:
    unsigned char* m_buffer;
    uint64_t m_pos;
    uint64_t m_word = 0;
    int m_bits = 0;
};

uint32_t lowMask(int bits) {
    // Shifting a 32-bit value by 32 is undefined, so the full width is a case of its own.
    return bits >= kMaxWidth ? ~0u : (1u << bits) - 1u;
}

}  // namespace

void writeBits(unsigned char* buffer, uint64_t pos, int count, uint64_t value) {
    if (count <= 0) return;
    if (count < 64) value &= (uint64_t{1} << count) - 1;
    const int shift = static_cast<int>(pos % 8);
    unsigned char* at = buffer + pos / 8;
    orLe(at, value << shift);
    // With shift 0 the right shift would be by 64, which is undefined. Bits reach the ninth byte
    // when count plus shift passes 64; the 32 bits at most of a BitArea do not.
    if (shift != 0) {
        const uint64_t rest = value >> (64 - shift);
        if (rest != 0) orLe(at + 8, rest);
    }
}

// Nine magnitudes of 3 and one of 1000, ratio 0.2f: E is 10 and the limit is 7 exceptions. Width 1
// leaves 10 exceptions and is refused, width 2 costs 10 + 18 = 28 bits, width 10 costs 100. The
// result is W = 2 and C = 9.
void chooseWidths(int& E, const uint32_t* magnitudes, uint32_t n, float ratio, int& W, uint32_t& C) {
    uint32_t byLength[kMaxWidth + 1] = {};
    uint32_t largest = 0;
    for (uint32_t i = 0; i < n; ++i) {
        ++byLength[bitLength(magnitudes[i])];
        if (magnitudes[i] > largest) largest = magnitudes[i];
    }
    if (largest == 0) {
        W = 1;
        E = 0;
        C = n;
        return;
    }
    E = bitLength(largest);
    // In double precision from the single-precision ratio: slightly below 0.8 n for 0.2f.
    const uint64_t limit = static_cast<uint64_t>((1.0 - static_cast<double>(ratio)) * n);
    // The start is 32 bits per value. At w = E there are no exceptions and the cost is E * n, so
    // at least one width is accepted and W and C get set.
    uint64_t best = static_cast<uint64_t>(kMaxWidth) * n;
    uint32_t fitting = 0;
    for (int w = 1; w <= kMaxWidth; ++w) {
        fitting += byLength[w];
        const uint64_t exceptions = n - fitting;
        const uint64_t cost = exceptions * static_cast<uint64_t>(E) + static_cast<uint64_t>(w) * fitting;
        if (cost <= best && exceptions <= limit) {
            best = cost;
            W = w;
            C = fitting;
        }
    }
}

// C has to be the number of magnitudes that fit W, because it fixes where the exception area
// begins.
void packBits(const uint32_t* magnitudes, const uint8_t* signs, uint32_t n, unsigned char* payload, int W, int E,
              uint32_t C, std::size_t& length, int signFlag) {
    const uint64_t flagBits = signFlag ? 2 : 1;
    const uint64_t bits = flagBits * n + static_cast<uint64_t>(W) * C + static_cast<uint64_t>(E) * (n - C);
    length = static_cast<std::size_t>((bits + 7) / 8);
    std::memset(payload, 0, length);

    BitArea flags(payload, 0);
    BitArea normal(payload, flagBits * n);
    BitArea exceptional(payload, flagBits * n + static_cast<uint64_t>(W) * C);
    const uint32_t normalLimit = lowMask(W);
    for (uint32_t i = 0; i < n; ++i) {
        const bool isNormal = magnitudes[i] <= normalLimit;
        uint32_t flag = isNormal ? 1u : 0u;
        // The flag is 3 for a normal value >= 0, 1 for a normal negative one, 2 and 0 for the same
        // two cases among the exceptions.
        if (signFlag) flag |= static_cast<uint32_t>(signs[i] ? 1u : 0u) << 1;
        flags.put(flag, static_cast<int>(flagBits));
        if (isNormal)
            normal.put(magnitudes[i], W);
        else
            exceptional.put(magnitudes[i], E);
    }
    flags.flush();
    normal.flush();
    exceptional.flush();
}

void encodeBlock(const int32_t* values, uint32_t n, float ratio, unsigned char* payload, int& W, int& E,
                 uint32_t& C, std::size_t& length, int& signFlag, int delta) {
    std::unique_ptr<uint8_t[]> signs(new uint8_t[n + 1]);
    std::unique_ptr<uint32_t[]> magnitudes(new uint32_t[n + 1]);
    signFlag = 0;
    for (uint32_t i = 0; i < n; ++i) {
        int32_t d = values[i];
        // The first difference is 0 because the header carries values[0]. So 100, 103, 101 become
        // 0, 3, -2, and signFlag is 1 although no input is negative.
        if (delta) {
            // Wrapping difference: a jump across the whole int range still round-trips.
            d = i == 0 ? 0
                       : static_cast<int32_t>(static_cast<uint32_t>(values[i]) - static_cast<uint32_t>(values[i - 1]));
        }
        magnitudes[i] = magnitudeOf(d);
        signs[i] = d >= 0 ? 1 : 0;
        if (!signs[i]) signFlag = 1;
    }
    chooseWidths(E, magnitudes.get(), n, ratio, W, C);
    packBits(magnitudes.get(), signs.get(), n, payload, W, E, C, length, signFlag);
}

int encodeColumn(int delta, unsigned char* block, std::size_t& length, const int32_t* values, uint32_t n,
                 float ratio) {
    if (n == 0 || n > kMaxColumnValues) return DELTA_BLOCK_BAD_COUNT;
    unsigned char* header = block + length;
    int W = 0, E = 0, signFlag = 0;
    uint32_t C = 0;
    std::size_t payloadLength = 0;
    encodeBlock(values, n, ratio, header + kBlockHeaderBytes, W, E, C, payloadLength, signFlag, delta);

    storeLe(header, static_cast<uint32_t>(values[0]), 4);
    // For n = 1000 and C = 900 the high parts are 62 and 56, the low ones 8 and 4, and byte 8
    // becomes 4 | 8 << 4 = 132.
    storeLe(header + 4, n >> kNibble, 2);
    storeLe(header + 6, C >> kNibble, 2);
    header[8] = static_cast<unsigned char>((C & kNibbleMask) | ((n & kNibbleMask) << kNibble));
    header[9] = static_cast<unsigned char>(W);
    header[10] = static_cast<unsigned char>(E);
    header[11] = static_cast<unsigned char>((signFlag ? kSignBitsPresent : 0) | (delta ? kDeltaFlag : 0));
    length += kBlockHeaderBytes + payloadLength;
    return DELTA_BLOCK_OK;
}

}  // namespace quoter
