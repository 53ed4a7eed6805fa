// Encoding records into documents: an encoding shared by the members that point at one record
// gives the bytes of the plain encoding.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "AllKindsRecord.h"
#include "RecstoreTestKit.h"
#include "recstore/SharedRecordEncoding.h"
#include "recstore/records/CAccountInfo.h"

namespace {

using namespace zavodurez;

CAccountInfoPtr account(const std::string& id) {
    CAccountInfoPtr a = boost::make_shared<CAccountInfo>();
    recstore_test::fillRecord(*a, 7);
    a->m_strAccountId = id;
    return a;
}

// Records pointing at `shared` in both kinds of record member, beside an equal copy of it, a
// null member and another account.
std::vector<boost::shared_ptr<CTestAllKinds>> recordsOf(const CAccountInfoPtr& shared) {
    const CAccountInfoPtr copy = boost::static_pointer_cast<CAccountInfo>(shared->copy());
    std::vector<boost::shared_ptr<CTestAllKinds>> out;
    for (int i = 0; i < 3; ++i) {
        boost::shared_ptr<CTestAllKinds> r = boost::make_shared<CTestAllKinds>();
        recstore_test::fillRecord(*r, i + 1);
        out.push_back(r);
    }
    out[0]->m_account = shared;
    out[0]->m_accounts = {shared, copy, CAccountInfoPtr(), shared};
    out[1]->m_account = copy;
    out[1]->m_accounts = {account("other"), shared};
    out[2]->m_account.reset();
    out[2]->m_accounts.clear();
    return out;
}

std::vector<bson::BSONObj> encode(const std::vector<boost::shared_ptr<CTestAllKinds>>& records) {
    std::vector<bson::BSONObj> out;
    for (const auto& r : records) out.push_back(r->toBson());
    return out;
}

void expectSameBytes(const std::vector<bson::BSONObj>& plain, const std::vector<bson::BSONObj>& shared) {
    ASSERT_EQ(plain.size(), shared.size());
    for (size_t i = 0; i < plain.size(); ++i)
        EXPECT_TRUE(plain[i].binaryEqual(shared[i])) << i << "\n" << plain[i] << "\n" << shared[i];
}

TEST(SharedRecordEncoding, GivesThePlainBytesForTheSameObjectAndForEqualCopies) {
    const CAccountInfoPtr shared = account("A1");
    const std::vector<boost::shared_ptr<CTestAllKinds>> records = recordsOf(shared);
    const std::vector<bson::BSONObj> plain = encode(records);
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
        EXPECT_FALSE(recfield::SharedRecordEncoding::find(records[1]->m_account.get()));
        const std::string before = recfield::SharedRecordEncoding::find(shared.get())->getStringField("m_strAccountId");
        EXPECT_EQ("A1", before);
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
    const recfield::SharedRecordEncoding outer(first.get());
    {
        const recfield::SharedRecordEncoding inner(second.get());
        EXPECT_TRUE(recfield::SharedRecordEncoding::find(first.get()));
        EXPECT_TRUE(recfield::SharedRecordEncoding::find(second.get()));
        expectSameBytes(plain, encode(records));
    }
    EXPECT_TRUE(recfield::SharedRecordEncoding::find(first.get()));
    EXPECT_FALSE(recfield::SharedRecordEncoding::find(second.get()));
    const recfield::SharedRecordEncoding none(nullptr);
    expectSameBytes(plain, encode(records));
}

}  // namespace
