#pragma once
// IDataKey: the key of a record subscription, (type id, record key). The empty record key
// stands for every record of the type. Ordered by type id, then byte-wise by record key.
#include <string>
#include <tuple>

namespace zavodurez {

struct IDataKey {
    IDataKey() : m_nTypeId(0) {}
    IDataKey(int typeId, const std::string& key) : m_nTypeId(typeId), m_strKey(key) {}

    bool operator<(const IDataKey& o) const {
        return m_nTypeId != o.m_nTypeId ? m_nTypeId < o.m_nTypeId : m_strKey < o.m_strKey;
    }
    bool operator==(const IDataKey& o) const { return m_nTypeId == o.m_nTypeId && m_strKey == o.m_strKey; }

    int m_nTypeId;
    std::string m_strKey;
};

// The look-up form of an IDataKey: finds a subscription without copying the record key.
struct IDataKeyRef {
    int m_nTypeId;
    const std::string& m_strKey;
};
inline bool operator<(const IDataKey& a, const IDataKeyRef& b) {
    return a.m_nTypeId != b.m_nTypeId ? a.m_nTypeId < b.m_nTypeId : a.m_strKey < b.m_strKey;
}
inline bool operator<(const IDataKeyRef& a, const IDataKey& b) {
    return a.m_nTypeId != b.m_nTypeId ? a.m_nTypeId < b.m_nTypeId : a.m_strKey < b.m_strKey;
}

}  // namespace zavodurez
