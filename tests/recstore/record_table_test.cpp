// Every registered record class, driven from the TypeManager registry: BSON round trip, copy,
// type ids, and getKey against genKey of the identifying fields.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "RecstoreTestKit.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CCalcInfo.h"
#include "recstore/records/CCodeOrderParam.h"
#include "recstore/records/CCoveredStockPosition.h"
#include "recstore/records/CDealStatics.h"
#include "recstore/records/CExchangeDetail.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/COrderCommand.h"
#include "recstore/records/COrderInfo.h"
#include "recstore/records/CStkSubjects.h"
#include "recstore/records/CTaskDetail.h"
#include "recstore/records/CCancelError.h"
#include "recstore/records/CCombinePositionDetail.h"
#include "recstore/records/CExchangeStatus.h"
#include "recstore/records/COrderError.h"
#include "recstore/records/CPositionStatics.h"
#include "recstore/records/CPositionTradeTable.h"
#include "recstore/records/CStkCompacts.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/CPriceData.h"
#include "recstore/records/CZwOrderTag.h"

namespace {

using namespace zavodurez;
using recstore_test::differingFields;
using recstore_test::fillRecord;
using recstore_test::filledRecord;

std::vector<const StructDes*> registered() { return TypeManager::instance()->getStructDesList(); }

TEST(RecordRegistry, BsonRoundTripKeepsEveryField) {
    for (const StructDes* des : registered()) {
        SCOPED_TRACE(des->m_strName);
        IDataPtr rec = filledRecord(*des, 3);
        IDataPtr back = TypeManager::instance()->parse(rec->toBson());
        ASSERT_TRUE(back);
        EXPECT_EQ(&back->getStructDes(), des);
        EXPECT_TRUE(back->isEqual(*rec));
        EXPECT_EQ(differingFields(*rec, *back), std::vector<std::string>());
        EXPECT_EQ(back->getKey(), rec->getKey());

        // appendElements carries the type as well (list items, arrays of records).
        bson::BSONObjBuilder b;
        rec->appendElements(b);
        IDataPtr fromElements = TypeManager::instance()->parse(b.obj());
        ASSERT_TRUE(fromElements);
        EXPECT_TRUE(fromElements->isEqual(*rec));
    }
}

TEST(RecordRegistry, DefaultRecordRoundTrips) {
    for (const StructDes* des : registered()) {
        SCOPED_TRACE(des->m_strName);
        IDataPtr rec = des->m_create();
        IDataPtr back = TypeManager::instance()->parse(rec->toBson());
        ASSERT_TRUE(back);
        EXPECT_EQ(differingFields(*rec, *back), std::vector<std::string>());
    }
}

TEST(RecordRegistry, CopyIsEqualAndIndependent) {
    for (const StructDes* des : registered()) {
        SCOPED_TRACE(des->m_strName);
        IDataPtr rec = filledRecord(*des, 5);
        IDataPtr pristine = TypeManager::instance()->parse(rec->toBson());
        IDataPtr copy = rec->copy();
        ASSERT_TRUE(copy);
        EXPECT_NE(copy.get(), rec.get());
        EXPECT_EQ(&copy->getStructDes(), des);
        EXPECT_TRUE(copy->isEqual(*rec));

        // Changing the copy's nested records, then the copy itself, leaves the original alone.
        for (int id : des->m_order) {
            if (IDataPtr nested = copy->getIData(id)) {
                EXPECT_NE(nested.get(), rec->getIData(id).get());
                fillRecord(*nested, 77, 0);
            }
            for (const IDataPtr& item : copy->getVIData(id))
                if (item) fillRecord(*item, 78, 0);
        }
        fillRecord(*copy, 9, 0);
        for (int id : des->m_order) copy->setData(id, !copy->getBool(id));  // bools too (no-op for others)
        EXPECT_EQ(differingFields(*pristine, *rec), std::vector<std::string>());
        if (!des->m_order.empty()) {
            EXPECT_FALSE(copy->isEqual(*rec));
        }
    }
}

TEST(RecordRegistry, IdsAreUniqueAndFieldIdsWork) {
    std::set<int> fieldIds;
    for (const StructDes* des : registered()) {
        SCOPED_TRACE(des->m_strName);
        IDataPtr rec = des->m_create();
        EXPECT_EQ(rec->getTypeId(), des->m_nId);
        EXPECT_EQ(rec->getBaseId(), des->m_nBaseId == -1 ? des->m_nId : des->m_nBaseId);
        EXPECT_EQ(TypeManager::instance()->getStructDes(des->m_strName), des);
        EXPECT_EQ(des->m_strName.rfind("zavodurez::", 0), 0u);
        for (int id : des->m_order) {
            const FieldDes& f = des->m_fields.at(id);
            // Inherited fields keep the parent's ids; a class's own ids are its own.
            if (!des->m_parent || !des->m_parent->findField(id)) {
                EXPECT_TRUE(fieldIds.insert(id).second) << f.name();
            }
            EXPECT_EQ(des->findField(f.name()), &f);
            EXPECT_GE(rec->getOffset(id), static_cast<int>(sizeof(void*)));
            EXPECT_LT(rec->getOffset(id), 100000);
        }
        EXPECT_EQ(rec->getOffset(-5), -1);
        EXPECT_EQ(des->m_fields.size(), des->m_order.size());
    }
}

struct TypeIdRow {
    const char* name;
    int ownId;
    int baseId;
    const char* parent;
};

TEST(RecordRegistry, ClassesHaveTheirTypeIds) {
    const TypeIdRow rows[] = {
        {"zavodurez::CAccountInfo", 501, -1, ""},
        {"zavodurez::CZwOrderTag", 502, -1, ""},
        {"zavodurez::CInstrumentDetail", 503, -1, ""},
        {"zavodurez::COrderDetail", 542, -1, ""},
        {"zavodurez::CFtOrderDetail", 10542, 542, "zavodurez::COrderDetail"},
        {"zavodurez::CAccountDetail", 543, -1, ""},
        {"zavodurez::CCreditAccountDetail", 10543, 543, "zavodurez::CAccountDetail"},
        {"zavodurez::CFtAccountDetail", 20543, 543, "zavodurez::CAccountDetail"},
        {"zavodurez::CDealDetail", 544, -1, ""},
        {"zavodurez::CPositionDetail", 545, -1, ""},
        {"zavodurez::CPriceData", 548, -1, ""},
        {"zavodurez::CPositionStatics", 547, -1, ""},
        {"zavodurez::COrderError", 556, -1, ""},
        {"zavodurez::CCancelError", 557, -1, ""},
        {"zavodurez::CCalcInfo", 567, -1, ""},
        {"zavodurez::CExchangeStatus", 570, -1, ""},
        {"zavodurez::CCombinePositionDetail", 602, -1, ""},
        {"zavodurez::CExchangeRateInfo", 636, -1, ""},
        {"zavodurez::CPositionTradeTable", 661, -1, ""},
        {"zavodurez::CStkCompacts", 13902, -1, ""},
        {"zavodurez::CExchangeDetail", 504, -1, ""},
        {"zavodurez::CCodeOrderParam", 532, -1, ""},
        {"zavodurez::CCodeOrderParamList", 533, -1, ""},
        {"zavodurez::COrderCommand", 535, -1, ""},
        {"zavodurez::COrderInfo", 539, -1, ""},
        {"zavodurez::CTaskDetail", 541, -1, ""},
        {"zavodurez::CDealStatics", 546, -1, ""},
        {"zavodurez::CInstrumentFee", 555, -1, ""},
        {"zavodurez::CCoveredStockPosition", 632, -1, ""},
        {"zavodurez::CStkSubjects", 13901, -1, ""},
    };
    for (const TypeIdRow& row : rows) {
        SCOPED_TRACE(row.name);
        const StructDes* des = TypeManager::instance()->getStructDes(row.name);
        ASSERT_TRUE(des);
        EXPECT_EQ(des->m_nId, row.ownId);
        EXPECT_EQ(des->m_nBaseId, row.baseId);
        EXPECT_EQ(TypeManager::instance()->getStructDes(row.ownId), des);
        EXPECT_EQ(des->m_parent ? des->m_parent->m_strName : std::string(), row.parent);
        if (des->m_parent) {
            // A derived record has every parent field under the same id, and reads as its parent.
            for (int id : des->m_parent->m_order) EXPECT_TRUE(des->findField(id));
            EXPECT_TRUE(des->isKindOf(*des->m_parent));
        }
    }
}

// getKey of a filled record against genKey of the fields named by its class.
typedef std::function<std::string(const IDataPtr&)> GenKeyFn;

template <class R>
boost::shared_ptr<R> as(const IDataPtr& p) {
    return boost::dynamic_pointer_cast<R>(p);
}

TEST(RecordRegistry, KeyEqualsGenKeyOfIdentifyingFields) {
    const std::map<std::string, GenKeyFn> genKeys = {
        {"zavodurez::CAccountInfo",
         [](const IDataPtr& p) {
             auto r = as<CAccountInfo>(p);
             return CAccountInfo::genKey(r->m_nBrokerType, r->m_nPlatformId, r->m_strBrokerId, r->m_nAccountType,
                                         r->m_strAccountId, r->m_strSubAccountId);
         }},
        {"zavodurez::CZwOrderTag",
         [](const IDataPtr& p) {
             auto r = as<CZwOrderTag>(p);
             return CZwOrderTag::genKey(r->m_strDate, r->m_strSessionTag, r->m_nRequestID);
         }},
        {"zavodurez::CInstrumentDetail",
         [](const IDataPtr& p) {
             auto r = as<CInstrumentDetail>(p);
             return CInstrumentDetail::genKey(r->m_strExchangeID, r->m_strInstrumentID);
         }},
        {"zavodurez::CPriceData",
         [](const IDataPtr& p) {
             auto r = as<CPriceData>(p);
             return CPriceData::genKey(r->m_nPlatformId, r->m_strExchangeID, r->m_strInstrumentID);
         }},
        {"zavodurez::COrderDetail",
         [](const IDataPtr& p) {
             auto r = as<COrderDetail>(p);
             return COrderDetail::genKey(r->m_accountInfo, r->m_nFrontID, r->m_nSessionID, r->m_strOrderRef);
         }},
        {"zavodurez::CDealDetail",
         [](const IDataPtr& p) {
             auto r = as<CDealDetail>(p);
             return CDealDetail::genKey(r->m_accountInfo, r->m_strExchangeID, r->m_strInstrumentID, r->m_strTradeID,
                                        r->m_strTradeSubID, r->m_strOrderSysID, r->m_nDirection);
         }},
        {"zavodurez::CPositionDetail",
         [](const IDataPtr& p) {
             auto r = as<CPositionDetail>(p);
             return CPositionDetail::genKey(r->m_accountInfo, r->m_strExchangeID, r->m_strInstrumentID,
                                            r->m_nHedgeFlag, r->m_nDirection, r->m_strOpenDate, r->m_strTradeID,
                                            r->m_strSubKey, r->m_eSideFlag);
         }},
        {"zavodurez::CAccountDetail",
         [](const IDataPtr& p) { return CAccountDetail::genKey(as<CAccountDetail>(p)->m_accountInfo); }},
        {"zavodurez::CPositionStatics",
         [](const IDataPtr& p) {
             auto r = as<CPositionStatics>(p);
             return CPositionStatics::genKey(r->m_accountInfo, r->m_strExchangeID, r->m_strInstrumentID,
                                             r->m_nDirection, r->m_nHedgeFlag, r->m_bIsToday, r->m_strExpireDate,
                                             r->m_eSideFlag);
         }},
        {"zavodurez::CCombinePositionDetail",
         [](const IDataPtr& p) {
             auto r = as<CCombinePositionDetail>(p);
             return CCombinePositionDetail::genKey(r->m_accountInfo, r->m_strExchangeID, r->m_strComTradeID,
                                                   r->m_nLegId);
         }},
        {"zavodurez::CExchangeStatus",
         [](const IDataPtr& p) {
             auto r = as<CExchangeStatus>(p);
             return CExchangeStatus::genKey(r->m_strExchangeID, r->m_strProductID, r->m_strInstrumentID);
         }},
        {"zavodurez::CStkCompacts",
         [](const IDataPtr& p) {
             auto r = as<CStkCompacts>(p);
             return CStkCompacts::genKey(r->m_accountInfo, r->m_strExchangeID, r->m_strInstrumentID, r->m_nOpenDate,
                                         r->m_strEntrustNo);
         }},
        {"zavodurez::COrderError", [](const IDataPtr& p) { return COrderError::genKey(as<COrderError>(p)->m_zwTag); }},
        {"zavodurez::CCancelError",
         [](const IDataPtr& p) { return CCancelError::genKey(as<CCancelError>(p)->m_zwTag); }},
        {"zavodurez::CPositionTradeTable", [](const IDataPtr& p) { return as<CPositionTradeTable>(p)->m_strKey; }},
        {"zavodurez::CDealStatics",
         [](const IDataPtr& p) {
             auto r = as<CDealStatics>(p);
             return CDealStatics::genKey(r->m_accountInfo, r->m_strExchangeID, r->m_strInstrumentID, r->m_nDirection,
                                         r->m_nOffsetFlag, r->m_nHedgeFlag);
         }},
        {"zavodurez::CStkSubjects",
         [](const IDataPtr& p) {
             auto r = as<CStkSubjects>(p);
             return CStkSubjects::genKey(r->m_nPlatformId, r->m_strBrokerId, r->m_strExchangeID, r->m_strInstrumentID,
                                         r->m_strAccountId);
         }},
        {"zavodurez::CExchangeDetail",
         [](const IDataPtr& p) { return CExchangeDetail::genKey(as<CExchangeDetail>(p)->m_strExchangeID, "", ""); }},
        {"zavodurez::CCoveredStockPosition",
         [](const IDataPtr& p) {
             auto r = as<CCoveredStockPosition>(p);
             return CCoveredStockPosition::genKey(r->m_accountInfo, r->m_strExchangeID, r->m_strInstrumentID);
         }},
        {"zavodurez::CInstrumentFee",
         [](const IDataPtr& p) {
             auto r = as<CInstrumentFee>(p);
             return CInstrumentFee::genKey(r->m_accountInfo, r->m_instrumentDetail->m_strExchangeID,
                                           r->m_instrumentDetail->m_strInstrumentID);
         }},
        {"zavodurez::COrderInfo",
         [](const IDataPtr& p) {
             auto t = as<COrderInfo>(p)->m_zwTag;
             return COrderInfo::genKey(t->m_nTaskId, t->m_strDate, t->m_strSessionTag, t->m_nRequestID);
         }},
        {"zavodurez::CTaskDetail",
         [](const IDataPtr& p) {
             auto r = as<CTaskDetail>(p);
             return CTaskDetail::genKey(r->m_zwTag->m_strDate, r->m_nTaskId);
         }},
        {"zavodurez::CCodeOrderParam",
         [](const IDataPtr& p) {
             auto r = as<CCodeOrderParam>(p);
             return CCodeOrderParam::genKey(r->m_account, r->m_stock->m_strExchangeID, r->m_stock->m_strInstrumentID,
                                            r->m_eOperationType, r->m_nHedgeFlag);
         }},
        {"zavodurez::COrderCommand", [](const IDataPtr& p) { return COrderCommand::genKey(as<COrderCommand>(p)->m_nID); }},
    };
    int checked = 0;
    for (const StructDes* des : registered()) {
        // Derived classes keep their parent's key.
        const StructDes* keyed = des;
        while (keyed && !genKeys.count(keyed->m_strName)) keyed = keyed->m_parent;
        if (!keyed) continue;
        SCOPED_TRACE(des->m_strName);
        IDataPtr rec = filledRecord(*des, 4);
        const std::string key = genKeys.at(keyed->m_strName)(rec);
        EXPECT_EQ(rec->getKey(), key);
        EXPECT_FALSE(key.empty());
        // Another value in an identifying field gives another key.
        IDataPtr other = filledRecord(*des, 6);
        EXPECT_NE(other->getKey(), key);
        ++checked;
    }
    EXPECT_GE(checked, static_cast<int>(genKeys.size()));
}

}  // namespace
