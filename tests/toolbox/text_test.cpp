#include <gtest/gtest.h>

#include <cfloat>
#include <stdexcept>

#include "toolbox/Digest.h"
#include "toolbox/MarketName.h"
#include "toolbox/NumberFormat.h"
#include "toolbox/StringUtil.h"
#include "toolbox/TStringMapSum.h"
#include "toolbox/TextCodec.h"

namespace {

using Items = std::vector<std::string>;

TEST(FormatDoubleNumber, FlagSetsUsedByLogAndDisplayTexts) {
    const int kLog = utils::FORMAT_NUMBER_COMPACT;                                    // 2
    const int kRange = utils::FORMAT_NUMBER_COMPACT | utils::FORMAT_NUMBER_PRECISE;  // 6
    ASSERT_EQ(kLog, 2);
    ASSERT_EQ(kRange, 6);
    struct Case {
        double value;
        int flags;
        const char* text;
    } cases[] = {
        {DBL_MAX, kLog, "1.79769e+308"}, {1234.5, kLog, "1234.5"}, {0.10, kLog, "0.1"},
        {1234567.0, kLog, "1.23457e+06"}, {0.5, kLog, "0.5"},      {-0.0, kLog, "0"},
        {0.07 * 100.0, kRange, "7"},      {0.05 * 100.0, kRange, "5"}, {0.123456789, kRange, "0.123456789"},
        {1234567.0, kRange, "1234567"},   {2.5, 0, "2.500000"},
    };
    for (const Case& c : cases) EXPECT_EQ(utils::formatDoubleNumber(c.value, c.flags), c.text) << c.value;
}

TEST(StringUtil, SplitJoinAndReplace) {
    EXPECT_EQ(utils::splitString("a,,b,", ","), (Items{"a", "", "b", ""}));
    EXPECT_EQ(utils::splitString("", ","), (Items{""}));
    EXPECT_EQ(utils::splitString("a____b", "____"), (Items{"a", "b"}));
    EXPECT_EQ(utils::joinString({"a", "", "b"}, "|"), "a||b");
    EXPECT_EQ(utils::joinString({}, "|"), "");

    std::string cfg = "port={{Daemonport}};again={{Daemonport}}";
    EXPECT_EQ(utils::string_replace(cfg, "{{Daemonport}}", "9001"), "port=9001;again=9001");
    std::string self = "aa";
    EXPECT_EQ(utils::string_replace(self, "a", "aa"), "aaaa");
    EXPECT_EQ(utils::string_replace(self, "", "x"), "aaaa");
}

TEST(StringUtil, CaseQuotesKeywordsAndKeys) {
    EXPECT_EQ(utils::toUpper("sh600000-if"), "SH600000-IF");
    EXPECT_EQ(utils::toUpper("股票ab"), "股票AB");
    EXPECT_EQ(utils::trimQuotation("\"C:/a b\""), "C:/a b");
    EXPECT_EQ(utils::trimQuotation("'x'"), "x");
    EXPECT_EQ(utils::trimQuotation("\"x'"), "\"x'");
    EXPECT_EQ(utils::trimQuotation("\""), "\"");
    EXPECT_EQ(utils::convKeyword("WD-|12\r\n3\t|", '|'), "WD-123");
    EXPECT_EQ(utils::convKeyword("磁盘", '|'), "磁盘");
    EXPECT_EQ(utils::zwStockKey("SH", "600000"), "SH____600000");
    EXPECT_EQ(utils::zwStockKey("SH", "600000"), utils::zwStockKey("SH", "600000"));
    EXPECT_NE(utils::zwStockKey("SH", "1"), utils::zwStockKey("SH1", ""));
    EXPECT_EQ(utils::wsToString(L"a\u4e2d"), "a中");
}

TEST(StringUtil, HostAndPort) {
    struct Case {
        const char* address;
        bool ok;
        const char* host;
        int port;
    } cases[] = {{"127.0.0.1:5000", true, "127.0.0.1", 5000},
                 {"tcp://quote.local:65535/x", true, "quote.local", 65535},
                 {"[::1]:80", true, "::1", 80},
                 {"127.0.0.1", false, "", 0},
                 {":80", false, "", 0},
                 {"h:0", false, "", 0},
                 {"h:65536", false, "", 0},
                 {"h:8o", false, "", 0},
                 {"::1:80", false, "", 0}};
    for (const Case& c : cases) {
        std::string host = "unchanged";
        int port = -7;
        EXPECT_EQ(utils::getIpPort(c.address, host, port), c.ok) << c.address;
        EXPECT_EQ(host, c.ok ? c.host : "unchanged") << c.address;
        EXPECT_EQ(port, c.ok ? c.port : -7) << c.address;
    }
}

TEST(TextCodec, InvalidUtf8BytesBecomeQuestionMarks) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"plain", "plain"},
        {"中文名称", "中文名称"},
        {"a\xff" "b", "a?b"},
        {"\xe4\xb8", "??"},                 // truncated sequence
        {"\xc0\xaf", "??"},                 // overlong slash
        {"\xed\xa0\x80", "???"},            // surrogate
        {"\xf4\x90\x80\x80", "????"},       // above U+10FFFF
        {"\xd6\xd0\xce\xc4", "????"},       // GBK bytes are not UTF-8
    };
    for (const Case& c : cases) {
        std::string inPlace = c.in;
        utils::safeUtf82Gbk(inPlace);
        EXPECT_EQ(inPlace, c.out);
        EXPECT_EQ(utils::safeUtf82Gbk(static_cast<const std::string&>(c.in)), c.out);
        utils::safeUFormatToString(inPlace);
        EXPECT_EQ(inPlace, c.out);
        EXPECT_TRUE(utils::isValidUtf8(c.out));
    }
}

