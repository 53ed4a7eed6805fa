#pragma once
// TypeManager: the process's registry of record classes and enumeration tables.
//
// Record classes register themselves while the library loads (see recstore/Record.h);
// enumeration tables are registered the same way. Every operation takes the registry's
// mutex only for its look-up, so any thread may call it; parse never throws.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "recstore/IData.h"
#include "recstore/StructDes.h"
#include "toolbox/Bson.h"

namespace zavodurez {

// One item of an enumeration table. The text applies to the trader types whose bits are set
// in m_nTraderMask; 0 means every trader type.
struct EnumItem {
    int m_nValue;
    std::string m_strName;
    int m_nTraderMask;
};

class TypeManager {
public:
    static TypeManager* instance();

    // False (and a log line) when the type id or the name is taken already.
    bool registerType(const StructDes& des);
    // New default record of the class, empty for an unknown id or name.
    IDataPtr create(int typeId) const;
    IDataPtr create(const std::string& name) const;
    // New record of the class the document names, filled from it. Empty (and a log line)
    // when the document names no registered class; fields of the wrong kind keep their
    // defaults (logged). Never throws.
    IDataPtr parse(const bson::BSONObj& obj) const;
    // As parse of the embedded document; empty (and a log line) for a non-document element.
    IDataPtr parse(const bson::BSONElement& e) const;
    // Null for an unknown class.
    const StructDes* getStructDes(int typeId) const;
    const StructDes* getStructDes(const std::string& name) const;
    // Every registered class, by ascending own type id.
    std::vector<const StructDes*> getStructDesList() const;
    // Text of a document for a log line: the values of every field that some registered
    // class marks secret (as record log texts print them) show as "***", at any depth.
    std::string logText(const bson::BSONObj& obj) const;

    // Adds the items to the named table ("zavodurez::EZWBrokerType").
    void registerEnum(const std::string& enumName, const std::vector<EnumItem>& items);
    // Display text of the value for the trader type; "" when the table has none.
    std::string getEnumItemName(const std::string& enumName, int value, int traderType) const;
    std::vector<EnumItem> getEnumItems(const std::string& enumName) const;

private:
    TypeManager() {}

    mutable std::mutex m_mutex;
    std::map<int, const StructDes*> m_byId;
    std::map<std::string, const StructDes*> m_byName;
    std::map<std::string, std::vector<EnumItem>> m_enums;
};

}  // namespace zavodurez
