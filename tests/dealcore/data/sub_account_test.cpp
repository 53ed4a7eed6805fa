// The sub-account's configuration and status texts, its main and "details" documents, the
// finance snapshots, the repurchase records and the sub-order counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/subaccount/SubAccount.h"
#include "Dealcore/base/data/subaccount/SubAccountKeys.h"
#include "kit/LogCapture.h"
#include "kit/store/PersistFile.h"
#include "kit/store/StoreFixture.h"
#include "kit/TestClock.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CCombinePositionDetail.h"
#include "recstore/records/CCreditAccountDetail.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/CHGTSettlementDetail.h"
#include "recstore/records/COrderInfo.h"
#include "recstore/records/CPositionStatics.h"
#include "recstore/records/CStockSettlementDetail.h"
#include "recstore/records/CZwOrderTag.h"
#include "support/records/RecordBuilders.h"
#include "toolbox/DateTime.h"

namespace zavodurez {
namespace {

using testkit::makeAccountInfo;
using testkit::makeDeal;
using testkit::makeOrder;
using testkit::makePosition;

// Exposes the loads that only the sub-account's own operations call.
class OpenSubAccount : public SubAccount {
public:
    using SubAccount::SubAccount;
    using SubAccount::fillPositionTag;
    using SubAccount::getStatus;
    using SubAccount::loadRepurchasePos;
    using SubAccount::loadSubOrders;
    using SubAccount::saveRepurchaseDeal;
};

// Stores are built in memory, while the documents that saves produce go through service() and are
// read back there, so a test can check both the records and the exact saved form. Tests of a
// restart build a second store for the same account and load into it.
class SubAccountTest : public testkit::StoreFixture {
protected:
    // The trade date is fixed at 20260302, and the tests rely on it: it returns as the document's
    // tradeDate field, inside finance and repurchase keys, and as the day that repurchase dates
    // are compared with. Passing an empty sub gives the super account case.
    CAccountDataPtr makeSubStore(int brokerType, const std::string& sub = "S1", const std::string& id = "1001") {
        CAccountDataPtr store = makeSubAccountStore(brokerType, id, sub);
        store->setTradeDate("20260302");
        return store;
    }
    // The quotas are left at their defaults, so a test that needs them sets them on the returned
    // copy.
    static CFtConfigAccount config(double funds, bool enabled = true) {
        CFtConfigAccount c;
        c.m_bEnable = enabled;
        c.m_dInitialFunds = funds;
        c.m_strConfigText = "cfg";
        return c;
    }
    // Returns the same object that the store holds, so a test can watch updates through the
    // pointer without fetching the detail again. The adjustment amounts start at zero, so a later
    // non-zero increase or decrease can come only from the code under test.
    static boost::shared_ptr<CAccountDetail> addDetail(const CAccountDataPtr& store, double preBalance,
                                                       const std::string& status = "登录成功") {
        boost::shared_ptr<CAccountDetail> d = boost::make_shared<CAccountDetail>();
        d->m_accountInfo = store->getAccountInfo();
        d->m_dPreBalance = preBalance;
        d->m_dInitFunds = preBalance;
        d->m_dNetAdjust = 0;
        d->m_dIncrease = 0;
        d->m_dDecrease = 0;
        d->m_strStatusMsg = status;
        store->setData(d);
        return d;
    }
    // Names come in document order, so comparing the result with a vector checks the order of the
    // fields as well as their presence.
    static std::vector<std::string> fieldNames(const bson::BSONObj& doc) {
        std::vector<std::string> names;
        bson::BSONObjIterator it(doc);
        while (it.more()) names.push_back(it.next().fieldName());
        return names;
    }
    static persist::CPersistService* service() { return testkit::PersistFile::service(); }

