// The records of a type in key order, in one array: kept in step with what the table files and
// removes, and rebuilt after a live map or a reset.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Dealcore/base/data/store/RecordSequences.h"
#include "Dealcore/base/data/store/RecordTable.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/CStkCompacts.h"
#include "support/records/RecordBuilders.h"

namespace zavodurez {
namespace {

const int POSITIONS = CPositionDetail::TYPE_ID;

class RecordSequencesTest : public ::testing::Test {
protected:
    void SetUp() override { m_table.listen(m_sequences); }
    CPositionDetailPtr file(const std::string& code, int volume = 100) {
        CPositionDetailPtr p = testkit::makePosition(m_account, "SH", code, volume);
        m_table.file(POSITIONS, p->getKey(), p);
        return p;
    }
    void remove(const IDataPtr& record) { m_table.remove(POSITIONS, record->getKey()); }
    const RecordSequences::Sequence& sequence() { return m_sequences.of(POSITIONS); }
    // Runs `change` on the live map of the type, as the store's live scope does.
    template <class Change>
    void live(int typeId, Change change) {
        change(m_table.open(typeId));
        m_table.close(typeId);
    }

    CAccountInfoPtr m_account = testkit::makeAccountInfo(2, "sequences");
    RecordTable m_table;
    RecordSequences m_sequences{m_table};
};

TEST_F(RecordSequencesTest, RecordsOfTheTypeInKeyOrder) {
    CPositionDetailPtr b = file("600036");
    CPositionDetailPtr a = file("600000");
    // Put straight into the map under the type: neither a record of the type nor any record.
    live(POSITIONS, [](RecordTable::RecordMap& map) {
        map["~foreign"] = boost::make_shared<CStkCompacts>();
        map["~empty"] = IDataPtr();
    });
    EXPECT_EQ(RecordSequences::Sequence({a, b}), sequence());
    EXPECT_EQ(RecordSequences::Sequence({a, b}), sequence()) << "asked again, nothing changed";
}

TEST_F(RecordSequencesTest, StoredRecordsReplacementsAndRemovalsAreSeen) {
    CPositionDetailPtr a = file("600000");
    CPositionDetailPtr b = file("600036");
    ASSERT_EQ(RecordSequences::Sequence({a, b}), sequence());

    CPositionDetailPtr replacement = file("600000", 300);
    EXPECT_EQ(RecordSequences::Sequence({replacement, b}), sequence()) << "takes its predecessor's place";
    CPositionDetailPtr c = file("600016");
    EXPECT_EQ(RecordSequences::Sequence({replacement, c, b}), sequence()) << "a new key in its place";
    remove(c);
    EXPECT_EQ(RecordSequences::Sequence({replacement, b}), sequence());
}

TEST_F(RecordSequencesTest, LiveMapsAndResetsRebuild) {
    CPositionDetailPtr a = file("600000");
    CPositionDetailPtr b = file("600036");
    ASSERT_EQ(2u, sequence().size());

    live(POSITIONS, [&](RecordTable::RecordMap& map) { map.erase(a->getKey()); });
    EXPECT_EQ(RecordSequences::Sequence({b}), sequence());
    CPositionDetailPtr direct = testkit::makePosition(m_account, "SH", "600519", 100);
    RecordTable::RecordMap& open = m_table.open(POSITIONS);
    open[direct->getKey()] = direct;
    EXPECT_EQ(RecordSequences::Sequence({b, direct}), sequence()) << "asked while the map is out";
    m_table.close(POSITIONS);
    EXPECT_EQ("", m_sequences.verify());

    RecordTable::TypeRecordMap replacement;
    CPositionDetailPtr other = testkit::makePosition(m_account, "SH", "600000", 100);
    replacement[POSITIONS][other->getKey()] = other;
    replacement[POSITIONS][direct->getKey()] = direct;
    m_table.replaceAll(replacement);  // the whole map replaced, its size as before
    EXPECT_EQ(RecordSequences::Sequence({other, direct}), sequence());
}

TEST_F(RecordSequencesTest, TypesAreFollowedApart) {
    CPositionDetailPtr a = file("600000");
    const RecordSequences::Sequence& positions = sequence();
    CStkCompactsPtr c = boost::make_shared<CStkCompacts>();
    m_table.file(CStkCompacts::TYPE_ID, "c", c);
    EXPECT_EQ(RecordSequences::Sequence({c}), m_sequences.of(CStkCompacts::TYPE_ID));
    EXPECT_EQ(RecordSequences::Sequence({a}), positions) << "an array handed out stays in place";
    m_table.remove(CStkCompacts::TYPE_ID, "c");
    EXPECT_EQ(RecordSequences::Sequence({a}), sequence());
    EXPECT_TRUE(m_sequences.of(CStkCompacts::TYPE_ID).empty());
}

// The credit figures beside the contracts: read again when a contract is filed (also the same
// record filed again), when told of a change in place (by instrument, for the type, or as quoted),
// and after a live map; a change in place never told waits for the next filing.
TEST_F(RecordSequencesTest, CreditFiguresFollowFilingsNotesAndLiveMaps) {
    auto fileContract = [&](const CStkCompactsPtr& c) { m_table.file(CStkCompacts::TYPE_ID, c->getKey(), c); };
    auto makeContract = [&](const std::string& code) {
        CStkCompactsPtr c = boost::make_shared<CStkCompacts>();
        c->m_accountInfo = m_account;
        c->m_strExchangeID = "SH";
        c->m_strInstrumentID = code;
        c->m_strEntrustNo = "E" + code;
        c->m_eCompactStatus = '0';
        c->m_dRealCompactInterest = 1.0;
        fileContract(c);
        return c;
    };
    CStkCompactsPtr a = makeContract("600000");
    CStkCompactsPtr b = makeContract("600036");
    auto interest = [&]() {
        std::vector<double> out;
        for (const CreditFigures::Contract& f : m_sequences.figures<CreditFigures::Contract>())
            out.push_back(f.m_dRealCompactInterest);
        return out;
    };
    ASSERT_EQ(std::vector<double>({1.0, 1.0}), interest());

    a->m_dRealCompactInterest = b->m_dRealCompactInterest = 2.0;
    EXPECT_EQ(std::vector<double>({1.0, 1.0}), interest()) << "changed in place, never told";
    m_table.changedInPlace(CStkCompacts::TYPE_ID, "SH", "600036");
    EXPECT_EQ(std::vector<double>({1.0, 2.0}), interest()) << "told for its instrument";
    fileContract(a);
    EXPECT_EQ(std::vector<double>({2.0, 2.0}), interest()) << "the same record filed again";

    a->m_dRealCompactInterest = b->m_dRealCompactInterest = 3.0;
    m_table.changedInPlace(CStkCompacts::TYPE_ID);
    EXPECT_EQ(std::vector<double>({3.0, 3.0}), interest()) << "told for the type";

    a->m_dRealCompactInterest = 4.0;
    m_table.changedInPlace(RecordNotices::QUOTED, "SH", "600000");
    EXPECT_EQ(std::vector<double>({4.0, 3.0}), interest()) << "told as quoted";

    live(CStkCompacts::TYPE_ID, [&](RecordTable::RecordMap&) {
        a->m_dRealCompactInterest = 5.0;
        a->m_eCompactStatus = '3';
    });
    EXPECT_EQ(std::vector<double>({5.0, 3.0}), interest()) << "changed through the live map";
    EXPECT_EQ('3', m_sequences.figures<CreditFigures::Contract>()[0].m_eCompactStatus);
    EXPECT_EQ("", m_sequences.verify());
}

}  // namespace
}  // namespace zavodurez
