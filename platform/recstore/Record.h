#pragma once
// How a record class is declared. Everything a record needs follows from one member table.
//
// 1. Header records/CMyRecord.h — the member table, then the class:
//
//      #define ZW_CMyRecord_FIELDS(F)
//          F(CAccountInfoPtr, m_accountInfo)
//          F(std::string, m_strExchangeID)
//          F(int, m_nDirection, '0')
//          F(double, m_dPrice)
//
//      class CMyRecord : public IData {
//          ZW_RECORD(CMyRecord, IData, 600, -1, ZW_CMyRecord_FIELDS)
//      public:
//          std::string getKey() const override;     // only when the class has a key
//          static std::string genKey(...);
//      };
//      typedef boost::shared_ptr<CMyRecord> CMyRecordPtr;
//
//    (each table line ends with a backslash.)
//    F(type, member[, default]): the member, with the kind's unset marker as default
//    (INVALID_INT, INVALID_LONG, INVALID_DOUBLE, false, "", null) unless a third argument
//    gives another one. Member types: bool, int, long long, double, std::string, the
//    std::vector of each of these, boost::shared_ptr<record> and std::vector of those
//    (record pointers may be null), bson::BSONObj (a free-form document) and StringMap
//    (std::map<std::string, std::string>). A type containing a comma needs a typedef first
//    (StringVec, CMyRecordVec, ...). Character codes are int members ('0' = 48).
//    ZW_RECORD(Class, Parent, ownTypeId, baseId, TABLE): Parent is IData or another record
//    class; ownTypeId is unique in the registry and below 2000000 (field ids are
//    ownTypeId * 1000 + index); baseId is the id the stores file the record under (-1: its
//    own id; STORE_ID names the id it is filed under either way). A derived class lists
//    only its own members; inherited members keep the parent's ITEM_ ids.
//
// 2. Source records/CMyRecord.cpp:
//
//      ZW_RECORD_IMPL(CMyRecord, ZW_CMyRecord_FIELDS)
//
//    (ZW_RECORD_IMPL_TUNED(Class, TABLE, fn) also calls fn(StructDes&) once after the fields
//    are described, e.g. to mark a field secret.) The record registers itself in
//    TypeManager when the library loads.
//
// BSON form: {"_typeId": own type id, then each member under its name}; nested records as
// sub-documents in the same form (or null), lists as arrays. Reading takes numbers of another
// BSON kind when they hold the value exactly; any other mismatch keeps the member and logs.
//
// What follows for each member m_x: the member with its default; `static constexpr int
// ITEM_m_x` = ownTypeId * 1000 + position in the table (ids never change as long as members
// are only appended); access by id through IData::getData/setData/get*; BSON element "m_x";
// comparison in isEqual; "m_x=value" in the log text; deep copy in copy(). The table macro
// ZW_<Class>_FIELDS stays visible to other code (the scripting bindings walk it the same way).
#include "recstore/IData.h"
#include "recstore/RecordField.h"
#include "recstore/TypeManager.h"

#define ZW_FIELD_INDEX_(type, name, ...) ZW_IDX_##name,
#define ZW_FIELD_ITEM_(type, name, ...) static constexpr int ITEM_##name = TYPE_ID * 1000 + ZW_IDX_##name;
#define ZW_FIELD_MEMBER_(type, name, ...) type name = ::zavodurez::recfield::initial<type>(__VA_ARGS__);
#define ZW_FIELD_DESCRIBE_(type, name, ...) \
    d->addField(ZwSelf::ITEM_##name, #name, new ::zavodurez::recfield::MemberField<ZwSelf, type>(&ZwSelf::name));

#define ZW_FIELD_LAID_(type, name, ...) ZW_LAID_##name,
#define ZW_NO_FIELD_(type, name, ...)

// As ZW_RECORD, with the members declared in the order MEMBERS lists them (the same fields as
// TABLE, reordered): the fields a frequent walk reads can share cache lines. Ids, the BSON
// form and the log text keep TABLE's order.
#define ZW_RECORD_LAID_OUT(Class, Parent, ownTypeId, baseId, TABLE, MEMBERS)   \
public:                                                                        \
    typedef Parent ZwParent;                                                   \
    static constexpr int TYPE_ID = (ownTypeId);                                \
    static constexpr int BASE_ID = (baseId);                                   \
    static constexpr int STORE_ID = BASE_ID != -1 ? BASE_ID : TYPE_ID;         \
    static_assert(TYPE_ID > 0 && TYPE_ID < 2000000, "field ids must fit an int"); \
    enum ZwFieldIndex { TABLE(ZW_FIELD_INDEX_) ZW_FIELD_COUNT_ };              \
    enum ZwLaidOut_ { MEMBERS(ZW_FIELD_LAID_) ZW_LAID_COUNT_ };                \
    static_assert(int(ZW_LAID_COUNT_) == int(ZW_FIELD_COUNT_), "the layout lists every field once"); \
    TABLE(ZW_FIELD_ITEM_)                                                      \
    MEMBERS(ZW_FIELD_MEMBER_)                                                  \
    static const ::zavodurez::StructDes& staticStructDes();                   \
    const ::zavodurez::StructDes& getStructDes() const override;              \
    ::zavodurez::IDataPtr copy() const override;

#define ZW_RECORD(Class, Parent, ownTypeId, baseId, TABLE) \
    ZW_RECORD_LAID_OUT(Class, Parent, ownTypeId, baseId, TABLE, TABLE)

#define ZW_RECORD_IMPL_TUNED(Class, TABLE, tune)                                               \
    const ::zavodurez::StructDes& Class::staticStructDes() {                                   \
        static const ::zavodurez::StructDes* s_des = [] {                                      \
            typedef Class ZwSelf;                                                              \
            ::zavodurez::StructDes* d = ::zavodurez::recfield::newStructDes<ZwSelf>(           \
                "zavodurez::" #Class, ZwSelf::TYPE_ID, ZwSelf::BASE_ID);                        \
            TABLE(ZW_FIELD_DESCRIBE_)                                                          \
            tune(*d);                                                                          \
            return d;                                                                          \
        }();                                                                                   \
        return *s_des;                                                                         \
    }                                                                                          \
    const ::zavodurez::StructDes& Class::getStructDes() const { return staticStructDes(); }   \
    ::zavodurez::IDataPtr Class::copy() const { return ::zavodurez::recfield::deepCopy(*this); } \
    namespace {                                                                                \
    const bool s_zwRegistered_##Class =                                                        \
        ::zavodurez::TypeManager::instance()->registerType(Class::staticStructDes());          \
    }

namespace zavodurez {
namespace recfield {
inline void noTuning(StructDes&) {}
}  // namespace recfield
}  // namespace zavodurez

#define ZW_RECORD_IMPL(Class, TABLE) ZW_RECORD_IMPL_TUNED(Class, TABLE, ::zavodurez::recfield::noTuning)
