// Documents that do not fit the record: never a crash or an exception, an empty record or
// the member's default, and a warning line.
#include <gtest/gtest.h>

#include "RecstoreTestKit.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/COrderDetail.h"

namespace {

using namespace zavodurez;
using recstore_test::ScopedWarnLog;

// A document without a usable type id cannot be matched to a class, so parse gives a null pointer.
// The rows cover an id that is unknown, absent, text, fractional, and a document with nothing in
// it. Text is not converted: the string "542" fails although the number 542 names COrderDetail.
TEST(MalformedBson, DocumentWithoutKnownTypeGivesEmptyRecord) {
    struct Row {
        const char* what;
        bson::BSONObj doc;
    };
    const Row rows[] = {
        {"unknown type id", BSON(BSON_TYPE_FIELD << 987654 << "m_nVolume" << 3)},
        {"no type element", BSON("m_strExchangeID" << "SH")},
        {"type id of the wrong kind", BSON(BSON_TYPE_FIELD << "542")},
        {"type id not whole", BSON(BSON_TYPE_FIELD << 542.5)},
        {"empty document", bson::BSONObj()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The capture is opened inside the loop so that a warning left by an earlier row cannot
        // satisfy this row's check.
        ScopedWarnLog log;
        EXPECT_FALSE(TypeManager::instance()->parse(row.doc));
        EXPECT_TRUE(log->any("[TypeManager::parse]"));
    }
}

// The cast gives null both for a rejected document and for a record of another class, so one check
// covers both. A double counts only when whole: 542.0 passes here, while 542.5 is refused in the
// test above.
TEST(MalformedBson, TypeIdWrittenAsDoubleOrLongIsAccepted) {
    // Documents built by scripts carry numbers as doubles.
    EXPECT_TRUE(boost::dynamic_pointer_cast<COrderDetail>(
        TypeManager::instance()->parse(BSON(BSON_TYPE_FIELD << 542.0))));
    EXPECT_TRUE(boost::dynamic_pointer_cast<COrderDetail>(
        TypeManager::instance()->parse(BSON(BSON_TYPE_FIELD << 542LL))));
}

TEST(MalformedBson, NonDocumentElementGivesEmptyRecord) {
    ScopedWarnLog log;
    // The holder is a named variable because getField returns an element that points into the
    // holder's buffer and must not outlive it.
    bson::BSONObj holder = BSON("m_param" << 5);
    EXPECT_FALSE(TypeManager::instance()->parse(holder.getField("m_param")));
    EXPECT_TRUE(log->any("holds no document"));
}

TEST(MalformedBson, MissingFieldsKeepDefaults) {
    IDataPtr rec = TypeManager::instance()->parse(BSON(BSON_TYPE_FIELD << 542 << "m_strExchangeID" << "SHFE"));
    COrderDetailPtr order = boost::dynamic_pointer_cast<COrderDetail>(rec);
    ASSERT_TRUE(order);
    EXPECT_EQ(order->m_strExchangeID, "SHFE");
    // An unset number is INVALID_INT or INVALID_DOUBLE, not 0, so a missing field stays distinct
    // from a stored zero.
    EXPECT_EQ(order->m_nVolumeTraded, INVALID_INT);
    EXPECT_EQ(order->m_dLimitPrice, INVALID_DOUBLE);
    // A missing nested record stays null; no empty account is created for it.
    EXPECT_FALSE(order->m_accountInfo);
    EXPECT_FALSE(order->m_bCompleted);
}

// One member of each kind given an element of another kind: the default stays, a warning
// names the field, and the other fields are still read.
TEST(MalformedBson, WrongKindPerFieldKeepsDefault) {
    // A BSON element cannot exist without an owning document, so each row wraps its element under
    // "v" and the loop re-appends it under the real field name.
    struct Row {
        const char* field;
        bson::BSONObj value;  // {"v": element}
    };
    // Some rows hold numbers that do not fit: 1.5 is not whole and 5000000000 is above the int
    // maximum of 2147483647. In the list ["a", 2] one wrong element refuses the whole list, so "a"
    // is not kept either.
    const Row rows[] = {
        {"m_nBrokerType", BSON("v" << "1")},
        {"m_nBrokerType", BSON("v" << 1.5)},
        {"m_nBrokerType", BSON("v" << 5000000000LL)},
        {"m_nPlatformId", BSON("v" << true)},
        {"m_strAccountId", BSON("v" << 12)},
        {"m_strAccountId", BSON("v" << BSON("x" << 1))},
        {"m_vecLoginParams", BSON("v" << "abc")},
        {"m_vecLoginParams", BSON("v" << BSON_ARRAY("a" << 2))},
        {"m_eLoginStatus", BSON("v" << BSON_ARRAY(1))},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.field) + " <- " + row.value.toString());
        ScopedWarnLog log;
        bson::BSONObjBuilder b;
        b.append(BSON_TYPE_FIELD, CAccountInfo::TYPE_ID);
        b.append("m_strBrokerId", "8888");
        b.appendAs(row.value.firstElement(), row.field);
        CAccountInfoPtr acc = boost::dynamic_pointer_cast<CAccountInfo>(TypeManager::instance()->parse(b.obj()));
        ASSERT_TRUE(acc);
        // The expected record has defaults everywhere except the broker id, so a value that
        // slipped into another member would show as well. The lambda returns a copy because its
        // local record is gone once it returns.
        EXPECT_TRUE(acc->isEqual(*[&] {
            CAccountInfo expected;
            expected.m_strBrokerId = "8888";
            return expected.copy();
        }()));
        EXPECT_TRUE(log->any(row.field));
    }
}

