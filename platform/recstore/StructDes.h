#pragma once
// Descriptions of record classes and of their fields (StructDes, FieldDes).
//
// One StructDes per record class is built on first use by the class's static description
// function and registered in TypeManager while the library loads; afterwards it is never
// changed, so any thread may read it without a lock.
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "recstore/FieldAccessor.h"

namespace zavodurez {

// One field of a record class. m_strName holds the member name first.
struct FieldDes {
    int m_nId = -1;
    EXT_DATA_TYPE m_nType = EXT_DATA_INT;
    std::vector<std::string> m_strName;
    boost::shared_ptr<const FieldAccessor> m_accessor;
    // Printed as "***" in log texts (login parameters and the like).
    bool m_bSecret = false;

    const std::string& name() const { return m_strName.front(); }
};

struct StructDes {
    int m_nId = -1;         // the class's own type id
    int m_nBaseId = -1;     // id the stores file it under; -1: m_nId
    std::string m_strName;  // "zavodurez::<Class>"
    std::map<int, FieldDes> m_fields;
    const StructDes* m_parent = nullptr;  // description of the parent record class, if any
    std::vector<int> m_order;             // field ids in declaration order, parent's first
    // The fields of m_order, in its order: the walks over every field (encoding, copies,
    // comparisons) look none up by id.
    std::vector<const FieldDes*> m_ordered;
    IDataPtr (*m_create)() = nullptr;     // new default record of this class

    int typeId() const { return m_nBaseId != -1 ? m_nBaseId : m_nId; }
    // Null when the class has no such field.
    const FieldDes* findField(int fieldId) const;
    const FieldDes* findField(const std::string& name) const;
    // Whether this class is `other` or derives from it.
    bool isKindOf(const StructDes& other) const;

    // Building (only from the record description functions).
    void addField(int fieldId, const std::string& name, const FieldAccessor* accessor);
    void setSecret(int fieldId);
    void inherit(const StructDes& parent);

private:
    std::unordered_map<std::string, int> m_byName;
};

}  // namespace zavodurez
