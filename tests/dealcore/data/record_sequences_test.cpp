// The records of a type in key order, in one array: kept in step with what the store files and
// removes, and rebuilt when the map changed in size behind its back.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Dealcore/base/data/store/RecordSequences.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/CStkCompacts.h"
#include "support/records/RecordBuilders.h"

namespace zavodurez {
namespace {

const int POSITIONS = CPositionDetail::TYPE_ID;

class RecordSequencesTest : public ::testing::Test {
protected:
    // Files a position as the store does: the sequences hear of it before the map entry changes.
    CPositionDetailPtr file(const std::string& code, int volume = 100) {
        CPositionDetailPtr p = testkit::makePosition(m_account, "SH", code, volume);
        IDataPtr& slot = m_positions[p->getKey()];
        m_sequences.noteStored(POSITIONS, slot.get(), p);
        slot = p;
        return p;
    }
    void remove(const IDataPtr& record) {
        if (m_positions.erase(record->getKey())) m_sequences.noteRemoved(POSITIONS);
    }
    const RecordSequences::Sequence& sequence() { return m_sequences.of(POSITIONS, m_positions); }

    CAccountInfoPtr m_account = testkit::makeAccountInfo(2, "sequences");
    RecordSequences::RecordMap m_positions;
    RecordSequences m_sequences;
};

TEST_F(RecordSequencesTest, RecordsOfTheTypeInKeyOrder) {
    CPositionDetailPtr b = file("600036");
    CPositionDetailPtr a = file("600000");
    // Put straight into the map under the type: neither a record of the type nor any record.
    m_positions["~foreign"] = boost::make_shared<CStkCompacts>();
    m_positions["~empty"] = IDataPtr();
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

TEST_F(RecordSequencesTest, MapsChangedInSizeBehindItsBackAndResetsRebuild) {
    CPositionDetailPtr a = file("600000");
    CPositionDetailPtr b = file("600036");
    ASSERT_EQ(2u, sequence().size());

    m_positions.erase(a->getKey());  // not told
    EXPECT_EQ(RecordSequences::Sequence({b}), sequence());
    CPositionDetailPtr direct = testkit::makePosition(m_account, "SH", "600519", 100);
    m_positions[direct->getKey()] = direct;  // not told
    EXPECT_EQ(RecordSequences::Sequence({b, direct}), sequence());

    m_positions.clear();
    CPositionDetailPtr other = testkit::makePosition(m_account, "SH", "600000", 100);
    m_positions[other->getKey()] = other;
    m_positions[direct->getKey()] = direct;
    m_sequences.reset();  // the whole map replaced, its size as before
    EXPECT_EQ(RecordSequences::Sequence({other, direct}), sequence());
}

TEST_F(RecordSequencesTest, TypesAreFollowedApart) {
    CPositionDetailPtr a = file("600000");
    const RecordSequences::Sequence& positions = sequence();
    RecordSequences::RecordMap contracts;
    CStkCompactsPtr c = boost::make_shared<CStkCompacts>();
    contracts["c"] = c;
    EXPECT_EQ(RecordSequences::Sequence({c}), m_sequences.of(CStkCompacts::TYPE_ID, contracts));
    EXPECT_EQ(RecordSequences::Sequence({a}), positions) << "an array handed out stays in place";
    m_sequences.noteRemoved(CStkCompacts::TYPE_ID);
    EXPECT_EQ(RecordSequences::Sequence({a}), sequence());
}

// The credit figures beside the contracts: read again when a contract is filed (also the same
// record filed again), when told of a change in place (by instrument or for the type), and when
// a contract's status, volumes, prices or balances no longer match; other members changed in
// place and never told wait for the next filing.
TEST_F(RecordSequencesTest, CreditFiguresFollowFilingsNotesAndCheckedMembers) {
    RecordSequences::RecordMap contracts;
    auto fileContract = [&](const CStkCompactsPtr& c) {
        IDataPtr& slot = contracts[c->getKey()];
        m_sequences.noteStored(CStkCompacts::TYPE_ID, slot.get(), c);
        slot = c;
    };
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
        for (const CreditFigures::Contract& f : m_sequences.figures<CreditFigures::Contract>(contracts))
            out.push_back(f.m_dRealCompactInterest);
        return out;
    };
    ASSERT_EQ(std::vector<double>({1.0, 1.0}), interest());

    a->m_dRealCompactInterest = b->m_dRealCompactInterest = 2.0;
    EXPECT_EQ(std::vector<double>({1.0, 1.0}), interest()) << "changed in place, never told";
    m_sequences.noteChanged(CStkCompacts::TYPE_ID, "SH", "600036");
    EXPECT_EQ(std::vector<double>({1.0, 2.0}), interest()) << "told for its instrument";
    fileContract(a);
    EXPECT_EQ(std::vector<double>({2.0, 2.0}), interest()) << "the same record filed again";

    a->m_dRealCompactInterest = b->m_dRealCompactInterest = 3.0;
    m_sequences.noteChanged(CStkCompacts::TYPE_ID);
    EXPECT_EQ(std::vector<double>({3.0, 3.0}), interest()) << "told for the type";

    a->m_dRealCompactInterest = 4.0;
    a->m_eCompactStatus = '3';
    EXPECT_EQ(std::vector<double>({4.0, 3.0}), interest()) << "a checked member moved: read again whole";
    EXPECT_EQ('3', m_sequences.figures<CreditFigures::Contract>(contracts)[0].m_eCompactStatus);
}

}  // namespace
}  // namespace zavodurez
