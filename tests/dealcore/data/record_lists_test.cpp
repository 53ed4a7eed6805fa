// Record lists in the persistence layer (paged documents and list items) and the reader of
// record arrays.
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/store/TypedRecords.h"
#include "keepsake/PersistService.h"
#include "recstore/records/CExchangeDetail.h"
#include "recstore/records/CExchangeStatus.h"
#include "support/records/FeeBuilders.h"
#include "support/records/RecordBuilders.h"
#include "kit/store/PersistFile.h"

namespace zavodurez {
namespace {

// The number in each ID is the record's position, so exchanges(3) gives X0, X1, X2 and a test can
// read order and offsets from the IDs alone. Zero gives an empty vector.
std::vector<IDataPtr> exchanges(int n, const std::string& tag = "X") {
    std::vector<IDataPtr> out;
    for (int i = 0; i < n; ++i) {
        CExchangeDetailPtr e = boost::make_shared<CExchangeDetail>();
        e->m_strExchangeID = tag + std::to_string(i);
        out.push_back(e);
    }
    return out;
}

// Gives "?" for an empty pointer as well as for a record of another type, since the cast yields an
// empty pointer in both cases.
std::string idOf(const IDataPtr& d) {
    CExchangeDetailPtr e = boost::dynamic_pointer_cast<CExchangeDetail>(d);
    return e ? e->m_strExchangeID : "?";
}

class RecordListsTest : public ::testing::Test {
protected:
    // Asked for at each use rather than kept, because the tests restart m_file between calls.
    static persist::CPersistService* service() { return testkit::PersistFile::service(); }
    testkit::PersistFile m_file;
};

TEST_F(RecordListsTest, PagedWritesHoldAHeadAndPagesOf5000) {
    struct Case {
        int records;
        std::vector<size_t> pages;
    };
    // 12001 records: three pages, the last with the 2001 left over.
    const Case cases[] = {{12001, {5000, 5000, 2001}}, {10001, {5000, 5000, 1}}, {5000, {5000}}};
    // Besides the uneven split, 10001 records leave a last page with a single record, and exactly
    // 5000 fill one page with no empty page after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.records);
        // Each case gets its own prefix, such as "Q5000-", so the count of documents below sees
        // the keys of that case alone.
        const std::string prefix = "Q" + std::to_string(c.records) + "-";
        ASSERT_TRUE(DataHelper::asyncWriteVector("20260105", prefix, exchanges(c.records)));
        m_file.restart();
        // The head's "size" counts pages, not records: 3 for 12001 records.
        EXPECT_EQ(static_cast<int>(c.pages.size()),
                  service()->readData("ZwTradeData", prefix + "____size").getField("size").Int());
        for (size_t k = 0; k < c.pages.size(); ++k) {
            const bson::BSONObj page = service()->readData("ZwTradeData", prefix + std::to_string(k));
            EXPECT_EQ("20260105", page.getField("tradeDate").String());
            std::vector<IDataPtr> records;
            ASSERT_TRUE(bsonArrayFieldToIDatas(page, "details", records));
            ASSERT_EQ(c.pages[k], records.size()) << k;
            // Page k starts at record k * 5000, so page 2 of 12001 records opens with X10000.
            EXPECT_EQ("X" + std::to_string(k * 5000), idOf(records.front()));
        }
        // One more than the pages, for the head; a surplus page would show here.
        EXPECT_EQ(c.pages.size() + 1, service()->readAllData("ZwTradeData", prefix + ".*").size());
    }
    // The keys of prefix "P": P____size, P0, P1, P2.
    ASSERT_TRUE(DataHelper::asyncWriteVector("20260105", "P", exchanges(12001)));
    const std::map<std::string, bson::BSONObj> keys = service()->readAllData("ZwTradeData", "P.*");
    std::vector<std::string> names;
    for (const auto& entry : keys)
        names.push_back(entry.first);
    // The map sorts by byte value, where digits come before the underscore, so the head is last.
    EXPECT_EQ((std::vector<std::string>{"P0", "P1", "P2", "P____size"}), names);
}

TEST_F(RecordListsTest, PagedWriteOfNothingGivesAnEmptyHeadOnly) {
    // With no records the head says 0 and not even a page "E0" is written.
    ASSERT_TRUE(DataHelper::asyncWriteVector("20260105", "E", {}));
    EXPECT_EQ(0, service()->readData("ZwTradeData", "E____size").getField("size").Int());
    EXPECT_EQ(1u, service()->readAllData("ZwTradeData", "E.*").size());
}

TEST_F(RecordListsTest, ListItemsHoldChunksAndReadBackInOrder) {
    struct Case {
        int perItem, records;
        std::vector<int> itemSizes;
    };
    // A chunk size of 0 acts as one record per item. Seven records in chunks of 3 leave a last
    // item with one, and no records give no items.
    const Case cases[] = {{0, 3, {1, 1, 1}}, {3, 7, {3, 3, 1}}, {10, 0, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.perItem);
        // The cases share the key "list", so the size check also shows that a write replaces the
        // earlier list instead of adding to it.
        ASSERT_TRUE(DataHelper::asyncWriteRedisList(c.perItem, "list", exchanges(c.records)));
        m_file.restart();
        std::vector<bson::BSONObj> items;
        ASSERT_TRUE(service()->readListDatas("list", items, 0, -1, ""));
        ASSERT_EQ(c.itemSizes.size(), items.size());
        for (size_t i = 0; i < items.size(); ++i)
            EXPECT_EQ(c.itemSizes[i], static_cast<int>(items[i].getField("data").Array().size()));
        // One record is already in the vector, to show that reading appends: "old0" stays in front
        // and X0 follows at index 1.
        std::vector<IDataPtr> out = exchanges(1, "old");
        ASSERT_TRUE(DataHelper::readRedisList("list", out));
        ASSERT_EQ(static_cast<size_t>(c.records + 1), out.size());
        EXPECT_EQ("old0", idOf(out.front()));
        for (int i = 0; i < c.records; ++i) EXPECT_EQ("X" + std::to_string(i), idOf(out[i + 1]));
    }
}

TEST_F(RecordListsTest, ItemsOfDifferentSizesReadBackAsOneList) {
    std::vector<bson::BSONObj> items;
    int next = 0;
    for (int size : {2, 5, 1}) {
        bson::BSONObjBuilder item;
        bson::BSONArrayBuilder data(item.subarrayStart("data"));
        // The last of next + 1 records has the ID "X" plus next, and next runs on across the
        // items. So the items hold X0 to X1, X2 to X6, and X7.
        for (int i = 0; i < size; ++i) data.append(exchanges(next + 1).back()->toBson()), ++next;
        // The array has to be closed before item.obj() finishes the document around it.
        data.done();
        items.push_back(item.obj());
    }
    ASSERT_TRUE(service()->asyncWriteListDatas("mixed", items, false, ""));
    std::vector<IDataPtr> out;
    ASSERT_TRUE(DataHelper::readRedisList("mixed", out));
    ASSERT_EQ(8u, out.size());
    for (int i = 0; i < 8; ++i) EXPECT_EQ("X" + std::to_string(i), idOf(out[i]));
}

TEST_F(RecordListsTest, ListFunctionsReportFailure) {
    std::vector<IDataPtr> out;
    EXPECT_TRUE(DataHelper::readRedisList("absent", out));  // a missing list is empty, not a failure
    EXPECT_TRUE(out.empty());
    // An item that exists but has no "data" field is a failure, unlike a list that does not exist.
    ASSERT_TRUE(service()->asyncWriteListDatas("bad", {BSON("other" << 1)}, false, ""));
    EXPECT_FALSE(DataHelper::readRedisList("bad", out));
    // From here on there is no running service, and writes and reads alike must return false.
    service()->shutdown();
    EXPECT_FALSE(DataHelper::asyncWriteVector("20260105", "P", exchanges(2)));
    EXPECT_FALSE(DataHelper::asyncWriteRedisList(1, "list", exchanges(2)));
    EXPECT_FALSE(DataHelper::readRedisList("list", out));
    m_file.restart();
}

TEST(RecordArrayTest, DottedNamesReachIntoEmbeddedDocuments) {
    const bson::BSONObj doc = BSON("a" << BSON("b" << BSON_ARRAY(exchanges(1)[0]->toBson() << 5)) << "c" << 1);
    // Filled with four records beforehand, so the size of 2 below proves that a successful read
    // replaces the contents, where readRedisList appends.
    std::vector<IDataPtr> out = exchanges(4);
    ASSERT_TRUE(bsonArrayFieldToIDatas(doc, "a.b", out));
    ASSERT_EQ(2u, out.size());
    EXPECT_EQ("X0", idOf(out[0]));
    // The number 5 keeps its slot as an empty pointer, so indexes in the vector still match those
    // in the array.
    EXPECT_FALSE(out[1]);  // an element that is no record
    // A path that leads nowhere returns false and leaves the two earlier entries alone.
    EXPECT_FALSE(bsonArrayFieldToIDatas(doc, "a.z", out));
    EXPECT_EQ(2u, out.size());
    EXPECT_TRUE(bsonArrayFieldToIDatas(doc, "c", out));  // present, but no array: unchanged
    EXPECT_EQ(2u, out.size());
}

TEST(TypedGetterTest, TypedMapOfAStoreWithoutStatusesIsEmpty) {
    CAccountDataPtr store = boost::make_shared<CAccountData>(CAccountData::PRICE_UPDATE_OFF);
    std::map<std::string, boost::shared_ptr<CExchangeStatus>> out;
    // Put in beforehand so that an empty result proves the old contents were cleared, not merely
    // that nothing was added.
    out["stale"] = testkit::makeExchangeStatus("SHFE", EXCHANGE_CONTINUOUS);
    getTypedMap(store, out);
    EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace zavodurez
