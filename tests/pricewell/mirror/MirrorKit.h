#pragma once
// Reading mirror documents in the tests: column values through the block reader, the field
// names of an object in order, and an envelope opened again.
#include <cstdint>
#include <string>
#include <vector>

#include "BlockReader.h"
#include "toolbox/Bson.h"
#include "toolbox/Compress.h"

namespace mirrorkit {

inline std::vector<int32_t> column(const bson::BSONObj& obj, const std::string& key) {
    const bson::BSONElement e = obj.getField(key);
    if (e.type() != bson::BinData) return {};
    int len = 0;
    const char* data = e.binData(len);
    return decodeBlock(reinterpret_cast<const unsigned char*>(data), static_cast<std::size_t>(len));
}

inline BlockHeader columnHeader(const bson::BSONObj& obj, const std::string& key) {
    int len = 0;
    const char* data = obj.getField(key).binData(len);
    return len >= 12 ? readHeader(reinterpret_cast<const unsigned char*>(data)) : BlockHeader();
}

inline std::vector<std::string> fieldNames(const bson::BSONObj& obj) {
    std::vector<std::string> names;
    for (bson::BSONObjIterator it(obj); it.more();) names.push_back(it.next().fieldName());
    return names;
}

// The document inside an envelope {"B", "T"}; empty when it does not open.
inline bson::BSONObj openEnvelope(const bson::BSONObj& envelope) {
    int len = 0;
    const char* data = envelope.getField("B").binData(len);
    std::vector<char> out;
    const int type = envelope.getIntField("T");
    const bool ok = type == 1 ? utils::zlibDecompress(data, static_cast<size_t>(len), out, -1)
                              : utils::LzmaDecomp(data, static_cast<size_t>(len), out, -1);
    if (!ok || out.size() < 5) return bson::BSONObj();
    return bson::BSONObj(out.data()).getOwned();
}

}  // namespace mirrorkit
