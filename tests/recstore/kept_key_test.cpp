// Keys kept beside the values they were built from (orders and accounts): whichever way a key
// member is written, the next getKey gives the text built from the record as it is now.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "recstore/RecordEnums.h"
#include "recstore/TypeManager.h"
#include "toolbox/Bson.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/CPositionStatics.h"
#include "support/records/RecordBuilders.h"

namespace {

using namespace zavodurez;

CAccountInfoPtr account() { return testkit::makeAccountInfo(2, "acc"); }

COrderDetailPtr order() {
    COrderDetailPtr o = testkit::makeOrder(account(), "r1");
    o->m_nSessionID = 7;
    return o;
}

// The key built from the members as they are, without any kept text.
std::string freshKey(const COrderDetail& o) {
    return COrderDetail::genKey(o.m_accountInfo, o.m_nFrontID, o.m_nSessionID, o.m_strOrderRef);
}
std::string freshKey(const CAccountInfo& a) {
    return CAccountInfo::genKey(a.m_nBrokerType, a.m_nPlatformId, a.m_strBrokerId, a.m_nAccountType,
                                a.m_strAccountId, a.m_strSubAccountId);
}

// One key member of a record, and a new value of it in each form a write path takes.
struct KeyMember {
    const char* name;
    int fieldId;
    std::function<void(COrderDetail&)> direct;      // r.m_x = ...
    std::function<void(IData&, int)> byId;          // setData(field id, value)
    std::function<void(bson::BSONObjBuilder&)> bson;  // {"m_x": value}
};

// A write path: changes the member of `r` (which must read its key first) and gives back the
// record to ask for the key afterwards.
typedef std::function<COrderDetailPtr(const COrderDetailPtr&, const KeyMember&)> WritePath;

TEST(KeptKey, OrderKeyFollowsEveryWriteOfEveryKeyMember) {
    const std::vector<KeyMember> members = {
        {"front", COrderDetail::ITEM_m_nFrontID, [](COrderDetail& r) { r.m_nFrontID = 2; },
         [](IData& r, int id) { r.setData(id, 2); }, [](bson::BSONObjBuilder& b) { b.append("m_nFrontID", 2); }},
        {"session", COrderDetail::ITEM_m_nSessionID, [](COrderDetail& r) { r.m_nSessionID = 8; },
         [](IData& r, int id) { r.setData(id, 8); }, [](bson::BSONObjBuilder& b) { b.append("m_nSessionID", 8); }},
        {"reference", COrderDetail::ITEM_m_strOrderRef, [](COrderDetail& r) { r.m_strOrderRef = "r2"; },
         [](IData& r, int id) { r.setData(id, std::string("r2")); },
         [](bson::BSONObjBuilder& b) { b.append("m_strOrderRef", "r2"); }},
        {"account", COrderDetail::ITEM_m_accountInfo,
         [](COrderDetail& r) {
             CAccountInfoPtr other = account();
             other->m_strAccountId = "other";
             r.m_accountInfo = other;
         },
         [](IData& r, int id) {
             CAccountInfoPtr other = account();
             other->m_strAccountId = "other";
             r.setData(id, IDataPtr(other));
         },
         [](bson::BSONObjBuilder& b) {
             CAccountInfoPtr other = account();
             other->m_strAccountId = "other";
             b.append("m_accountInfo", other->toBson());
         }},
    };
    const std::vector<std::pair<const char*, WritePath>> paths = {
        {"member written directly",
         [](const COrderDetailPtr& r, const KeyMember& m) {
             m.direct(*r);
             return r;
         }},
        {"written by field id",
         [](const COrderDetailPtr& r, const KeyMember& m) {
             m.byId(*r, m.fieldId);
             return r;
         }},
        {"read from BSON",
         [](const COrderDetailPtr& r, const KeyMember& m) {
             bson::BSONObjBuilder b;
             m.bson(b);
             EXPECT_TRUE(r->bsonValueFromObj(b.obj()));
             return r;
         }},
        {"copy changed",
         [](const COrderDetailPtr& r, const KeyMember& m) {
             COrderDetailPtr c = boost::dynamic_pointer_cast<COrderDetail>(r->copy());
             EXPECT_EQ(c->getKey(), r->getKey());
             m.direct(*c);
             return c;
         }},
        {"assigned from a changed record",
         [](const COrderDetailPtr& r, const KeyMember& m) {
             COrderDetail other(*r);
             m.direct(other);
             *r = other;
             return r;
         }},
        {"parsed from the changed record's document",
         [](const COrderDetailPtr& r, const KeyMember& m) {
             m.direct(*r);
             return boost::dynamic_pointer_cast<COrderDetail>(TypeManager::instance()->parse(r->toBson()));
         }},
    };
    for (const auto& path : paths) {
        for (const KeyMember& m : members) {
            SCOPED_TRACE(std::string(path.first) + ", " + m.name);
            COrderDetailPtr r = order();
            const std::string before = r->getKey();
            ASSERT_EQ(before, freshKey(*r));
            COrderDetailPtr after = path.second(r, m);
            ASSERT_TRUE(after);
            EXPECT_NE(after->getKey(), before);
            EXPECT_EQ(after->getKey(), freshKey(*after));
        }
    }
}

// The account a record points to may be changed in place (given its sub-account after a
// store took it): every key that starts with it follows, through each write path of the account.
TEST(KeptKey, AccountChangedInPlaceChangesTheKeysBuiltOnIt) {
    const std::vector<std::pair<const char*, std::function<void(CAccountInfo&)>>> writes = {
        {"sub-account written directly", [](CAccountInfo& a) { a.m_strSubAccountId = "s1"; }},
        {"account id by field id", [](CAccountInfo& a) { a.setData(CAccountInfo::ITEM_m_strAccountId, "acc2"); }},
        {"platform by field id", [](CAccountInfo& a) { a.setData(CAccountInfo::ITEM_m_nPlatformId, 10002); }},
        {"broker type directly", [](CAccountInfo& a) { a.m_nBrokerType = 1; }},
        {"account type directly", [](CAccountInfo& a) { a.m_nAccountType = 3; }},
        {"broker id from BSON", [](CAccountInfo& a) { a.bsonValueFromObj(BSON("m_strBrokerId" << "b2")); }},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.first);
        COrderDetailPtr o = order();
        const std::string accountBefore = o->m_accountInfo->getKey(), orderBefore = o->getKey();
        w.second(*o->m_accountInfo);
        EXPECT_NE(o->m_accountInfo->getKey(), accountBefore);
        EXPECT_EQ(o->m_accountInfo->getKey(), freshKey(*o->m_accountInfo));
        EXPECT_NE(o->getKey(), orderBefore);
        EXPECT_EQ(o->getKey(), freshKey(*o));
    }
    // A member that is no part of the key leaves it as it was.
    COrderDetailPtr o = order();
    const std::string key = o->getKey();
    o->m_accountInfo->m_strAccountName = "name";
    o->m_nVolumeTotal = 5;
    EXPECT_EQ(o->getKey(), key);
    // Back to the first values: the first text again.
    o->m_strOrderRef = "r2";
    EXPECT_NE(o->getKey(), key);
    o->m_strOrderRef = "r1";
    EXPECT_EQ(o->getKey(), key);
}

