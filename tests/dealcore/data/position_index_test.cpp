// The index from an instrument to the position (or order) records that hold it: look-ups fetch
// the table's own records, and every change the table tells of (filed, removed, a live map, a
// change in place told) is seen at the next look-up.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Dealcore/base/data/store/InstrumentKeys.h"
#include "Dealcore/base/data/store/PositionIndex.h"
#include "Dealcore/base/data/store/RecordFigures.h"
#include "Dealcore/base/data/store/RecordTable.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CPositionDetail.h"
#include "support/records/RecordBuilders.h"

namespace zavodurez {
namespace {

const int POSITIONS = CPositionDetail::TYPE_ID;

class PositionIndexTest : public ::testing::Test {
protected:
    void SetUp() override { m_table.listen(m_index); }
    CPositionDetailPtr file(const std::string& code, int direction = '0') {
        CPositionDetailPtr p = testkit::makePosition(m_account, "SH", code, 100, 0, direction);
        m_table.file(POSITIONS, p->getKey(), p);
        return p;
    }
    std::vector<IDataPtr> find(const std::string& code, const std::string& market = "SH") {
        std::vector<IDataPtr> out;
        m_index.find(market, code, out);
        return out;
    }
    // Runs `change` on the live map, as the store's live scope does.
    template <class Change>
    void live(Change change) {
        change(m_table.open(POSITIONS));
        m_table.close(POSITIONS);
    }

