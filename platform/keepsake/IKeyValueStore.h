#pragma once
// Storage behind the persistence service: BSON values, hashes of BSON fields, sets of texts and
// lists of BSON documents, each under a text key inside a named logical table.
//
// Not thread-safe: CPersistService makes every call under its store lock, from its writer thread
// (writes) or from the reading caller's thread (reads). Writes are only made between begin() and
// commit()/rollback(); a committed batch is durable once commit() returns success. Every
// operation but open, close and isOpen requires an open store.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "toolbox/Bson.h"
#include "toolbox/YVError.h"

namespace persist {

class IKeyValueStore {
public:
    virtual ~IKeyValueStore() = default;

    // Opens or creates the store at `path`. Fails with a clear error when the location cannot be
    // opened or written, or holds something that is not an intact store. A store already open is
    // closed first.
    virtual utils::YVError open(const std::string& path) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    virtual utils::YVError begin() = 0;
    virtual utils::YVError commit() = 0;
    virtual void rollback() = 0;

    // Replaces the value under the key.
    virtual utils::YVError putValue(const std::string& table, const std::string& key, const bson::BSONObj& doc) = 0;
    // Removes the key in every kind (value, hash, set, list) of the table.
    virtual utils::YVError removeKey(const std::string& table, const std::string& key) = 0;
    // Sets the given fields (names[i] -> docs[i]); other fields of the hash stay.
    virtual utils::YVError putHashFields(const std::string& table, const std::string& key,
                                         const std::vector<std::string>& names,
                                         const std::vector<bson::BSONObj>& docs) = 0;
    virtual utils::YVError removeHashFields(const std::string& table, const std::string& key,
                                            const std::vector<std::string>& names) = 0;
    // Replaces the whole set / list under the key.
    virtual utils::YVError replaceSet(const std::string& table, const std::string& key,
                                      const std::set<std::string>& members) = 0;
    virtual utils::YVError replaceList(const std::string& table, const std::string& key,
                                       const std::vector<bson::BSONObj>& docs) = 0;

    // `found` is false (and `out` untouched) when the key has no value.
    virtual utils::YVError getValue(const std::string& table, const std::string& key, bson::BSONObj& out,
                                    bool& found) = 0;
    // Values whose key starts with `prefix` and passes `accept`, in key (byte) order.
    virtual utils::YVError scanValues(const std::string& table, const std::string& prefix,
                                      const std::function<bool(const std::string&)>& accept,
                                      std::vector<std::pair<std::string, bson::BSONObj>>& out) = 0;
    // The outputs are filled, not cleared.
    virtual utils::YVError getHash(const std::string& table, const std::string& key,
                                   std::map<std::string, bson::BSONObj>& out) = 0;
    virtual utils::YVError getSet(const std::string& table, const std::string& key, std::set<std::string>& out) = 0;
    // The whole list, in order.
    virtual utils::YVError getList(const std::string& table, const std::string& key,
                                   std::vector<bson::BSONObj>& out) = 0;
};

}  // namespace persist
