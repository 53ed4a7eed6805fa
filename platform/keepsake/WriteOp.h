#pragma once
// One queued change of the persistence service. Built on the caller's thread, then owned by the
// service's queue and applied on its writer thread inside a batch transaction.
//
// The key, the names and the documents are packed into one buffer: a queued write costs one
// allocation whatever it holds, and the writer, which frees it, touches no memory the caller
// still owns. A lone document that owns its buffer is shared instead of copied (documents are
// immutable and their buffers counted atomically): a big value is not copied on the caller's
// thread.
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "keepsake/IKeyValueStore.h"

namespace persist {

class CWriteOp {
public:
    enum EKind { PUT_VALUES, REMOVE_KEY, PUT_HASH_FIELDS, REMOVE_HASH_FIELDS, REPLACE_SET, REPLACE_LIST };

    // The key, names and documents unpacked for the store calls; the writer keeps one and reuses
    // its storage from op to op. Its documents view the op's buffer.
    struct Unpacked {
        std::string key;
        std::vector<std::string> names;
        std::vector<bson::BSONObj> docs;
        std::set<std::string> members;
    };

    CWriteOp() = default;
    // Copies what it is given. PUT_VALUES has no key (its names are the value keys); the other
    // kinds take what their store call takes: names (hash fields, or the members of
    // REPLACE_SET) and docs (hash values or list items).
    CWriteOp(EKind kind, const std::string& table, const std::string& key, const std::string* names, size_t nameCount,
             const bson::BSONObj* docs, size_t docCount);
    CWriteOp(const std::string& table, const std::string& key, const std::set<std::string>& members);

    EKind kind() const { return m_kind; }
    const std::string& table() const { return m_table; }

    utils::YVError applyTo(IKeyValueStore& store, Unpacked& scratch) const;
    // PUT_VALUES: the value keys, in order (unpacked into `scratch`).
    const std::vector<std::string>& valueKeys(Unpacked& scratch) const;
    // PUT_VALUES: applies the values that `keep` accepts (given each one's position and key).
    utils::YVError applyValuesTo(IKeyValueStore& store, Unpacked& scratch,
                                 const std::function<bool(size_t, const std::string&)>& keep) const;
    // Bytes of memory its texts and documents take (approximate, never below the data).
    std::size_t memoryBytes() const;
    // Short description for log lines: kind, table, key(s).
    std::string describe() const;

    std::uint64_t seq = 0;    // queue position, assigned when queued
    std::size_t bytes = 0;    // what it holds in memory, counted when queued
    // Set for a synchronous caller, who waits for the outcome of the commit.
    std::shared_ptr<std::promise<bool>> done;

private:
    void addName(const std::string& name);
    void unpack(Unpacked& out) const;

    EKind m_kind = PUT_VALUES;
    std::string m_table;
    // The key, then each name as a 4-byte length and its bytes, then each document as it is
    // encoded (it starts with its own length).
    std::string m_packed;
    // The lone document when shared; it follows the packed ones.
    bson::BSONObj m_shared;
    std::uint32_t m_keySize = 0;
    std::uint32_t m_names = 0;
    std::uint32_t m_docs = 0;
};

}  // namespace persist