    CAccountInfoPtr m_account = testkit::makeAccountInfo(2, "index");
    RecordTable m_table;
    PositionIndex m_index{m_table};
};

// The store's maps keyed by instrument keep the order of (market, code) pairs, looked up by
// the texts as they stand.
TEST(InstrumentOrderTest, OrdersAsPairsDoAndFindsByTheTexts) {
    typedef std::pair<std::string, std::string> Key;
    const std::vector<Key> keys = {{"", ""},         {"", "600000"},    {"SH", ""},       {"SH", "60000"},
                                   {"SH", "600000"}, {"SH", "600001"},  {"SHFE", "a"},    {"SF", "cu2601"},
                                   {"SZ", "000001"}, {"S", "zzzz"},     {"SHA", "600000"}};
    const InstrumentOrder order;
    for (const Key& a : keys)
        for (const Key& b : keys) {
            EXPECT_EQ(a < b, order(a, b)) << a.first << " " << a.second << " / " << b.first << " " << b.second;
            EXPECT_EQ(a < b, order(InstrumentRef(a.first, a.second), b));
            EXPECT_EQ(a < b, order(a, InstrumentRef(b.first, b.second)));
        }
    std::map<Key, int, InstrumentOrder> map;
    for (size_t i = 0; i < keys.size(); ++i) map[keys[i]] = static_cast<int>(i);
    const std::string market = "SH", code = "600000";
    ASSERT_EQ(1u, map.count(InstrumentRef(market, code)));
    EXPECT_EQ(4, map.find(InstrumentRef(market, code))->second);
    EXPECT_EQ(0u, map.count(InstrumentRef(market, std::string("6"))));
}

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
    m_table.file(POSITIONS, replacement->getKey(), replacement);  // same key
    EXPECT_EQ(std::vector<IDataPtr>({replacement}), find("600036")) << "the table's record under the key";
    EXPECT_EQ("", m_index.verify());
}

TEST_F(PositionIndexTest, ChangesThroughTheLiveMapAreSeenAtTheNextLookUp) {
    CPositionDetailPtr a = file("600000");
    CPositionDetailPtr b = file("600036");
    ASSERT_EQ(1u, find("600000").size());

    m_table.remove(POSITIONS, a->getKey());
    EXPECT_TRUE(find("600000").empty()) << "a removed record";

    CPositionDetailPtr direct = testkit::makePosition(m_account, "SH", "600519", 100);
    live([&](RecordTable::RecordMap& map) { map[direct->getKey()] = direct; });
    EXPECT_EQ(std::vector<IDataPtr>({direct}), find("600519")) << "put straight into the live map";

    live([&](RecordTable::RecordMap& map) { map["empty"] = IDataPtr(); });
    EXPECT_EQ(std::vector<IDataPtr>({b}), find("600036")) << "entries without a record are skipped";

    // Asked while the map is out: the index reads it afresh at each look-up.
    RecordTable::RecordMap& open = m_table.open(POSITIONS);
    open.erase(b->getKey());
    EXPECT_TRUE(find("600036").empty()) << "erased while the map is out";
    b->m_strInstrumentID = "600016";
    open[b->getKey()] = b;
    EXPECT_EQ(std::vector<IDataPtr>({b}), find("600016")) << "put back under another instrument";
    m_table.close(POSITIONS);
    EXPECT_EQ("", m_index.verify());

    m_table.clear();
    EXPECT_TRUE(find("600016").empty()) << "the whole table emptied";
}

TEST_F(PositionIndexTest, AnInstrumentToldAsChangedInPlaceIsCheckedAtTheNextLookUp) {
    CPositionDetailPtr a = file("600000");
    ASSERT_EQ(1u, find("600000").size());
    a->m_strInstrumentID = "600519";
    m_table.changedInPlace(POSITIONS, "SH", "600000");
    EXPECT_EQ(std::vector<IDataPtr>({a}), find("600519")) << "told by the instrument it held";
    EXPECT_TRUE(find("600000").empty());

    a->m_strInstrumentID = "600036";
    m_table.changedInPlace(POSITIONS);
    EXPECT_EQ(std::vector<IDataPtr>({a}), find("600036")) << "told for the type";
    EXPECT_EQ("", m_index.verify());
}

TEST_F(PositionIndexTest, AResetIndexRebuildsOnItsNextLookUp) {
    file("600000");
    ASSERT_EQ(1u, find("600000").size());
    m_index.reset();
    file("600000", '1');  // not noted while unbuilt
    EXPECT_EQ(2u, find("600000").size());
}

// A snapshot is what the instrument held when it was asked for, whatever the index hears of
// afterwards; the next look-up sees the changes.
TEST_F(PositionIndexTest, ASnapshotKeepsWhatItWasGivenWhileTheIndexMovesOn) {
    CPositionDetailPtr a = file("600000", '0');
    CPositionDetailPtr b = file("600000", '1');
    file("600036");
    const RecordSnapshot before = m_index.snapshot("SH", "600000");
    const RecordTable::RecordMap expected = {{a->getKey(), a}, {b->getKey(), b}};
    ASSERT_EQ(expected, before.map());

    CPositionDetailPtr replacement = testkit::makePosition(m_account, "SH", "600000", 300, 0, '0');
    m_table.file(POSITIONS, replacement->getKey(), replacement);  // a's key
    m_table.remove(POSITIONS, b->getKey());
    CPositionDetailPtr added = file("600000", '2');
    const RecordSnapshot after = m_index.snapshot("SH", "600000");
    EXPECT_EQ(expected, before.map()) << "replaced, removed and added after it was taken";
    EXPECT_EQ(RecordTable::RecordMap({{replacement->getKey(), replacement}, {added->getKey(), added}}), after.map());

    live([&](RecordTable::RecordMap& map) { map.erase(added->getKey()); });
    m_table.clear();
    EXPECT_EQ(2u, after.size()) << "a rebuild and an emptied table leave it too";
    EXPECT_TRUE(m_index.snapshot("SH", "600000").empty());
    EXPECT_TRUE(m_index.snapshot("SH", "600519").empty()) << "an instrument never held";
    EXPECT_EQ("", m_index.verify());
}

// The index of orders by instrument, whose key does not hold the instrument: the table tells it
// when the same record object is filed again after a change in place.
class OrderIndexTest : public ::testing::Test {
protected:
    void SetUp() override { m_table.listen(m_index); }
    COrderDetailPtr file(const std::string& ref, const std::string& code) {
        COrderDetailPtr order = testkit::makeOrder(m_account, ref, "S" + ref, "SH", code);
        m_table.file(ORDERS, order->getKey(), order);
        return order;
    }
    void fileAgain(const COrderDetailPtr& order) { m_table.file(ORDERS, order->getKey(), order); }
    std::vector<IDataPtr> find(const std::string& code) {
        std::vector<IDataPtr> out;
        m_index.find("SH", code, out);
        return out;
    }

    static const int ORDERS = COrderDetail::TYPE_ID;
    CAccountInfoPtr m_account = testkit::makeAccountInfo(2, "index");
    RecordTable m_table;
    PositionIndex m_index{m_table, ORDERS, &PositionIndex::fieldsOf<COrderDetail>};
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
    m_table.file(ORDERS, replacement->getKey(), replacement);
    EXPECT_EQ(std::vector<IDataPtr>({replacement}), find("600036")) << "the later record under the key";
    EXPECT_TRUE(find("600519").empty());