// A key handed to a fresh statistics record is its key until a key member changes, and a
// change after it is seen as after a build (the account changed in place included).
TEST(KeptKey, StatisticsKeyKeptFromItsMakerFollowsLaterWrites) {
    const auto fresh = [](const CPositionStatics& s) {
        return CPositionStatics::genKey(s.m_accountInfo, s.m_strExchangeID, s.m_strInstrumentID, s.m_nDirection,
                                        s.m_nHedgeFlag, s.m_bIsToday, s.m_strExpireDate, s.m_eSideFlag);
    };
    const std::vector<std::pair<const char*, std::function<void(CPositionStatics&)>>> writes = {
        {"nothing", [](CPositionStatics&) {}},
        {"code", [](CPositionStatics& s) { s.m_strInstrumentID = "600001"; }},
        {"today flag", [](CPositionStatics& s) { s.m_bIsToday = false; }},
        {"expire date", [](CPositionStatics& s) { s.m_strExpireDate = "20260105"; }},
        {"side", [](CPositionStatics& s) { s.m_eSideFlag = SIDE_COVERED; }},
        {"account in place", [](CPositionStatics& s) { s.m_accountInfo->m_strAccountId = "acc2"; }},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.first);
        CPositionStatics s;
        s.m_accountInfo = account();
        s.m_strExchangeID = "SH";
        s.m_strInstrumentID = "600000";
        s.m_nDirection = ENTRUST_BUY;
        s.m_nHedgeFlag = HEDGE_SPECULATION;
        s.m_bIsToday = true;
        s.m_strExpireDate = "";
        s.m_eSideFlag = SIDE_LONG;
        s.keepKey(fresh(s));
        EXPECT_EQ(s.getKey(), fresh(s));
        w.second(s);
        EXPECT_EQ(s.getKey(), fresh(s));
    }
}

