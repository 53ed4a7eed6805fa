#pragma once
// Ordered maps held inside records as two members: the keys, ascending and unique, and beside
// them one value per key (record members are lists, so a map is stored that way). These helpers
// keep the two lists in step; they take no lock, callers hold the record's IData::Lock.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace zavodurez {

// Index of the key's value, -1 when the key is absent or has no value beside it.
template <class V>
int keyedIndex(const std::vector<std::string>& keys, const std::vector<V>& values, const std::string& key) {
    const size_t n = std::min(keys.size(), values.size());
    for (size_t i = 0; i < n; ++i)
        if (keys[i] == key) return static_cast<int>(i);
    return -1;
}

// The key's value, or null.
template <class V>
const V* keyedFind(const std::vector<std::string>& keys, const std::vector<V>& values, const std::string& key) {
    const int i = keyedIndex(keys, values, key);
    return i < 0 ? nullptr : &values[i];
}

// Replaces the key's value, or inserts key and value at the key's place in the order. A value
// list shorter than the key list is first padded with default values.
template <class V>
void keyedSet(std::vector<std::string>& keys, std::vector<V>& values, const std::string& key, const V& value) {
    if (values.size() < keys.size()) values.resize(keys.size());
    std::vector<std::string>::iterator it = std::find(keys.begin(), keys.end(), key);
    if (it == keys.end()) it = std::lower_bound(keys.begin(), keys.end(), key);
    const size_t i = static_cast<size_t>(it - keys.begin());
    if (it != keys.end() && *it == key) {
        values[i] = value;
        return;
    }
    keys.insert(it, key);
    values.insert(values.begin() + static_cast<std::ptrdiff_t>(i), value);
}

// Removes the key and its value; false when the key is absent.
template <class V>
bool keyedErase(std::vector<std::string>& keys, std::vector<V>& values, const std::string& key) {
    const int i = keyedIndex(keys, values, key);
    if (i < 0) return false;
    keys.erase(keys.begin() + i);
    values.erase(values.begin() + i);
    return true;
}

// The pairs as a map (keys without a value beside them are left out).
template <class V>
std::map<std::string, V> keyedToMap(const std::vector<std::string>& keys, const std::vector<V>& values) {
    std::map<std::string, V> out;
    const size_t n = std::min(keys.size(), values.size());
    for (size_t i = 0; i < n; ++i) out.emplace(keys[i], values[i]);
    return out;
}

}  // namespace zavodurez
