/*
 * Keeps the tables of record classes and enumerations and builds records from BSON documents with
 * them. parse reads the type id, has create make a default record through the class's description,
 * and lets the record fill itself. A single non-recursive mutex guards the tables, so functions
 * that combine several steps call the locking look-ups without holding it themselves.
 */
#include "recstore/TypeManager.h"

#include <exception>
#include <set>

#include "recstore/RecordField.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

TypeManager* TypeManager::instance() {
    // Built on the first call, so static objects in other sources can register types while
    // loading, whatever their order of construction.
    static TypeManager s_instance;
    return &s_instance;
}

bool TypeManager::registerType(const StructDes& des) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Both keys are checked before either map is touched, so a refused type leaves no half entry.
    if (m_byId.count(des.m_nId) || m_byName.count(des.m_strName)) {
        YV_LOG_ERROR(boost::format("[TypeManager::registerType] type %1% (%2%) registered twice") % des.m_nId %
                     des.m_strName);
        return false;
    }
    // Only the address is kept, and look-ups hand it out beyond the lock, so a registered
    // description must stay alive and in place.
    m_byId[des.m_nId] = &des;
    m_byName[des.m_strName] = &des;
    return true;
}

const StructDes* TypeManager::getStructDes(int typeId) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::map<int, const StructDes*>::const_iterator it = m_byId.find(typeId);
    return it == m_byId.end() ? nullptr : it->second;
}

const StructDes* TypeManager::getStructDes(const std::string& name) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::map<std::string, const StructDes*>::const_iterator it = m_byName.find(name);
    return it == m_byName.end() ? nullptr : it->second;
}

std::vector<const StructDes*> TypeManager::getStructDesList() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<const StructDes*> out;
    for (std::map<int, const StructDes*>::const_iterator it = m_byId.begin(); it != m_byId.end(); ++it)
        out.push_back(it->second);
    return out;
}

IDataPtr TypeManager::create(int typeId) const {
    const StructDes* des = getStructDes(typeId);
    // The lock was released inside getStructDes, so a record's constructor may itself use the
    // registry without deadlock.
    return des ? des->m_create() : IDataPtr();
}

IDataPtr TypeManager::create(const std::string& name) const {
    const StructDes* des = getStructDes(name);
    return des ? des->m_create() : IDataPtr();
}

namespace {
const char* const kMasked = "***";

// Copies a document, replacing the value of each field whose name is in `secret`, even a whole
// sub-document. With "pw" secret, {pw:"x", list:[{pw:"y"}]} becomes {pw:"***", list:[{pw:"***"}]}.
// Names of array elements are just positions, so they are not compared, but documents inside the
// array are.
bson::BSONObj masked(const bson::BSONObj& obj, const std::set<std::string>& secret, bool array) {
    bson::BSONObjBuilder b;
    for (bson::BSONObjIterator it(obj); it.more();) {
        const bson::BSONElement e = it.next();
        if (!array && secret.count(e.fieldName()))
            b.append(e.fieldName(), kMasked);
        else if (e.type() == bson::Object)
            b.append(e.fieldName(), masked(e.embeddedObject(), secret, false));
        else if (e.type() == bson::Array)
            b.appendArray(e.fieldName(), masked(e.embeddedObject(), secret, true));
        else
            b.append(e);
    }
    return b.obj();
}
}  // namespace

std::string TypeManager::logText(const bson::BSONObj& obj) const {
    // Matching is by name alone: a field marked secret in one class is masked in documents of all
    // classes. Names are copied out so that the text is built without the lock.
    std::set<std::string> secret;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& entry : m_byId)
            for (const auto& f : entry.second->m_fields)
                if (f.second.m_bSecret) secret.insert(f.second.name());
    }
    try {
        return masked(obj, secret, false).toString();
    } catch (const std::exception&) {
        return "(unreadable document)";
    }
}

IDataPtr TypeManager::parse(const bson::BSONObj& obj) const {
    try {
        int typeId = 0;
        if (!recfield::get(obj.getField(BSON_TYPE_FIELD), typeId)) {
            YV_LOG_WARN(boost::format("[TypeManager::parse] document names no record type: %1%") % logText(obj));
            return IDataPtr();
        }
        IDataPtr rec = create(typeId);
        if (!rec) {
            YV_LOG_WARN(boost::format("[TypeManager::parse] unknown record type %1%") % typeId);
            return IDataPtr();
        }
        // If filling throws, the handler below drops the partly filled record and the caller gets
        // an empty pointer.
        rec->bsonValueFromObj(obj);
        return rec;
    } catch (const std::exception& e) {
        YV_LOG_WARN(boost::format("[TypeManager::parse] unreadable document: %1%") % e.what());
        return IDataPtr();
    }
}

IDataPtr TypeManager::parse(const bson::BSONElement& e) const {
    // Arrays and null are turned away here too, since embeddedObject() needs a sub-document.
    if (e.type() != bson::Object) {
        YV_LOG_WARN(boost::format("[TypeManager::parse] element %1% holds no document") % e.fieldName());
        return IDataPtr();
    }
    return parse(e.embeddedObject());
}

void TypeManager::registerEnum(const std::string& enumName, const std::vector<EnumItem>& items) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<EnumItem>& table = m_enums[enumName];
    // Appends to what is there, so one table may be registered in several pieces; repeated items
    // are kept.
    table.insert(table.end(), items.begin(), items.end());
}

std::string TypeManager::getEnumItemName(const std::string& enumName, int value, int traderType) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::map<std::string, std::vector<EnumItem>>::const_iterator it = m_enums.find(enumName);
    if (it == m_enums.end()) return "";
    for (size_t i = 0; i < it->second.size(); ++i) {
        const EnumItem& item = it->second[i];
        // The first match in registration order wins. Given items (1, "A", mask 2) and (1, "B",
        // mask 0), trader type 2 gets "A" and type 4 gets "B"; in the opposite order both would
        // get "B".
        if (item.m_nValue == value && (item.m_nTraderMask == 0 || (item.m_nTraderMask & traderType)))
            return item.m_strName;
    }
    return "";
}

std::vector<EnumItem> TypeManager::getEnumItems(const std::string& enumName) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::map<std::string, std::vector<EnumItem>>::const_iterator it = m_enums.find(enumName);
    return it == m_enums.end() ? std::vector<EnumItem>() : it->second;
}

}  // namespace zavodurez
