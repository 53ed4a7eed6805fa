/*
 * Copies BSON arrays into C++ containers, with readBsonArrayField looking for the field before it
 * calls the matching converter.
 */
#include "Dealcore/base/plugin/CategoryTables.h"

namespace zavodurez {

void bsonArrayToIntList(const bson::BSONElement& array, std::vector<int>& out) {
    if (array.type() != bson::Array) return;
    const std::vector<bson::BSONElement> items = array.Array();
    out.assign(items.size(), 0);
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].isNumber()) out[i] = items[i].numberInt();
}

// Added to an empty map, the array ["a", "1", 7, "2", "b"] leaves only a = "1": the 7 repeats key
// "a", which emplace does not overwrite, and "b" has no partner.
void bsonArrayToTextMap(const bson::BSONElement& array, std::map<std::string, std::string>& out) {
    if (array.type() != bson::Array) return;
    const std::vector<bson::BSONElement> items = array.Array();
    std::string key;
    for (size_t i = 0; i + 1 < items.size(); i += 2) {
        if (items[i].type() == bson::String) key = items[i].String();
        out.emplace(key, items[i + 1].type() == bson::String ? items[i + 1].String() : std::string());
    }
}

bool readBsonArrayField(const bson::BSONObj& object, const char* field, std::vector<int>& out) {
    if (!object.hasField(field)) return false;
    bsonArrayToIntList(object[field], out);
    // True says that the field exists; when it is not an array, `out` has been left as it was.
    return true;
}

bool readBsonArrayField(const bson::BSONObj& object, const char* field, std::map<std::string, std::string>& out) {
    if (!object.hasField(field)) return false;
    bsonArrayToTextMap(object[field], out);
    return true;
}

}  // namespace zavodurez
