/*
 * Checks how an instrument is sorted into numbered types from its market, code and name, and from
 * what the data centre and the gateway's clock say about it. One test takes the gateway away and
 * expects false with a warning. The others share a fixture that fills the data centre with a few
 * instruments and sets the date before the body runs. Their tables then ask isTypedStock one row
 * at a time, so a row about listing days, suspension, main contract or expiry depends on the
 * instruments made in SetUp.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Dealcore/base/plugin/TypedStock.h"
#include "support/records/FeeBuilders.h"
#include "support/records/RecordBuilders.h"
#include "kit/store/StoreFixture.h"
#include "kit/LogCapture.h"
#include "toolbox/DateTime.h"

using namespace zavodurez;
using namespace zavodurez::testkit;

namespace {

// SetUp and TearDown both pass this list, so the markets that were filled are the ones emptied
// again. CFFEX gets no instrument, so its rows rest on market and code.
const std::vector<std::string> kMarkets{"SH", "SZ", "SHFE", "CFFEX", "DCE"};

// Builds a detail with only the two fields the rules here look at. Days of -1 mean not listed yet,
// and a detail made without a date has no expiry.
CInstrumentDetailPtr instrument(const std::string& market, const std::string& code, int daysFromIpo,
                                const std::string& expireDate = "") {
    CInstrumentDetailPtr i = makeInstrument(market, code);
    i->m_nDayCountFromIPO = daysFromIpo;
    i->m_strExpireDate = expireDate;
    return i;
}

}  // namespace

// Even id 1, which RuleTable expects to be true for a made-up market and no code, is false here:
// the missing gateway decides before any rule does.
TEST(TypedStockWithoutGateway, EveryIdIsFalseWithAWarning) {
    DealcorePtr core = Dealcore::instance();
    // The core is one shared object, so the gateway found here has to go back at the end, or later
    // tests in the same process would run without one.
    IPrimitivePtr old = core->getPrimitive();
    core->setPrimitive(IPrimitivePtr());
    {
        // The inner block ends the capture before the gateway is put back, so only the warnings of
        // the two calls are counted.
        ScopedLogCapture capture(utils::LOG_LEVEL_WARN);
        EXPECT_FALSE(isTypedStock(1, "SH", "600000", ""));
        EXPECT_FALSE(isTypedStock(1003, "SH", "600000", ""));
        // One warning for each call, hence 2: the message is not held back after its first use.
        EXPECT_EQ(capture.count("Dealcore::instance()->getPrimitive() is NULL!"), 2);
    }
    core->setPrimitive(old);
}

// The data centre knows Shenzhen shares of -1, 0 and 11 listing days (000004 has no detail),
// an unlisted Shenzhen bond, a Shanghai bond and futures with expiry dates; the gateway's
// date is set per test.
class TypedStockTest : public StoreFixture {
protected:
    // The base fixture is set up first and torn down last, so the details are put in and taken out
    // while its data centre and gateway are in place.
    void SetUp() override {
        StoreFixture::SetUp();
        CInstrumentDetailPtr suspended = instrument("SH", "600001", 300);
        // This flag alone sets 600001 apart for id 1102, which RuleTable expects to be true for it
        // and false for 600000.
        suspended->m_nSuspendedType = 1;
        CInstrumentDetailPtr main = instrument("SHFE", "cu2602", 0, "20260215");
        // Makes cu2602 the main contract, which turns id 2009 true and id 2010 false for it.
        main->m_nMainContract = 1;
        // The expiry dates sit in pairs on both sides of a limit, such as 20261214 and 20261215
        // for a year ahead of 20251215. Moving one by a day can flip a row of the expiry test.
        m_dataCenter->setInstrumentDetail(
            kMarkets, {instrument("SZ", "000001", -1), instrument("SZ", "000002", 0), instrument("SZ", "000003", 11),
                       instrument("SZ", "100001", -1), instrument("SH", "010107", 100, "20261214"),
                       instrument("SH", "010108", 100, "20261215"), instrument("SH", "010109", 100, ""), suspended,
                       main, instrument("SHFE", "cu2601", 0, "20260114"), instrument("SHFE", "al2601", 0, "20260115"),
                       instrument("DCE", "a2512", 0, "20251220"), instrument("DCE", "m2602", 0, "20260228"),
                       instrument("DCE", "m2603", 0, ""), instrument("SHFE", "zn4002", 0, "20400228"),
                       instrument("SHFE", "zn4003", 0, "20400301")});
        // The starting date for tests that set none of their own; the expiry test replaces it row
        // by row.
        setDate(20251215);
    }
    void TearDown() override {
        // An empty list for the same markets takes back what SetUp put in.
        m_dataCenter->setInstrumentDetail(kMarkets, {});
        StoreFixture::TearDown();
    }
    // Takes the date as an eight-digit number and gives the gateway seconds. The time of day is
    // the same for each date, so only the day varies between rows.
    void setDate(int date) { m_gateway->setNow(utils::d8_datetimeToSecond(date, 100000)); }
};

// Three patterns show in the rows. Ids 1002, 1004, 1005 and 1085 are false only for the share not
// listed yet, while 1062 and 1096 are true only for it. Id 10001 asks for at most 10 days or a new
// listing's name, so -1 passes as well, and 11 days pass with the name N新股 but not with A. A share
// without a detail counts as listed, and not as new.
TEST_F(TypedStockTest, ShenzhenSharesByListingDays) {
    struct Case {
        const char* code;
        const char* name;
        bool in1002, in1004, in1005, in1085, in1062, in1096, in10001;
    } cases[] = {
        {"000001", "A", false, false, false, false, true, true, true},    // not listed yet: -1
        {"000002", "A", true, true, true, true, false, false, true},      // 0 days is at most 10
        {"000003", "A", true, true, true, true, false, false, false},     // 11 days
        {"000003", "N新股", true, true, true, true, false, false, true},  // a new listing's name
        {"000004", "A", true, true, true, true, false, false, false},     // no detail
        {"000004", "N新股", true, true, true, true, false, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isTypedStock(1002, "SZ", c.code, c.name), c.in1002) << c.code;
        EXPECT_EQ(isTypedStock(1004, "SZ", c.code, c.name), c.in1004) << c.code;
        EXPECT_EQ(isTypedStock(1005, "SZ", c.code, c.name), c.in1005) << c.code;
        EXPECT_EQ(isTypedStock(1085, "SZ", c.code, c.name), c.in1085) << c.code;
        EXPECT_EQ(isTypedStock(1062, "SZ", c.code, c.name), c.in1062) << c.code;
        EXPECT_EQ(isTypedStock(1096, "SZ", c.code, c.name), c.in1096) << c.code;
        // The name is printed here only, because 000003 and 000004 each appear under two names and
        // this is the id whose answer changes with it.
        EXPECT_EQ(isTypedStock(10001, "SZ", c.code, c.name), c.in10001) << c.code << " " << c.name;
    }
}

// Each row is one question with its expected answer. Many ids have a true row and a near miss that
// differs in one respect, so that a rule made too wide fails as well as one made too narrow.
TEST_F(TypedStockTest, RuleTable) {
    struct Case {
        // Ids 2301 to 2303 read a two-legged code: SP a1601&a1605 is true for 2301, but SP a1601
        // is not, for want of a second leg. The prefix must match whole, so SPC is false for 2301,
        // and 2303 is true on CZCE but false on DCE.
        int id;
        // Rows with XX get their answer without a known market: 131810 is enough for 1041. Futures
        // are asked for under CFFEX, and IF is refused by 2001 and 2002, whereas the table for
        // getPriceTick has its finer steps under IF and gives CFFEX 0.01.
        const char* market;
        // Length matters as well as prefix: 1106 takes 518800 but neither 51880 nor 1599340. Some
        // codes also lean on SetUp: 100001 has -1 listing days there, so 1016 and 1066 refuse it
        // while 1068 and 1097 accept it.
        const char* code;
        // Marks in the name are told apart exactly. 1013 takes S and S上 but not ST康美, which
        // belongs to 1011, and 1014 takes SST but not ST.
        const char* name;
        bool in;
    } cases[] = {
        {1, "XX", "", "", true},
        {1001, "SZ", "999999", "", true},
        {1001, "sh", "600000", "", false},
        {1003, "SH", "600000", "", true},
        {1006, "SZ", "003001", "", true},
        {1007, "SZ", "300001", "", true},
        {1008, "SH", "900901", "", true},
        {1010, "SZ", "200001", "", true},
        {1011, "SH", "600000", "ST康美", true},
        {1013, "SH", "600000", "ST康美", false},
        {1013, "SH", "600000", "S", true},
        {1013, "SH", "600000", "S上", true},
        {1012, "SH", "600000", "*ST", true},
        {1014, "SZ", "000002", "SST", true},
        {1015, "SZ", "000002", "S*ST", true},
        {1016, "SH", "019001", "", true},
        {1016, "SZ", "100001", "", false},  // an unlisted bond
        {1018, "SZ", "107001", "", true},
        {1019, "SZ", "108001", "", true},
        {1022, "SZ", "131990", "", true},
        {1023, "SH", "SHRQ88", "", true},
        {1025, "SZ", "109001", "", true},
        {1028, "SZ", "111001", "", true},
        {1031, "SZ", "112001", "", true},
        {1033, "SZ", "112001", "", true},
        {1035, "SZ", "112001", "", false},
        {1035, "SZ", "128001", "", true},
        {1037, "SZ", "128001", "", true},
        {1035, "SH", "113001", "", true},
        {1036, "SH", "113001", "", true},
        {1034, "SZ", "117001", "", true},
        {1038, "SH", "126001", "", true},
        {1041, "XX", "131810", "", true},
        {1042, "XX", "203001", "", true},
        {1043, "XX", "131990", "", false},
        {1047, "SH", "505801", "", true},
        {1049, "SZ", "184688", "", true},
        {1050, "SZ", "159901", "", true},
        {1053, "SZ", "161005", "", true},
        {1054, "SZ", "150001", "", true},
        {1055, "SZ", "117001", "", true},
        {1055, "SH", "888880", "", true},
        {1055, "SH", "600000", "", false},
        {1056, "SH", "600000", "", true},
        {1056, "SHO", "600000", "", false},
        {1057, "SZ", "159001", "", true},
        {1058, "SH", "600000", "N", true},
        {1060, "SH", "519801", "", true},
        {1061, "SZ", "151001", "", true},
        {1059, "SH", "501001", "", true},
        {1062, "SH", "780001", "", true},
        {1063, "SH", "519801", "", true},
        {1064, "SH", "511901", "", true},
        {1065, "OF", "000001", "", true},
        {1066, "SZ", "100001", "", false},
        {1066, "SH", "010107", "", true},
        {1068, "SH", "783001", "", true},
        {1068, "SZ", "100001", "", true},
        {1097, "SZ", "100001", "", true},
        {1069, "SZ", "030001", "", true},
        {1072, "XX", "028001", "", true},
        {1075, "SH", "010107", "ST债", true},
        {1076, "SZ", "159920", "", true},
        {1077, "SH", "510900", "", true},
        {1079, "SZ", "165513", "", true},
        {1079, "SH", "160125", "", false},
        {1081, "SZ", "160125", "", true},
        {1082, "SH", "132001", "", true},
        {1086, "SH", "742001", "", true},
        {1087, "SH", "753001", "", true},
        {1093, "SH", "756001", "", true},
        {1094, "SH", "734001", "", true},
        {1095, "SH", "755001", "", true},
        {1098, "SH", "502001", "", true},
        {1101, "SZ", "000001", "", true},
        {1102, "SH", "600001", "", true},
        {1102, "SH", "600000", "", false},
        {1105, "XX", "SZXGED", "", true},
        {1106, "SH", "518800", "", true},
        {1106, "SH", "51880", "", false},
        {1106, "SZ", "1599340", "", false},
        {1107, "SH", "511020", "", true},
        {1501, "SHO", "10000001", "", true},
        {1601, "NEEQ", "430001", "", true},
        {1701, "HGT", "00700", "", true},
        {2001, "IF", "IF2601", "", false},
        {2001, "CFFEX", "IF2601", "", true},
        {2002, "IF", "IF2601", "", false},
        {2002, "CFFEX", "IF2601", "", true},
        {2002, "CFFEX", "TF2603", "", false},
        {2003, "CFFEX", "TF2603", "", true},
        {2004, "CZCE", "SR601", "", true},
        {2004, "CFFEX", "IF2601", "", false},
        {2009, "SHFE", "cu2602", "", true},
        {2010, "SHFE", "cu2602", "", false},
        {2301, "DCE", "SP a1601&a1605", "", true},
        {2301, "DCE", "SP a1601", "", false},
        {2302, "DCE", "SPC a1601&m1605", "", true},
        {2303, "CZCE", "SPD SR601&SR605", "", true},
        // The ids answered by one classifier each, and a near miss of each.
        {1005, "SZ", "001001", "", true},
        {1005, "SZ", "002001", "", false},
        {1017, "SH", "010107", "", true},
        {1017, "SZ", "100001", "", false},
        {1020, "SH", "020001", "", true},
        {1021, "SZ", "108001", "", true},
        {1029, "SH", "129001", "", true},
        {1030, "SZ", "111001", "", true},
        {1032, "SH", "136001", "", true},
        {1032, "SZ", "122001", "", false},
        {1034, "SH", "125001", "", true},
        {1039, "SH", "126001", "", true},
        {1040, "SZ", "115001", "", true},
        {1048, "SH", "505001", "", false},
        {1053, "SH", "501001", "", true},
        {1073, "XX", "038001", "", true},
        {1083, "SH", "128001", "", true},
        {1088, "SH", "736001", "", true},
        {1089, "SH", "797001", "", true},
        {1090, "SH", "794001", "", true},
        {1091, "SH", "790001", "", true},
        {1092, "SH", "793001", "", true},
        {1092, "SZ", "743001", "", false},
        {1100, "SZ", "151001", "", true},
        {1103, "XX", "SHXGED01", "", true},
        {1104, "XX", "SHXGED01", "", false},
        {1107, "SH", "5110201", "", false},
        {1014, "SZ", "000002", "ST", false},
        {2301, "DCE", "SPC a1601&m1605", "", false},
        {2303, "DCE", "SPD SR601&SR605", "", false},
    };
    // The name is not printed, so the three rows of 1013 for 600000 look alike in a failure
    // message.
    for (const Case& c : cases)
        EXPECT_EQ(isTypedStock(c.id, c.market, c.code, c.name), c.in) << c.id << " " << c.market << " " << c.code;
}

TEST_F(TypedStockTest, IdsOutsideTheTableAndEmptyRulesAreFalse) {
    // The name passed with these is N, which is enough for 1058 on SH 600000, so a name rule
    // reached by mistake would show up as true.
    const char* const instruments[][2] = {{"SH", "600000"}, {"SZ", "000001"}, {"SHFE", "cu2602"}, {"XX", ""}};
    // Several ids stand just past one that answers, such as 1108 after 1107 and 1502 after 1501.
    // Others, such as 1074 and 2012, lie inside the range of ids in use but still match nothing.
    for (int id : {0, 999, 1108, 1502, 2016, 2101, 2304, 10002, 1074, 1080, 1084, 2012, 2013})
        for (const auto& i : instruments) EXPECT_FALSE(isTypedStock(id, i[0], i[1], "N")) << id << " " << i[1];
}

// The limits are strict. On 20251215, id 2014 takes an expiry of 20260114 but not 20260115, the
// date a month ahead. Id 2015 takes 20251220 but not 20260114, which is less than a month away but
// in the next calendar month. A future without an expiry is in neither, although 1045 accepts a
// bond without one.
TEST_F(TypedStockTest, ExpiryRulesFollowTheGatewaysDate) {
    struct Case {
        // The last block repeats the end-of-January case in 2040: the limit is the text 20400231,
        // so an expiry of 20400228 is before it and 20400301 after it.
        int date;
        int id;
        const char* market;
        const char* code;
        bool in;
    } cases[] = {
        // Mid-December: a year ahead is 20261215, a month ahead 20260115.
        {20251215, 1044, "SH", "010107", true},
        {20251215, 1044, "SH", "010108", false},
        {20251215, 1045, "SH", "010109", true},  // an empty expiry is before every date
        {20251215, 2014, "SHFE", "cu2601", true},
        {20251215, 2014, "SHFE", "al2601", false},
        {20251215, 2014, "DCE", "m2603", false},  // no expiry
        {20251215, 2015, "DCE", "a2512", true},
        {20251215, 2015, "SHFE", "cu2601", false},
        {20251215, 2015, "DCE", "m2603", false},
        // 31 January: a month ahead is the text 20260231, after 28 February.
        {20260131, 2014, "DCE", "m2602", true},
        {20260131, 2015, "DCE", "m2602", false},
        // Beyond 32-bit seconds the date still comes out whole.
        {20400131, 2014, "SHFE", "zn4002", true},
        {20400131, 2014, "SHFE", "zn4003", false},
        {20400131, 2015, "SHFE", "zn4002", false},
    };
    for (const Case& c : cases) {
        // The clock keeps its value until it is set again, so it is set for each row before the
        // question is asked.
        setDate(c.date);
        EXPECT_EQ(isTypedStock(c.id, c.market, c.code, ""), c.in) << c.date << " " << c.id << " " << c.code;
    }
}