    fileAgain(replacement);
    m_table.remove(ORDERS, replacement->getKey());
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
    m_table.file(ORDERS, "stranger", stranger);
    EXPECT_EQ(std::vector<IDataPtr>({order}), find("600000"));
}

// The order index keeping each order's figures beside it, as the store's does.
class OrderFiguresTest : public OrderIndexTest {
protected:
    PositionIndex m_kept{m_table, ORDERS, &PositionIndex::fieldsOf<COrderDetail>,
                         std::unique_ptr<FigureKeeper>(new InstrumentFigures<OrderFigures>())};
    void SetUp() override { m_table.listen(m_kept); }
    // The figures of the instrument with their records, as the index gives both.
    void expectFiguresOfRecords(const std::string& code) {
        std::vector<IDataPtr> records;
        m_kept.find("SH", code, records);
        const InstrumentFigures<OrderFigures>::Snapshot figures = m_kept.figures<OrderFigures>("SH", code);
        ASSERT_EQ(records.size(), figures->size()) << code;
        for (size_t i = 0; i < records.size(); ++i) {
            OrderFigures read;
            ASSERT_TRUE(OrderFigures::read(records[i], read));
            EXPECT_TRUE(read == (*figures)[i]) << code << " #" << i << ": the copy is not the record's";
        }
    }
};

TEST_F(OrderFiguresTest, TheFiguresFollowTheRecordsInKeyOrderThroughEveryChange) {
    std::vector<COrderDetailPtr> orders;
    for (const char* ref : {"5", "2", "9", "1", "7"}) orders.push_back(file(ref, "600000"));
    file("3", "600036");
    expectFiguresOfRecords("600000");
    const InstrumentFigures<OrderFigures>::Snapshot before = m_kept.figures<OrderFigures>("SH", "600000");

    orders[2]->m_nVolumeTraded = 40;  // changed in place, filed again
    orders[2]->m_nOrderStatus = '5';
    fileAgain(orders[2]);
    file("4", "600000");  // a new key between the others
    orders[0]->m_strInstrumentID = "600036";  // moved to another instrument
    fileAgain(orders[0]);
    m_table.remove(ORDERS, orders[3]->getKey());
    expectFiguresOfRecords("600000");
    expectFiguresOfRecords("600036");
    EXPECT_EQ(5u, before->size()) << "a snapshot keeps what it was given";
    for (const OrderFigures& f : *before) EXPECT_EQ(0, f.m_nVolumeTraded);

    m_table.open(ORDERS).clear();
    m_table.close(ORDERS);
    EXPECT_TRUE(m_kept.figures<OrderFigures>("SH", "600000")->empty()) << "rebuilt after the live map";
    EXPECT_EQ("", m_kept.verify());
}

TEST_F(OrderFiguresTest, ManyNewKeysDropsAndRefilingsOutOfOrderStayInKeyOrder) {
    // Past what waits unmerged between reads, in an order unlike the keys'.
    std::vector<COrderDetailPtr> orders;
    for (int i = 0; i < 300; ++i) orders.push_back(file(std::to_string((i * 7919) % 1000), "600000"));
    expectFiguresOfRecords("600000");
    for (int i = 0; i < 300; i += 3) m_table.remove(ORDERS, orders[i]->getKey());
    for (int i = 0; i < 300; i += 6) {
        orders[i]->m_nVolumeTraded = i;
        m_table.file(ORDERS, orders[i]->getKey(), orders[i]);  // a dropped key filed again
    }
    for (int i = 1; i < 300; i += 5) {
        orders[i]->m_nOrderStatus = '5';
        fileAgain(orders[i]);
    }
    for (int i = 0; i < 100; ++i) file("n" + std::to_string((i * 37) % 100), "600000");
    expectFiguresOfRecords("600000");
    EXPECT_EQ("", m_kept.verify());
}

TEST_F(OrderFiguresTest, AFigureChangedInPlaceWithoutFilingIsReportedByTheCheck) {
    COrderDetailPtr order = file("1", "600000");
    expectFiguresOfRecords("600000");
    EXPECT_EQ("", m_kept.verify());
    order->m_nOrderStatus = '5';  // not filed again, not told
    EXPECT_NE(std::string::npos, m_kept.verify().find("figures of SH 600000")) << m_kept.verify();
    fileAgain(order);
    EXPECT_EQ("", m_kept.verify());
}

}  // namespace
}  // namespace zavodurez