// A reader that took the kept text holds the key as it was: a later change of a key member
// gives a new text and leaves the taken one alone. Records that keep no text give none.
TEST(KeptKey, TakenTextStaysWhileTheRecordsKeyMoves) {
    const CAccountInfoPtr a = account();
    CPositionStatics statics;
    statics.m_accountInfo = a;
    statics.m_strInstrumentID = "600000";
    const std::vector<std::pair<IDataPtr, std::function<void(IData&)>>> records = {
        {IDataPtr(order()), [](IData& r) { static_cast<COrderDetail&>(r).m_strOrderRef = "moved"; }},
        {IDataPtr(testkit::makeDeal(a, "t1", "s1", 100)),
         [](IData& r) { static_cast<CDealDetail&>(r).m_strTradeID = "moved"; }},
        {IDataPtr(testkit::makePosition(a, "SH", "600000", 100)),
         [](IData& r) { static_cast<CPositionDetail&>(r).m_strInstrumentID = "moved"; }},
        {IDataPtr(boost::make_shared<CPositionStatics>(statics)),
         [](IData& r) { static_cast<CPositionStatics&>(r).m_strInstrumentID = "moved"; }},
        {IDataPtr(account()), [](IData& r) { static_cast<CAccountInfo&>(r).m_strAccountId = "moved"; }},
    };
    for (const auto& entry : records) {
        IData& r = *entry.first;
        SCOPED_TRACE(r.getStructDes().m_strName);
        const SharedKeyText taken = r.keptKey();
        ASSERT_TRUE(taken);
        const std::string before = r.getKey();
        EXPECT_EQ(*taken, before);
        entry.second(r);
        EXPECT_EQ(*taken, before);
        ASSERT_TRUE(r.keptKey());
        EXPECT_NE(*r.keptKey(), before);
        EXPECT_EQ(*r.keptKey(), r.getKey());
    }
    EXPECT_FALSE(testkit::makeAccountDetail(a)->keptKey());
}

// Readers on several threads while the key changes between rounds: each reads the text of
// the values of its round (run under the thread checker).
TEST(KeptKey, ConcurrentReadersAgreeWithTheValues) {
    COrderDetailPtr o = order();
    for (int round = 0; round < 20; ++round) {
        o->m_strOrderRef = "r" + std::to_string(round);
        const std::string expected = freshKey(*o);
        std::vector<std::thread> readers;
        std::vector<int> wrong(4, 0);
        for (int t = 0; t < 4; ++t)
            readers.emplace_back([&, t] {
                for (int i = 0; i < 200; ++i)
                    if (o->getKey() != expected) ++wrong[t];
            });
        for (std::thread& r : readers) r.join();
        for (int t = 0; t < 4; ++t) EXPECT_EQ(wrong[t], 0) << "round " << round << " thread " << t;
    }
}

}  // namespace
