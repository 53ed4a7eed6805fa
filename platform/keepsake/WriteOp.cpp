/*
 * Packs one store change into a flat byte buffer and later unpacks it to make the matching store
 * call. The constructors lay down the key, then the names, then the documents, and unpack walks
 * them back in that order by the counts kept beside the buffer, so both sides must change
 * together. Applying goes through a scratch that the caller lends, and documents unpacked there
 * point into the op's buffer: keep the op alive and unmoved while they are in use.
 */
#include "keepsake/WriteOp.h"

#include <cstring>

namespace persist {

namespace {

const std::size_t kLengthBytes = sizeof(std::uint32_t);

// Copied out with memcpy because a length can start at any byte offset, where a direct 32-bit read
// could be misaligned.
std::uint32_t readLength(const char* p) {
    std::uint32_t length;
    std::memcpy(&length, p, kLengthBytes);
    return length;
}

}  // namespace

CWriteOp::CWriteOp(EKind kind, const std::string& table, const std::string& key, const std::string* names,
                   size_t nameCount, const bson::BSONObj* docs, size_t docCount)
    : m_kind(kind),
      m_table(table),
      m_keySize(static_cast<std::uint32_t>(key.size())),
      m_docs(static_cast<std::uint32_t>(docCount)) {
    // Both counts drop to zero so that the sizing and packing loops below pass over the shared
    // document; unpack puts it back from m_shared.
    if (docCount == 1 && docs[0].isOwned()) {
        m_shared = docs[0];
        m_docs = 0;
        docCount = 0;
    }
    // Sized before anything is appended, so the buffer is allocated once: key "k1" with names "a"
    // and "bcd" needs 2 + (4 + 1) + (4 + 3) = 14 bytes.
    std::size_t size = key.size();
    for (size_t i = 0; i < nameCount; ++i) size += kLengthBytes + names[i].size();
    for (size_t i = 0; i < docCount; ++i) size += static_cast<std::size_t>(docs[i].objsize());
    m_packed.reserve(size);
    m_packed.append(key);
    for (size_t i = 0; i < nameCount; ++i) addName(names[i]);
    for (size_t i = 0; i < docCount; ++i) m_packed.append(docs[i].objdata(), static_cast<size_t>(docs[i].objsize()));
}

CWriteOp::CWriteOp(const std::string& table, const std::string& key, const std::set<std::string>& members)
    : m_kind(REPLACE_SET), m_table(table), m_packed(key), m_keySize(static_cast<std::uint32_t>(key.size())) {
    for (const std::string& m : members) addName(m);
}

// Counts the name as it packs it. Call it after the key is in and before any document, since
// unpack expects the names between them.
void CWriteOp::addName(const std::string& name) {
    const std::uint32_t length = static_cast<std::uint32_t>(name.size());
    m_packed.append(reinterpret_cast<const char*>(&length), kLengthBytes);
    m_packed.append(name);
    ++m_names;
}

void CWriteOp::unpack(Unpacked& out) const {
    const char* p = m_packed.data();
    out.key.assign(p, m_keySize);
    p += m_keySize;
    out.names.resize(m_names);
    for (std::string& name : out.names) {
        const std::uint32_t length = readLength(p);
        name.assign(p + kLengthBytes, length);
        // With key "k1" and first name "a", the length is read at offset 2, the text at offset 6,
        // and the next name starts at offset 7.
        p += kLengthBytes + length;
    }
    out.docs.clear();
    for (std::uint32_t i = 0; i < m_docs; ++i) {
        out.docs.emplace_back(p);
        p += out.docs.back().objsize();
    }
    if (m_shared.isOwned()) out.docs.push_back(m_shared);
}

// The result refers to `scratch` and holds until something else is unpacked there.
const std::vector<std::string>& CWriteOp::valueKeys(Unpacked& scratch) const {
    unpack(scratch);
    return scratch.names;
}

// Stops at the first failed put and returns its error; values put before it are not undone here.
// An empty `keep` accepts everything.
utils::YVError CWriteOp::applyValuesTo(IKeyValueStore& store, Unpacked& scratch,
                                       const std::function<bool(size_t, const std::string&)>& keep) const {
    unpack(scratch);
    for (size_t i = 0; i < scratch.names.size() && i < scratch.docs.size(); ++i) {
        if (keep && !keep(i, scratch.names[i])) continue;
        utils::YVError e = store.putValue(m_table, scratch.names[i], scratch.docs[i]);
        if (!e.isSuccess()) return e;
    }
    return utils::YVError();
}

// PUT_VALUES leaves first because applyValuesTo does its own unpacking.
utils::YVError CWriteOp::applyTo(IKeyValueStore& store, Unpacked& scratch) const {
    if (m_kind == PUT_VALUES) return applyValuesTo(store, scratch, nullptr);
    unpack(scratch);
    switch (m_kind) {
        case REMOVE_KEY:
            return store.removeKey(m_table, scratch.key);
        case PUT_HASH_FIELDS:
            return store.putHashFields(m_table, scratch.key, scratch.names, scratch.docs);
        case REMOVE_HASH_FIELDS:
            return store.removeHashFields(m_table, scratch.key, scratch.names);
        case REPLACE_SET:
            // The scratch is reused, so members of an earlier op must go before these are
            // inserted.
            scratch.members.clear();
            scratch.members.insert(scratch.names.begin(), scratch.names.end());
            return store.replaceSet(m_table, scratch.key, scratch.members);
        case REPLACE_LIST:
            return store.replaceList(m_table, scratch.key, scratch.docs);
        case PUT_VALUES:
            break;  // written above
    }
    return utils::YVError();
}

std::string CWriteOp::describe() const {
    // Indexed by EKind, so the order must follow the enum: REPLACE_SET is 4 and gives "set write".
    static const char* const kNames[] = {"write", "remove", "hash write", "hash field removal", "set write",
                                         "list write"};
    Unpacked parts;
    unpack(parts);
    std::string text = std::string(kNames[m_kind]) + " table " + m_table + " key ";
    if (m_kind != PUT_VALUES) return text + parts.key;
    const size_t shown = 3;  // a paged batch can hold thousands of keys
    for (size_t i = 0; i < parts.names.size() && i < shown; ++i) text += (i ? "," : "") + parts.names[i];
    // Five value keys a to e read "a,b,c and 2 more".
    if (parts.names.size() > shown) text += " and " + std::to_string(parts.names.size() - shown) + " more";
    return text;
}

// Counts the buffer's capacity, not its length, and the full size of a shared document even if
// others hold it too.
std::size_t CWriteOp::memoryBytes() const {
    const std::size_t shared = m_shared.isOwned() ? static_cast<std::size_t>(m_shared.objsize()) : 0;
    return sizeof(CWriteOp) + m_table.size() + m_packed.capacity() + shared;
}

}  // namespace persist
