/*
 * Builds and searches the field tables of a record class. Fields live in a map by id, with an
 * index by name and a list of pointers in declaration order beside it, and addField and inherit
 * keep these in step.
 */
#include "recstore/StructDes.h"

namespace zavodurez {

const FieldDes* StructDes::findField(int fieldId) const {
    std::map<int, FieldDes>::const_iterator it = m_fields.find(fieldId);
    return it == m_fields.end() ? nullptr : &it->second;
}

const FieldDes* StructDes::findField(const std::string& name) const {
    std::unordered_map<std::string, int>::const_iterator it = m_byName.find(name);
    return it == m_byName.end() ? nullptr : findField(it->second);
}

bool StructDes::isKindOf(const StructDes& other) const {
    // Classes are compared by address, so each must have a single description object.
    for (const StructDes* d = this; d; d = d->m_parent)
        if (d == &other) return true;
    return false;
}

void StructDes::addField(int fieldId, const std::string& name, const FieldAccessor* accessor) {
    FieldDes& f = m_fields[fieldId];
    f.m_nId = fieldId;
    f.m_nType = accessor->type();
    f.m_strName.assign(1, name);
    // Takes ownership of the accessor; the caller must not delete it.
    f.m_accessor.reset(accessor);
    m_order.push_back(fieldId);
    // Map nodes do not move when others are inserted, so this pointer stays good.
    m_ordered.push_back(&f);
    m_byName[name] = fieldId;
}

void StructDes::setSecret(int fieldId) {
    std::map<int, FieldDes>::iterator it = m_fields.find(fieldId);
    if (it != m_fields.end()) it->second.m_bSecret = true;
}

void StructDes::inherit(const StructDes& parent) {
    m_parent = &parent;
    // Replaces the tables; copied fields share the parent's accessors.
    m_fields = parent.m_fields;
    m_order = parent.m_order;
    m_byName = parent.m_byName;
    // The parent's pointers name its own map: point at the copy.
    m_ordered.clear();
    for (int id : m_order) m_ordered.push_back(&m_fields.find(id)->second);
}

}  // namespace zavodurez
