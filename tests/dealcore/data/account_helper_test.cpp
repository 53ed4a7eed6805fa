/*
 * Checks the free functions that work on account records: building account keys and parsing them
 * back, display names, storing records in BSON arrays, judging whether an account detail can be
 * trusted, choosing the value that stands for it, and the market rules by broker type. Two
 * builders make accounts that differ only in broker type and sub-account, so the expected keys can
 * be written out in full. The tests share no mutable state and can run in any order; the larger
 * rule sets are tables of input rows run through one loop.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CAccountInfo.h"

using namespace zavodurez;

namespace {

// The fixed parts appear literally in the expectations below, so changing one here means changing
// them there too.
CAccountInfoPtr makeAccount(int brokerType, const std::string& subAccount = "") {
    CAccountInfoPtr a(new CAccountInfo());
    a->m_nBrokerType = brokerType;
    a->m_nPlatformId = 21001;
    a->m_strBrokerId = "9999";
    a->m_nAccountType = 3;
    a->m_strAccountId = "880001";
    a->m_strSubAccountId = subAccount;
    return a;
}

CAccountDetailPtr makeDetail(int brokerType, double balance, double assure, double entrust,
                             const std::string& subAccount = "") {
    CAccountDetailPtr d(new CAccountDetail());
    d->m_accountInfo = makeAccount(brokerType, subAccount);
    d->m_dBalance = balance;
    d->m_dAssureAsset = assure;
    d->m_dEntrustAsset = entrust;
    return d;
}

// Stands for an unset amount in the table rows below.
const double U = INVALID_DOUBLE;

}  // namespace

TEST(AccountKey, ParentKeyEndsWithTheSeparator) {
    CAccountInfoPtr a = makeAccount(1, "sub7");
    // Five parts, each followed by four underscores: broker type 1, platform 21001, broker 9999,
    // account type 3, account 880001. The sub-account "sub7" is left out, but the closing
    // separator stays.
    EXPECT_EQ(genParentAccountKey(a), "1____21001____9999____3____880001____");
    EXPECT_EQ(genAccountKey(a), a->getKey());
    EXPECT_EQ(genAccountKey(CAccountInfoPtr()), "");
}

TEST(AccountKey, KeyToAccountInfoRoundTrips) {
    struct Case {
        const char* subAccount;
    } cases[] = {{""}, {"sub7"}};
    for (const Case& c : cases) {
        CAccountInfoPtr a = makeAccount(2, c.subAccount);
        // Both key forms must parse to the same five leading fields. They differ only in the sixth
        // part, which is checked after the loop.
        for (const std::string& key : {genAccountKey(a), genParentAccountKey(a)}) {
            CAccountInfoPtr back = keyToAccountInfo(key);
            ASSERT_TRUE(back);
            EXPECT_EQ(back->m_nBrokerType, 2) << key;
            EXPECT_EQ(back->m_nPlatformId, 21001) << key;
            EXPECT_EQ(back->m_strBrokerId, "9999") << key;
            EXPECT_EQ(back->m_nAccountType, 3) << key;
            EXPECT_EQ(back->m_strAccountId, "880001") << key;
        }
        EXPECT_EQ(keyToAccountInfo(genAccountKey(a))->m_strSubAccountId, c.subAccount);
        // The parent key's sixth part is empty.
        EXPECT_EQ(keyToAccountInfo(genParentAccountKey(a))->m_strSubAccountId, "");
        // Building, parsing and building again must give the same text, so no part is lost or
        // reordered on the way.
        EXPECT_EQ(genAccountKey(keyToAccountInfo(genAccountKey(a))), genAccountKey(a));
    }
}

TEST(AccountKey, ShortKeysAndExtraPartsGiveDefaultsOrAreIgnored) {
    const CAccountInfo defaults;
    // The last of these has four parts, one fewer than a parent key names. The answer is still an
    // object with default fields, so a caller cannot detect a bad key by a null pointer.
    for (const char* key : {"", "no separators", "1____2____3____4"}) {
        CAccountInfoPtr a = keyToAccountInfo(key);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->m_nBrokerType, defaults.m_nBrokerType) << key;
        EXPECT_EQ(a->m_strAccountId, defaults.m_strAccountId) << key;
    }
    // Seven parts: the sixth is the sub-account and the seventh is ignored.
    CAccountInfoPtr a = keyToAccountInfo("x____12____b____4____acc____sub____more");
    EXPECT_EQ(a->m_nBrokerType, 0);  // atoi of a non-number
    EXPECT_EQ(a->m_nPlatformId, 12);
    EXPECT_EQ(a->m_strSubAccountId, "sub");
}

TEST(AccountKey, DisplayIds) {
    EXPECT_EQ(accountDisplayID(makeAccount(1)), "880001");
    EXPECT_EQ(accountDisplayID(makeAccount(1, "sub7")), "sub7");
    EXPECT_EQ(accountDisplayID(CAccountInfoPtr()), "");
    // The log form puts a name for the broker type in front, here for type 1. A type such as 99
    // gets no prefix, and a null account gives an empty text.
    EXPECT_EQ(accountLogDisplayID(makeAccount(1)), "期货880001");
    EXPECT_EQ(accountLogDisplayID(makeAccount(99)), "880001");
    EXPECT_EQ(accountLogDisplayID(CAccountInfoPtr()), "");
}

TEST(RecordLists, ArrayElementsRoundTrip) {
    bson::BSONArrayBuilder array;
    appendIDataToArray(array, makeAccount(2, "sub7"));
    // A null record is stored as an empty object instead of being skipped, so the array keeps its
    // length and positions.
    appendIDataToArray(array, IDataPtr());
    const bson::BSONArray built = array.arr();
    std::vector<bson::BSONElement> elements;
    built.elems(elements);
    ASSERT_EQ(elements.size(), 2u);
    IDataPtr back;
    bsonElementToIData(elements[0], back);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getKey(), makeAccount(2, "sub7")->getKey());
    EXPECT_TRUE(elements[1].embeddedObject().isEmpty());
    // The pointer still holds the first record at this point, so the empty element must reset it
    // and not leave it alone.
    bsonElementToIData(elements[1], back);
    EXPECT_FALSE(back);
}

TEST(AccountOrder, BrokerTypeTakesNoPart) {
    CAccountInfoPtr a = makeAccount(1), b = makeAccount(2);
    // Neither is less than the other, so a container ordered by this operator would treat the two
    // accounts, which differ only in broker type, as one entry.
    EXPECT_FALSE(*a < *b);
    EXPECT_FALSE(*b < *a);
    b->m_strAccountId = "880002";
    EXPECT_TRUE(*a < *b);
}

TEST(AccountDetailTrust, Table) {
    struct Case {
        // Types 1, 5 and 6 are judged by balance, types 2, 3, 7 and 10 by assure, and the chosen
        // value is compared with entrust. Against 100, the values 101 and 97.1 pass while 104 and
        // 96.9 fail, so a gap of about 3 percent is tolerated. Type 8 fails even with three equal
        // amounts.
        int brokerType;
        // An unset reference lets a set value through, as in type 3 with 50. An unset or negative
        // value fails, unless a type 2 sub-account can fall back to entrust. That fallback needs
        // entrust to be set and not negative, and type 7 does not have it.
        double balance, assure, entrust;
        const char* subAccount;
        // At 1, zero is no longer accepted: type 2 with 0 against 0 passes at 0 and fails at 1,
        // and the sub-account fallback behaves the same way.
        int strict;
        bool trusted;
    } cases[] = {
        // Balance-valued types.
        {1, 101, U, 100, "", 0, true},
        {1, 104, U, 100, "", 0, false},
        {1, 97.1, U, 100, "", 0, true},
        {1, 96.9, U, 100, "", 0, false},
        {1, 0, U, 0, "", 0, true},
        {1, 5, U, 0, "", 0, false},
        {6, 5, U, U, "", 1, true},
        {1, U, 100, 100, "", 0, false},
        {5, 100, U, 100, "", 0, true},
        // Asset-valued types.
        {2, U, 101, 100, "", 0, true},
        {2, U, 110, 100, "", 0, false},
        {2, U, 0, 0, "", 0, true},
        {2, U, 0, 0, "", 1, false},
        {3, U, 50, U, "", 0, true},
        {7, U, 100, 100, "", 1, true},
        {10, U, -5, 100, "", 0, false},
        // Sub-accounts of stock-like types fall back to the reference value.
        {2, U, U, 100, "sub", 0, true},
        {2, U, -5, 100, "sub", 0, true},
        {2, U, U, -1, "sub", 0, false},
        {2, U, U, U, "sub", 0, false},
        {2, U, U, 0, "sub", 1, false},
        {2, U, U, 0, "sub", 0, true},
        {7, U, U, 100, "sub", 0, false},
        {8, 100, 100, 100, "", 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isAccountDetailTrustable(makeDetail(c.brokerType, c.balance, c.assure, c.entrust, c.subAccount),
                                           c.strict),
                  c.trusted)
            << "type " << c.brokerType << " B " << c.balance << " A " << c.assure << " E " << c.entrust;
    }
    // A null detail and a detail without account information are both answered with false; the
    // second has no broker type to choose a rule by.
    EXPECT_FALSE(isAccountDetailTrustable(CAccountDetailPtr(), 0));
    EXPECT_FALSE(isAccountDetailTrustable(CAccountDetailPtr(new CAccountDetail()), 0));
}

TEST(AccountNavValue, ValueAndTagByType) {
    // Balance is 100.5 and assure 200 in all rows, so the value alone shows which field was used.
    // A type 2 sub-account takes entrust, 300, and goes back to 200 when that is unset. Types 1
    // and 5 take the balance, and the sub-account given for type 5 changes nothing.
    struct Case {
        int brokerType;
        const char* subAccount;
        double entrust;
        double value;
        const char* tag;
    } cases[] = {
        {2, "", 300, 200, "[A]200"},     {2, "sub", 300, 300, "[E]300"}, {2, "sub", U, 200, "[A]200"},
        {7, "", 300, 200, "[A]200"},     {1, "", 300, 100.5, "[B]100.5"}, {5, "sub", 300, 100.5, "[B]100.5"},
    };
    for (const Case& c : cases) {
        std::string tag = "untouched";
        EXPECT_DOUBLE_EQ(getAccountNavValue(makeDetail(c.brokerType, 100.5, 200, c.entrust, c.subAccount), &tag),
                         c.value);
        EXPECT_EQ(tag, c.tag);
        EXPECT_DOUBLE_EQ(getAccountNavValue(makeDetail(c.brokerType, 100.5, 200, c.entrust, c.subAccount), nullptr),
                         c.value);
    }
    // The tag is written only when a value was chosen. Type 9 and a null detail return 0.0 and
    // leave the caller's string as it was.
    std::string tag = "untouched";
    EXPECT_EQ(getAccountNavValue(makeDetail(9, 1, 2, 3), &tag), 0.0);
    EXPECT_EQ(getAccountNavValue(CAccountDetailPtr(), &tag), 0.0);
    EXPECT_EQ(tag, "untouched");
}

TEST(MarketRules, BrokerTypesAndMarkets) {
    struct Case {
        int brokerType;
        const char* market;
        bool match;
    } cases[] = {{1, "IF", true},   {1, "SHFE", true},  {1, "SH", false},  {2, "SH", true},
                 {3, "SZ", true},   {2, "HGT", false},  {6, "SHO", true},  {7, "HGT", true},
                 {10, "NEEQ", true}, {4, "SHGE", false}, {5, "IF", false}, {11, "SH", false}};
    for (const Case& c : cases)
        EXPECT_EQ(isBrokerTypeMatchExchange(c.brokerType, c.market), c.match) << c.brokerType << c.market;

    // The entry already there must survive, since the function appends. Futures lists both
    // spellings of an exchange, such as SF and SHFE.
    std::vector<std::string> markets{"X"};
    getMarketsByBrokerType(markets, BROKER_TYPE_FUTURE);
    EXPECT_EQ(markets, (std::vector<std::string>{"X", "IF", "SF", "DF", "ZF", "CFFEX", "SHFE", "DCE", "CZCE"}));
    markets.clear();
    getMarketsByBrokerType(markets, BROKER_TYPE_GOLD);
    // Type 9 adds nothing, so the list runs straight from SHGE to the three markets of the next
    // call.
    getMarketsByBrokerType(markets, static_cast<EZWBrokerType>(9));
    getMarketsByBrokerType(markets, BROKER_TYPE_NEEQ);
    EXPECT_EQ(markets, (std::vector<std::string>{"SHGE", "SH", "SZ", "NEEQ"}));

    EXPECT_TRUE(isDistinguishDay("SF"));
    EXPECT_TRUE(isDistinguishDay("SHFE"));
    EXPECT_FALSE(isDistinguishDay("DF"));

    // Opening keeps the side and closing swaps it. A side that is neither buy nor sell, here '7',
    // comes out as buy on a close.
    EXPECT_EQ(revertClose(ENTRUST_BUY, OFFSET_OPEN), ENTRUST_BUY);
    EXPECT_EQ(revertClose(ENTRUST_BUY, OFFSET_CLOSE_TODAY), ENTRUST_SELL);
    EXPECT_EQ(revertClose(ENTRUST_SELL, OFFSET_CLOSE), ENTRUST_BUY);
    EXPECT_EQ(revertClose(static_cast<EEntrustBS>('7'), OFFSET_CLOSE), ENTRUST_BUY);

    // The status is a character code, not a number: '2' has a text while the integer 2 gives none.
    EXPECT_EQ(exchangeStatusToString('2'), "连续交易");
    EXPECT_EQ(exchangeStatusToString('6'), "收盘");
    EXPECT_EQ(exchangeStatusToString('7'), "");
    EXPECT_EQ(exchangeStatusToString(2), "");
}
