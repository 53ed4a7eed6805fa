// Encoding records into documents: the members written in place give the bytes the BSON library
// writes, and an encoding shared by the members that point at one record gives the bytes of the
// plain encoding.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <cmath>
#include <limits>

#include <boost/make_shared.hpp>

#include "AllKindsRecord.h"
#include "RecstoreTestKit.h"
#include "recstore/SharedRecordEncoding.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CPositionDetail.h"

namespace {

using namespace zavodurez;

// The document as the library's own calls write it, member by member.
bson::BSONObj libraryEncoding(const IData& r) {
    // The type id goes first and the fields follow in m_ordered order. Both are part of the
    // expected bytes, so toBson has to write the members in this same order.
    bson::BSONObjBuilder b;
    b.append(BSON_TYPE_FIELD, r.getTypeId());
    for (const FieldDes* f : r.getStructDes().m_ordered) f->m_accessor->append(b, f->name(), r);
    return b.obj();
}

// The comparison is by bytes because comparing values would miss differences: -0.0 equals 0.0, and
// NaN does not equal even itself.
TEST(RecordEncoding, WritesTheLibrarysBytesForEveryKindAndValue) {
    struct Row {
        const char* what;
        std::function<void(CTestAllKinds&)> set;
    } rows[] = {
        {"defaults", [](CTestAllKinds&) {}},
        {"filled", [](CTestAllKinds& r) { recstore_test::fillRecord(r, 3); }},
        {"extremes",
         [](CTestAllKinds& r) {
             // These are the limits of each number kind, plus both flags, a negative zero whose
             // only trace is its sign bit, and an empty text.
             r.m_bFlag = true;
             r.m_bOnByDefault = false;
             r.m_nCount = INT_MIN;
             r.m_eCode = INT_MAX;
             r.m_lBig = LLONG_MIN;
             r.m_dValue = -0.0;
             r.m_strText = "";
         }},
        {"odd numbers and texts",
         [](CTestAllKinds& r) {
             // The text is built with an explicit length of 3 so that the zero byte inside it is
             // kept. A writer that stopped at the first zero byte would lose the "b" and the
             // multibyte characters after it.
             r.m_lBig = LLONG_MAX;
             r.m_dValue = std::numeric_limits<double>::quiet_NaN();
             r.m_strText = std::string("a\0b", 3) + "文字";
         }},
        {"infinity", [](CTestAllKinds& r) { r.m_dValue = -std::numeric_limits<double>::infinity(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The rows set members through the parent class, and m_dChildValue is set below, so the
        // encoding covers inherited and own members together.
        CTestAllKindsChild r;
        row.set(r);
        r.m_dChildValue = 1.5;
        EXPECT_TRUE(r.toBson().binaryEqual(libraryEncoding(r))) << r.toBson() << "\n" << libraryEncoding(r);
    }
    // Records of the save, with their nested account.
    const IDataPtr records[] = {recstore_test::filledRecord(CPositionDetail::staticStructDes(), 4),
                                recstore_test::filledRecord(COrderDetail::staticStructDes(), 5)};
    for (const IDataPtr& r : records) {
        SCOPED_TRACE(r->getStructDes().m_strName);
        EXPECT_TRUE(r->toBson().binaryEqual(libraryEncoding(*r)));
    }
}

CAccountInfoPtr account(const std::string& id) {
    CAccountInfoPtr a = boost::make_shared<CAccountInfo>();
    // All accounts made here share seed 7, so two of them differ only in their id, while each call
    // still gives a separate object.
    recstore_test::fillRecord(*a, 7);
    a->m_strAccountId = id;
    return a;
}

// Records pointing at `shared` in both kinds of record member, beside an equal copy of it, a
// null member and another account.
std::vector<boost::shared_ptr<CTestAllKinds>> recordsOf(const CAccountInfoPtr& shared) {
    // The copy has equal values but another address, which separates sharing by object from
    // sharing by value.
    const CAccountInfoPtr copy = boost::static_pointer_cast<CAccountInfo>(shared->copy());
    std::vector<boost::shared_ptr<CTestAllKinds>> out;
    for (int i = 0; i < 3; ++i) {
        boost::shared_ptr<CTestAllKinds> r = boost::make_shared<CTestAllKinds>();
        recstore_test::fillRecord(*r, i + 1);
        out.push_back(r);
    }
    // The direct assignments replace what fillRecord put into the account members, so the first
    // record points at the shared account three times: once directly and twice in its list.
    out[0]->m_account = shared;
    out[0]->m_accounts = {shared, copy, CAccountInfoPtr(), shared};
    out[1]->m_account = copy;
    out[1]->m_accounts = {account("other"), shared};
    out[2]->m_account.reset();
    out[2]->m_accounts.clear();
    return out;
}

// The same call serves for both sides of a comparison; whether a SharedRecordEncoding is open
// around it decides if an encoding can be shared.
std::vector<bson::BSONObj> encode(const std::vector<boost::shared_ptr<CTestAllKinds>>& records) {
    std::vector<bson::BSONObj> out;
    for (const auto& r : records) out.push_back(r->toBson());
    return out;
}

void expectSameBytes(const std::vector<bson::BSONObj>& plain, const std::vector<bson::BSONObj>& shared) {
    // The sizes must agree before the loop indexes both lists. A failing ASSERT leaves the
    // function, so it has to return void.
    ASSERT_EQ(plain.size(), shared.size());
    for (size_t i = 0; i < plain.size(); ++i)
        EXPECT_TRUE(plain[i].binaryEqual(shared[i])) << i << "\n" << plain[i] << "\n" << shared[i];
}

TEST(SharedRecordEncoding, GivesThePlainBytesForTheSameObjectAndForEqualCopies) {
    const CAccountInfoPtr shared = account("A1");
    const std::vector<boost::shared_ptr<CTestAllKinds>> records = recordsOf(shared);
    // The plain bytes are taken before the scope opens; taken later, they could come from the
    // shared encoding and the test would compare it with itself.
    const std::vector<bson::BSONObj> plain = encode(records);
    // The scope needs a name: an unnamed temporary would end with this statement, before anything
    // is encoded.
    const recfield::SharedRecordEncoding scope(shared.get());
    expectSameBytes(plain, encode(records));
}

// The encoding is the record's as the scope first met it, and no scope outlives its end: after
// the end a changed record is encoded afresh.
TEST(SharedRecordEncoding, IsTakenOncePerScopeAndEndsWithIt) {
    const CAccountInfoPtr shared = account("A1");
    const std::vector<boost::shared_ptr<CTestAllKinds>> records = recordsOf(shared);
    {
        const recfield::SharedRecordEncoding scope(shared.get());
        ASSERT_TRUE(recfield::SharedRecordEncoding::find(shared.get()));
        // The second record holds the equal copy, for which find gives nothing: the lookup goes by
        // address, not by value.
        EXPECT_FALSE(recfield::SharedRecordEncoding::find(records[1]->m_account.get()));
        const std::string before = recfield::SharedRecordEncoding::find(shared.get())->getStringField("m_strAccountId");
        EXPECT_EQ("A1", before);
        // A change made while the scope is open does not reach its encoding, which still reads
        // "A1" below. Code that must write the new value has to make the change before the scope
        // opens or after it ends.
        shared->m_strAccountId = "changed";
        EXPECT_EQ("A1", std::string(recfield::SharedRecordEncoding::find(shared.get())->getStringField("m_strAccountId")));
    }
    EXPECT_FALSE(recfield::SharedRecordEncoding::find(shared.get()));
    EXPECT_EQ("changed", std::string(records[0]->toBson().getObjectField("m_account").getStringField("m_strAccountId")));
}

TEST(SharedRecordEncoding, NestedScopesShareEachTheirRecord) {
    const CAccountInfoPtr first = account("A1");
    const CAccountInfoPtr second = account("A2");
    std::vector<boost::shared_ptr<CTestAllKinds>> records = recordsOf(first);
    const std::vector<boost::shared_ptr<CTestAllKinds>> more = recordsOf(second);
    records.insert(records.end(), more.begin(), more.end());
    const std::vector<bson::BSONObj> plain = encode(records);
    // The outer scope has to survive the inner one: both records are found while both are open,
    // and only the first after the inner block ends.
    const recfield::SharedRecordEncoding outer(first.get());
    {
        const recfield::SharedRecordEncoding inner(second.get());
        EXPECT_TRUE(recfield::SharedRecordEncoding::find(first.get()));
        EXPECT_TRUE(recfield::SharedRecordEncoding::find(second.get()));
        expectSameBytes(plain, encode(records));
    }
    EXPECT_TRUE(recfield::SharedRecordEncoding::find(first.get()));
    EXPECT_FALSE(recfield::SharedRecordEncoding::find(second.get()));
    // A scope over a null record is allowed, and encoding under it still gives the plain bytes
    // while the outer scope is open.
    const recfield::SharedRecordEncoding none(nullptr);
    expectSameBytes(plain, encode(records));
}

}  // namespace
