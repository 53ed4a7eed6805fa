#pragma once
// The documents of a whole-market mirror, in columns: the full snapshot, the increment and
// the stock list, and the compressed envelope every snapshot and increment travels in. Each
// column of 32-bit values is a delta block (DeltaBlock.h) in a BSON binary field named by
// its key; a columns object starts with "SIZE" (rows) and lists its columns in key byte
// order. The mirror's clients decode all of it: keys, orders, signs and widths are wire format.
//
// Pure functions over the entries they are given; any thread.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "feedline/Tickbook.h"
#include "toolbox/Bson.h"

namespace quoter {

typedef std::map<std::string, QuoterInfo> MirrorEntries;  // by instrument code, byte order

enum MirrorCompression { MIRROR_ZLIB = 1, MIRROR_LZMA = 2 };

// A column's values before encoding, and its delta flag.
struct MirrorColumn {
    int delta = 1;
    std::vector<int32_t> values;
};
typedef std::map<std::string, MirrorColumn> MirrorColumns;  // byte order of the keys

// The columns of a snapshot and of an increment, as the documents below encode them.
MirrorColumns snapshotColumns(const MirrorEntries& stored);
MirrorColumns incrementColumns(const MirrorEntries& changes, const MirrorEntries& stored);

// Appends one column; an empty one is skipped (the blocks need a value).
void appendColumn(bson::BSONObjBuilder& builder, const std::string& key, int delta,
                  const std::vector<int32_t>& values);

// {"F": stock list, "C": columns} of every entry; the empty document for no entries.
bson::BSONObj buildSnapshot(const MirrorEntries& stored, const std::string& market);
// The codes ("S") and ids ("I") of the entries, then "SIZE".
bson::BSONObj buildStockList(const MirrorEntries& stored, const std::string& market);
// {"C": columns} of the changed entries against the stored ones (a code the stored entries
// lack counts against a fresh entry); the empty document for no changes.
bson::BSONObj buildIncrement(const MirrorEntries& changes, const MirrorEntries& stored);

// {"B": compressed bytes of the document, "T": type}; false, with `envelope` left empty,
// when the type is neither zlib nor LZMA or the compressor fails.
bool compress(int type, const bson::BSONObj& document, bson::BSONObj& envelope);

// "zlib" for 1, else "lzma", as the log lines name a type.
const char* compressionName(int type);

}  // namespace quoter
