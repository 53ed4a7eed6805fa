#pragma once
// Packed replies of the data server. A packed reply carries its payload in the binary field
// "Z": a zlib stream of one BSON document. Expansion is bounded (utils::kMaxDecompressedBytes)
// and the expanded document's declared size and structure are checked before anything of it
// is read; a reply that fails either check throws PackError. Pure functions.
#include <stdexcept>
#include <string>
#include <vector>

#include "feedline/Tickbook.h"
#include "toolbox/Bson.h"

namespace se {

class PackError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The BSON document held by `len` bytes of zlib data; throws PackError.
bson::BSONObj expandDocument(const char* data, size_t len);
// The document of a reply's "Z" field; throws PackError when "Z" is absent or not binary.
bson::BSONObj expandField(const bson::BSONObj& reply);

// Trading-day reply: the expanded reply (holding "C") of a reply with "Z"; a reply without
// "Z" comes back as it is.
bson::BSONObj packdiffDecompress(const bson::BSONObj& reply);
// Instrument list of a daily reply: one row per top-level element of the expanded "Z"
// document; empty for a reply without "Z". Rows that are not documents are skipped.
std::vector<bson::BSONObj> packdiffDailyDecompress(const std::string& market, const bson::BSONObj& reply);

// The packing side (quote service, test fixtures): {"Z": zlib(document)}.
bson::BSONObj packDocument(const bson::BSONObj& document);
// Rows keyed "0", "1", ... packed as a daily reply.
bson::BSONObj packdiffDailyCompress(const std::string& market, const std::vector<bson::BSONObj>& rows);

// Quote pushes of the compressed model: {"Z": zlib({"M", "S", "I", "tick", "q": quote})}
// for one quote, and {"Z": zlib({"M", "S", "I", "tick", "T", "rows": [quote, ...]})} for a
// series; a quote is {"t", "last", "open", "high", "low", "settle", "preSettle", "amount",
// "vol", "oi", "bp", "bv", "ap", "av"} (the ladders as arrays, best level first).
bson::BSONObj subQuoterCompress(const std::string& market, const std::string& stock, int metaId,
                                const quoter::QuoterAllData& quote, double priceTick);
bson::BSONObj packdiffCompressNew(const std::string& market, const std::string& stock, int metaId,
                                  const std::vector<quoter::QuoterAllData>& quotes, double priceTick, int t);

}  // namespace se
