#pragma once
// One queued change of the persistence service. Built on the caller's thread, then owned by the
// service's queue and applied on its writer thread inside a batch transaction.
#include <cstdint>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "keepsake/IKeyValueStore.h"

namespace persist {

struct CWriteOp {
    enum EKind { PUT_VALUES, REMOVE_KEY, PUT_HASH_FIELDS, REMOVE_HASH_FIELDS, REPLACE_SET, REPLACE_LIST };

    EKind kind = PUT_VALUES;
    std::string table;
    std::string key;                  // unused by PUT_VALUES
    std::vector<std::string> names;   // value keys (PUT_VALUES) or hash fields
    std::vector<bson::BSONObj> docs;  // owned copies, same order as names (or the list items)
    std::set<std::string> members;    // REPLACE_SET
    std::uint64_t seq = 0;            // queue position, assigned when queued
    std::size_t bytes = 0;            // what it holds in memory, counted when queued
    // Set for a synchronous caller, who waits for the outcome of the commit.
    std::shared_ptr<std::promise<bool>> done;

    utils::YVError applyTo(IKeyValueStore& store) const;
    // Bytes of memory its texts and documents take (approximate, never below the data).
    std::size_t memoryBytes() const;
    // Short description for log lines: kind, table, key(s).
    std::string describe() const;
};

}  // namespace persist
