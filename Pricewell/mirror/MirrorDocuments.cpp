/*
 * Turns mirror entries into the column documents that subscribers decode. The entries are first
 * flattened into a map from key to values, row after row in instrument code order, and each column
 * is then encoded into a BSON binary field. A snapshot takes its price differences inside one
 * entry, an increment between the changed entry and the stored one, so an increment fits just the
 * stored state it was built from. compress wraps the finished document; nothing is kept between
 * calls.
 */
#include "Pricewell/mirror/MirrorDocuments.h"

#include "Pricewell/mirror/DeltaBlock.h"
#include "Pricewell/mirror/MirrorRecords.h"
#include "toolbox/Compress.h"

namespace quoter {

namespace {

constexpr const char* kSize = "SIZE";
// The scratch room of one column: 8 bytes a value (the encoder writes whole words) and slack.
constexpr std::size_t kBytesPerValue = 8;
constexpr std::size_t kColumnSlack = 500;
constexpr int kZlibDefaultLevel = -1;
constexpr int kLzmaFastLevel = 0;

// Differences of tick counts wrap rather than overflow; the clients add them back the same way.
int32_t minus(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }

typedef MirrorColumn Column;
typedef MirrorColumns Columns;

// Creates the column on first use. The reference stays valid while other keys are added, because a
// std::map does not move its nodes; the row functions below rely on that when they hold several
// columns at once.
Columns::mapped_type& column(Columns& columns, const char* key, int delta = 1) {
    Column& c = columns[key];
    c.delta = delta;
    return c;
}

// SIZE counts rows, not values: a ladder column holds kLevels values or more for each row.
bson::BSONObj columnsObject(const Columns& columns, int rows) {
    bson::BSONObjBuilder b;
    b.append(kSize, rows);
    for (const auto& kv : columns) appendColumn(b, kv.first, kv.second.delta, kv.second.values);
    return b.obj();
}

// Open, high and last go as distances from the low: low 100, open 103, high 110 and last 105 give
// a = 100, 8 = 3, 9 = 10 and 0 = 5.
void appendSnapshotRow(Columns& c, const QuoterInfo& e) {
    column(c, "I").values.push_back(e.m_nId);
    column(c, "G1").values.push_back(e.m_nTime);
    column(c, "G2").values.push_back(e.m_nMillisec);
    column(c, "1").values.push_back(e.m_nVol);
    column(c, "2").values.push_back(e.m_nAvgPrice);
    column(c, "3").values.push_back(e.m_nOpenInterest);
    column(c, "a").values.push_back(e.m_nLow);
    column(c, "8").values.push_back(minus(e.m_nOpen, e.m_nLow));
    column(c, "9").values.push_back(minus(e.m_nHigh, e.m_nLow));
    column(c, "0").values.push_back(minus(e.m_nLast, e.m_nLow));
    column(c, "b").values.push_back(e.m_nSettlement);
    // Level k of row i lands at i * kLevels + k, so a missing level still pushes its 0; skipping
    // it would shift all later rows. With last 105, bids 104, 103, 101 become 1, 1, 2.
    Column& bids = column(c, "d", 0);
    Column& asks = column(c, "f", 0);
    Column& bidVolumes = column(c, "e");
    Column& askVolumes = column(c, "g");
    for (int k = 0; k < QuoterInfo::kLevels; ++k) {
        const int32_t bid = e.m_nBidPrice[k], ask = e.m_nAskPrice[k];
        // Each level against the one nearer the last price, so a ladder stays small numbers.
        bids.values.push_back(bid == 0 ? 0 : minus(k == 0 ? e.m_nLast : e.m_nBidPrice[k - 1], bid));
        asks.values.push_back(ask == 0 ? 0 : minus(ask, k == 0 ? e.m_nLast : e.m_nAskPrice[k - 1]));
        bidVolumes.values.push_back(e.m_nBidVolume[k]);
        askVolumes.values.push_back(e.m_nAskVolume[k]);
    }
}

// A level's change: 0 for no price now, from the last price for a level that had none.
int32_t bidChange(const QuoterInfo& n, const QuoterInfo& o, int k) {
    if (n.m_nBidPrice[k] == 0) return 0;
    // The sign turns with the base: a new bid of 104 under last 105 gives 105 - 104 = 1, while a
    // bid going from 103 to 104 gives 104 - 103 = 1.
    if (o.m_nBidPrice[k] == 0) return minus(n.m_nLast, n.m_nBidPrice[k]);
    return minus(n.m_nBidPrice[k], o.m_nBidPrice[k]);
}

int32_t askChange(const QuoterInfo& n, const QuoterInfo& o, int k) {
    if (n.m_nAskPrice[k] == 0) return 0;
    // An ask normally lies above the last price, so the last price is subtracted: 107 against 105
    // gives 2.
    if (o.m_nAskPrice[k] == 0) return minus(n.m_nAskPrice[k], n.m_nLast);
    return minus(n.m_nAskPrice[k], o.m_nAskPrice[k]);
}

// Keys differ in meaning from the snapshot's: 8 holds five prices and then bid and ask level by
// level, 5 + 2 * kLevels values a row, and e alternates bid and ask volumes. The order of the
// pushes is the layout on the wire.
void appendIncrementRow(Columns& c, const QuoterInfo& n, const QuoterInfo& o) {
    column(c, "I").values.push_back(n.m_nId);
    column(c, "G1").values.push_back(n.m_nTime);
    column(c, "G2").values.push_back(n.m_nMillisec);
    column(c, "1").values.push_back(minus(n.m_nVol, o.m_nVol));
    column(c, "3").values.push_back(minus(n.m_nOpenInterest, o.m_nOpenInterest));
    std::vector<int32_t>& prices = column(c, "8").values;
    prices.push_back(minus(n.m_nAvgPrice, o.m_nAvgPrice));
    prices.push_back(minus(n.m_nOpen, o.m_nOpen));
    prices.push_back(minus(n.m_nHigh, o.m_nHigh));
    prices.push_back(minus(o.m_nLow, n.m_nLow));  // the low only falls: old minus new stays positive
    prices.push_back(minus(n.m_nLast, o.m_nLast));
    std::vector<int32_t>& volumes = column(c, "e").values;
    for (int k = 0; k < QuoterInfo::kLevels; ++k) {
        prices.push_back(bidChange(n, o, k));
        prices.push_back(askChange(n, o, k));
        volumes.push_back(minus(n.m_nBidVolume[k], o.m_nBidVolume[k]));
        volumes.push_back(minus(n.m_nAskVolume[k], o.m_nAskVolume[k]));
    }
    // Settlement goes as its full value, not as a difference, and the unsent marker goes out as 0.
    column(c, "b").values.push_back(n.m_nSettlement == kUnsentSettlement ? 0 : n.m_nSettlement);
}

}  // namespace

void appendColumn(bson::BSONObjBuilder& builder, const std::string& key, int delta,
                  const std::vector<int32_t>& values) {
    if (values.empty()) return;
    std::vector<unsigned char> scratch(values.size() * kBytesPerValue + kColumnSlack, 0);
    std::size_t length = 0;
    if (encodeColumn(delta, scratch.data(), length, values.data(), static_cast<uint32_t>(values.size()),
                     kExceptionRatio) != DELTA_BLOCK_OK)
        return;
    builder.appendBinData(key, static_cast<int>(length), bson::BinDataGeneral, scratch.data());
}

bson::BSONObj buildStockList(const MirrorEntries& stored, const std::string& market) {
    bson::BSONObjBuilder b;
    std::vector<int32_t> ids;
    ids.reserve(stored.size());
    for (const auto& kv : stored) ids.push_back(kv.second.m_nId);
    if (hasNumericCodes(market)) {
        std::vector<int32_t> codes;
        codes.reserve(stored.size());
        // Leading zeros are not kept: "000001" travels as 1.
        for (const auto& kv : stored) codes.push_back(leadingCodeNumber(kv.first));
        appendColumn(b, "S", 1, codes);
    } else {
        bson::BSONArrayBuilder codes(b.subarrayStart("S"));
        for (const auto& kv : stored) codes.append(kv.first);
        codes.done();
    }
    appendColumn(b, "I", 1, ids);
    b.append(kSize, static_cast<int>(stored.size()));
    return b.obj();
}

MirrorColumns snapshotColumns(const MirrorEntries& stored) {
    Columns columns;
    for (const auto& kv : stored) appendSnapshotRow(columns, kv.second);
    return columns;
}

MirrorColumns incrementColumns(const MirrorEntries& changes, const MirrorEntries& stored) {
    const QuoterInfo fresh;
    Columns columns;
    for (const auto& kv : changes) {
        const auto old = stored.find(kv.first);
        appendIncrementRow(columns, kv.second, old == stored.end() ? fresh : old->second);
    }
    return columns;
}

bson::BSONObj buildSnapshot(const MirrorEntries& stored, const std::string& market) {
    if (stored.empty()) return bson::BSONObj();
    bson::BSONObjBuilder b;
    b.append("F", buildStockList(stored, market));
    b.append("C", columnsObject(snapshotColumns(stored), static_cast<int>(stored.size())));
    return b.obj();
}

bson::BSONObj buildIncrement(const MirrorEntries& changes, const MirrorEntries& stored) {
    if (changes.empty()) return bson::BSONObj();
    bson::BSONObjBuilder b;
    b.append("C", columnsObject(incrementColumns(changes, stored), static_cast<int>(changes.size())));
    return b.obj();
}

// document and envelope must be different objects, since the envelope is emptied before the
// document is read.
bool compress(int type, const bson::BSONObj& document, bson::BSONObj& envelope) {
    envelope = bson::BSONObj();
    std::vector<char> packed;
    bool ok = false;
    if (type == MIRROR_ZLIB)
        ok = utils::zlibCompress(document.objdata(), static_cast<size_t>(document.objsize()), packed, kZlibDefaultLevel);
    else if (type == MIRROR_LZMA)
        ok = utils::LzmaComp(document.objdata(), static_cast<size_t>(document.objsize()), packed, kLzmaFastLevel);
    if (!ok) return false;
    bson::BSONObjBuilder b;
    b.appendBinData("B", static_cast<int>(packed.size()), bson::BinDataGeneral, packed.data());
    b.append("T", type);
    envelope = b.obj();
    return true;
}

const char* compressionName(int type) { return type == MIRROR_ZLIB ? "zlib" : "lzma"; }

}  // namespace quoter
