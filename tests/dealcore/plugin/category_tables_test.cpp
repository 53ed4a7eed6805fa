#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Dealcore/base/plugin/CategoryTables.h"
#include "recstore/records/CCategoryInfo.h"

using namespace zavodurez;

namespace {

typedef std::map<std::string, std::string> TextMap;

bson::BSONObj withArray(const bson::BSONArray& array) { return BSON("a" << array); }

}  // namespace

TEST(CategoryBsonArrays, IntListTakesTheArraysLengthAndReadsEachElement) {
    const bson::BSONObj doc = withArray(BSON_ARRAY(5 << 6.7 << "x" << -2.9 << (long long)4294967297LL << true));
    std::vector<int> ids{9, 9, 9, 9, 9, 9, 9, 9};
    bsonArrayToIntList(doc["a"], ids);
    // A double toward zero, a 64-bit integer narrowed, a text and a bool 0.
    EXPECT_EQ(ids, (std::vector<int>{5, 6, 0, -2, 1, 0}));

    std::vector<int> empty{1};
    bsonArrayToIntList(withArray(bson::BSONArray())["a"], empty);
    EXPECT_TRUE(empty.empty());
}

TEST(CategoryBsonArrays, TextMapReadsPairsKeepingTheFirstValueOfAKey) {
    struct Case {
        const char* what;
        bson::BSONObj doc;
        TextMap expected;
    } cases[] = {
        {"a repeated key and a trailing key", withArray(BSON_ARRAY("A" << "B" << "A" << "C" << "D")), {{"A", "B"}}},
        {"a non-text value is empty", withArray(BSON_ARRAY("A" << 1 << "B" << "b")), {{"A", ""}, {"B", "b"}}},
        // The first pair's key is not a text: the key before it is the empty text.
        {"a non-text key repeats the key before it", withArray(BSON_ARRAY(1 << "x" << "K" << "k" << 2 << "y")),
         {{"", "x"}, {"K", "k"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextMap out;
        bsonArrayToTextMap(c.doc["a"], out);
        EXPECT_EQ(out, c.expected);
    }
    TextMap existing{{"A", "old"}};
    bsonArrayToTextMap(withArray(BSON_ARRAY("A" << "new" << "Z" << "z"))["a"], existing);
    EXPECT_EQ(existing, (TextMap{{"A", "old"}, {"Z", "z"}}));
}

TEST(CategoryBsonArrays, NonArrayElementsLeaveEveryTargetUnchanged) {
    const bson::BSONObj doc = BSON("object" << BSON("k" << 1) << "number" << 5 << "text" << "abc");
    for (const char* field : {"object", "number", "text", "missing"}) {
        SCOPED_TRACE(field);
        std::vector<int> ids{1, 2};
        TextMap texts{{"k", "v"}};
        std::vector<CCategoryInfoPtr> records(1);
        bsonArrayToIntList(doc[field], ids);
        bsonArrayToTextMap(doc[field], texts);
        bsonArrayToRecordList(doc[field], records);
        EXPECT_EQ(ids, (std::vector<int>{1, 2}));
        EXPECT_EQ(texts, (TextMap{{"k", "v"}}));
        ASSERT_EQ(records.size(), 1u);
        EXPECT_FALSE(records[0]);
    }
}

TEST(CategoryBsonArrays, FieldReaderSaysWhetherTheFieldWasThere) {
    const bson::BSONObj doc = BSON("ids" << BSON_ARRAY(3 << 4) << "pairs" << BSON_ARRAY("a" << "b") << "n" << 1);
    std::vector<int> ids{7};
    EXPECT_FALSE(readBsonArrayField(doc, "none", ids));
    EXPECT_EQ(ids, std::vector<int>{7});
    EXPECT_TRUE(readBsonArrayField(doc, "ids", ids));
    EXPECT_EQ(ids, (std::vector<int>{3, 4}));
    EXPECT_TRUE(readBsonArrayField(doc, "n", ids));  // there, but not an array: nothing read
    EXPECT_EQ(ids, (std::vector<int>{3, 4}));

    TextMap texts;
    EXPECT_FALSE(readBsonArrayField(doc, "none", texts));
    EXPECT_TRUE(readBsonArrayField(doc, "pairs", texts));
    EXPECT_EQ(texts, (TextMap{{"a", "b"}}));
}

TEST(CategoryBsonArrays, RecordListReadsObjectsInPlaceAndDefaultsTheRest) {
    const bson::BSONObj doc = withArray(BSON_ARRAY(BSON("_typeId" << CCategoryInfo::TYPE_ID << "m_nCategoryId" << 2210 << "m_strCode" << "m") << 7
                                                   << BSON("_typeId" << CCategoryInfo::TYPE_ID << "m_strName" << "豆粕")));
    std::vector<CCategoryInfoPtr> records(5);
    bsonArrayToRecordList(doc["a"], records);
    ASSERT_EQ(records.size(), 3u);
    ASSERT_TRUE(records[0] && records[1] && records[2]);
    EXPECT_EQ(records[0]->m_nCategoryId, 2210);
    EXPECT_EQ(records[0]->m_strCode, "m");
    EXPECT_TRUE(records[1]->isEqual(CCategoryInfo()));
    EXPECT_EQ(records[2]->m_strName, "豆粕");
}

TEST(CategoryTableLookups, AssignIfFoundKeysAndValuesInIdOrder) {
    const std::map<int, std::string> table{{2160, "T"}, {2102, "cu"}, {2151, "IF"}};
    std::string out = "kept";
    EXPECT_FALSE(assignIfFound(table, 2101, out));
    EXPECT_EQ(out, "kept");
    EXPECT_TRUE(assignIfFound(table, 2151, out));
    EXPECT_EQ(out, "IF");
    EXPECT_EQ(keysInOrder(table), (std::vector<int>{2102, 2151, 2160}));
    EXPECT_EQ(valuesInOrder(table), (std::vector<std::string>{"cu", "IF", "T"}));
    EXPECT_TRUE(valuesInOrder(std::map<int, std::string>()).empty());
}