    testkit::PersistFile m_persist;
};

TEST_F(SubAccountTest, StatusTextFollowsTheEnabledFlag) {
    // A disabled account shows 已停用 whatever its text was. An enabled one replaces just that exact
    // text with 账号启用 and keeps other texts; the last row, with one character more, shows that the
    // whole text is compared and not its beginning.
    struct Row {
        bool enabled;
        const char* current;
        const char* expected;
    } rows[] = {{false, "登录成功", "已停用"}, {false, "", "已停用"},        {true, "已停用", "账号启用"},
                {true, "登录成功", "登录成功"}, {true, "已停用x", "已停用x"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.current);
        EXPECT_EQ(r.expected, OpenSubAccount::getStatus(r.enabled, r.current));
    }
}

TEST_F(SubAccountTest, UpdateConfigMovesFundsTextAndStatus) {
    CAccountDataPtr store = makeSubStore(BROKER_TYPE_STOCK);
    boost::shared_ptr<CAccountDetail> detail = addDetail(store, 100);
    // The configured funds equal the detail's balance, so construction moves no amount, yet the
    // configured text already reaches the detail without a call to updateConfig.
    SubAccount sub(store, config(100));
    EXPECT_DOUBLE_EQ(100, detail->m_dPreBalance);
    EXPECT_EQ("cfg", detail->m_strConfigText);

    // The step is 0.000005, far larger than the rounding slack of EXPECT_DOUBLE_EQ near 100, so a
    // balance that followed it would fail the check below.
    CFtConfigAccount next = config(100.000005);
    sub.updateConfig(next);
    EXPECT_DOUBLE_EQ(100, detail->m_dPreBalance) << "within the tolerance nothing moves";

    // A change of 50 is beyond the tolerance: the balance and the initial funds both go from 100
    // to 150, and the same call switches the account off.
    next = config(150, false);
    next.m_strConfigText = "other";
    sub.updateConfig(next);
    EXPECT_DOUBLE_EQ(150, detail->m_dPreBalance);
    EXPECT_DOUBLE_EQ(150, detail->m_dInitFunds);
    EXPECT_EQ("other", detail->m_strConfigText);
    EXPECT_EQ("已停用", detail->m_strStatusMsg);
    EXPECT_FALSE(sub.isEnable());

    // The detail still reads 已停用 from the update before, which is the one text that enabling turns
    // into 账号启用. The funds stay at 150, so this call is about the flag.
    sub.updateConfig(config(150, true));
    EXPECT_EQ("账号启用", detail->m_strStatusMsg);
    sub.changeEnable(false);
    EXPECT_EQ("账号启用", detail->m_strStatusMsg) << "changeEnable sets the flag alone";
    EXPECT_FALSE(sub.getConfig().m_bEnable);
}

TEST_F(SubAccountTest, SuperAccountDetailKeepsItsAmounts) {
    // The empty sub-account id marks the super account. Its funds setting jumps from 100 to 300
    // below, and the detail must stay at 100 while the status text still follows the flag.
    CAccountDataPtr store = makeSubStore(BROKER_TYPE_STOCK, "");
    boost::shared_ptr<CAccountDetail> detail = addDetail(store, 100);
    SubAccount sub(store, config(100));
    testkit::ScopedLogCapture log;
    sub.updateConfig(config(300, false));
    EXPECT_DOUBLE_EQ(100, detail->m_dPreBalance);
    EXPECT_EQ("已停用", detail->m_strStatusMsg);
    EXPECT_EQ(1, log.count("account config update 2 : ")) << "flag before the update";
    EXPECT_FALSE(sub.needSave());
}

TEST_F(SubAccountTest, CreditQuotasOnlyForACreditDetail) {
    // The store needs the credit kind of detail here, as the quota fields are read back from that
    // type.
    CAccountDataPtr store = makeSubStore(BROKER_TYPE_CREDIT);
    boost::shared_ptr<CCreditAccountDetail> credit = boost::make_shared<CCreditAccountDetail>();
    credit->m_accountInfo = store->getAccountInfo();
    store->setData(credit);
    SubAccount sub(store, config(0));
    // The funds are 0 before and after, so the two quotas are the amounts that differ between the
    // configurations.
    CFtConfigAccount next = config(0);
    next.m_dFinMaxQuota = 5000;
    next.m_dSloMaxQuota = 7000;
    sub.updateConfig(next);
    EXPECT_DOUBLE_EQ(5000, credit->m_dFinMaxQuota);
    EXPECT_DOUBLE_EQ(7000, credit->m_dSloMaxQuota);
}

TEST_F(SubAccountTest, LoginStatusCreatesADetailOnce) {
    struct Row {
        bool enabled;
        const char* expected;
    } rows[] = {{true, "登录成功"}, {false, "已停用"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.expected);
        // The store starts without a detail, so the first setLoginStatus has to create one. The
        // text passed in is then filtered by the enabled flag: the disabled row passes 登录成功 and
        // must end with 已停用.
        CAccountDataPtr store = makeSubStore(BROKER_TYPE_FUTURE, "S1", r.enabled ? "2001" : "2002");
        SubAccount sub(store, config(1000000.0, r.enabled));
        sub.setLoginStatus(LOGIN_STATUS_OK, "登录成功", store->getAccountInfo());
        boost::shared_ptr<CAccountDetail> detail = store->getAccountDetail();
        ASSERT_TRUE(detail);
        EXPECT_EQ(r.expected, detail->m_strStatusMsg);
        EXPECT_EQ(LOGIN_STATUS_OK, detail->m_accountInfo->m_eLoginStatus);
        // The pointers are compared, not the contents: a second login must keep the existing
        // object, because replacing it would detach whoever holds the old one.
        sub.setLoginStatus(LOGIN_STATUS_OK, "again", store->getAccountInfo());
        EXPECT_EQ(detail, store->getAccountDetail());
    }
}

TEST_F(SubAccountTest, IsPassSubStartsFalse) {
    SubAccount sub(makeSubStore(BROKER_TYPE_STOCK), config(0));
    EXPECT_FALSE(sub.isPassSub());
}

TEST_F(SubAccountTest, ShanghaiSubscriptionCodes) {
    SubAccount sub(makeSubStore(BROKER_TYPE_STOCK), config(0));
    // The first three characters are looked up and replaced, and up to three more are kept: 600123
    // becomes 730 plus 123, and the seventh character of 6001234 is dropped. A bare 600 gives 730.
    // An unknown prefix, or a code shorter than three characters, gives an empty string.
    sub.setSubStockSH({{"600", "730"}});
    struct Row {
        const char* code;
        const char* expected;
    } rows[] = {{"600123", "730123"}, {"6001234", "730123"}, {"600", "730"}, {"601123", ""}, {"", ""}, {"60", ""}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        EXPECT_EQ(r.expected, sub.getSubStockSH(r.code));
    }
}

TEST_F(SubAccountTest, RebasedPositionTakesTheShare) {
    // An odd volume makes the rounding visible: half of 301 is 150.5, and the position must end
    // with the whole number 150.
    CPositionDetailPtr p = makePosition(makeAccountInfo(BROKER_TYPE_STOCK, "1"), "SH", "600000", 301);
    p->m_dMarketValue = 3010;
    // The share is 2.0 / 4.0 = 0.5, so the market value goes from 3010 to 1505. The open price is
    // the cost divided by the volume after rounding, 1505 / 150, which is slightly above 10. The
    // result counts as yesterday's volume, with nothing usable yet.
    SubAccount::updateSubPosition(p, 2.0, 4.0, 301);
    EXPECT_EQ(150, p->m_nVolume);
    EXPECT_DOUBLE_EQ(1505, p->m_dMarketValue);
    EXPECT_DOUBLE_EQ(1505, p->m_dOpenCost);
    EXPECT_DOUBLE_EQ(1505.0 / 150, p->m_dOpenPrice);
    EXPECT_EQ(150, p->m_nYesterdayVolume);
    EXPECT_EQ(0, p->m_nCanUseVolume);

    // A share of 1 / 1000 of 150 is 0.15, which becomes volume 0. The open price is a quotient by
    // the volume, so this case must yield 0 instead of infinity or NaN.
    SubAccount::updateSubPosition(p, 1.0, 1000.0, 150);
    EXPECT_EQ(0, p->m_nVolume);
    EXPECT_DOUBLE_EQ(0.0, p->m_dOpenPrice) << "no volume: open price 0";
}

TEST_F(SubAccountTest, PositionsTakeTheTagOfTheirOpeningDeal) {
    CAccountDataPtr store = makeSubStore(BROKER_TYPE_STOCK);
    OpenSubAccount sub(store, config(0));
    // The first row has a tagged position and an opening deal, and the two others each change one
    // of these conditions, so a failure points at the condition that broke.
    struct Row {
        const char* code;
        bool positionTagged;
        int offset;
        bool takesDealTag;
    } rows[] = {{"600001", true, OFFSET_OPEN, true}, {"600002", false, OFFSET_OPEN, false},
                {"600003", true, OFFSET_CLOSE, false}};
    std::vector<std::pair<CPositionDetailPtr, CZwOrderTagPtr> > made;
    for (const Row& r : rows) {
        CPositionDetailPtr p = makePosition(store->getAccountInfo(), "SH", r.code, 100);
        // The deal made below gets the same trade id, account and code, which ties it to this
        // position.
        p->m_strTradeID = std::string("T") + r.code;
        if (r.positionTagged) p->m_orderTag = boost::make_shared<CZwOrderTag>();
        CDealDetailPtr d = makeDeal(store->getAccountInfo(), p->m_strTradeID, "S", 100, "SH", r.code);
        d->m_nOffsetFlag = r.offset;
        d->m_orderTag = boost::make_shared<CZwOrderTag>();
        store->setData(p);
        store->setData(d);
        // Keeps the deal's tag beside its position. Freshly made tags have equal contents, so the
        // checks compare addresses to tell whose tag a position holds.
        made.push_back(std::make_pair(p, d->m_orderTag));
    }
    // The closing row must keep its own tag, so that pointer is taken before fillPositionTag can
    // replace it.
    const CZwOrderTagPtr before = made[2].first->m_orderTag;
    sub.fillPositionTag();
    EXPECT_EQ(made[0].second, made[0].first->m_orderTag);
    EXPECT_FALSE(made[1].first->m_orderTag) << "an untagged position stays untagged";
    EXPECT_EQ(before, made[2].first->m_orderTag) << "a closing deal gives no tag";
}

TEST_F(SubAccountTest, LogLinesShowNoLoginSecret) {
    CAccountDataPtr store = makeSubStore(BROKER_TYPE_STOCK);
    // The login parameters sit in the account info that the sub-account works with, so a log line
    // printing the whole account would reveal them. The save and the load are both run under the
    // capture.
    store->getAccountInfo()->m_vecLoginParams = {"pw-hunter2"};
    addDetail(store, 100);
    store->setInitialized(true);
    testkit::ScopedLogCapture log;
    SubAccount sub(store, config(100));
    sub.save();
    sub.load();
    // At least one save line must have been captured; otherwise the zero count that follows would
    // pass on an empty log.
    EXPECT_GE(log.count("save subaccount "), 1);
    EXPECT_EQ(0, log.count("pw-hunter2"));
}

TEST_F(SubAccountTest, MainDocumentFieldsByBrokerType) {
    // The futures document ends with combinePositions where the other types have settlements and
    // orders, and the credit document puts compacts between those two. The lists are compared in
    // order, so moving a field in the save fails here too.
    struct Row {
        int brokerType;
        std::vector<std::string> fields;
    } rows[] = {
        {BROKER_TYPE_FUTURE, {"positions", "account", "tradeDate", "deals", "combinePositions"}},
        {BROKER_TYPE_STOCK, {"positions", "account", "tradeDate", "deals", "settlements", "orders"}},
        {BROKER_TYPE_NEEQ, {"positions", "account", "tradeDate", "deals", "settlements", "orders"}},
        {BROKER_TYPE_CREDIT, {"positions", "account", "tradeDate", "deals", "settlements", "compacts", "orders"}},
        {BROKER_TYPE_HGT, {"positions", "account", "tradeDate", "deals", "settlements", "orders"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.brokerType);
        // The broker type becomes part of the account id, which keeps the rows on separate
        // accounts.
        CAccountDataPtr store = makeSubStore(r.brokerType, "S1", "30" + std::to_string(r.brokerType));
        // A credit account needs its own kind of detail: with a plain one the save leaves out the
        // account field, and the expected list would not match.
        if (r.brokerType == BROKER_TYPE_CREDIT) {
            boost::shared_ptr<CCreditAccountDetail> credit = boost::make_shared<CCreditAccountDetail>();
            credit->m_accountInfo = store->getAccountInfo();
            store->setData(credit);
        } else {
            addDetail(store, 100);
        }
        store->setInitialized(true);
        SubAccount sub(store, config(100));
        sub.save();
        const bson::BSONObj doc = service()->readData(subaccount::TRADE_TABLE, sub.getTag());
        EXPECT_EQ(r.fields, fieldNames(doc));
        EXPECT_EQ("20260302", std::string(doc.getStringField("tradeDate")));
    }
}

// The arrays of the main document hold each record's own document, as a load reads it back.
TEST_F(SubAccountTest, MainDocumentArraysHoldEachRecordsDocument) {
    CAccountDataPtr store = makeSubStore(BROKER_TYPE_STOCK, "S1", "4077");
    addDetail(store, 100);
    store->setData(makePosition(store->getAccountInfo(), "SH", "600000", 1000));
    store->setData(makePosition(store->getAccountInfo(), "SZ", "000001", 300));
    store->setData(makeOrder(store->getAccountInfo(), "7", "S7"));
    store->setInitialized(true);
    SubAccount sub(store, config(100));
    sub.save();
    const bson::BSONObj doc = service()->readData(subaccount::TRADE_TABLE, sub.getTag());
    // Pairs the name of a saved array with the type id under which the store lists the same
    // records, so both arrays go through one check.
    struct Row {
        const char* field;
        int typeId;
    } rows[] = {{"positions", CPositionDetail::STORE_ID}, {"orders", COrderDetail::STORE_ID}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.field);
        const std::vector<IDataPtr> records = store->getVector(row.typeId);
        std::vector<bson::BSONElement> saved = doc.getField(row.field).Array();
        // The sizes must agree before the loop, which uses one index for both vectors.
        ASSERT_EQ(records.size(), saved.size());
        for (size_t i = 0; i < saved.size(); ++i)
            EXPECT_TRUE(saved[i].embeddedObject().binaryEqual(records[i]->toBson())) << i;
    }
}

// Past a hundred elements the array indexes are written by the save itself, and each save is
// built in a buffer sized by the one before: a document that shrinks or grows between saves
// must still be exactly the store's records, indexed "0", "1", ...
TEST_F(SubAccountTest, MainDocumentOfManyRecordsIndexesEveryElementAcrossSaves) {
    CAccountDataPtr store = makeSubStore(BROKER_TYPE_FUTURE, "S1", "4078");
    addDetail(store, 100);
    for (int i = 0; i < 150; ++i)
        store->setData(makePosition(store->getAccountInfo(), "SHFE", "cu" + std::to_string(1000 + i), 1 + i));
    store->setInitialized(true);
    SubAccount sub(store, config(100));
    // The first save writes 150 positions, the second shrinks to 20 and the third grows to 260, so
    // the array crosses a hundred elements in both directions while the same SubAccount is reused.
    const int sizes[] = {150, 20, 260};
    for (int size : sizes) {
        SCOPED_TRACE(size);
        // This is a copy of the list, so removing records from the store does not disturb the loop
        // that walks it. For size 20 the entries 20 to 149 are removed.
        const std::vector<IDataPtr> now = store->getVector(CPositionDetail::STORE_ID);
        for (size_t i = size; i < now.size(); ++i) store->removeData(now[i]);
        // For size 260 this adds i = 20 to 259, which is 240 records. Their codes start with al,
        // so they cannot coincide with the cu records still in the store and replace them.
        for (int i = static_cast<int>(now.size()); i < size; ++i)
            store->setData(makePosition(store->getAccountInfo(), "SHFE", "al" + std::to_string(1000 + i), i));
        sub.save();
        const bson::BSONObj doc = service()->readData(subaccount::TRADE_TABLE, sub.getTag());
        const std::vector<IDataPtr> records = store->getVector(CPositionDetail::STORE_ID);
        ASSERT_EQ(static_cast<size_t>(size), records.size());
        // BSON stores an array as a document whose field names are the indexes, so reading it as
        // an object exposes the names that the save wrote.
        const std::vector<std::string> names = fieldNames(doc.getObjectField("positions"));
        ASSERT_EQ(records.size(), names.size());
        std::vector<bson::BSONElement> saved = doc.getField("positions").Array();
        for (size_t i = 0; i < saved.size(); ++i) {
            EXPECT_EQ(std::to_string(i), names[i]);
            EXPECT_TRUE(saved[i].embeddedObject().binaryEqual(records[i]->toBson())) << i;
        }
        // The fields after the positions must still be there: an array closed at the wrong length
        // would swallow or damage them.
        EXPECT_EQ((std::vector<std::string>{"positions", "account", "tradeDate", "deals", "combinePositions"}),
                  fieldNames(doc));
    }
}

// The save encodes the account once for all the records that point at it: the document is still
// the plain encoding of every record, byte for byte, a record with an equal copy of the account too.
TEST_F(SubAccountTest, MainDocumentIsThePlainEncodingOfEveryRecord) {
    CAccountDataPtr store = makeSubStore(BROKER_TYPE_STOCK, "S1", "4079");
    const CAccountInfoPtr account = store->getAccountInfo();
    addDetail(store, 100);
    store->setData(makePosition(account, "SH", "600000", 1000));
    // Kept in a variable because its account is exchanged for a copy further down, which makes
    // this the record that does not share the account object.
    CPositionDetailPtr apart = makePosition(account, "SZ", "000001", 300);
    store->setData(apart);
    store->setData(makeOrder(account, "7", "S7"));
    store->setData(makeOrder(account, "8", "S8", "SZ", "000001"));
    // This settlement is given no account here, so the saved array also covers a record outside
    // the group that points at the shared one.
    store->setData(boost::make_shared<CStockSettlementDetail>());
    store->setInitialized(true);
    SubAccount sub(store, config(100));
    // The deals carry the system ids S7 and S8 of the two orders above and go into the map that
    // the save writes as the deals field.
    sub.onDeal(makeDeal(account, "T1", "S7", 10, "SH", "600000"), false);
    sub.onDeal(makeDeal(account, "T2", "S8", 20, "SZ", "000001"), false);
    ASSERT_EQ(2u, sub.deals().size());
    // Same key, another object.
    apart->m_accountInfo = boost::static_pointer_cast<CAccountInfo>(account->copy());
    // Read after the account was exchanged, so the expected array encodes the same state that the
    // save sees.
    const std::vector<IDataPtr> positions = store->getVector(CPositionDetail::STORE_ID);
    ASSERT_EQ(2u, positions.size());

    sub.save();

    // The expected document is built by hand with toBson on the records. The comparison is byte
    // for byte, so the fields must be appended in the order in which the save writes them.
    bson::BSONObjBuilder expected;
    const auto plainArray = [&expected](const char* name, const std::vector<IDataPtr>& records) {
        bson::BSONArrayBuilder a(expected.subarrayStart(name));
        for (const IDataPtr& r : records) a.append(r->toBson());
        // Closes the array inside the outer builder; the next field may be appended only after
        // that.
        a.done();
    };
    plainArray("positions", positions);
    expected.append("account", store->getAccountDetail()->toBson());
    expected.append("tradeDate", "20260302");
    {
        // The deals field is one flat array in which a map key is followed by its deal, so the two
        // deals here take four elements: key, deal, key, deal.
        bson::BSONArrayBuilder deals(expected.subarrayStart("deals"));
        for (const auto& d : sub.deals()) {
            deals.append(d.first);
            deals.append(d.second->toBson());
        }
        deals.done();
    }
    plainArray("settlements", store->getVector(CStockSettlementDetail::STORE_ID));
    plainArray("orders", store->getVector(COrderDetail::STORE_ID));
    const bson::BSONObj want = expected.obj();
    const bson::BSONObj doc = service()->readData(subaccount::TRADE_TABLE, sub.getTag());
    EXPECT_TRUE(doc.binaryEqual(want)) << doc << "\n" << want;
}

TEST_F(SubAccountTest, CreditWithPlainDetailWritesNoAccount) {
    // The broker type asks for a credit detail but the store holds a plain one. The save still
    // writes the document and omits the account field.
    CAccountDataPtr store = makeSubStore(BROKER_TYPE_CREDIT);
    addDetail(store, 100);
    store->setInitialized(true);
    SubAccount sub(store, config(100));
    sub.save();
    EXPECT_FALSE(service()->readData(subaccount::TRADE_TABLE, sub.getTag()).hasField("account"));
}

TEST_F(SubAccountTest, SuperAccountIsNeverSaved) {
    CAccountDataPtr store = makeSubStore(BROKER_TYPE_STOCK, "");
    addDetail(store, 100);
    store->setInitialized(true);
    SubAccount sub(store, config(100));
    sub.save();
    // An empty BSON document takes 5 bytes, four for the length and one for the terminator, so a
    // size of at most 5 means that nothing was stored under the tag.
    EXPECT_LE(service()->readData(subaccount::TRADE_TABLE, sub.getTag()).objsize(), 5);
}

TEST_F(SubAccountTest, RestartRestoresPositionsDealsAndAdjustsFunds) {
    // The saved funds are 100. A new setting of 150 counts as an increase of 50 and a net of 50; a
    // setting of 80 counts as a decrease of 20, written as a positive number, and a net of -20.
    struct Row {
        double funds;
        double increase, decrease, net;
    } rows[] = {{150, 50, 0, 50}, {80, 0, 20, -20}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.funds);
        const std::string id = "40" + std::to_string(static_cast<int>(r.funds));
        {
            // The inner scope ends the first store and sub-account before the restart, so the
            // second pair gets its records from the saved document alone.
            CAccountDataPtr store = makeSubStore(BROKER_TYPE_STOCK, "S1", id);
            addDetail(store, 100);
            store->setData(makePosition(store->getAccountInfo(), "SH", "600000", 1000));
            store->setData(makeOrder(store->getAccountInfo(), "7", "S7"));
            store->setInitialized(true);
            SubAccount sub(store, config(100));
            sub.save();
        }
        m_persist.restart();
        CAccountDataPtr store = makeSubStore(BROKER_TYPE_STOCK, "S1", id);
        // The helper has already set the date that the test expects, so it is cleared here; the
        // value checked after the load must then come from the document.
        store->setTradeDate("");
        // Loaded before the store is initialised: a save over an empty store would replace
        // the document first.
        SubAccount sub(store, config(r.funds));
        sub.load();
        EXPECT_EQ("20260302", store->getTradeDate());
        ASSERT_EQ(1u, store->getVector(CPositionDetail::STORE_ID).size());
        EXPECT_EQ(1u, store->getVector(COrderDetail::STORE_ID).size());
        boost::shared_ptr<CAccountDetail> detail = store->getAccountDetail();
        ASSERT_TRUE(detail);
        // The loaded detail must point at the store's own account object, not at a copy decoded
        // from the document, or later changes to the account would not show in the detail.
        EXPECT_EQ(store->getAccountInfo(), detail->m_accountInfo);
        EXPECT_DOUBLE_EQ(r.funds, detail->m_dInitFunds);
        EXPECT_DOUBLE_EQ(r.increase, detail->m_dIncrease);
        EXPECT_DOUBLE_EQ(r.decrease, detail->m_dDecrease);
        EXPECT_DOUBLE_EQ(r.net, detail->m_dNetAdjust);
    }
}

TEST_F(SubAccountTest, DealMapSurvivesARestart) {
    std::string repoKey;
    {
        CAccountDataPtr store = makeSubStore(BROKER_TYPE_STOCK);
        addDetail(store, 100);
        store->setInitialized(true);
        OpenSubAccount sub(store, config(100));
        CDealDetailPtr repo = makeDeal(store->getAccountInfo(), "T1", "S1", 10, "SH", "204001");
        // Writes the deal to the repurchase table. The deal map is filled by the load that
        // follows.
        sub.saveRepurchaseDeal(repo);
        sub.load();  // takes the day's repurchase deal into the deal map
        ASSERT_EQ(1u, sub.deals().size());
        sub.save();
        // The key is built while the sub-account and the deal still exist; outside this scope it
        // is needed to delete the deal's own document.
        repoKey = subaccount::repurchaseDealPrefix("20260302", sub.getTag()) + repo->getKey();
    }
    // Only the main document is left to bring the deal back.
    service()->removeData(subaccount::REPO_TABLE, repoKey);
    m_persist.restart();
    CAccountDataPtr store = makeSubStore(BROKER_TYPE_STOCK);
    SubAccount sub(store, config(100));
    sub.load();
    ASSERT_EQ(1u, sub.deals().size());
    EXPECT_EQ("204001", sub.deals().begin()->second->m_strInstrumentID);
    EXPECT_EQ(10, sub.deals().begin()->second->m_nVolume);
}

TEST_F(SubAccountTest, StockConnectKeepsSettlementsAndOrders) {
    {
        CAccountDataPtr store = makeSubStore(BROKER_TYPE_HGT);
        addDetail(store, 100);
        // Stock connect has its own settlement type, so the check after the restart asks for this
        // type id and not for that of stock settlements.
        boost::shared_ptr<CHGTSettlementDetail> settlement = boost::make_shared<CHGTSettlementDetail>();
        store->setData(settlement);
        store->setData(makeOrder(store->getAccountInfo(), "1", "H1", "HGT", "00700"));
        store->setInitialized(true);
        SubAccount(store, config(100)).save();
    }
    m_persist.restart();
    CAccountDataPtr store = makeSubStore(BROKER_TYPE_HGT);
    SubAccount sub(store, config(100));
    sub.load();
    EXPECT_EQ(1u, store->getVector(CHGTSettlementDetail::STORE_ID).size());
    EXPECT_EQ(1u, store->getVector(COrderDetail::STORE_ID).size());
}

TEST_F(SubAccountTest, DetailsListsInChunksAndRemoveTakesThemAll) {
    CAccountDataPtr store = makeSubStore(BROKER_TYPE_STOCK);
    addDetail(store, 100);
    // One record more than the chunk size of 5000, so the list needs a second chunk holding a
    // single position.
    for (int i = 0; i < 5001; ++i) {
        CPositionDetailPtr p = makePosition(store->getAccountInfo(), "SZ", std::to_string(100000 + i), 1);
        store->setData(p);
    }
    store->setInitialized(true);
    SubAccount sub(store, config(100));
    sub.saveDetails();
    // The list is spread over several documents: the one ending in size gives the number of
    // chunks, here 2, and the chunks themselves end in 0 and 1.
    const std::string k = "details____545____" + sub.getTag();
    EXPECT_EQ(2, service()->readData(subaccount::TRADE_TABLE, k + "____size").getIntField("size"));
    bson::BSONObj first = service()->readData(subaccount::TRADE_TABLE, k + "0");
    bson::BSONObj second = service()->readData(subaccount::TRADE_TABLE, k + "1");
    EXPECT_EQ(5000, first.getField("details").embeddedObject().nFields());
    EXPECT_EQ(1, second.getField("details").embeddedObject().nFields());
    // A list without records still gets its size document, with the value 0, but no chunk 0.
    const std::string compacts = "details____13902____" + sub.getTag() + "____size";
    EXPECT_EQ(0, service()->readData(subaccount::TRADE_TABLE, compacts).getIntField("size"));
    EXPECT_TRUE(service()->readData(subaccount::TRADE_TABLE, "details____13902____" + sub.getTag() + "0").isEmpty());

    // The main document is written first so that remove has both kinds to delete: the one under
    // the tag, and the size and chunk documents of the lists.
    sub.save();
    sub.remove();
    for (const std::string& key : {k + "____size", k + "0", k + "1", compacts, sub.getTag()}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(service()->readData(subaccount::TRADE_TABLE, key).isEmpty());
    }
}

TEST_F(SubAccountTest, FinanceSnapshotOnlyInsideTradingWindows) {
    // Midnight of 2026-03-02 in the exchanges' zone.
    const int64_t midnightMs = 1772380800000LL;
    // The rows sit on both sides of the window edges, which belong to the window: 11:30 is written
    // and 11:31 is not. The futures night session runs across midnight, so 23:59, 0:00 and 2:30
    // are inside and 2:31 is outside. Stock starts at 9:30 and still writes at 15:00.
    struct Row {
        int brokerType;
        int hour, minute;
        bool written;
    } rows[] = {{BROKER_TYPE_FUTURE, 8, 59, false}, {BROKER_TYPE_FUTURE, 9, 0, true},
                {BROKER_TYPE_FUTURE, 11, 30, true}, {BROKER_TYPE_FUTURE, 11, 31, false},
                {BROKER_TYPE_FUTURE, 15, 31, false}, {BROKER_TYPE_FUTURE, 21, 0, true},
                {BROKER_TYPE_FUTURE, 23, 59, true}, {BROKER_TYPE_FUTURE, 0, 0, true},
                {BROKER_TYPE_FUTURE, 2, 30, true},  {BROKER_TYPE_FUTURE, 2, 31, false},
                {BROKER_TYPE_STOCK, 9, 29, false},  {BROKER_TYPE_STOCK, 9, 30, true},
                {BROKER_TYPE_STOCK, 15, 0, true},   {BROKER_TYPE_STOCK, 15, 1, false}};
    for (const Row& r : rows) {
        char hhmm[16];
        std::snprintf(hhmm, sizeof hhmm, "%02d%02d", r.hour, r.minute);
        SCOPED_TRACE(std::to_string(r.brokerType) + " " + hhmm);
        // The clock stands 30 seconds into the minute, so the closing minute is tested as a whole:
        // 11:30 becomes 41430 seconds after midnight, which is 11:30:30, and must still be
        // written.
        testkit::TestClock clock(midnightMs + (r.hour * 3600 + r.minute * 60 + 30) * 1000LL);
        // No two rows share a time, so the time in the account id gives each row its own account.
        CAccountDataPtr store = makeSubStore(r.brokerType, "S1", std::string("50") + hhmm);
        boost::shared_ptr<CAccountDetail> detail = addDetail(store, 100);
        // Differs from the previous balance of 100, so a snapshot that mixed up the two amounts
        // would fail the last check.
        detail->m_dBalance = 120;
        store->setInitialized(true);
        SubAccount sub(store, config(100));
        sub.saveAccountFinance();
        // The key joins the tag, the store's trade date and the minute as four digits. Reading
        // exactly this key checks the minute under which the snapshot is filed.
        const bson::BSONObj doc =
            service()->readData(subaccount::TRADE_TABLE, subaccount::financeKey(sub.getTag(), "20260302", hhmm));
        EXPECT_EQ(r.written, !doc.isEmpty());
        if (!r.written) continue;
        // The futures snapshot also has the previous balance and the current margin, which the
        // stock one leaves out.
        const std::vector<std::string> expected =
            r.brokerType == BROKER_TYPE_FUTURE
                ? std::vector<std::string>{"m_dBalance", "m_dPreBalance", "m_dAvailable", "m_dCurrMargin", "m_dStockValue"}
                : std::vector<std::string>{"m_dBalance", "m_dAvailable", "m_dStockValue"};
        EXPECT_EQ(expected, fieldNames(doc));
        EXPECT_DOUBLE_EQ(120, doc.getField("m_dBalance").numberDouble());
    }
}

TEST_F(SubAccountTest, RepurchaseDealsAndPositionsOfTheDay) {
    CAccountDataPtr store = makeSubStore(BROKER_TYPE_STOCK);
    store->setInitialized(true);
    OpenSubAccount sub(store, config(100));
    boost::shared_ptr<CDealDetail> repo = boost::make_shared<CDealDetail>();
    repo->m_accountInfo = store->getAccountInfo();
    repo->m_strExchangeID = "SH";
    repo->m_strInstrumentID = "204001";
    repo->m_strTradeID = "T1";
    repo->m_nVolume = 10;
    sub.saveRepurchaseDeal(repo);
    // Copies the repurchase deal and changes the code and the trade id. It goes through the same
    // save, yet the map must hold one deal after the load, so an ordinary code is left out.
    boost::shared_ptr<CDealDetail> plain = boost::make_shared<CDealDetail>(*repo);
    plain->m_strInstrumentID = "600000";
    plain->m_strTradeID = "T2";
    sub.saveRepurchaseDeal(plain);

    const std::string prefix = "repurchase-" + sub.getTag() + "-";
    // Writes a position document straight to the table, with the date as an extra field beside the
    // position's own. A null date leaves the field out.
    auto position = [&](const std::string& code, const char* date) {
        CPositionDetailPtr p = makePosition(store->getAccountInfo(), "SH", code, 10);
        bson::BSONObjBuilder b;
        p->appendElements(b);
        if (date) b.append("date", date);
        service()->asyncWriteData(subaccount::REPO_TABLE, prefix + p->getKey(), b.obj(), false);
    };
    // Measured against the trade date 20260302, the first position is dated later and is loaded;
    // the second, dated the same day, and the third, with no date, are not.
    position("204001", "20260303");
    position("204002", "20260302");
    position("204003", nullptr);
    // A document that is no position: an array where the code goes.
    service()->asyncWriteData(subaccount::REPO_TABLE, prefix + "broken",
                              BSON("m_strInstrumentID" << BSON_ARRAY(1 << 2) << "date"
                                                       << "20260309"),
                              false);
    // The broken document has a late date too, so the date does not exclude it and its parsing
    // must fail with a logged error, while the good position is still loaded.
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_ERROR);
    sub.load();
    sub.loadRepurchasePos();
    ASSERT_EQ(1u, sub.deals().size());
    EXPECT_EQ("204001", sub.deals().begin()->second->m_strInstrumentID);
    const std::vector<IDataPtr> positions = store->getVector(CPositionDetail::STORE_ID);
    ASSERT_EQ(1u, positions.size());
    CPositionDetailPtr loaded = boost::dynamic_pointer_cast<CPositionDetail>(positions[0]);
    EXPECT_EQ("204001", loaded->m_strInstrumentID);
    // The loaded position carries the store's trade date as its trading day, not the 20260303 from
    // its document.
    EXPECT_EQ("20260302", loaded->m_strTradingDay);
    EXPECT_GE(log.count("loadRepurchasePos error bson parse"), 1);
}

