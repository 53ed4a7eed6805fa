// The credit subjects the readings of a store find by instrument: each answer, a subject or none,
// follows the subjects filed, filed again, removed and changed through a live map, and another
// account identity is answered from the table afresh.
#include <string>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "kit/store/StoreFixture.h"
#include "recstore/records/CStkSubjects.h"

namespace zavodurez {
namespace {

class SubjectIndexTest : public testkit::StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        m_store = makeStore(BROKER_TYPE_CREDIT, "subjects");
        m_account = m_store->getAccountInfo();
    }

    CStkSubjectsPtr subject(const std::string& code, double ratio, const std::string& accountId = "subjects") {
        CStkSubjectsPtr s = boost::make_shared<CStkSubjects>();
        s->m_nPlatformId = m_account->m_nPlatformId;
        s->m_strBrokerId = m_account->m_strBrokerId;
        s->m_strAccountId = accountId;
        s->m_strExchangeID = "SH";
        s->m_strInstrumentID = code;
        s->m_dAssureRatio = ratio;
        return s;
    }
    // The ratio of the subject found for the code, -1 for none.
    double ratioOf(const std::string& code, const std::string& accountId = "subjects") {
        CAccountData::Lock lock(m_store);
        const CStkSubjectsPtr& found =
            m_store->findSubject(m_account->m_nPlatformId, m_account->m_strBrokerId, "SH", code, accountId);
        return found ? found->m_dAssureRatio : -1.0;
    }

    CAccountDataPtr m_store;
    CAccountInfoPtr m_account;
};

TEST_F(SubjectIndexTest, AnswersFollowTheSubjectsAndAnotherIdentityAsksTheTable) {
    m_store->setData(subject("600000", 0.7));
    EXPECT_EQ(0.7, ratioOf("600000"));
    EXPECT_EQ(-1.0, ratioOf("600036"));

    m_store->setData(subject("600036", 0.5));
    EXPECT_EQ(0.5, ratioOf("600036")) << "a subject filed where none was answered";
    m_store->setData(subject("600000", 0.6));
    EXPECT_EQ(0.6, ratioOf("600000")) << "a subject filed again under its key";
    m_store->removeData(subject("600000", 0.6));
    EXPECT_EQ(-1.0, ratioOf("600000")) << "a subject removed";
    EXPECT_EQ("", m_store->verifyIndexes());

    {
        CAccountData::LiveRecords live = m_store->getMapDataRef(CStkSubjects::TYPE_ID);
        CStkSubjectsPtr added = subject("600519", 0.4);
        live[added->getKey()] = added;
        EXPECT_EQ(0.4, ratioOf("600519")) << "while the map is out the table answers";
        live.erase(subject("600036", 0.0)->getKey());
    }
    EXPECT_EQ(0.4, ratioOf("600519"));
    EXPECT_EQ(-1.0, ratioOf("600036")) << "removed through the live map";

    m_store->setData(subject("600519", 0.9, "other"));
    EXPECT_EQ(0.9, ratioOf("600519", "other"));
    EXPECT_EQ(0.4, ratioOf("600519")) << "the store's own identity again";
    EXPECT_EQ("", m_store->verifyIndexes());
}

}  // namespace
}  // namespace zavodurez
