#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MirrorKit.h"
#include "Pricewell/mirror/MirrorDocuments.h"
#include "Pricewell/mirror/MirrorRecords.h"
#include "toolbox/DateTime.h"

namespace {

using quoter::kMissingTicks;
using quoter::kUnsetPrice;
using quoter::QuoterInfo;
using V = std::vector<int32_t>;
using Names = std::vector<std::string>;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// A price (or previous close) and tick, and the tick count they give.
struct TickCase {
    const char* name;
    double price, tick;
    int32_t ticks;
};

TEST(MirrorRecordsTest, PricesBecomeTicksOrTheirFallback) {
    const TickCase cases[] = {
        {"nearest tick", 10.25, 0.05, 205},
        {"a half rounds up", 1.25, 0.5, 3},
        {"a negative half rounds down", -1.25, 0.5, -3},
        {"just below a half", 1.2, 0.5, 2},
        {"zero", 0, 0.01, 0},
        {"missing price", kUnsetPrice, 0.01, -7},
        {"zero tick", 10, 0, -7},
        {"negative tick", 10, -0.01, -7},
        {"unset tick", 10, kUnsetPrice, -7},
        {"not a number", kNaN, 0.01, -7},
        {"infinite", kInf, 0.01, -7},
        {"beyond 32 bits", 1e12, 0.01, -7},
        {"far below", -1e12, 0.01, -7},
    };
    for (const TickCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.ticks, quoter::priceToTicks(c.price, c.tick, -7));
    }
}

TEST(MirrorRecordsTest, InitialEntryTruncatesThePreviousCloseAndMarksWhatItCannotConvert) {
    const TickCase cases[] = {
        {"truncated, not rounded", 10.7, 1, 10},
        {"negative truncates toward zero", -10.7, 1, -10},
        {"missing close", kUnsetPrice, 0.01, kMissingTicks},
        {"zero tick", 10, 0, kMissingTicks},
        {"unset tick", 10, kUnsetPrice, kMissingTicks},
        {"beyond 32 bits", 1e10, 0.001, kMissingTicks},
    };
    for (const TickCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QuoterInfo e = quoter::initialEntry(c.price, c.tick);
        EXPECT_EQ(c.ticks, e.m_nOpen);
        EXPECT_EQ(c.ticks, e.m_nHigh);
        EXPECT_EQ(c.ticks, e.m_nLow);
        EXPECT_EQ(c.ticks, e.m_nLast);
        EXPECT_EQ(c.tick, e.m_dPriceTick);
        EXPECT_EQ(0, e.m_nVol);
        EXPECT_EQ(0, e.m_nBidPrice[0]);
    }
}

zavodurez::CPriceData fullQuote() {
    zavodurez::CPriceData q;
    q.m_strTradingDay = "20261228";
    q.m_strUpdateTime = "09:30:05";
    q.m_nUpdateMillisec = 500;
    q.m_nVolume = 300;
    q.m_dTurnover = 30750;  // 10.25 a share
    q.m_dOpenInterest = 1234.9;
    q.m_dOpenPrice = 10.0;
    q.m_dHighestPrice = 10.5;
    q.m_dLowestPrice = 9.5;
    q.m_dLastPrice = 10.25;
    q.m_dSettlementPrice = kUnsetPrice;
    q.m_dBidPrice1 = 10.0;
    q.m_dBidPrice2 = 9.5;
    q.m_dAskPrice1 = 10.5;
    q.m_nBidVolume1 = 7;
    q.m_nAskVolume5 = 9;
    return q;
}

TEST(MirrorRecordsTest, EntryFromAPriceDataQuote) {
    const zavodurez::CPriceData q = fullQuote();
    QuoterInfo e;
    quoter::fromPriceData(e, q, 0.5);
    EXPECT_EQ(static_cast<int32_t>(utils::timeToSeconds("2026122809:30:05")), e.m_nTime);
    EXPECT_EQ(500, e.m_nMillisec);
    EXPECT_EQ(300, e.m_nVol);
    EXPECT_EQ(205, e.m_nAvgPrice);
    EXPECT_EQ(1234, e.m_nOpenInterest);
    EXPECT_EQ(20, e.m_nOpen);
    EXPECT_EQ(21, e.m_nHigh);
    EXPECT_EQ(19, e.m_nLow);
    EXPECT_EQ(21, e.m_nLast);  // 20.5 rounds away from zero
    EXPECT_EQ(0, e.m_nSettlement) << "a missing settlement of this kind is 0";
    EXPECT_EQ(20, e.m_nBidPrice[0]);
    EXPECT_EQ(19, e.m_nBidPrice[1]);
    EXPECT_EQ(kMissingTicks, e.m_nBidPrice[2]);
    EXPECT_EQ(21, e.m_nAskPrice[0]);
    EXPECT_EQ(kMissingTicks, e.m_nAskPrice[4]);
    EXPECT_EQ(7, e.m_nBidVolume[0]);
    EXPECT_EQ(9, e.m_nAskVolume[4]);
}