TEST_F(SubAccountTest, SubOrderCountsSkipNegativesAndMatchLiterally) {
    CAccountDataPtr parent = makeStore(BROKER_TYPE_STOCK, "P1", false);
    // The parent holds three codes, but the subStock_SZ documents below name just 300001 and
    // 3000*, so 300009 must get no entry in the counts.
    parent->setData(makePosition(parent->getAccountInfo(), "SZ", "300001", 100));
    parent->setData(makePosition(parent->getAccountInfo(), "SZ", "300009", 100));
    parent->setData(makePosition(parent->getAccountInfo(), "SZ", "3000*", 100));
    service()->asyncWriteData(subaccount::TRADE_TABLE, "subStock_SZ____2", BSON("subStock_SZ" << "3000*"), false);
    service()->asyncWriteData(subaccount::TRADE_TABLE, "subStock_SZ____1", BSON("subStock_SZ" << "300001"), false);
    const std::string parentKey = parent->getAccountInfo()->getKey();
    const int64_t orderSeconds = 1772415000;  // 2026-03-02 09:30 in the exchanges' zone
    // The key names the parent account, the market and the code, while the account that placed the
    // order is inside the document. The leading number keeps several orders for one code under
    // separate keys.
    auto subOrder = [&](const std::string& lead, const std::string& account, int count, const std::string& code) {
        COrderInfo order;
        order.m_accountInfo = makeAccountInfo(BROKER_TYPE_STOCK, account);
        order.m_nOrderNum = count;
        order.m_dOrderTime = static_cast<double>(orderSeconds);
        service()->asyncWriteData(subaccount::TRADE_TABLE,
                                  lead + "____suborders____" + parentKey + "____SZ____" + code + "____x",
                                  order.toBson(), false);
    };
    subOrder("1", "A", 10, "300001");
    subOrder("2", "B", 20, "300001");
    // A negative count is skipped with a warning: B must stay at 20, where adding it would give
    // 15.
    subOrder("3", "B", -5, "300001");
    // With 10 and 20 already counted, the sum would be 2147483676, which is 29 above the largest
    // int32_t, so the total has to stop at 2147483647 instead of wrapping to a negative number.
    subOrder("4", "C", 2147483647 - 1, "300001");
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_WARN);
    OpenSubAccount sub(makeSubStore(BROKER_TYPE_STOCK), config(0));
    sub.loadSubOrders(parent);
    ASSERT_EQ(2u, sub.subOrderNums().size()) << "an unlisted code is not looked at";
    // The inner map has one entry per ordering account, and the total over them is filed under the
    // parent's own key.
    const std::map<std::string, int32_t>& counts = sub.subOrderNums().at("SZ____300001");
    EXPECT_EQ(10, counts.at(makeAccountInfo(BROKER_TYPE_STOCK, "A")->getKey()));
    EXPECT_EQ(20, counts.at(makeAccountInfo(BROKER_TYPE_STOCK, "B")->getKey()));
    EXPECT_EQ(2147483647, counts.at(parentKey)) << "the total saturates";
    // "*" in a code is a character of the code, not a wildcard over 300001's documents.
    const std::map<std::string, int32_t> starred = sub.subOrderNums().at("SZ____3000*");
    // The total entry is present even without sub-orders, with the value 0. Had the asterisk acted
    // as a wildcard, the accounts that ordered 300001 would appear here.
    EXPECT_EQ((std::map<std::string, int32_t>{{parentKey, 0}}), starred);
    EXPECT_EQ(0, sub.subOrderTimes().at("SZ____3000*")) << "no sub-order: time 0";
    EXPECT_EQ(1, log.count("order count -5 skipped"));
    // The recorded time is the midnight of the order's day in milliseconds, not the order time
    // itself: 1772415000 seconds is 09:30, and 34200 seconds less is the start of 20260302.
    EXPECT_EQ(utils::timeToSeconds("20260302000000") * 1000, sub.subOrderTimes().at("SZ____300001"));
}

}  // namespace
}  // namespace zavodurez
