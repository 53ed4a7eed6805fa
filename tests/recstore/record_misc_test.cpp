// Field access by id, the record lock, log texts, account keys and enumeration tables.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <limits>
#include <sstream>
#include <thread>

#include "AllKindsRecord.h"
#include "RecstoreTestKit.h"
#include "recstore/RecordCast.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CCalcInfo.h"
#include "recstore/records/CExchangeDetail.h"
#include "recstore/records/CExchangeStatus.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/CPositionStatics.h"
#include "recstore/records/CPositionTradeTable.h"
#include "recstore/records/CCreditAccountDetail.h"
#include "recstore/records/CFtOrderDetail.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CPositionDetail.h"

namespace {

using namespace zavodurez;

// Access by id is strict about kind and converts nothing: a double is refused for an int field,
// and the int 1 for a flag. A refused call reports false and leaves both the record and the
// caller's variable as they were.
TEST(FieldAccess, TypedAccessRefusesUnknownIdsAndOtherKinds) {
    CPositionDetail p;
    EXPECT_TRUE(p.setData(CPositionDetail::ITEM_m_nVolume, 12));
    EXPECT_EQ(p.getInt(CPositionDetail::ITEM_m_nVolume), 12);
    EXPECT_EQ(p.m_nVolume, 12);
    EXPECT_TRUE(p.setData(CPositionDetail::ITEM_m_strInstrumentID, "600000"));
    EXPECT_EQ(p.m_strInstrumentID, "600000");

    // The variable starts at a known value so that the check after the refused read can show it
    // was not overwritten.
    double d = 1.0;
    EXPECT_FALSE(p.getData(CPositionDetail::ITEM_m_nVolume, d));
    EXPECT_EQ(d, 1.0);
    EXPECT_FALSE(p.setData(CPositionDetail::ITEM_m_nVolume, 1.5));
    EXPECT_FALSE(p.setData(CPositionDetail::ITEM_m_bIsToday, 1));
    EXPECT_FALSE(p.setData(987654321, 1));
    // The getters that return a value have no way to report failure, so they give the INVALID
    // constant of their kind, or "" for text. A caller that must tell a failure from a stored
    // INVALID value needs getData and its result.
    EXPECT_EQ(p.getInt(987654321), INVALID_INT);
    EXPECT_EQ(p.getDouble(CPositionDetail::ITEM_m_strInstrumentID), INVALID_DOUBLE);
    // Even int to long is refused here, unlike reading from BSON, where a number of another kind
    // is taken if it is exact.
    EXPECT_EQ(p.getLong(CPositionDetail::ITEM_m_nVolume), INVALID_LONG);
    EXPECT_EQ(p.getString(CPositionDetail::ITEM_m_nVolume), "");
    EXPECT_EQ(p.m_nVolume, 12);
}

TEST(FieldAccess, RecordFieldTakesOnlyItsClass) {
    COrderDetail order;
    IDataPtr account(new CAccountInfo());
    EXPECT_TRUE(order.setData(COrderDetail::ITEM_m_accountInfo, account));
    // The addresses are equal, so the field holds the very record that was passed in; later
    // changes through either pointer are seen by both.
    EXPECT_EQ(order.m_accountInfo.get(), account.get());
    // A record of the wrong class is refused and the account already held stays in place. A null
    // pointer is no wrong class: it is accepted further down and clears the field.
    EXPECT_FALSE(order.setData(COrderDetail::ITEM_m_accountInfo, IDataPtr(new CPositionDetail())));
    EXPECT_EQ(order.m_accountInfo.get(), account.get());
    EXPECT_FALSE(order.setData(COrderDetail::ITEM_m_orderTag, account));
    EXPECT_TRUE(order.setData(COrderDetail::ITEM_m_accountInfo, IDataPtr()));
    EXPECT_FALSE(order.m_accountInfo);
}

// Fields keep their parent's ids in a derived record, so code written for COrderDetail ids also
// works on a CFtOrderDetail. getBaseId names the parent: 542 is the type id of COrderDetail.
TEST(FieldAccess, DerivedRecordReadsInheritedFieldsByParentIds) {
    CFtOrderDetail ft;
    EXPECT_TRUE(ft.setData(COrderDetail::ITEM_m_nVolumeTotalOriginal, 7));
    EXPECT_TRUE(ft.setData(CFtOrderDetail::ITEM_m_nRespId3, 8));
    EXPECT_EQ(ft.m_nVolumeTotalOriginal, 7);
    EXPECT_EQ(ft.m_nRespId3, 8);
    EXPECT_EQ(ft.getBaseId(), 542);
    CCreditAccountDetail credit;
    EXPECT_TRUE(credit.setData(CAccountDetail::ITEM_m_dAvailable, 3.5));
    EXPECT_EQ(credit.getDouble(CAccountDetail::ITEM_m_dAvailable), 3.5);
    EXPECT_EQ(credit.getBaseId(), 543);
    // Records of different classes never compare equal, even with equal shared fields.
    CAccountDetail plain;
    // Both records now hold 3.5 in the shared field, so the difference in class is what makes them
    // unequal.
    plain.m_dAvailable = 3.5;
    EXPECT_FALSE(plain.isEqual(credit));
}

TEST(RecordCast, TheClassItselfADerivedClassAndAnotherClass) {
    // The records are held as plain IData pointers so that recordAs has to find the class at run
    // time. It is tried with raw pointers first and with shared pointers after that; in both forms
    // another class or a null gives null.
    const boost::shared_ptr<IData> order(new COrderDetail()), futures(new CFtOrderDetail()),
        holding(new CPositionDetail()), none;
    EXPECT_EQ(order.get(), recordAs<COrderDetail>(order.get()));
    EXPECT_EQ(futures.get(), recordAs<COrderDetail>(futures.get())) << "a derived record is still an order";
    EXPECT_EQ(nullptr, recordAs<COrderDetail>(holding.get()));
    EXPECT_EQ(nullptr, recordAs<COrderDetail>(none.get()));
    EXPECT_EQ(order, recordAs<COrderDetail>(order));
    EXPECT_EQ(futures, recordAs<COrderDetail>(futures));
    EXPECT_FALSE(recordAs<CFtOrderDetail>(order)) << "a base record is not the derived class";
    EXPECT_FALSE(recordAs<COrderDetail>(holding));
    EXPECT_FALSE(recordAs<COrderDetail>(none));
}

TEST(RecordLock, SerialisesTwoThreadsOnOneRecord) {
    boost::shared_ptr<CPositionDetail> p(new CPositionDetail());
    // The volume has to start at 0 because its default is INVALID_INT, which would spoil the final
    // count.
    p->m_nVolume = 0;
    IDataPtr shared = p;
    std::atomic<bool> inside(false);
    std::atomic<int> overlaps(0);
    auto work = [&] {
        for (int i = 0; i < 2000; ++i) {
            IData::Lock lock(shared);
            // The same thread locks the record a second time; with a lock that is not recursive it
            // would wait for itself here.
            IData::Lock again(shared);  // recursive
            // exchange returns the previous value, so true means the other thread is inside the
            // locked part at the same moment.
            if (inside.exchange(true)) ++overlaps;
            // This read and write is deliberately not atomic: if the lock failed, increments could
            // be lost and the total would miss 2 threads times 2000 rounds, which is 4000.
            p->m_nVolume = p->m_nVolume + 1;
            inside = false;
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(p->m_nVolume, 4000);
    // The extra parentheses are needed: without them C++ reads the line as the declaration of a
    // function, and no lock is created.
    IData::Lock none((IDataPtr()));  // a null record locks nothing
}

TEST(RecordText, NamesEveryFieldAndHidesLoginParameters) {
    CAccountInfo a;
    a.m_nBrokerType = 2;
    a.m_strAccountId = "A9";
    a.m_vecLoginParams = {"secret-password"};
    const std::string text = a.toString();
    EXPECT_NE(text.find("zavodurez::CAccountInfo[ "), std::string::npos);
    EXPECT_NE(text.find("m_nBrokerType=2"), std::string::npos);
    EXPECT_NE(text.find("m_strAccountId=A9"), std::string::npos);
    EXPECT_NE(text.find("m_vecLoginParams=***"), std::string::npos);
    EXPECT_EQ(text.find("secret-password"), std::string::npos);

    COrderDetail o;
    // The direction is an int holding a character code, so the text shows '0' as 48.
    o.m_nDirection = '0';
    o.m_dLimitPrice = 1234567.0;
    // The order gets an account that carries the login parameters, so the last check proves that
    // they are masked in a nested record too.
    o.m_accountInfo.reset(new CAccountInfo(a));
    const std::string order = o.toString();
    EXPECT_NE(order.find("m_nDirection=48"), std::string::npos);
    EXPECT_NE(order.find("m_dLimitPrice=1.23457e+06"), std::string::npos);
    // A field that was never set is printed as its INVALID_DOUBLE default, not left out, so log
    // texts of partly filled records contain this number.
    EXPECT_NE(order.find("m_dFrozenMargin=1.79769e+308"), std::string::npos);
    EXPECT_NE(order.find("m_orderTag=null"), std::string::npos);
    EXPECT_EQ(order.find("secret-password"), std::string::npos);
}

// A record text writes each number as the stream would, whatever the stream's settings.
TEST(RecordText, NumbersAsTheStreamWritesThem) {
    // The values sit where the default six digits change form: 123456 still prints in full,
    // 1234567 turns into 1.23457e+06, and 999999.5 rounds up to 1e+06. The rest cover signed zero,
    // the smallest and largest doubles, infinity and NaN.
    const double values[] = {0.0, -0.0, 1.0, -2.5, 0.1, 1e-5, 123456.0, 1234567.0, 999999.5, 1e21, 1e-300,
                             4.9e-324, std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
    // Each setting changes how a stream writes numbers, so a print that formats digits by itself
    // must respect precision, fixed form, sign, case and width.
    const std::function<void(std::ostream&)> settings[] = {
        [](std::ostream&) {},
        [](std::ostream& os) { os.precision(12); },
        [](std::ostream& os) { os << std::fixed; },
        [](std::ostream& os) { os << std::showpos; },
        [](std::ostream& os) { os << std::uppercase; },
        [](std::ostream& os) { os.width(14); },
    };
    for (double v : values) {
        for (size_t s = 0; s < sizeof settings / sizeof settings[0]; ++s) {
            // Both streams are made anew for each pair, because a width is used up by the next
            // output and the other settings would carry over.
            std::ostringstream ours, stream;
            settings[s](ours);
            settings[s](stream);
            recfield::print(ours, v);
            stream << v;
            EXPECT_EQ(ours.str(), stream.str()) << v << " with settings " << s;
        }
    }
}

TEST(AccountKey, PartsJoinedWithOptionalSubAccount) {
    struct Row {
        int broker, platform;
        const char* brokerId;
        int accountType;
        const char* account;
        const char* sub;
        const char* key;
    };
    // The separator is four underscores. An empty broker id keeps its place, so the second key has
    // eight underscores between 10001 and 0, while an empty sub-account adds neither text nor
    // separator at the end.
    const Row rows[] = {
        {1, 21001, "9999", 1, "8001", "", "1____21001____9999____1____8001"},
        {2, 10001, "", 0, "A1", "s1", "2____10001________0____A1____s1"},
    };
    for (const Row& r : rows) {
        CAccountInfo a;
        a.m_nBrokerType = r.broker;
        a.m_nPlatformId = r.platform;
        a.m_strBrokerId = r.brokerId;
        a.m_nAccountType = r.accountType;
        a.m_strAccountId = r.account;
        a.m_strSubAccountId = r.sub;
        EXPECT_EQ(a.getKey(), r.key);
        // Writing an account to a stream gives its key, not the full field listing that toString
        // gives.
        std::ostringstream os;
        a.toStream(os);
        EXPECT_EQ(os.str(), r.key);
    }
}

TEST(RecordKeys, EmptyAndFixedTexts) {
    // The store files its calculation record under "" and looks it up there.
    EXPECT_EQ(CCalcInfo().getKey(), "");
    EXPECT_EQ(CCalcInfo::genKey(), "");
    EXPECT_EQ(CAccountDetail().getKey(), "");
    // This key joins its parts with no separator, unlike the others here, so its text alone does
    // not show where the exchange ends.
    EXPECT_EQ(CPositionTradeTable::genKey("SH", "502000"), "SH502000");
    // Empty trailing parts keep their separators: SHFE followed by two empty parts ends in eight
    // underscores.
    EXPECT_EQ(CExchangeStatus::genKey("SHFE", "", ""), "SHFE________");
    EXPECT_EQ(CExchangeDetail::genKey("SHFE"), CExchangeDetail::genKey("SHFE", "", ""));
    // A fee record without an account ends with the separator.
    EXPECT_EQ(CInstrumentFee::genKey(CAccountInfoPtr(), "SH", "600000"), "SH____600000____");
    // Character codes enter keys as decimal numbers; an absent account as "".
    EXPECT_EQ(CPositionStatics::genKey(CAccountInfoPtr(), "SH", "600000", '0', '1', true, "", '0'),
              "____SH____600000____48____49____1________48");
}

// The broker type counts for equality but not for order. Accounts of types 1 and 2 with the same
// other parts are unequal, yet neither is less, so a container sorted with < would treat them as
// one entry.
TEST(AccountKey, OrderingSkipsBrokerTypeAndEqualityFollowsKey) {
    CAccountInfo a, b;
    a.m_nBrokerType = 1;
    b.m_nBrokerType = 2;
    a.m_strAccountId = b.m_strAccountId = "X";
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_FALSE(a == b);
    b.m_nBrokerType = 1;
    // The login status is no part of the key, so setting it does not affect equality.
    b.m_eLoginStatus = 0;
    EXPECT_TRUE(a == b);
    // The texts agree up to the sub-account, and the empty one sorts before "s".
    b.m_strSubAccountId = "s";
    EXPECT_TRUE(a < b);
}

TEST(EnumTables, DisplayTextsByValue) {
    TypeManager* tm = TypeManager::instance();
    EXPECT_EQ(tm->getEnumItemName("zavodurez::EZWBrokerType", 1, 1), "期货");
    EXPECT_EQ(tm->getEnumItemName("zavodurez::EZWBrokerType", 10, 1), "新三板");
    // An unknown value, an unknown enumeration and an empty name all give "" and no error, so
    // callers must be ready for an empty text.
    EXPECT_EQ(tm->getEnumItemName("zavodurez::EZWBrokerType", 99, 1), "");
    EXPECT_EQ(tm->getEnumItemName("zavodurez::NoSuchEnum", 1, 1), "");
    EXPECT_EQ(tm->getEnumItemName("", 1, 1), "");
    EXPECT_EQ(tm->getEnumItemName("zavodurez::EExchangeStatus", '2', 1), "连续交易");

    const std::vector<EnumItem> ops = tm->getEnumItems("zavodurez::EOperationType");
    // The count is asserted first because the loop indexes 50 items. It then requires position and
    // value to agree, so the items have to stay in value order without gaps.
    ASSERT_EQ(ops.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(ops[i].m_nValue, i);
    EXPECT_EQ(tm->getEnumItemName("zavodurez::EOperationType", 0, 1), "开多");
    EXPECT_EQ(tm->getEnumItemName("zavodurez::EOperationType", 25, 1), "直接还款");
    EXPECT_EQ(tm->getEnumItemName("zavodurez::EOperationType", 49, 1), "限价卖出");
    EXPECT_EQ(tm->getEnumItemName("zavodurez::EOperationType", -1, 1), "");
}

// An item's last number is a mask of trader types, compared bit by bit with the requested one.
// Value 5 gives "stock" for type 1 and "futures" for type 2, but nothing for 4, which shares no
// bit with either. A mask of 0 matches any type.
TEST(EnumTables, TraderTypeMaskSelectsTheText) {
    TypeManager* tm = TypeManager::instance();
    // The table goes into the one shared TypeManager and remains after this test, so it uses a
    // name of its own.
    tm->registerEnum("recstore_test::EMasked", {{5, "stock", 1}, {5, "futures", 2}, {6, "any", 0}});
    EXPECT_EQ(tm->getEnumItemName("recstore_test::EMasked", 5, 1), "stock");
    EXPECT_EQ(tm->getEnumItemName("recstore_test::EMasked", 5, 2), "futures");
    EXPECT_EQ(tm->getEnumItemName("recstore_test::EMasked", 5, 4), "");
    EXPECT_EQ(tm->getEnumItemName("recstore_test::EMasked", 6, 256), "any");
}

}  // namespace

namespace {

using namespace zavodurez;

TEST(RecordDefaults, DeclaredDefaultsAndListsRoundTrip) {
    CTestAllKindsChild r;
    EXPECT_TRUE(r.m_bOnByDefault);
    EXPECT_EQ(r.m_eCode, '0');
    EXPECT_EQ(r.m_lBig, INVALID_LONG);
    EXPECT_EQ(r.getBaseId(), 990001);
    // The list carries values that a careless round trip would alter: 0.1 has no exact binary
    // form, -0.0 has a sign, and INVALID_DOUBLE must come back as an ordinary element.
    r.m_vecDoubles = {0.1, -0.0, INVALID_DOUBLE};
    r.m_accounts = {CAccountInfoPtr(), CAccountInfoPtr(new CAccountInfo())};
    r.m_accounts[1]->m_strAccountId = "in-list";
    IDataPtr back = TypeManager::instance()->parse(r.toBson());
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isEqual(r));
    IDataVec accounts = back->getVIData(CTestAllKinds::ITEM_m_accounts);
    ASSERT_EQ(accounts.size(), 2u);
    // A null element keeps its position in the list; if it were dropped, the account after it
    // would move to index 0.
    EXPECT_FALSE(accounts[0]);
    ASSERT_TRUE(accounts[1]);
    EXPECT_EQ(boost::dynamic_pointer_cast<CAccountInfo>(accounts[1])->m_strAccountId, "in-list");
}

// A list is read whole or not at all: in [1, "2"] the leading 1 is not taken either. Account lists
// also refuse a record of another class, such as type 542, and a plain document whose field names
// look like list positions.
TEST(RecordDefaults, ListOfWrongElementsKeepsTheList) {
    struct Row {
        const char* field;
        bson::BSONObj value;
    };
    const Row rows[] = {
        {"m_vecInts", BSON("v" << BSON_ARRAY(1 << "2"))},
        {"m_vecDoubles", BSON("v" << BSON_ARRAY(1.5 << true))},
        {"m_vecFlags", BSON("v" << BSON_ARRAY(true << 1))},
        {"m_vecLongs", BSON("v" << BSON_ARRAY(1LL << 2.5))},
        {"m_accounts", BSON("v" << BSON_ARRAY(BSON(BSON_TYPE_FIELD << 542) << 3))},
        {"m_accounts", BSON("v" << BSON_ARRAY(BSON(BSON_TYPE_FIELD << 542)))},
        {"m_accounts", BSON("v" << BSON("0" << 1))},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.field) + " <- " + row.value.toString());
        recstore_test::ScopedWarnLog log;
        CTestAllKinds r;
        // The lists start out filled, so the checks can tell a list that was kept from one that
        // was cleared or partly replaced.
        r.m_vecInts = {7};
        r.m_vecDoubles = {7.5};
        r.m_vecFlags = {false};
        r.m_vecLongs = {7};
        r.m_accounts = {CAccountInfoPtr()};
        bson::BSONObjBuilder b;
        b.appendAs(row.value.firstElement(), row.field);
        // The refused list makes the whole call return false, although the record stays usable and
        // the warning names the field.
        EXPECT_FALSE(r.bsonValueFromObj(b.obj()));
        EXPECT_EQ(r.m_vecInts, std::vector<int>{7});
        EXPECT_EQ(r.m_vecDoubles, std::vector<double>{7.5});
        EXPECT_EQ(r.m_vecFlags, std::vector<bool>{false});
        EXPECT_EQ(r.m_vecLongs, std::vector<long long>{7});
        EXPECT_EQ(r.m_accounts.size(), 1u);
        EXPECT_TRUE(log->any(row.field));
    }
}

}  // namespace