TEST(MirrorRecordsTest, PriceDataAverageAndCountsWithoutUsableNumbers) {
    struct Case {
        const char* name;
        int volume;
        double turnover, openInterest, tick;
        int32_t avg, openInterestOut;
    };
    const Case cases[] = {
        {"rounded half away", 2, 5.0, 0, 1, 3, 0},  // 2.5 a share
        {"no volume", 0, 5.0, 0, 1, 0, 0},
        {"missing turnover", 2, kUnsetPrice, 0, 1, 0, 0},
        {"zero tick", 2, 5.0, 0, 0, 0, 0},
        {"missing open interest", 2, 5.0, kUnsetPrice, 1, 3, 0},
        {"open interest beyond 32 bits", 2, 5.0, 1e12, 1, 3, 0},
        {"open interest not a number", 2, 5.0, kNaN, 1, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zavodurez::CPriceData q = fullQuote();
        q.m_nVolume = c.volume;
        q.m_dTurnover = c.turnover;
        q.m_dOpenInterest = c.openInterest;
        QuoterInfo e;
        quoter::fromPriceData(e, q, c.tick);
        EXPECT_EQ(c.avg, e.m_nAvgPrice);
        EXPECT_EQ(c.openInterestOut, e.m_nOpenInterest);
        if (c.tick == 0) {
            EXPECT_EQ(kMissingTicks, e.m_nLast);
        }
    }
}

TEST(MirrorRecordsTest, PriceDataTimeThatDoesNotReadIsZero) {
    zavodurez::CPriceData q = fullQuote();
    q.m_strTradingDay = "";
    q.m_strUpdateTime = "09:30";
    QuoterInfo e;
    quoter::fromPriceData(e, q, 0.5);
    EXPECT_EQ(0, e.m_nTime);
}

TEST(MirrorRecordsTest, EntryFromAnUpstreamQuote) {
    quoter::QuoterAllData q;
    q.timeMs = 1766885405123LL;
    q.volume = 300;
    q.turnover = 3081;  // 20.54 ticks a share
    q.openInterest = 42;
    q.last = 10.25;
    q.open = 10;
    q.bidPrice[0] = 10;
    q.askVolume[1] = 3;
    QuoterInfo e;
    quoter::fromQuoterAllData(q, 0.5, e);
    EXPECT_EQ(1766885405, e.m_nTime);
    EXPECT_EQ(123, e.m_nMillisec);
    EXPECT_EQ(300, e.m_nVol);
    EXPECT_EQ(20, e.m_nAvgPrice) << "truncated, unlike the other kind";
    EXPECT_EQ(42, e.m_nOpenInterest);
    EXPECT_EQ(21, e.m_nLast);
    EXPECT_EQ(20, e.m_nOpen);
    EXPECT_EQ(kMissingTicks, e.m_nHigh);
    EXPECT_EQ(kMissingTicks, e.m_nSettlement) << "a missing settlement of this kind is the missing mark";
    EXPECT_EQ(20, e.m_nBidPrice[0]);
    EXPECT_EQ(kMissingTicks, e.m_nAskPrice[0]);
    EXPECT_EQ(3, e.m_nAskVolume[1]);
}

TEST(MirrorRecordsTest, CodesAsNumbers) {
    EXPECT_EQ(600000, quoter::leadingCodeNumber("600000"));
    EXPECT_EQ(12, quoter::leadingCodeNumber("12ab3"));
    EXPECT_EQ(0, quoter::leadingCodeNumber("cu2601"));
    EXPECT_EQ(0, quoter::leadingCodeNumber(""));
    EXPECT_EQ(std::numeric_limits<int32_t>::max(), quoter::leadingCodeNumber("99999999999"));
}

// ---- documents ----

QuoterInfo quoted(int id, int last, int low) {
    QuoterInfo e;
    e.m_nId = id;
    e.m_nTime = 1000 + id;
    e.m_nMillisec = 5 * id;
    e.m_nVol = 100 * id;
    e.m_nAvgPrice = last;
    e.m_nOpenInterest = 7;
    e.m_nOpen = low + 1;
    e.m_nHigh = low + 3;
    e.m_nLow = low;
    e.m_nLast = last;
    e.m_nSettlement = 0;
    for (int k = 0; k < QuoterInfo::kLevels; ++k) {
        e.m_nBidPrice[k] = last - 1 - k;
        e.m_nAskPrice[k] = last + 1 + k;
        e.m_nBidVolume[k] = 10 + k;
        e.m_nAskVolume[k] = 20 + k;
    }
    return e;
}

TEST(MirrorDocumentsTest, SnapshotHoldsEveryColumnInKeyOrder) {
    quoter::MirrorEntries stored;
    stored["600000"] = quoted(600000, 1000, 990);
    stored["600001"] = quoter::initialEntry(12.5, 0.5);
    stored["600001"].m_nId = 600001;
    stored["600000"].m_nBidPrice[3] = 0;  // a level without a price
    stored["600000"].m_nBidPrice[4] = kMissingTicks;

    const bson::BSONObj doc = quoter::buildSnapshot(stored, "SH");
    EXPECT_EQ((Names{"F", "C"}), mirrorkit::fieldNames(doc));
    const bson::BSONObj c = doc.getObjectField("C");
    EXPECT_EQ((Names{"SIZE", "0", "1", "2", "3", "8", "9", "G1", "G2", "I", "a", "b", "d", "e", "f", "g"}),
              mirrorkit::fieldNames(c));
    EXPECT_EQ(2, c.getIntField("SIZE"));
    EXPECT_EQ((V{600000, 600001}), mirrorkit::column(c, "I"));
    EXPECT_EQ((V{1000 + 600000, 0}), mirrorkit::column(c, "G1"));
    EXPECT_EQ((V{990, 25}), mirrorkit::column(c, "a"));
    EXPECT_EQ((V{1, 0}), mirrorkit::column(c, "8"));
    EXPECT_EQ((V{3, 0}), mirrorkit::column(c, "9"));
    EXPECT_EQ((V{10, 0}), mirrorkit::column(c, "0"));
    // Bids: last - bid1, then each level below the one before; 0 stays 0.
    EXPECT_EQ((V{1, 1, 1, 0, 5000, 0, 0, 0, 0, 0}), mirrorkit::column(c, "d"));
    EXPECT_EQ((V{1, 1, 1, 1, 1, 0, 0, 0, 0, 0}), mirrorkit::column(c, "f"));
    EXPECT_EQ((V{10, 11, 12, 13, 14, 0, 0, 0, 0, 0}), mirrorkit::column(c, "e"));
    EXPECT_EQ((V{20, 21, 22, 23, 24, 0, 0, 0, 0, 0}), mirrorkit::column(c, "g"));
    EXPECT_FALSE(mirrorkit::columnHeader(c, "d").delta);
    EXPECT_FALSE(mirrorkit::columnHeader(c, "f").delta);
    EXPECT_TRUE(mirrorkit::columnHeader(c, "e").delta);
}

TEST(MirrorDocumentsTest, StockListOfNumericAndOtherMarkets) {
    quoter::MirrorEntries stored;
    stored["000001"].m_nId = 1;
    stored["300750"].m_nId = 300750;
    const bson::BSONObj sz = quoter::buildStockList(stored, "SZ");
    EXPECT_EQ((Names{"S", "I", "SIZE"}), mirrorkit::fieldNames(sz));
    EXPECT_EQ(mirrorkit::column(sz, "S"), mirrorkit::column(sz, "I"));
    EXPECT_EQ((V{1, 300750}), mirrorkit::column(sz, "S"));
    EXPECT_EQ(2, sz.getIntField("SIZE"));

    quoter::MirrorEntries futures;
    futures["ag2602"].m_nId = 0;
    futures["cu2601"].m_nId = 1;
    const bson::BSONObj sf = quoter::buildStockList(futures, "SF");
    EXPECT_EQ((Names{"S", "I", "SIZE"}), mirrorkit::fieldNames(sf));
    EXPECT_EQ(bson::Array, sf.getField("S").type());
    EXPECT_EQ((Names{"0", "1"}), mirrorkit::fieldNames(sf.getObjectField("S")));
    EXPECT_EQ(std::string("cu2601"), sf.getObjectField("S").getStringField("1"));
    EXPECT_EQ((V{0, 1}), mirrorkit::column(sf, "I"));
}

TEST(MirrorDocumentsTest, EmptyMirrorAndNoChangesGiveTheEmptyDocument) {
    EXPECT_TRUE(quoter::buildSnapshot({}, "SH").isEmpty());
    EXPECT_TRUE(quoter::buildIncrement({}, {}).isEmpty());
}

TEST(MirrorDocumentsTest, IncrementRunsFromTheStoredState) {
    quoter::MirrorEntries stored, changes;
    stored["a1"] = quoted(0, 1000, 990);
    QuoterInfo n = quoted(0, 1004, 985);
    n.m_nVol = 250;
    n.m_nBidPrice[0] = 0;             // level gone
    n.m_nAskPrice[1] = kMissingTicks;  // missing, sent as a difference like a price
    n.m_nSettlement = quoter::kUnsentSettlement;
    changes["a1"] = n;
    QuoterInfo fresh = quoted(1, 500, 495);  // a code the stored mirror lacks
    changes["b2"] = fresh;

    const bson::BSONObj doc = quoter::buildIncrement(changes, stored);
    EXPECT_EQ((Names{"C"}), mirrorkit::fieldNames(doc));
    const bson::BSONObj c = doc.getObjectField("C");
    EXPECT_EQ((Names{"SIZE", "1", "3", "8", "G1", "G2", "I", "b", "e"}), mirrorkit::fieldNames(c));
    EXPECT_EQ(2, c.getIntField("SIZE"));
    EXPECT_EQ((V{0, 1}), mirrorkit::column(c, "I"));
    EXPECT_EQ((V{250 - 0, 100}), mirrorkit::column(c, "1"));
    EXPECT_EQ((V{0, 7}), mirrorkit::column(c, "3"));
    EXPECT_EQ((V{0, 0}), mirrorkit::column(c, "b"));
    const V prices = mirrorkit::column(c, "8");
    ASSERT_EQ(30u, prices.size());
    // avg, open, high, low (old - new), last; then bid and ask of each level.
    EXPECT_EQ((V{4, -5, -5, 5, 4, 0, 4, 4, -5000 - 1002, 4, 4, 4, 4, 4, 4}), V(prices.begin(), prices.begin() + 15));
    // Against a fresh entry: its bids and asks were 0, so they run from the new last price.
    EXPECT_EQ((V{500, 496, 498, -495, 500, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5}), V(prices.begin() + 15, prices.end()));
    const V volumes = mirrorkit::column(c, "e");
    ASSERT_EQ(20u, volumes.size());
    EXPECT_EQ((V{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), V(volumes.begin(), volumes.begin() + 10));
    EXPECT_EQ((V{10, 20, 11, 21, 12, 22, 13, 23, 14, 24}), V(volumes.begin() + 10, volumes.end()));
}

TEST(MirrorDocumentsTest, EnvelopesOpenToTheirDocument) {
    quoter::MirrorEntries stored;
    stored["600000"] = quoted(600000, 1000, 990);
    const bson::BSONObj doc = quoter::buildSnapshot(stored, "SH");
    for (int type : {quoter::MIRROR_ZLIB, quoter::MIRROR_LZMA}) {
        SCOPED_TRACE(type);
        bson::BSONObj envelope;
        ASSERT_TRUE(quoter::compress(type, doc, envelope));
        EXPECT_EQ((Names{"B", "T"}), mirrorkit::fieldNames(envelope));
        EXPECT_EQ(type, envelope.getIntField("T"));
        EXPECT_EQ(bson::BinData, envelope.getField("B").type());
        EXPECT_EQ(0, mirrorkit::openEnvelope(envelope).woCompare(doc));
    }
    bson::BSONObj empty;
    ASSERT_TRUE(quoter::compress(quoter::MIRROR_ZLIB, bson::BSONObj(), empty));
    EXPECT_TRUE(mirrorkit::openEnvelope(empty).isEmpty());
    bson::BSONObj none;
    EXPECT_FALSE(quoter::compress(3, doc, none));
    EXPECT_TRUE(none.isEmpty());
}

}  // namespace
