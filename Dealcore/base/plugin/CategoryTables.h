#pragma once
// Small pieces the category services share: keyed look-ups over their tables and the
// conversions of BSON arrays that read script answers. Stateless, any thread.
#include <map>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"
#include "toolbox/Bson.h"

namespace zavodurez {

// --- keyed look-ups (the find with a default is CppCategory::findCategoryInfo) ---

// Assigns the value under the key to `out` and answers true; leaves `out` alone when absent.
template <class Map>
bool assignIfFound(const Map& map, const typename Map::key_type& key, typename Map::mapped_type& out) {
    typename Map::const_iterator it = map.find(key);
    if (it == map.end()) return false;
    out = it->second;
    return true;
}

// The keys of a table, in its (ascending) order.
template <class Map>
std::vector<typename Map::key_type> keysInOrder(const Map& map) {
    std::vector<typename Map::key_type> keys;
    keys.reserve(map.size());
    for (const typename Map::value_type& entry : map) keys.push_back(entry.first);
    return keys;
}

// The values of a table, in ascending key order.
template <class Map>
std::vector<typename Map::mapped_type> valuesInOrder(const Map& map) {
    std::vector<typename Map::mapped_type> values;
    values.reserve(map.size());
    for (const typename Map::value_type& entry : map) values.push_back(entry.second);
    return values;
}

// --- BSON arrays (each does nothing unless the element is an array) ---

// The list takes the array's length; element i is read as a 32-bit integer: an integer as it
// is, a double truncated toward zero, a 64-bit integer narrowed, anything else 0.
DEALCORE_EXPORT void bsonArrayToIntList(const bson::BSONElement& array, std::vector<int>& out);
// Pairs of a flat array (key, value, key, value ...) added to the map: a non-text value is "",
// a non-text key repeats the key before it ("" for the first), a trailing key is dropped, a key
// already in the map keeps its value.
DEALCORE_EXPORT void bsonArrayToTextMap(const bson::BSONElement& array, std::map<std::string, std::string>& out);

// The field of the object through one of the conversions above; false (and `out` untouched)
// when the object has no such field.
DEALCORE_EXPORT bool readBsonArrayField(const bson::BSONObj& object, const char* field, std::vector<int>& out);
DEALCORE_EXPORT bool readBsonArrayField(const bson::BSONObj& object, const char* field,
                                        std::map<std::string, std::string>& out);

// The list takes the array's length; an object element is read into the record at its place
// (`bsonValueFromObj`), any other element leaves a default record there.
template <class Record>
void bsonArrayToRecordList(const bson::BSONElement& array, std::vector<boost::shared_ptr<Record> >& out) {
    if (array.type() != bson::Array) return;
    const std::vector<bson::BSONElement> items = array.Array();
    out.assign(items.size(), boost::shared_ptr<Record>());
    for (size_t i = 0; i < items.size(); ++i) {
        out[i] = boost::shared_ptr<Record>(new Record());
        if (items[i].type() == bson::Object) out[i]->bsonValueFromObj(items[i].embeddedObject());
    }
}

}  // namespace zavodurez
