// What was written, synchronously or queued, is read back as written: at once, and after the
// service is shut down and the file opened again.
#include "KeepsakeFixture.h"

namespace {

using keepsake_test::docOf;
using keepsake_test::kTradeTable;
using keepsake_test::KeepsakeFileTest;

// Each test writes through the service and reads back in one of two ways: straight away, which
// shows that a read takes in the writes queued before it, or after reopen(), which shows what
// reached the file. Along the way the tests pin down the rules callers depend on: the last write
// under a key wins, sets and lists are replaced whole, hash fields are updated one by one, and
// absent keys read as empty. This second table name is there to show that equal keys in different
// tables stay apart.
const char* const kRepoTable = "ZwLoanRepurchaseImpawnData";

// Reads the items from first to last, both included, and reduces each to its "i" number so that
// ranges compare as plain vectors. A failed read is recorded without ending the test.
std::vector<int> listValues(persist::CPersistService& s, const std::string& key, int first, int last) {
    std::vector<bson::BSONObj> items;
    EXPECT_TRUE(s.readListDatas(key, items, first, last, ""));
    std::vector<int> out;
    for (const bson::BSONObj& d : items) out.push_back(d["i"].numberInt());
    return out;
}

// Runs the same body once with synchronous and once with queued writes, chosen by the bool
// parameter. WithParamInterface adds the parameter alone; TestWithParam would bring a second
// testing::Test base next to the one of KeepsakeFileTest. Sets and lists go through the queue in
// both runs.
class KeepsakeRoundTrip : public KeepsakeFileTest, public ::testing::WithParamInterface<bool> {
protected:
    bool sync() const { return GetParam(); }
    void writeValue(const std::string& key, const bson::BSONObj& doc) {
        if (sync())
            EXPECT_TRUE(service().writeData(kTradeTable, key, doc, false));
        else
            EXPECT_TRUE(service().asyncWriteData(kTradeTable, key, doc, false));
    }
    // Names and values are paired by position, so both vectors need the same length or the write
    // is refused.
    void writeHash(const std::string& key, const std::vector<std::string>& names,
                   const std::vector<bson::BSONObj>& values) {
        if (sync())
            EXPECT_TRUE(service().writeHashDatas(key, names, values, false, kTradeTable, false));
        else
            EXPECT_TRUE(service().asyncWriteHashDatas(key, names, values, false, kTradeTable, false));
    }
};

TEST_P(KeepsakeRoundTrip, ValuesHashesSetsAndListsSurviveReopen) {
    writeValue("compactCalculatorSeq", BSON("SeqNum" << 41LL));
    // Replaces the document written just before, so 42 is expected after reopening.
    writeValue("compactCalculatorSeq", BSON("SeqNum" << 42LL));
    writeValue("remove_portfolio", BSON("content" << BSON_ARRAY("20240102&7")));

    const std::string costKey = "99999999____acc____newcost";
    writeHash(costKey, {"SH____600000", "deal"},
              {BSON("singleCost" << 1.5 << "totalCost" << 150.0 << "volume" << 100),
               BSON("date" << "20240102" << "saveDate" << "20240102")});
    // A later save names only what changed; the other field keeps its stored value.
    writeHash(costKey, {"deal"}, {BSON("date" << "20240103" << "saveDate" << "20240103")});

    EXPECT_TRUE(service().asyncWriteSetStrDatas(costKey + "ids", {"t1", "t2", "t3"}, kTradeTable));
    // A set is replaced, not merged: t1 and t3 must vanish, leaving t2 and t4.
    EXPECT_TRUE(service().asyncWriteSetStrDatas(costKey + "ids", {"t2", "t4"}, kTradeTable));
    EXPECT_TRUE(service().asyncWriteListDatas("list", {docOf("i", 0), docOf("i", 1), docOf("i", 2)}, false, ""));
    // The shorter list must leave nothing of the longer one behind: {0, 1, 2} becomes {5, 6},
    // without a trailing 2.
    EXPECT_TRUE(service().asyncWriteListDatas("list", {docOf("i", 5), docOf("i", 6)}, false, ""));

    reopen();

    EXPECT_EQ(service().readData(kTradeTable, "compactCalculatorSeq")["SeqNum"].Long(), 42LL);
    EXPECT_EQ(service().readData(kTradeTable, "remove_portfolio")["content"].Array().at(0).String(), "20240102&7");

    std::map<std::string, bson::BSONObj> hash;
    ASSERT_TRUE(service().readHashDatas(costKey, hash, kTradeTable, false));
    ASSERT_EQ(hash.size(), 2u);
    EXPECT_EQ(hash["SH____600000"]["volume"].numberInt(), 100);
    EXPECT_EQ(hash["deal"]["date"].String(), "20240103");

    std::set<std::string> ids;
    EXPECT_EQ(service().readSetStrDatas(costKey + "ids", ids, kTradeTable), 2);
    EXPECT_EQ(ids, (std::set<std::string>{"t2", "t4"}));
    EXPECT_EQ(listValues(service(), "list", 0, -1), (std::vector<int>{5, 6}));
}

INSTANTIATE_TEST_SUITE_P(SyncAndAsync, KeepsakeRoundTrip, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Sync" : "Async"; });

// No flush() or reopen() stands between a write and its read, so each read must take in what may
// still be queued. Values, hashes, sets and lists are tried in turn, since each kind has its own
// read call.
TEST_F(KeepsakeFileTest, ReadSeesWritesQueuedBeforeIt) {
    ASSERT_TRUE(service().asyncWriteData(kTradeTable, "portfolio____1", docOf("n", 1), false));
    EXPECT_EQ(service().readData(kTradeTable, "portfolio____1")["n"].numberInt(), 1);
    EXPECT_EQ(service().readAllData(kTradeTable, "portfolio.*").size(), 1u);

    ASSERT_TRUE(service().asyncWriteHashDatas("h", {"f"}, {docOf("n", 2)}, false, kTradeTable, false));
    std::map<std::string, bson::BSONObj> hash;
    service().readHashDatas("h", hash, kTradeTable, false);
    EXPECT_EQ(hash["f"]["n"].numberInt(), 2);

    ASSERT_TRUE(service().asyncWriteSetStrDatas("s", {"a"}, kTradeTable));
    std::set<std::string> set;
    EXPECT_EQ(service().readSetStrDatas("s", set, kTradeTable), 1);

    ASSERT_TRUE(service().asyncWriteListDatas("l", {docOf("i", 9)}, false, ""));
    EXPECT_EQ(listValues(service(), "l", 0, -1), std::vector<int>{9});
}

TEST_F(KeepsakeFileTest, LastDocumentQueuedUnderAKeyWins) {
    for (int i = 0; i < 2000; ++i) service().asyncWriteData(kTradeTable, "seq", docOf("n", i), false);
    // A synchronous write is ordered behind the queued ones, not ahead of them.
    EXPECT_TRUE(service().writeData(kTradeTable, "seq", docOf("n", -1), false));
    EXPECT_EQ(service().readData(kTradeTable, "seq")["n"].numberInt(), -1);
    // May still be queued when reopen() runs, so the final 7 also shows that closing does not drop
    // or reorder it.
    service().asyncWriteData(kTradeTable, "seq", docOf("n", 7), false);
    reopen();
    EXPECT_EQ(service().readData(kTradeTable, "seq")["n"].numberInt(), 7);
}

// A queued write holds its own copy: documents that only view the caller's bytes, and the
// caller's texts, may change as soon as the call returns.
TEST_F(KeepsakeFileTest, QueuedWritesKeepWhatTheCallerHandedOver) {
    const bson::BSONObj original = docOf("i", 1);
    std::string bytes(original.objdata(), static_cast<size_t>(original.objsize()));
    // Built on a raw pointer, this object owns nothing: it shows whatever bytes holds and changes
    // when bytes is overwritten.
    const bson::BSONObj view(bytes.data());
    std::string key = "99999999____account-with-a-long-key____newcost";
    std::vector<std::string> fields = {"SH____600000 and a field name past the short-text size", "SZ____000001"};

    ASSERT_TRUE(service().asyncWriteData(kTradeTable, key, view, false));
    ASSERT_TRUE(service().asyncWriteHashDatas(key, fields, {view, view}, false, kTradeTable, false));
    ASSERT_TRUE(service().asyncWriteListDatas(key, {view}, false, kTradeTable));
    const bson::BSONObj other = docOf("i", 2);
    // Same field and number type, so the same size: the new document lands in the buffer that view
    // points into. A queued write still looking there would store 2 instead of 1.
    bytes.assign(other.objdata(), static_cast<size_t>(other.objsize()));
    // The equal length lets the overwrite happen in the text's present storage, where a kept
    // pointer or reference would see it.
    key.assign(key.size(), 'x');
    fields[0].assign(fields[0].size(), 'x');

    reopen();
    // Spelled out again, because key now holds nothing but x characters.
    const std::string savedKey = "99999999____account-with-a-long-key____newcost";
    EXPECT_EQ(service().readData(kTradeTable, savedKey)["i"].numberInt(), 1);
    std::map<std::string, bson::BSONObj> hash;
    ASSERT_TRUE(service().readHashDatas(savedKey, hash, kTradeTable, false));
    ASSERT_EQ(hash.size(), 2u);
    EXPECT_EQ(hash["SH____600000 and a field name past the short-text size"]["i"].numberInt(), 1);
    EXPECT_EQ(hash["SZ____000001"]["i"].numberInt(), 1);
    std::vector<bson::BSONObj> list;
    ASSERT_TRUE(service().readListDatas(savedKey, list, 0, -1, kTradeTable));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["i"].numberInt(), 1);
}

// Queues 10000 documents in one call and 10000 more one by one, then reopens without a flush. The
// two counts show that none is missing, and key 9999 shows that the end of the large call kept its
// own document.
TEST_F(KeepsakeFileTest, ShutdownCommitsEverythingStillQueued) {
    const int n = 10000;  // more than one writer batch
    std::vector<std::string> keys;
    std::vector<bson::BSONObj> docs;
    for (int i = 0; i < n; ++i) {
        keys.push_back("details____545____acc" + std::to_string(i));
        docs.push_back(docOf("page", i));
    }
    ASSERT_TRUE(service().asyncWriteDatas(kTradeTable, keys, docs, false));
    for (int i = 0; i < n; ++i)
        service().asyncWriteData(kTradeTable, "single" + std::to_string(i), docOf("i", i), false);
    reopen();
    EXPECT_EQ(service().readAllData(kTradeTable, "details____545____acc.*").size(), static_cast<size_t>(n));
    EXPECT_EQ(service().readAllData(kTradeTable, "single.*").size(), static_cast<size_t>(n));
    EXPECT_EQ(service().readData(kTradeTable, "details____545____acc9999")["page"].numberInt(), 9999);
}

// Keys and documents are paired by position, so unequal counts have no valid pairing. The refusal
// must be total: with keys a and b and one document, not even a is stored.
TEST_F(KeepsakeFileTest, MismatchedKeyAndDocumentCountsAreRefusedWhole) {
    keepsake_test::ScopedErrorLog log;
    EXPECT_FALSE(service().asyncWriteDatas(kTradeTable, {"a", "b"}, {docOf("x", 1)}, false));
    EXPECT_FALSE(service().asyncWriteHashDatas("h", {"f1", "f2"}, {docOf("x", 1)}, false, kTradeTable, false));
    EXPECT_TRUE(service().readAllData(kTradeTable, ".*").empty());
    std::map<std::string, bson::BSONObj> hash;
    // Succeeds with an empty map, since an absent hash is not an error.
    EXPECT_TRUE(service().readHashDatas("h", hash, kTradeTable, false));
    EXPECT_TRUE(hash.empty());
    EXPECT_TRUE(log->any("asyncWriteDatas failed"));
    EXPECT_TRUE(log->any("asyncWriteHashDatas failed"));
}

// The key k is written as value, hash, set and list, and one call must clear all four. Two
// neighbours guard the limits: k2 shares the table and the first letter, and k in the other table
// shares the whole key.
TEST_F(KeepsakeFileTest, RemoveDataClearsTheKeyInEveryKindAndNothingElse) {
    service().asyncWriteData(kTradeTable, "k", docOf("v", 1), false);
    service().asyncWriteHashDatas("k", {"f"}, {docOf("v", 1)}, false, kTradeTable, false);
    service().asyncWriteSetStrDatas("k", {"m"}, kTradeTable);
    service().asyncWriteListDatas("k", {docOf("v", 1)}, false, kTradeTable);
    service().asyncWriteData(kTradeTable, "k2", docOf("v", 2), false);
    service().asyncWriteData(kRepoTable, "k", docOf("v", 3), false);

    EXPECT_TRUE(service().removeData(kTradeTable, "k"));
    // Removing a key that holds nothing also counts as success, so callers need no check first.
    EXPECT_TRUE(service().removeData(kTradeTable, "never-written"));
    reopen();

    EXPECT_EQ(service().readData(kTradeTable, "k").objsize(), 5);
    std::map<std::string, bson::BSONObj> hash;
    service().readHashDatas("k", hash, kTradeTable, false);
    EXPECT_TRUE(hash.empty());
    std::set<std::string> set;
    EXPECT_EQ(service().readSetStrDatas("k", set, kTradeTable), 0);
    std::vector<bson::BSONObj> list;
    service().readListDatas("k", list, 0, -1, kTradeTable);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(service().readData(kTradeTable, "k2")["v"].numberInt(), 2);
    EXPECT_EQ(service().readData(kRepoTable, "k")["v"].numberInt(), 3);
}

// Absent fields do not fail the call: removing a, c and missing from a, b and c returns true and
// leaves b.
TEST_F(KeepsakeFileTest, RemoveHashFieldsKeepsTheOtherFields) {
    service().writeHashDatas("h", {"a", "b", "c"}, {docOf("v", 1), docOf("v", 2), docOf("v", 3)}, false, kTradeTable,
                             false);
    EXPECT_TRUE(service().removeHashDatas("h", {"a", "c", "missing"}, kTradeTable));
    // Starts with an entry to show that the read replaces the map's content; if it only added to
    // it, the size below would be 2.
    std::map<std::string, bson::BSONObj> hash{{"stale", docOf("v", 0)}};
    EXPECT_TRUE(service().readHashDatas("h", hash, kTradeTable, false));
    ASSERT_EQ(hash.size(), 1u);
    EXPECT_EQ(hash["b"]["v"].numberInt(), 2);
}

// Absence is reported as an empty result, not as a failure: a document of 5 bytes, a count of 0,
// or an empty list with true. The set and the list start with stale content, which the read must
// clear.
TEST_F(KeepsakeFileTest, AbsentKeysReadAsEmpty) {
    EXPECT_EQ(service().readData(kTradeTable, "nPortfolioId_redis").objsize(), 5);
    std::set<std::string> set{"stale"};
    EXPECT_EQ(service().readSetStrDatas("none", set, kTradeTable), 0);
    EXPECT_TRUE(set.empty());
    std::vector<bson::BSONObj> list{docOf("stale", 1)};
    EXPECT_TRUE(service().readListDatas("none", list, 0, -1, ""));
    EXPECT_TRUE(list.empty());
}

// Both ends are inclusive and a negative index counts from the end, so with five items -2..-1
// means 3..4. Ends outside the list are clipped: 3..10 becomes 3..4 and -10..0 becomes 0..0. A
// range with nothing in it, such as 4..1, 5..9 or 0..-6, gives no items, yet the read still
// succeeds.
TEST_F(KeepsakeFileTest, ListRangesCountFromEitherEndAndClip) {
    std::vector<bson::BSONObj> items;
    for (int i = 0; i < 5; ++i) items.push_back(docOf("i", i));
    service().asyncWriteListDatas("l", items, false, "");
    struct Case {
        int first, last;
        std::vector<int> want;
    } const cases[] = {
        {0, -1, {0, 1, 2, 3, 4}}, {1, 2, {1, 2}}, {-2, -1, {3, 4}}, {3, 10, {3, 4}},
        {4, 1, {}},               {-10, 0, {0}},  {5, 9, {}},       {0, -6, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(listValues(service(), "l", c.first, c.last), c.want) << c.first << ".." << c.last;
}

// A pattern must cover the whole key, with .* as wildcard and the text around it literal. So
// portfolio.* leaves out remove_portfolio, T1____orders.* leaves out T10____orders____s____1, and
// repurchase-A-p without a wildcard finds nothing. A bare * at the end works as a wildcard too, as
// the pledgedebt-* case shows.
TEST_F(KeepsakeFileTest, KeyPatternsSelectWholeKeysInKeyOrder) {
    // Several related keys are stored in descending order, p2 before p1 and d2 before d1, so
    // results in insertion order would fail the comparison.
    const std::vector<std::string> stored = {
        "repurchase-A-p2", "repurchase-A-p1", "repurchase-AB-p1", "repurchase-B-p1", "repurchase-AxB-p1",
        "repurchase-A.B-p1", "99999999____A____pledgedebt-d2", "99999999____A____pledgedebt-d1",
        "99999999____A____newcost", "99999999____AB____pledgedebt-d1", "T1____orders____s____2",
        "T1____orders____s____1", "T1____x", "T10____orders____s____1", "x____suborders____P____SH____600000____1",
        "y____suborders____P____SH____600000____2", "y____suborders____P____SH____600001____3",
        "portfolio____1", "portfolio____2", "remove_portfolio"};
    for (const std::string& k : stored) service().asyncWriteData(kRepoTable, k, docOf("v", 1), false);

    struct Case {
        const char* pattern;
        std::vector<std::string> want;
    } const cases[] = {
        {"repurchase-A-.*", {"repurchase-A-p1", "repurchase-A-p2"}},
        {"repurchase-A.B-.*", {"repurchase-A.B-p1"}},  // "." of a spliced key is no wildcard
        {"99999999____A____pledgedebt-*", {"99999999____A____pledgedebt-d1", "99999999____A____pledgedebt-d2"}},
        {"T1____orders.*", {"T1____orders____s____1", "T1____orders____s____2"}},
        {".*____suborders____P____SH____600000____.*",
         {"x____suborders____P____SH____600000____1", "y____suborders____P____SH____600000____2"}},
        {"portfolio.*", {"portfolio____1", "portfolio____2"}},
        {"repurchase-A-p1", {"repurchase-A-p1"}},
        {"repurchase-A-p", {}},
        {"nothing.*", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got;
        // Keeps the order of the returned container, which makes the comparison below check order
        // as well as content.
        for (const auto& kv : service().readAllData(kRepoTable, c.pattern)) got.push_back(kv.first);
        EXPECT_EQ(got, c.want) << c.pattern;
    }
    // Keys stored in one table must not show up in another, even under a pattern that takes
    // everything.
    EXPECT_TRUE(service().readAllData(kTradeTable, ".*").empty());
}

// SQLite drops a :memory: database when its connection closes, so the read comes before shutdown()
// and nothing is reopened.
TEST(KeepsakeMemoryStore, InMemoryStoreServesReadsAndWrites) {
    persist::CPersistService service;
    ASSERT_TRUE(service.init(":memory:").isSuccess());
    service.asyncWriteData(kTradeTable, "k", docOf("v", 1), false);
    EXPECT_EQ(service.readData(kTradeTable, "k")["v"].numberInt(), 1);
    service.shutdown();
}

}  // namespace
