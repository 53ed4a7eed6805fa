/*
 * Puts zlib and LZMA through the same checks by means of a table of function pointers: every
 * sample must come back unchanged, damaged input must be refused, and so must a level out of
 * range. A further codec with the same signature needs only another row to be covered by the first
 * two.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "toolbox/Compress.h"

namespace {

using Codec = bool (*)(const char*, size_t, std::vector<char>&, int);
struct CodecPair {
    const char* name;
    Codec compress, decompress;
    int level;
};
// Level -1 asks zlib for its default; the other rows fix a level explicitly.
const CodecPair kCodecs[] = {
    {"zlib", utils::zlibCompress, utils::zlibDecompress, -1},
    {"zlib-9", utils::zlibCompress, utils::zlibDecompress, 9},
    {"lzma-0", utils::LzmaComp, utils::LzmaDecomp, 0},
    {"lzma-6", utils::LzmaComp, utils::LzmaDecomp, 6},
};

std::vector<std::string> samples() {
    // The fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::string noise(70000, '\0');
    for (char& c : noise) c = static_cast<char>(rng());
    // The long run of one letter unpacks to far more than its packed size, while the noise hardly
    // shrinks at all, so neither buffer can be sized from the other.
    return {std::string(), std::string("x"), std::string(300000, 'a'), noise,
            std::string("{\"SH\":[\"600000\",\"浦发银行\"]}")};
}

TEST(Compress, RoundTripEveryCodec) {
    for (const CodecPair& c : kCodecs) {
        for (const std::string& s : samples()) {
            std::vector<char> packed, back;
            ASSERT_TRUE(c.compress(s.data(), s.size(), packed, c.level)) << c.name;
            // A last argument of -1 gives no size hint.
            ASSERT_TRUE(c.decompress(packed.data(), packed.size(), back, -1)) << c.name << " " << s.size();
            EXPECT_EQ(std::string(back.begin(), back.end()), s) << c.name;
            // An exact size hint works the same.
            ASSERT_TRUE(c.decompress(packed.data(), packed.size(), back, static_cast<int>(s.size()) + 1));
            // back still held the first result, so an equal size also shows that output is
            // replaced, not appended.
            EXPECT_EQ(back.size(), s.size());
        }
    }
}

TEST(Compress, CorruptTruncatedOrTrailingInputFails) {
    const std::string text(5000, 'q');
    for (const CodecPair& c : kCodecs) {
        // Starts non-empty so that the check below proves a failed call clears it.
        std::vector<char> packed, out(3, 'z');
        ASSERT_TRUE(c.compress(text.data(), text.size(), packed, c.level));
        std::vector<std::vector<char>> bad;
        bad.emplace_back(packed.begin(), packed.begin() + packed.size() / 2);  // truncated
        bad.push_back(packed);
        bad.back().push_back('!');  // trailing byte
        bad.push_back(packed);
        // Begins at index 2 to spare zlib's two-byte header, so the damage has to be noticed in
        // the data behind it.
        for (size_t i = 2; i < bad.back().size(); i += 7) bad.back()[i] ^= 0x5a;  // flipped bits
        const std::string plain = "not compressed at all";
        bad.emplace_back(plain.begin(), plain.end());
        for (const std::vector<char>& b : bad) {
            EXPECT_FALSE(c.decompress(b.data(), b.size(), out, -1)) << c.name;
            EXPECT_TRUE(out.empty());
        }
        EXPECT_FALSE(c.decompress(nullptr, 0, out, -1));
    }
}

TEST(Compress, BadLevelIsRefused) {
    std::vector<char> out;
    EXPECT_FALSE(utils::zlibCompress("a", 1, out, 10));
    EXPECT_FALSE(utils::LzmaComp("a", 1, out, 10));
}

}  // namespace
