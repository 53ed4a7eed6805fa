// A depth record as text: what the front's replay files and its wire carry.
#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "mdapi/DepthText.h"

namespace {

// A value survives only if the text is exact: the prices below are compared with EXPECT_EQ,
// without tolerance.
TEST(DepthText, ReadsBackWhatItWrites) {
    CThostFtdcDepthMarketDataField d = mdapi::emptyDepth();
    mdapi::copyField(d.InstrumentID, "SP rb2405&rb2410");
    mdapi::copyField(d.UpdateTime, "21:00:00");
    // The sum is 0.30000000000000004 as a double, so text with fewer than 17 significant digits
    // would read back as a different number.
    d.LastPrice = 0.1 + 0.2;
    d.BidPrice1 = std::numeric_limits<double>::quiet_NaN();
    d.AskPrice5 = -std::numeric_limits<double>::infinity();
    d.Volume = -7;
    d.UpdateMillisec = 500;
    const std::string text = mdapi::depthToText(d);
    CThostFtdcDepthMarketDataField back;
    std::string error;
    ASSERT_TRUE(mdapi::depthFromText(text, back, error)) << error;
    EXPECT_STREQ(back.InstrumentID, "SP rb2405&rb2410");
    EXPECT_EQ(back.LastPrice, d.LastPrice);
    // NaN is unequal even to itself, so EXPECT_EQ could not check it.
    EXPECT_TRUE(std::isnan(back.BidPrice1));
    EXPECT_EQ(back.AskPrice5, d.AskPrice5);
    EXPECT_EQ(back.Volume, -7);
    // OpenPrice is not in the text and back was declared without values, so the reader itself must
    // fill in the default.
    EXPECT_EQ(back.OpenPrice, mdapi::kUnsetPrice);
    // Fields left at their defaults are not written.
    EXPECT_EQ(text.find("OpenPrice"), std::string::npos);
    EXPECT_EQ(mdapi::depthToText(mdapi::emptyDepth()), "");
}

TEST(DepthText, RefusesWhatItCannotRead) {
    // The volume 99999999999 does not fit a 32-bit int. The last two texts are too long for their
    // fields, which is an error here and not a cut as in copyField.
    const char* bad[] = {"Nosuch=1", "LastPrice=", "LastPrice=12x", "Volume=1.5", "Volume=99999999999",
                         "TradingDay=202612281", "InstrumentID=0123456789012345678901234567890123"};
    for (const char* line : bad) {
        CThostFtdcDepthMarketDataField d;
        std::string error;
        EXPECT_FALSE(mdapi::depthFromText(line, d, error)) << line;
        EXPECT_FALSE(error.empty()) << line;
    }
}

TEST(DepthText, CopyFieldCutsToFit) {
    char field[4];
    mdapi::copyField(field, "abcdef");
    // Three characters and the terminating zero fill the four bytes.
    EXPECT_STREQ(field, "abc");
    mdapi::copyField(field, "");
    EXPECT_STREQ(field, "");
}

}  // namespace
