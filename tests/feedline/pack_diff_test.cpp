// Packed replies: round trips, and the checks that keep a bad reply from being read.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "feedline/FutureList.h"
#include "feedline/PackDiff.h"
#include "toolbox/Compress.h"

namespace {

bson::BSONObj packedBytes(const std::vector<char>& bytes) {
    std::vector<char> z;
    EXPECT_TRUE(utils::zlibCompress(bytes.data(), bytes.size(), z, -1));
    bson::BSONObjBuilder b;
    b.appendBinData("Z", static_cast<int>(z.size()), bson::BinDataGeneral, z.data());
    return b.obj();
}

std::vector<char> bytesOf(const bson::BSONObj& o) { return std::vector<char>(o.objdata(), o.objdata() + o.objsize()); }

TEST(PackDiff, CalendarReplyRoundTrips) {
    bson::BSONObj calendar = BSON("C" << BSON_ARRAY(BSON("0" << 1704211200000LL)));
    bson::BSONObj expanded = se::packdiffDecompress(se::packDocument(calendar));
    EXPECT_EQ(expanded.toString(), calendar.toString());
    // a reply that is not packed comes back as it is
    EXPECT_EQ(se::packdiffDecompress(calendar).toString(), calendar.toString());
}

TEST(PackDiff, DailyListRoundTripsRowByRow) {
    std::vector<bson::BSONObj> rows = {BSON("0" << 1 << "1" << "a"), BSON("0" << 2)};
    std::vector<bson::BSONObj> back = se::packdiffDailyDecompress("SH", se::packdiffDailyCompress("SH", rows));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].toString(), rows[0].toString());
    EXPECT_EQ(back[1].toString(), rows[1].toString());
    EXPECT_TRUE(se::packdiffDailyDecompress("SH", bson::BSONObj()).empty());
}

TEST(PackDiff, BadPackedRepliesThrowPackError) {
    std::vector<char> good = bytesOf(BSON("a" << 1 << "b" << "text"));

    std::vector<char> oversized = good;  // declares more bytes than it holds
    const int32_t declared = 4096;
    std::memcpy(oversized.data(), &declared, sizeof(declared));

    std::vector<char> malformed = good;  // an element type that does not exist
    malformed[4] = static_cast<char>(0x7e);

    bson::BSONObjBuilder notBinary;
    notBinary.append("Z", "text");

    bson::BSONObjBuilder corrupt;
    const char junk[] = "not a zlib stream";
    corrupt.appendBinData("Z", sizeof(junk), bson::BinDataGeneral, junk);

    struct Case {
        const char* name;
        bson::BSONObj reply;
    } cases[] = {
        {"declared size beyond the bytes", packedBytes(oversized)},
        {"malformed element", packedBytes(malformed)},
        {"too short for a document", packedBytes({1, 0, 0})},
        {"Z not binary", notBinary.obj()},
        {"not a zlib stream", corrupt.obj()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(se::packdiffDecompress(c.reply), se::PackError);
        EXPECT_THROW(se::packdiffDailyDecompress("SZ", c.reply), se::PackError);
    }
}

TEST(FutureList, StockOptionNeeqAndStockConnectIdsAreTheirMarkets) {
    for (const char* id : {"SH", "SZ", "SHO", "NEEQ", "HGT"}) EXPECT_EQ(se::FutureList::getMarketNameByTraderName(id), id);
}

}  // namespace