TEST(TextCodec, GbkToUtf8) {
    EXPECT_EQ(utils::gbkToUtf8("\xd6\xd0\xce\xc4" "ab"), "中文ab");
    EXPECT_EQ(utils::gbkToUtf8("ab\xd6"), "ab?");
    EXPECT_EQ(utils::gbkToUtf8(""), "");
}

TEST(TextCodec, JsonToBson) {
    bson::BSONObj o = utils::utf8StringToBson("{\"AtoH\": 1.5, \"HtoA\": \"名\", \"ids\": [1, 2]}");
    EXPECT_DOUBLE_EQ(o["AtoH"].Number(), 1.5);
    EXPECT_EQ(o["HtoA"].String(), "名");
    EXPECT_EQ(o["ids"].Array().size(), 2u);
    for (const char* bad : {"", "{", "{\"a\":}", "not json", "{\"a\":1} trailing"})
        EXPECT_ANY_THROW(utils::utf8StringToBson(bad)) << bad;
}

TEST(Digest, Sha1HexOfKnownTexts) {
    EXPECT_EQ(utils::hexlify(utils::sha1_checksum("")), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(utils::hexlify(utils::sha1_checksum("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(utils::hexlify(std::string("\x00\xff", 2)), "00ff");
}

TEST(TStringMapSum, UpdateReplacesTheKeysValue) {
    utils::TStringMapSum<int> sums;
    EXPECT_EQ(sums.sum(), 0);
    sums.update("a", 3);
    sums.update("b", 4);
    sums.update("a", 10);
    EXPECT_EQ(sums.sum(), 14);
    EXPECT_EQ(sums.get("a"), 10);
    sums.update("b", -4);
    EXPECT_EQ(sums.sum(), 6);
    EXPECT_EQ(sums.size(), 2u);
}

TEST(MarketName, ShortNamesOfTheMarketsAndUnknownCodesAsThemselves) {
    EXPECT_EQ("上证所", utils::getMarketName("SH"));
    EXPECT_EQ("深交所", utils::getMarketName("SZ"));
    // Both spellings of a futures exchange.
    EXPECT_EQ(utils::getMarketName("SF"), utils::getMarketName("SHFE"));
    EXPECT_EQ(utils::getMarketName("IF"), utils::getMarketName("CFFEX"));
    EXPECT_EQ("XYZ", utils::getMarketName("XYZ"));
    EXPECT_EQ("", utils::getMarketName(""));
}

}  // namespace
