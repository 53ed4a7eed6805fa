/*
 * Turns BSON documents into {"Z": zlib bytes} replies and back. Everything packed goes through
 * packDocument, and everything expanded goes through expandDocument, which checks the bytes before
 * a document is built on them. The reply functions differ in what a missing "Z" means:
 * packdiffDecompress returns the reply itself, packdiffDailyDecompress returns no rows, and
 * expandField throws. No state is kept between calls.
 */
#include "feedline/PackDiff.h"

#include <cstdint>
#include <cstring>

#include "toolbox/Compress.h"

namespace se {

namespace {

const char* const kPayload = "Z";
// Smallest BSON document: the size word and the terminating zero.
constexpr size_t kMinDocumentBytes = 5;

}  // namespace

bson::BSONObj expandDocument(const char* data, size_t len) {
    std::vector<char> out;
    if (data == nullptr || !utils::zlibDecompress(data, len, out, -1))
        throw PackError("packed reply does not expand (corrupt, truncated or too large)");
    if (out.size() < kMinDocumentBytes) throw PackError("packed reply holds no document");
    // A BSON document starts with its own total size in 32 bits. It is copied out with memcpy
    // because a char buffer need not be aligned for an int32_t.
    int32_t declared = 0;
    std::memcpy(&declared, out.data(), sizeof(declared));
    // Bytes after the document are allowed and dropped: 104 expanded bytes declaring 100 pass,
    // while 100 bytes declaring 120 throw. A negative size fails the first test, before the cast
    // to size_t could make it huge.
    if (declared < static_cast<int32_t>(kMinDocumentBytes) || static_cast<size_t>(declared) > out.size())
        throw PackError("packed reply declares a document larger than its bytes");
    // One byte more, zero-terminated, so that no read can run past the buffer's end.
    std::vector<char> buffer(static_cast<size_t>(declared) + 1, '\0');
    std::memcpy(buffer.data(), out.data(), static_cast<size_t>(declared));
    bson::BSONObj document(buffer.data());
    if (!document.valid()) throw PackError("packed reply holds a malformed document");
    // The document was built over the local buffer, so the caller gets a copy that owns its bytes.
    return document.getOwned();
}

bson::BSONObj expandField(const bson::BSONObj& reply) {
    bson::BSONElement z = reply.getField(kPayload);
    if (z.eoo() || z.type() != bson::BinData) throw PackError("reply has no packed field \"Z\"");
    int len = 0;
    const char* data = z.binData(len);
    // A negative length becomes 0, because the cast alone would turn it into a huge size.
    return expandDocument(data, len < 0 ? 0 : static_cast<size_t>(len));
}

bson::BSONObj packdiffDecompress(const bson::BSONObj& reply) {
    if (!reply.hasField(kPayload)) return reply;
    return expandField(reply);
}

// Rows come in the order of the elements; their keys are not looked at. A "Z" that is present but
// broken throws PackError, so an empty result means that there was no "Z" or that it held no
// documents.
std::vector<bson::BSONObj> packdiffDailyDecompress(const std::string& /*market*/, const bson::BSONObj& reply) {
    std::vector<bson::BSONObj> rows;
    if (!reply.hasField(kPayload)) return rows;
    bson::BSONObj list = expandField(reply);
    for (bson::BSONObjIterator it(list); it.more();) {
        bson::BSONElement e = it.next();
        // Each row is made to own its bytes, since list ends with this function while the rows
        // live on.
        if (e.type() == bson::Object) rows.push_back(e.Obj().getOwned());
    }
    return rows;
}

bson::BSONObj packDocument(const bson::BSONObj& document) {
    std::vector<char> packed;
    if (!utils::zlibCompress(document.objdata(), static_cast<size_t>(document.objsize()), packed, -1))
        throw PackError("document does not pack");
    bson::BSONObjBuilder b;
    b.appendBinData(kPayload, static_cast<int>(packed.size()), bson::BinDataGeneral, packed.data());
    return b.obj();
}

bson::BSONObj packdiffDailyCompress(const std::string& /*market*/, const std::vector<bson::BSONObj>& rows) {
    bson::BSONObjBuilder list;
    // Position becomes the key, so three rows give "0", "1" and "2", and expanding yields them in
    // the same order.
    for (size_t i = 0; i < rows.size(); ++i) list.append(std::to_string(i), rows[i]);
    return packDocument(list.obj());
}

namespace {
// Taking the ladder by reference to an array of exactly kLevels makes a ladder of another length a
// compile error. The array has to be closed with done before b takes its next field.
template <class T>
void appendLevels(bson::BSONObjBuilder& b, const char* name, const T (&levels)[quoter::QuoterAllData::kLevels]) {
    bson::BSONArrayBuilder a(b.subarrayStart(name));
    for (const T& v : levels) a.append(v);
    a.done();
}

void appendQuote(bson::BSONObjBuilder& b, const quoter::QuoterAllData& q) {
    b.append("t", static_cast<long long>(q.timeMs));
    b.append("last", q.last);
    b.append("open", q.open);
    b.append("high", q.high);
    b.append("low", q.low);
    b.append("settle", q.settlement);
    b.append("preSettle", q.preSettlement);
    b.append("amount", q.turnover);
    b.append("vol", static_cast<long long>(q.volume));
    b.append("oi", static_cast<long long>(q.openInterest));
    appendLevels(b, "bp", q.bidPrice);
    appendLevels(b, "bv", q.bidVolume);
    appendLevels(b, "ap", q.askPrice);
    appendLevels(b, "av", q.askVolume);
}

// Shared by the single quote and the series, so that both kinds of push begin with the same four
// fields.
void appendHead(bson::BSONObjBuilder& b, const std::string& market, const std::string& stock, int metaId,
                double priceTick) {
    b.append("M", market);
    b.append("S", stock);
    b.append("I", metaId);
    b.append("tick", priceTick);
}
}  // namespace

bson::BSONObj subQuoterCompress(const std::string& market, const std::string& stock, int metaId,
                                const quoter::QuoterAllData& quote, double priceTick) {
    bson::BSONObjBuilder b;
    appendHead(b, market, stock, metaId, priceTick);
    bson::BSONObjBuilder q(b.subobjStart("q"));
    appendQuote(q, quote);
    // The nested builder writes into b, so it has to be finished before b.obj() closes the outer
    // document.
    q.done();
    return packDocument(b.obj());
}

bson::BSONObj packdiffCompressNew(const std::string& market, const std::string& stock, int metaId,
                                  const std::vector<quoter::QuoterAllData>& quotes, double priceTick, int t) {
    bson::BSONObjBuilder b;
    appendHead(b, market, stock, metaId, priceTick);
    b.append("T", t);
    // Without quotes the push still carries "rows", as an empty array. Each row is closed before
    // the next one opens, and the array before the document.
    bson::BSONArrayBuilder rows(b.subarrayStart("rows"));
    for (const quoter::QuoterAllData& q : quotes) {
        bson::BSONObjBuilder r(rows.subobjStart());
        appendQuote(r, q);
        r.done();
    }
    rows.done();
    return packDocument(b.obj());
}

}  // namespace se
