// A write the store refuses is logged and lost alone: the other writes of its batch are committed,
// and a synchronous caller is told false.
#include "KeepsakeFixture.h"
#include "keepsake/SqliteStore.h"

namespace {

using keepsake_test::docOf;
using keepsake_test::kTradeTable;

// The SQLite store, except that every value written under the key "poison" fails.
class PoisonedStore : public persist::CSqliteStore {
public:
    utils::YVError putValue(const std::string& table, const std::string& key, const bson::BSONObj& doc) override {
        if (key == "poison") return utils::YVError(persist::PERSIST_ERROR_IO, "disk refused the write");
        return CSqliteStore::putValue(table, key, doc);
    }
};

TEST(KeepsakeFaultInjection, RefusedWriteDoesNotTakeItsBatchWithIt) {
    keepsake_test::ScratchDir dir;
    keepsake_test::ScopedErrorLog log;
    persist::CPersistService service(std::unique_ptr<persist::IKeyValueStore>(new PoisonedStore));
    ASSERT_TRUE(service.init(dir.file("store.db")).isSuccess());

    for (int i = 0; i < 100; ++i) {
        service.asyncWriteData(kTradeTable, "before" + std::to_string(i), docOf("i", i), false);
        if (i == 50) service.asyncWriteData(kTradeTable, "poison", docOf("i", i), false);
    }
    service.asyncWriteSetStrDatas("ids", {"a", "b"}, kTradeTable);
    EXPECT_FALSE(service.writeData(kTradeTable, "poison", docOf("i", 0), false));
    EXPECT_TRUE(service.writeData(kTradeTable, "after", docOf("i", 0), false));

    EXPECT_EQ(service.readAllData(kTradeTable, "before.*").size(), 100u);
    EXPECT_EQ(service.readData(kTradeTable, "poison").objsize(), 5);
    std::set<std::string> ids;
    EXPECT_EQ(service.readSetStrDatas("ids", ids, kTradeTable), 2);
    EXPECT_TRUE(log->any("write table ZwTradeData key poison failed, not stored: disk refused the write"));
}

}  // namespace
