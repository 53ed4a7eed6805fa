#pragma once
// IData: the base of every record, handled through IDataPtr (boost::shared_ptr<IData>).
//
// A record is a plain value; it takes no lock of its own. Callers that share one record
// between threads hold IData::Lock (a recursive mutex per record) around their reads and
// writes. Field access by id goes through the class's StructDes (see recstore/Record.h).
//
// What the record library throws: nothing of its own. Reading a document (TypeManager::parse,
// bsonValueFromObj) catches every BSON exception, logs it and returns an empty pointer or
// false; a field of the wrong kind keeps its value with a warning. Only the BSON library's own
// exceptions from documents built by hand, and std::bad_alloc, can pass.
#include <map>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>

#include "recstore/KeyMemo.h"
#include "recstore/RecordConstants.h"
#include "recstore/StructDes.h"
#include "toolbox/Bson.h"

namespace zavodurez {

class IData {
public:
    // Scoped lock on one shared record; a null record is allowed and locks nothing.
    class Lock : boost::noncopyable {
    public:
        explicit Lock(const IDataPtr& data);
        ~Lock();

    private:
        IDataPtr m_data;
    };

    IData() {}
    // The mutex belongs to the object: copies get a fresh one.
    IData(const IData&) {}
    IData& operator=(const IData&) { return *this; }

    // --- virtual slots, in this order ---
    virtual ~IData();
    virtual const StructDes& getStructDes() const = 0;
    // New record of the same class equal to this one; nested records are copied too.
    virtual IDataPtr copy() const = 0;
    // Full text of every field ("name=value" list).
    virtual void toStream(std::ostream& os) const;
    // Log text: as toStream, with secret fields printed as "***".
    virtual void toLogStream(std::ostream& os) const;
    // The fields, each under its member name, without the type element.
    virtual void appendElementsWithNoTypeIdWithBson(bson::BSONObjBuilder& b) const;
    // Whole document: type element, then the fields.
    virtual bson::BSONObj toBsonWithBson() const;
    // Byte offset of the field's member in the object, -1 for an unknown id.
    virtual int getOffset(int fieldId) const;
    // Same class and every field equal (doubles exactly; nested records by isEqual).
    virtual bool isEqual(const IData& other) const;
    // Identity text within the type; the class's static genKey builds the same text.
    virtual std::string getKey() const;
    // The same text as the record keeps it, or null for a record that keeps none: a reader
    // that only looks at the key takes it without a copy. A class that overrides getKey of a
    // class keeping its key overrides this too.
    virtual SharedKeyText keptKey() const { return SharedKeyText(); }

    // --- non-virtual ---
    int getBaseId() const { return getStructDes().typeId(); }
    int getTypeId() const { return getStructDes().m_nId; }
    std::string toString() const;
    bson::BSONObj toBson() const { return toBsonWithBson(); }
    // Type element then the fields: TypeManager::parse rebuilds the record from this form.
    void appendElements(bson::BSONObjBuilder& b) const;
    // Fills the fields found in the document. A field of the wrong kind keeps its value and
    // logs a warning; unknown elements are ignored. Returns false when any field was refused.
    bool bsonValueFromObj(const bson::BSONObj& obj);

    // Typed access by field id: false for an unknown id or another kind.
    bool getData(int fieldId, bool& out) const;
    bool getData(int fieldId, int& out) const;
    bool getData(int fieldId, long long& out) const;
    bool getData(int fieldId, double& out) const;
    bool getData(int fieldId, std::string& out) const;
    bool getData(int fieldId, IDataPtr& out) const;
    bool getData(int fieldId, std::vector<bool>& out) const;
    bool getData(int fieldId, std::vector<int>& out) const;
    bool getData(int fieldId, std::vector<long long>& out) const;
    bool getData(int fieldId, std::vector<double>& out) const;
    bool getData(int fieldId, std::vector<std::string>& out) const;
    bool getData(int fieldId, IDataVec& out) const;
    bool getData(int fieldId, bson::BSONObj& out) const;
    bool getData(int fieldId, std::map<std::string, std::string>& out) const;

    // Unset marker (false, "", empty) for an unknown id or another kind.
    bool getBool(int fieldId) const;
    int getInt(int fieldId) const;
    long long getLong(int fieldId) const;
    double getDouble(int fieldId) const;
    std::string getString(int fieldId) const;
    IDataPtr getIData(int fieldId) const;
    std::vector<bool> getVBool(int fieldId) const;
    std::vector<int> getVInt(int fieldId) const;
    std::vector<long long> getVLong(int fieldId) const;
    std::vector<double> getVDouble(int fieldId) const;
    std::vector<std::string> getVString(int fieldId) const;
    IDataVec getVIData(int fieldId) const;

    // False for an unknown id, another kind, or a record of the wrong class.
    bool setData(int fieldId, bool value);
    bool setData(int fieldId, int value);
    bool setData(int fieldId, long long value);
    bool setData(int fieldId, double value);
    bool setData(int fieldId, const std::string& value);
    bool setData(int fieldId, const char* value) { return setData(fieldId, std::string(value ? value : "")); }
    bool setData(int fieldId, const IDataPtr& value);
    bool setData(int fieldId, const std::vector<bool>& value);
    bool setData(int fieldId, const std::vector<int>& value);
    bool setData(int fieldId, const std::vector<long long>& value);
    bool setData(int fieldId, const std::vector<double>& value);
    bool setData(int fieldId, const std::vector<std::string>& value);
    bool setData(int fieldId, const IDataVec& value);
    bool setData(int fieldId, const bson::BSONObj& value);
    bool setData(int fieldId, const std::map<std::string, std::string>& value);

protected:
    void writeFields(std::ostream& os, bool maskSecrets) const;

private:
    template <class T>
    bool readField(int fieldId, EXT_DATA_TYPE type, T& out) const;
    template <class T>
    bool writeField(int fieldId, EXT_DATA_TYPE type, const T& value);

    mutable std::recursive_mutex m_mutex;
};

inline std::ostream& operator<<(std::ostream& os, const IData& d) {
    d.toLogStream(os);
    return os;
}

}  // namespace zavodurez
