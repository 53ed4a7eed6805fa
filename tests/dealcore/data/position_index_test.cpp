// The index from an instrument to the position (or order) records that hold it: look-ups fetch
// the store's own records, and a map changed behind the index's back is caught on look-up.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Dealcore/base/data/store/PositionIndex.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CPositionDetail.h"
#include "support/records/RecordBuilders.h"

namespace zavodurez {
namespace {

class PositionIndexTest : public ::testing::Test {
protected:
    CPositionDetailPtr file(const std::string& code, int direction = '0') {
        CPositionDetailPtr p = testkit::makePosition(m_account, "SH", code, 100, 0, direction);
        m_positions[p->getKey()] = p;
        m_index.noteStored(p->getKey(), p);
        return p;
    }
    std::vector<IDataPtr> find(const std::string& code, const std::string& market = "SH") {
        std::vector<IDataPtr> out;
        m_index.find(m_positions, market, code, out);
        return out;
    }

    CAccountInfoPtr m_account = testkit::makeAccountInfo(2, "index");
    PositionIndex::RecordMap m_positions;
    PositionIndex m_index;
};

TEST_F(PositionIndexTest, AnInstrumentFindsItsOwnPositionsInKeyOrder) {
    CPositionDetailPtr longSide = file("600000", '0');
    file("600036");
    CPositionDetailPtr shortSide = file("600000", '1');
    std::vector<IDataPtr> found = find("600000");
    ASSERT_EQ(2u, found.size());
    EXPECT_LT(found[0]->getKey(), found[1]->getKey());
    EXPECT_TRUE((found[0] == longSide && found[1] == shortSide) || (found[0] == shortSide && found[1] == longSide));
    EXPECT_TRUE(find("600519").empty());
    EXPECT_TRUE(find("600000", "SZ").empty()) << "the market is part of the instrument";
}

TEST_F(PositionIndexTest, RecordsFiledAfterTheFirstLookUpAndReplacedRecordsAreSeen) {
    file("600000");
    ASSERT_EQ(1u, find("600000").size());
    CPositionDetailPtr later = file("600036");
    EXPECT_EQ(std::vector<IDataPtr>({later}), find("600036"));

    CPositionDetailPtr replacement = testkit::makePosition(m_account, "SH", "600036", 300);
    m_positions[replacement->getKey()] = replacement;  // same key, not told
    EXPECT_EQ(std::vector<IDataPtr>({replacement}), find("600036")) << "the store's record under the key";
}

TEST_F(PositionIndexTest, ChangesMadeBehindItsBackAreCaughtOnLookUp) {
    CPositionDetailPtr a = file("600000");
    CPositionDetailPtr b = file("600036");
    ASSERT_EQ(1u, find("600000").size());

    m_positions.erase(a->getKey());
    EXPECT_TRUE(find("600000").empty()) << "a removed record";

    CPositionDetailPtr direct = testkit::makePosition(m_account, "SH", "600519", 100);
    m_positions[direct->getKey()] = direct;  // filed straight into the map
    EXPECT_EQ(std::vector<IDataPtr>({direct}), find("600519"));

    m_positions["empty"] = IDataPtr();
    EXPECT_EQ(std::vector<IDataPtr>({b}), find("600036")) << "entries without a record are skipped";

    m_positions.clear();
    EXPECT_TRUE(find("600036").empty()) << "the whole map replaced";
}

TEST_F(PositionIndexTest, AResetIndexRebuildsOnItsNextLookUp) {
    file("600000");
    ASSERT_EQ(1u, find("600000").size());
    m_index.reset();
    file("600000", '1');  // not noted while unbuilt
    EXPECT_EQ(2u, find("600000").size());
}

// The index of orders by instrument, whose key does not hold the instrument: the store tells it
// when the same record object is filed again after a change in place.
class OrderIndexTest : public ::testing::Test {
protected:
    COrderDetailPtr file(const std::string& ref, const std::string& code) {
        COrderDetailPtr order = testkit::makeOrder(m_account, ref, "S" + ref, "SH", code);
        m_orders[order->getKey()] = order;
        m_index.noteStored(order->getKey(), order);
        return order;
    }
    void fileAgain(const COrderDetailPtr& order) { m_index.noteFiledAgain(order->getKey(), order); }
    std::vector<IDataPtr> find(const std::string& code) {
        std::vector<IDataPtr> out;
        m_index.find(m_orders, "SH", code, out);
        return out;
    }

    CAccountInfoPtr m_account = testkit::makeAccountInfo(2, "index");
    PositionIndex::RecordMap m_orders;
    PositionIndex m_index{&PositionIndex::fieldsOf<COrderDetail>};
};

TEST_F(OrderIndexTest, ARecordChangedInPlaceAndFiledAgainIsFoundUnderItsNewInstrument) {
    COrderDetailPtr order = file("1", "600000");
    file("2", "600036");
    ASSERT_EQ(1u, find("600000").size());

    order->m_strInstrumentID = "600519";
    fileAgain(order);
    EXPECT_EQ(std::vector<IDataPtr>({order}), find("600519"));
    EXPECT_TRUE(find("600000").empty());

    order->m_nVolumeTraded = 100;  // figures only
    fileAgain(order);
    EXPECT_EQ(std::vector<IDataPtr>({order}), find("600519"));
}

TEST_F(OrderIndexTest, AFilingAgainOvertakenByALaterRecordOrARemovalChangesNothing) {
    COrderDetailPtr order = file("1", "600000");
    ASSERT_EQ(1u, find("600000").size());

    order->m_strInstrumentID = "600519";
    fileAgain(order);
    COrderDetailPtr replacement = testkit::makeOrder(m_account, "1", "S1", "SH", "600036");
    m_orders[replacement->getKey()] = replacement;
    m_index.noteStored(replacement->getKey(), replacement);
    EXPECT_EQ(std::vector<IDataPtr>({replacement}), find("600036")) << "the later record under the key";
    EXPECT_TRUE(find("600519").empty());

    fileAgain(replacement);
    m_orders.erase(replacement->getKey());
    EXPECT_TRUE(find("600036").empty()) << "removed after it was filed again";
}

TEST_F(OrderIndexTest, MoreFilingsAgainThanTheIndexHoldsStillLeaveItRight) {
    std::vector<COrderDetailPtr> held = {file("1", "600000"), file("2", "600036"), file("3", "600519")};
    ASSERT_EQ(1u, find("600000").size());

    for (int round = 0; round < 100; ++round)
        for (const COrderDetailPtr& order : held) fileAgain(order);
    held[0]->m_strInstrumentID = "601318";
    fileAgain(held[0]);
    COrderDetailPtr later = file("4", "600000");
    EXPECT_EQ(std::vector<IDataPtr>({held[0]}), find("601318"));
    EXPECT_EQ(std::vector<IDataPtr>({later}), find("600000"));
    EXPECT_EQ(std::vector<IDataPtr>({held[2]}), find("600519"));
}

TEST_F(OrderIndexTest, ARecordOfAnotherClassHoldsNoInstrument) {
    COrderDetailPtr order = file("1", "600000");
    CPositionDetailPtr stranger = testkit::makePosition(m_account, "SH", "600000", 100);
    m_orders["stranger"] = stranger;
    m_index.noteStored("stranger", stranger);
    EXPECT_EQ(std::vector<IDataPtr>({order}), find("600000"));
}

}  // namespace
}  // namespace zavodurez
