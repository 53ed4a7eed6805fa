#pragma once
// Type-erased access to one member of a record class. Implemented once per member type by
// recstore/RecordField.h; holds no state besides the member pointer, so it is shared by
// every record of the class and safe to use from any thread (the record itself is not).
#include <ostream>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "toolbox/Bson.h"

namespace zavodurez {

class IData;
struct StructDes;
typedef boost::shared_ptr<IData> IDataPtr;
typedef std::vector<IDataPtr> IDataVec;

// Value kind of a field (FieldDes::m_nType).
enum EXT_DATA_TYPE {
    EXT_DATA_BOOL = 1,
    EXT_DATA_INT = 2,
    EXT_DATA_LONG = 3,
    EXT_DATA_DOUBLE = 4,
    EXT_DATA_STRING = 5,
    EXT_DATA_IDATA = 6,
    EXT_DATA_VBOOL = 7,
    EXT_DATA_VINT = 8,
    EXT_DATA_VLONG = 9,
    EXT_DATA_VDOUBLE = 10,
    EXT_DATA_VSTRING = 11,
    EXT_DATA_VIDATA = 12,
    EXT_DATA_BSON = 13,        // bson::BSONObj, a free-form document
    EXT_DATA_STRING_MAP = 14,  // std::map<std::string, std::string>
};

const char* extDataTypeName(EXT_DATA_TYPE type);

class FieldAccessor {
public:
    virtual ~FieldAccessor() {}
    virtual EXT_DATA_TYPE type() const = 0;
    // Address of the member in `d`, which must be of the describing class (or derived).
    virtual void* address(IData& d) const = 0;
    const void* address(const IData& d) const { return address(const_cast<IData&>(d)); }

    // Record kinds (EXT_DATA_IDATA / EXT_DATA_VIDATA); set fails on a record of another class.
    virtual IDataPtr getRecord(const IData&) const { return IDataPtr(); }
    virtual bool setRecord(IData&, const IDataPtr&) const { return false; }
    virtual IDataVec getRecords(const IData&) const { return IDataVec(); }
    virtual bool setRecords(IData&, const IDataVec&) const { return false; }
    // Class of the records a record kind holds; null for the other kinds.
    virtual const StructDes* recordDes() const { return nullptr; }

    virtual void append(bson::BSONObjBuilder& b, const std::string& name, const IData& d) const = 0;
    // False when the element has the wrong kind; the member is then left unchanged.
    virtual bool read(const bson::BSONElement& e, IData& d) const = 0;
    virtual bool equal(const IData& a, const IData& b) const = 0;
    virtual void print(std::ostream& os, const IData& d) const = 0;
    // Replaces nested records by copies of their own (after a member-wise copy).
    virtual void deepen(IData&) const {}
};

}  // namespace zavodurez
