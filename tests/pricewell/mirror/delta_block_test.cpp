#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BlockReader.h"
#include "Pricewell/mirror/DeltaBlock.h"

namespace {

using quoter::encodeColumn;
using quoter::kBlockHeaderBytes;
using quoter::kExceptionRatio;

std::vector<unsigned char> encode(const std::vector<int32_t>& values, int delta) {
    std::vector<unsigned char> buffer(values.size() * 8 + 500, 0);
    std::size_t length = 0;
    EXPECT_EQ(quoter::DELTA_BLOCK_OK, encodeColumn(delta, buffer.data(), length, values.data(),
                                                   static_cast<uint32_t>(values.size()), kExceptionRatio));
    buffer.resize(length);
    return buffer;
}

std::string hex(const std::vector<unsigned char>& bytes, std::size_t from = 0) {
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (std::size_t i = from; i < bytes.size(); ++i) {
        if (!s.empty()) s += ' ';
        s += digits[bytes[i] >> 4];
        s += digits[bytes[i] & 0xF];
    }
    return s;
}

TEST(DeltaBlockTest, KnownColumnsGiveTheirWidthsAndBytes) {
    struct Case {
        const char* name;
        std::vector<int32_t> values;
        int delta;
        int W, E;
        uint32_t C;
        bool signs;
        const char* payload;  // hexadecimal, after the 12 header bytes; null: not checked
    };
    const Case cases[] = {
        {"delta 5 7 6 100", {5, 7, 6, 100}, 1, 2, 7, 3, true, "9F 98 17"},
        {"three equal values", {42, 42, 42}, 1, 1, 0, 3, false, "07"},
        {"no delta -2 0 9", {-2, 0, 9}, 0, 2, 4, 2, true, "AD 24"},
        {"a width equal to E wins a tie", {10, 10, 10, 10, 10}, 0, 4, 4, 5, false, nullptr},
        {"a single value has no exception", {123456}, 0, 17, 17, 1, false, nullptr},
        {"zeros without delta", {0, 0}, 0, 1, 0, 2, false, "03"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<unsigned char> block = encode(c.values, c.delta);
        ASSERT_GE(block.size(), kBlockHeaderBytes);
        const mirrorkit::BlockHeader h = mirrorkit::readHeader(block.data());
        EXPECT_EQ(c.values[0], h.first);
        EXPECT_EQ(c.values.size(), h.n);
        EXPECT_EQ(c.W, h.normalWidth);
        EXPECT_EQ(c.E, h.exceptionWidth);
        EXPECT_EQ(c.C, h.normalCount);
        EXPECT_EQ(c.signs, h.signs);
        EXPECT_EQ(c.delta == 1, h.delta);
        EXPECT_EQ(kBlockHeaderBytes + mirrorkit::payloadBytes(h), block.size());
        if (c.payload) {
            EXPECT_EQ(c.payload, hex(block, kBlockHeaderBytes));
        }
    }
}

TEST(DeltaBlockTest, WholeBlockOfTheDeltaExample) {
    EXPECT_EQ("05 00 00 00 00 00 00 00 43 02 07 03 9F 98 17", hex(encode({5, 7, 6, 100}, 1)));
}

// The exception limit is trunc((1 - 0.2f) * n), a hair below 0.8 n: n = 5 and 10 allow 3 and 7
// exceptions (not 4 and 8), n = 4 allows 3.
TEST(DeltaBlockTest, ExceptionLimitSitsJustBelowFourFifths) {
    struct Case {
        uint32_t n, small;  // `small` zeros, the rest 21-bit magnitudes
        int W;
        uint32_t C;
    };
    const Case cases[] = {{5, 1, 21, 5}, {10, 2, 21, 10}, {4, 1, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        std::vector<uint32_t> magnitudes(c.n, 0);
        for (uint32_t i = c.small; i < c.n; ++i) magnitudes[i] = (1u << 20) + i;
        int W = 0, E = 0;
        uint32_t C = 0;
        quoter::chooseWidths(E, magnitudes.data(), c.n, kExceptionRatio, W, C);
        EXPECT_EQ(21, E);
        EXPECT_EQ(c.W, W);
        EXPECT_EQ(c.C, C);
    }
}

TEST(DeltaBlockTest, CountsOfSixteenAndMoreSpreadOverTheHeader) {
    const std::vector<unsigned char> block = encode(std::vector<int32_t>(20, 3), 0);
    EXPECT_EQ(0x01, block[4]);
    EXPECT_EQ(0x00, block[5]);
    EXPECT_EQ(0x4, block[8] >> 4);
    EXPECT_EQ(0x4, block[8] & 0xF);  // C = 20 as well
    EXPECT_EQ(0x01, block[6]);
}

TEST(DeltaBlockTest, RandomColumnsRoundTrip) {
    std::mt19937 rng(20261228);
    // Narrow prices with rare jumps, full-range values, and deltas that wrap.
    std::uniform_int_distribution<int32_t> small(-300, 300);
    std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
    std::uniform_int_distribution<int> pick(0, 99);
    std::uniform_int_distribution<uint32_t> size(1, 3000);
    for (int round = 0; round < 300; ++round) {
        const uint32_t n = round < 40 ? static_cast<uint32_t>(round + 1) : size(rng);
        std::vector<int32_t> values(n);
        int32_t level = small(rng) * 1000;
        for (uint32_t i = 0; i < n; ++i) {
            const int kind = pick(rng);
            if (round % 3 == 0)
                values[i] = any(rng);
            else if (kind < 5)
                values[i] = any(rng);
            else
                values[i] = level += small(rng);
        }
        if (round == 7) values = {INT32_MIN, INT32_MAX, INT32_MIN, 0, -1};
        for (int delta : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "round " << round << " n " << values.size() << " delta " << delta);
            const std::vector<unsigned char> block = encode(values, delta);
            ASSERT_EQ(values, mirrorkit::decodeBlock(block.data(), block.size()));
        }
    }
}

TEST(DeltaBlockTest, CountsOutsideTheHeaderFieldsWriteNothing) {
    std::vector<unsigned char> buffer(64, 0);
    std::size_t length = 7;
    const int32_t one = 1;
    EXPECT_EQ(quoter::DELTA_BLOCK_BAD_COUNT, encodeColumn(1, buffer.data(), length, &one, 0, kExceptionRatio));
    EXPECT_EQ(quoter::DELTA_BLOCK_BAD_COUNT,
              encodeColumn(1, buffer.data(), length, &one, quoter::kMaxColumnValues + 1, kExceptionRatio));
    EXPECT_EQ(7u, length);
    EXPECT_EQ(std::vector<unsigned char>(64, 0), buffer);
}

// A column appended behind earlier bytes lands at the length it is given.
TEST(DeltaBlockTest, BlocksAppendBehindEachOther) {
    std::vector<unsigned char> buffer(2 * (3 * 8 + 500), 0);
    std::size_t length = 0;
    const int32_t a[] = {-2, 0, 9};
    const int32_t b[] = {5, 7, 6, 100};
    ASSERT_EQ(0, encodeColumn(0, buffer.data(), length, a, 3, kExceptionRatio));
    const std::size_t first = length;
    ASSERT_EQ(0, encodeColumn(1, buffer.data(), length, b, 4, kExceptionRatio));
    EXPECT_EQ((std::vector<int32_t>{-2, 0, 9}), mirrorkit::decodeBlock(buffer.data(), first));
    EXPECT_EQ((std::vector<int32_t>{5, 7, 6, 100}), mirrorkit::decodeBlock(buffer.data() + first, length - first));
}

}  // namespace
