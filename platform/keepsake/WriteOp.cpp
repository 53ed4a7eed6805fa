#include "keepsake/WriteOp.h"

namespace persist {

utils::YVError CWriteOp::applyTo(IKeyValueStore& store) const {
    switch (kind) {
        case PUT_VALUES:
            for (size_t i = 0; i < names.size(); ++i) {
                utils::YVError e = store.putValue(table, names[i], docs[i]);
                if (!e.isSuccess()) return e;
            }
            return utils::YVError();
        case REMOVE_KEY:
            return store.removeKey(table, key);
        case PUT_HASH_FIELDS:
            return store.putHashFields(table, key, names, docs);
        case REMOVE_HASH_FIELDS:
            return store.removeHashFields(table, key, names);
        case REPLACE_SET:
            return store.replaceSet(table, key, members);
        case REPLACE_LIST:
            return store.replaceList(table, key, docs);
    }
    return utils::YVError();
}

std::string CWriteOp::describe() const {
    static const char* const kNames[] = {"write", "remove", "hash write", "hash field removal", "set write",
                                         "list write"};
    std::string text = std::string(kNames[kind]) + " table " + table + " key ";
    if (kind != PUT_VALUES) return text + key;
    const size_t shown = 3;  // a paged batch can hold thousands of keys
    for (size_t i = 0; i < names.size() && i < shown; ++i) text += (i ? "," : "") + names[i];
    if (names.size() > shown) text += " and " + std::to_string(names.size() - shown) + " more";
    return text;
}

std::size_t CWriteOp::memoryBytes() const {
    // A fixed part for the op and each entry's own bookkeeping.
    const std::size_t perEntry = 32;
    std::size_t n = sizeof(CWriteOp) + table.size() + key.size();
    for (const std::string& s : names) n += s.size() + perEntry;
    for (const bson::BSONObj& d : docs) n += static_cast<std::size_t>(d.objsize()) + perEntry;
    for (const std::string& s : members) n += s.size() + perEntry;
    return n;
}

}  // namespace persist