TEST(MalformedBson, RecordAndDoubleFieldsOfWrongKind) {
    struct Row {
        const char* field;
        bson::BSONObj value;
    };
    // Inside BSON_ARRAY the << operator appends elements, so 1 << 2 builds the list [1, 2] and not
    // the shifted number 4.
    const Row rows[] = {
        {"m_dBalance", BSON("v" << "1.0")},
        {"m_dBalance", BSON("v" << false)},
        {"m_accountInfo", BSON("v" << 7)},
        {"m_accountInfo", BSON("v" << BSON_ARRAY(1 << 2))},
        // A nested record of another class.
        {"m_accountInfo", BSON("v" << BSON(BSON_TYPE_FIELD << COrderDetail::TYPE_ID))},
        // A nested record naming an unknown class.
        {"m_accountInfo", BSON("v" << BSON(BSON_TYPE_FIELD << 424242))},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.field) + " <- " + row.value.toString());
        ScopedWarnLog log;
        bson::BSONObjBuilder b;
        b.append(BSON_TYPE_FIELD, CAccountDetail::TYPE_ID);
        b.appendAs(row.value.firstElement(), row.field);
        // This field is appended after the faulty one, so reading 12.5 back shows that the reader
        // goes on past an element it refused.
        b.append("m_dAvailable", 12.5);
        CAccountDetailPtr detail = boost::dynamic_pointer_cast<CAccountDetail>(TypeManager::instance()->parse(b.obj()));
        ASSERT_TRUE(detail);
        EXPECT_EQ(detail->m_dBalance, INVALID_DOUBLE);
        EXPECT_FALSE(detail->m_accountInfo);
        EXPECT_EQ(detail->m_dAvailable, 12.5);
        EXPECT_TRUE(log->any(row.field));
    }
}

// The counterpart of the wrong-kind rows: a number changes kind when no value is lost, so int 7
// becomes 7.0 and the double 2.0 becomes the int 2.
TEST(MalformedBson, NumbersOfAnotherKindAreTakenWhenExact) {
    CAccountDetail d;
    EXPECT_TRUE(d.bsonValueFromObj(BSON("m_dBalance" << 7 << "m_dAvailable" << 8LL)));
    EXPECT_EQ(d.m_dBalance, 7.0);
    EXPECT_EQ(d.m_dAvailable, 8.0);
    CAccountInfo a;
    EXPECT_TRUE(a.bsonValueFromObj(BSON("m_nBrokerType" << 2.0 << "m_nPlatformId" << 10001LL)));
    EXPECT_EQ(a.m_nBrokerType, 2);
    EXPECT_EQ(a.m_nPlatformId, 10001);
}

// parse needs a type id to choose a class, but here the member already declares one, so an untyped
// nested document is accepted.
TEST(MalformedBson, NestedDocumentWithoutTypeReadsAsTheMemberClass) {
    CAccountDetail d;
    EXPECT_TRUE(d.bsonValueFromObj(BSON("m_accountInfo" << BSON("m_strAccountId" << "A1"))));
    ASSERT_TRUE(d.m_accountInfo);
    EXPECT_EQ(d.m_accountInfo->m_strAccountId, "A1");
}

TEST(MalformedBson, NullNestedRecordClearsIt) {
    CAccountDetail d;
    // The member is filled first, so the test can tell a null that clears it from one that is
    // ignored.
    d.m_accountInfo.reset(new CAccountInfo());
    bson::BSONObjBuilder b;
    b.appendNull("m_accountInfo");
    EXPECT_TRUE(d.bsonValueFromObj(b.obj()));
    EXPECT_FALSE(d.m_accountInfo);
}

}  // namespace

// A rejected document is logged with the secret fields of the record classes masked, at
// any depth, as record log texts mask them.
TEST(MalformedBson, RejectedDocumentsLogNoSecret) {
    bson::BSONObjBuilder login;
    login.append("m_strAccountId", "acct-7");
    login.append("m_vecLoginParams", BSON_ARRAY("pw=hunter2" << "token=t0ps3cret"));
    // The same secrets sit at the top level, in a nested document and in a document inside a list.
    // With no type id the whole document is refused, which makes parse log it.
    const bson::BSONObj doc =
        BSON("m_nVolume" << 3 << "password" << "hunter2" << "nested" << login.obj() << "list"
                         << BSON_ARRAY(BSON("password" << "t0ps3cret")));
    ScopedWarnLog log;
    EXPECT_FALSE(TypeManager::instance()->parse(doc));
    // This must be an ASSERT: with no line captured, the loop below would pass without checking
    // anything.
    ASSERT_TRUE(log->any("document names no record type"));
    for (const std::string& line : log->lines()) {
        EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
        EXPECT_EQ(line.find("t0ps3cret"), std::string::npos) << line;
    }
    // Ordinary values stay readable, so the masking hides only the secret fields. A secret list is
    // replaced as a whole by one "***", not element by element.
    EXPECT_TRUE(log->any("acct-7"));
    EXPECT_TRUE(log->any("password: \"***\""));
    EXPECT_TRUE(log->any("m_vecLoginParams: \"***\""));
}
