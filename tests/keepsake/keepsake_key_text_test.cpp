// Table, key, field and member texts are data, never SQL: quotes, semicolons, SQL comments,
// wildcard characters and zero bytes are stored and read back verbatim and select nothing else.
#include "KeepsakeFixture.h"

namespace {

using keepsake_test::docOf;
using keepsake_test::KeepsakeFileTest;

// Each text serves at once as table, key, field and set member, and a number n stored with it
// tells which text a row came from. The first test writes them all, reopens the file and expects
// each table to hold just its own key. The second checks that such characters also stay literal in
// the fixed part of a key pattern. The text with a zero byte is given an explicit length, as a
// plain literal would end at that byte.
const std::string kHostileTexts[] = {
    "it's",
    "a\"b",
    "x'); DROP TABLE kv_value; --",
    "ZwTradeData\"; DELETE FROM kv_hash; --",
    "%_[*]?",
    std::string("nul\0inside", 10),
    "",
    "\xe7\xb3\xbb\xe7\xbb\x9f",
};

TEST_F(KeepsakeFileTest, HostileTextsAreStoredAndReadVerbatim) {
    int n = 0;
    for (const std::string& text : kHostileTexts) {
        ++n;
        service().asyncWriteData(text, text, docOf("n", n), false);
        service().asyncWriteHashDatas(text, {text}, {docOf("n", n)}, false, text, false);
        service().asyncWriteSetStrDatas(text, {text, "plain"}, text);
        service().asyncWriteListDatas(text, {docOf("n", n)}, false, text);
    }
    reopen();
    // Restarted so that n matches the value each text got in the writing loop.
    n = 0;
    for (const std::string& text : kHostileTexts) {
        ++n;
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_EQ(service().readData(text, text)["n"].numberInt(), n);
        std::map<std::string, bson::BSONObj> hash;
        service().readHashDatas(text, hash, text, false);
        // Fatal on a wrong size, because begin() is dereferenced next.
        ASSERT_EQ(hash.size(), 1u);
        EXPECT_EQ(hash.begin()->first, text);
        std::set<std::string> set;
        EXPECT_EQ(service().readSetStrDatas(text, set, text), 2);
        EXPECT_EQ(set.count(text), 1u);
        std::vector<bson::BSONObj> list;
        service().readListDatas(text, list, 0, -1, text);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0]["n"].numberInt(), n);
        // Each table holds exactly its own key: no text leaked into another table or matched more.
        auto all = service().readAllData(text, ".*");
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all.begin()->first, text);
    }
}

// The keys differ where a wildcard would matter. Read as SQL LIKE, acc_1-% would also select
// acc%1-x and accX1-x; read as GLOB, acc?-* would also select acc'-x. Each pattern must return its
// one key.
TEST_F(KeepsakeFileTest, KeyTextIsLiteralInsidePatterns) {
    const std::string table = "ZwTradeData";
    for (const char* k : {"acc%1-x", "acc_1-x", "accX1-x", "acc[1]-x", "acc?-x", "acc'-x"})
        service().asyncWriteData(table, k, docOf("v", 1), false);
    struct Case {
        const char* pattern;
        const char* only;
    } const cases[] = {{"acc%1-.*", "acc%1-x"}, {"acc_1-.*", "acc_1-x"}, {"acc[1]-.*", "acc[1]-x"},
                       {"acc?-.*", "acc?-x"},   {"acc'-.*", "acc'-x"}};
    for (const Case& c : cases) {
        auto got = service().readAllData(table, c.pattern);
        ASSERT_EQ(got.size(), 1u) << c.pattern;
        EXPECT_EQ(got.begin()->first, c.only);
    }
}

}  // namespace
