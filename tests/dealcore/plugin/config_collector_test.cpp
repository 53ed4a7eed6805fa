/*
 * Feeds ini-style texts to the one shared ConfigCollector and checks what its lookups answer, what
 * reaches standard error and which bad values end a read by an exception. The collector keeps its
 * state from test to test, so the tests first read a text that sets what they ask about. Fees,
 * bond limits and combinations are replaced by the next read, while a platform list stays until a
 * text names its key again. The ExchangeLimits fixture adds instruments, which the lookups by
 * class of code need. The last two tests call the lookups from several threads, one of them while
 * texts are being read.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <boost/lexical_cast.hpp>

#include "Dealcore/base/plugin/ConfigCollector.h"
#include "recstore/records/CCustomHGTExchangeRateLimit.h"
#include "recstore/records/CStkExchangeRateLimit.h"
#include "support/records/FeeBuilders.h"
#include "support/records/RecordBuilders.h"
#include "kit/store/StoreFixture.h"

using namespace zavodurez;
using namespace zavodurez::testkit;

namespace {

// Tests that expect several reports compare with this line repeated, so both the wording and the
// count are checked.
const std::string kBadValueLine =
    "get bson value error, bad lexical cast: source type value could not be interpreted as target\n";

// A section that reads without a standard-error line, so that tests can count the others.
const std::string kQuietStructeFund = "[STRUCTEFUNDSET]\nstructefundCalcusevol=7:1,2;8:3\n";

boost::shared_ptr<ConfigCollector> collector() { return ConfigCollector::instance(); }

// Reads the text and returns what it wrote to the standard error stream.
std::string readCapturingErrors(const std::string& text) {
    // The capture must be closed on the throwing path too, since gtest does not accept a second
    // one while the first is open.
    testing::internal::CaptureStderr();
    try {
        collector()->readConfig(text);
    } catch (...) {
        testing::internal::GetCapturedStderr();
        throw;
    }
    return testing::internal::GetCapturedStderr();
}

// Joins copies of one line without a separator, as the line brings its own newline; 0 times gives
// an empty text.
std::string repeated(const std::string& line, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += line;
    return out;
}

}  // namespace

TEST(ConfigCollector, OneCollectorAndTheIpoFreezeMethod) {
    EXPECT_EQ(ConfigCollector::instance(), ConfigCollector::instance());
    EXPECT_TRUE(collector()->getUseNewIPOFrozenCalcMethod());
    collector()->readConfig("");
    EXPECT_TRUE(collector()->getUseNewIPOFrozenCalcMethod());
}

// Platform lists: an empty item, as in 12,,13, is passed over in silence, a bad one costs a
// report, and an unknown key answers with an empty list.
TEST(ConfigCollector, PlatformListsSkipEmptyItemsAndReportBadOnes) {
    EXPECT_EQ(readCapturingErrors("[setting]\nkcxp=12,,13\n" + kQuietStructeFund), "");
    EXPECT_TRUE(collector()->isSomePt("kcxp", 13));
    EXPECT_EQ(collector()->getPts("kcxp"), std::vector<int>({12, 13}));
    EXPECT_FALSE(collector()->isSomePt("kcxp", 14));
    EXPECT_FALSE(collector()->isSomePt("no-such-key", 12));
    EXPECT_EQ(collector()->getPts("no-such-key"), std::vector<int>());

    // A later text without the key keeps its list.
    EXPECT_EQ(readCapturingErrors("[setting]\nctp=7\n" + kQuietStructeFund), "");
    // Lists are kept per key across reads: the text with ctp alone leaves kcxp at 12 and 13.
    EXPECT_EQ(collector()->getPts("kcxp"), std::vector<int>({12, 13}));
    EXPECT_TRUE(collector()->isSomePt("ctp", 7));
    EXPECT_EQ(collector()->getAllpts().count("kcxp"), 1u);

    EXPECT_EQ(readCapturingErrors("[setting]\nkcxp=12,x\n" + kQuietStructeFund), kBadValueLine);
    // The new list replaces the old one even though it has a bad item: 12 is kept, x is dropped,
    // and the earlier 13 is gone.
    EXPECT_EQ(collector()->getPts("kcxp"), std::vector<int>({12}));

    std::string original;
    collector()->getOriginalStr(original);
    // The text comes back exactly as it was read, bad item included.
    EXPECT_EQ(original, "[setting]\nkcxp=12,x\n" + kQuietStructeFund);
}

// The two keys have no platform in common and each switch is also asked about a platform of the
// other, so mixed-up keys would show.
TEST(ConfigCollector, NamedPlatformSwitches) {
    collector()->readConfig("[setting]\nusecalckcbppledge=5,6\nneedcalcdebt=8\n" + kQuietStructeFund);
    EXPECT_TRUE(collector()->isUseCalcKCBPPledgePts(6));
    EXPECT_FALSE(collector()->isUseCalcKCBPPledgePts(8));
    EXPECT_TRUE(collector()->isNeedCalcDebtPts(8));
    EXPECT_FALSE(collector()->isNeedCalcDebtPts(5));
}

// Items have the form platform:flag, and one without a colon is the default. The value is also
// read as a plain platform list, for which 12:0;1 is no number, so one line is reported although
// the items are good.
TEST(ConfigCollector, ReturnedStockT0PerPlatformAndItsDefault) {
    // The item without a platform sets every other platform's answer.
    EXPECT_EQ(readCapturingErrors("[setting]\nist0forreturnstock=12:0;1\n" + kQuietStructeFund), kBadValueLine);
    EXPECT_FALSE(collector()->isT0ForReturnStockPts(12));
    EXPECT_TRUE(collector()->isT0ForReturnStockPts(13));
    // The key is a platform list too, an empty one.
    EXPECT_EQ(collector()->getPts("ist0forreturnstock"), std::vector<int>());

    // Items with platforms only leave the default as it was.
    collector()->readConfig("[setting]\nist0forreturnstock=12:0;0\n" + kQuietStructeFund);
    collector()->readConfig("[setting]\nist0forreturnstock=12:0\n" + kQuietStructeFund);
    // The default 0 came with the first of the two reads. The second lists platform 12 alone, so
    // 13 still answers by the earlier default.
    EXPECT_FALSE(collector()->isT0ForReturnStockPts(13));
    // The same check with a default of 1, so that the kept value cannot be mistaken for a fixed
    // answer.
    collector()->readConfig("[setting]\nist0forreturnstock=1\n" + kQuietStructeFund);
    collector()->readConfig("[setting]\nist0forreturnstock=12:0\n" + kQuietStructeFund);
    EXPECT_TRUE(collector()->isT0ForReturnStockPts(13));
    EXPECT_FALSE(collector()->isT0ForReturnStockPts(12));

    // Absent, empty, or with an empty item: the fallback 1.
    for (const char* text : {"[setting]\n", "[setting]\nist0forreturnstock=\n",
                             "[setting]\nist0forreturnstock=12:1;;13:1\n"}) {
        // Sets the default to 0 first; a true answer after the next read must then come from the
        // fallback and not from an earlier text.
        collector()->readConfig("[setting]\nist0forreturnstock=12:0;0\n" + kQuietStructeFund);
        collector()->readConfig(text + kQuietStructeFund);
        // Platform 99 stands in none of the texts, so its answer is the default itself.
        EXPECT_TRUE(collector()->isT0ForReturnStockPts(99)) << text;
    }

    // A value that is not 1 or 0: nothing listed, one line from each reader.
    EXPECT_EQ(readCapturingErrors("[setting]\nist0forreturnstock=12:true\n" + kQuietStructeFund),
              repeated(kBadValueLine, 2));
    EXPECT_TRUE(collector()->isT0ForReturnStockPts(12));  // the fallback of the absent default item
}

// Two per-platform settings with different shapes: a flag that is false for unlisted platforms,
// and a method number that also picks a market for the caller.
TEST(ConfigCollector, CollateralCheckAndPledgeMethodPerPlatform) {
    collector()->readConfig("[setting]\nisneedcheckassureenbuybalance=12:1\nneedaddpledgenum=12:3;13:4;14:2;0\n" +
                            kQuietStructeFund);
    EXPECT_TRUE(collector()->isNeedCheckAssureEnbuyBalancePts(12));
    EXPECT_FALSE(collector()->isNeedCheckAssureEnbuyBalancePts(13));

    // Method 3 gives SH and 4 gives SZ. Method 2 empties the market, and 99, which takes the
    // default 0, leaves the caller's text alone.
    struct Case {
        int platform;
        int method;
        const char* market;
    } cases[] = {{12, 3, "SH"}, {13, 4, "SZ"}, {14, 2, ""}, {99, 0, "unchanged"}};
    for (const Case& c : cases) {
        // Starts with a word that is no market, so a text that was emptied can be told from one
        // that was not touched.
        std::string market = "unchanged";
        EXPECT_EQ(collector()->getAddPledgeNumMethod(c.platform, market), c.method) << c.platform;
        EXPECT_EQ(market, c.market) << c.platform;
    }
}

// Two bad items make the two reports: 9:1,,2 with its empty number and x:1 with a key that is no
// number. The good lists around them are kept.
TEST(ConfigCollector, StructuredFundSettings) {
    EXPECT_EQ(readCapturingErrors("[STRUCTEFUNDSET]\nstructefundplatformsMcmh=12:3;2\n"
                                  "structefundCalcusevol=7:1,2;8:3;9:1,,2;x:1\n"),
              repeated(kBadValueLine, 2));
    EXPECT_EQ(collector()->getStructefundType(12), 3);
    EXPECT_EQ(collector()->getStructefundType(13), 2);
    EXPECT_EQ(collector()->getStructefundCalcusevolType(7), std::vector<int>({1, 2}));
    EXPECT_EQ(collector()->getStructefundCalcusevolType(8), std::vector<int>({3}));
    // An empty number spoils the whole list of 9, unlike in the platform lists, where an empty
    // item is skipped.
    EXPECT_EQ(collector()->getStructefundCalcusevolType(9), std::vector<int>());

    // No section: type 1 everywhere, no lists, one line for the absent list key.
    EXPECT_EQ(readCapturingErrors("[setting]\n"), kBadValueLine);
    // Type 3 for platform 12 and the default 2 do not outlive a text without the section.
    EXPECT_EQ(collector()->getStructefundType(12), 1);
    EXPECT_EQ(collector()->getStructefundType(13), 1);
    EXPECT_EQ(collector()->getStructefundCalcusevolType(7), std::vector<int>());
}

TEST(ConfigCollector, SubscriptionFeesAndStandardBondLimits) {
    collector()->readConfig("[FUTURE_SUBSCRIBE_PRODUCTS]\nab=5\ncd=x\n[StandardBondUseLimit]\n888880=0.9\n");
    EXPECT_EQ(collector()->getSubFee("ab"), 5.0);
    EXPECT_EQ(collector()->getSubFee("AB"), 5.0);
    // The key ab is found as ab and as AB, but a mixed spelling finds nothing, so the lookup is
    // not free of case as the order limits are.
    EXPECT_EQ(collector()->getSubFee("Ab"), 0.0);
    // The value x is dropped and the read goes on, as the bond limit from the next section shows.
    EXPECT_EQ(collector()->getSubFee("cd"), 0.0);
    EXPECT_EQ(collector()->getStandardBondUseLimit("888880"), 0.9);
    EXPECT_EQ(collector()->getStandardBondUseLimit("131990"), 1.0);

    collector()->readConfig("[FUTURE_SUBSCRIBE_PRODUCTS]\nef=2\n");
    EXPECT_EQ(collector()->getSubFee("ab"), 0.0);  // the table is read afresh
    EXPECT_EQ(collector()->getSubFee("EF"), 2.0);
    EXPECT_EQ(collector()->getStandardBondUseLimit("888880"), 1.0);
}

TEST(ConfigCollector, SpecialCombinationsAreReplacedByEachRead) {
    const std::string text = "[specialCombCompacts]\np1=IF1,IH1;IC1,IM1\np2=IF1,IC1;\n" + kQuietStructeFund;
    // Reads the same text twice. If a read added to the tables instead of replacing them, the
    // second pass would find twelve codes in place of six.
    for (int read = 0; read < 2; ++read) {
        collector()->readConfig(text);
        boost::shared_ptr<const SpecialCombTables> combs = collector()->getSpecialCombs();
        // The map keeps the first pair of a leading code: IF1 stays with IH1 although p2 pairs it
        // with IC1. The code list keeps repeats, so IF1 and IC1 appear twice.
        EXPECT_EQ(combs->m_mapSpecialCombCompacts,
                  (std::map<std::string, std::string>{{"IF1", "IH1"}, {"IC1", "IM1"}}));
        EXPECT_EQ(combs->m_vecSpecialCombCodes,
                  (std::vector<std::string>{"IF1", "IH1", "IC1", "IM1", "IF1", "IC1"}));
    }
    // The trailing empty item did not end the read: the structured-fund section was read.
    EXPECT_EQ(collector()->getStructefundCalcusevolType(7), std::vector<int>({1, 2}));

    // A shorter text leaves nothing of the longer one behind.
    collector()->readConfig("[specialCombCompacts]\np1=IF1,IH1\n");
    EXPECT_EQ(collector()->getSpecialCombs()->m_vecSpecialCombCodes, (std::vector<std::string>{"IF1", "IH1"}));
}

// An item with a single code, here IF2, throws out of the read. What was stored up to that point
// stays, so the collector then holds a mix of two texts.
TEST(ConfigCollector, OneCodeCombinationEndsTheRead) {
    // Gives both tables known values: afterwards a fee of 7 means the new text, and a limit of 2
    // the earlier one.
    collector()->readConfig("[FUTURE_SUBSCRIBE_PRODUCTS]\nab=5\n[StandardBondUseLimit]\nx=2\n");
    EXPECT_THROW(collector()->readConfig("[FUTURE_SUBSCRIBE_PRODUCTS]\nab=7\n[specialCombCompacts]\np=IF1,IH1;IF2\n"
                                         "[StandardBondUseLimit]\nx=3\n"),
                 std::out_of_range);
    // Sections before the bad one hold the new text, the later ones the earlier text.
    EXPECT_EQ(collector()->getSubFee("ab"), 7.0);
    EXPECT_EQ(collector()->getStandardBondUseLimit("x"), 2.0);
    // The pair in front of the one-code item is held in spite of the exception.
    EXPECT_EQ(collector()->getSpecialCombs()->m_vecSpecialCombCodes, (std::vector<std::string>{"IF1", "IH1"}));
}

// Order limits and fee records classify codes through the built-in types, which need the
// gateway's time and the data centre's instruments.
class ExchangeLimits : public StoreFixture {
protected:
    // The base set-up comes first, because the instruments below go into the data centre it
    // provides.
    void SetUp() override {
        StoreFixture::SetUp();
        CInstrumentDetailPtr unlisted = makeInstrument("SZ", "000001");
        // A day count of -1 makes 000001 a code not yet listed: it takes the subscription limit
        // 100 further down, where the listed 000002 takes the stock limit 200.
        unlisted->m_nDayCountFromIPO = -1;
        CInstrumentDetailPtr listed = makeInstrument("SZ", "000002");
        listed->m_nDayCountFromIPO = 300;
        m_dataCenter->setInstrumentDetail({"SZ"}, {unlisted, listed});
    }
    void TearDown() override {
        // Removes the SZ instruments while the data centre is still at hand, so that they do not
        // reach the next test.
        m_dataCenter->setInstrumentDetail({"SZ"}, {});
        StoreFixture::TearDown();
    }
};

// One value may serve several keys joined by commas, and market letters match in either case. A
// code without an entry gets 1000000 股.
TEST_F(ExchangeLimits, ExactEntriesAnyCase) {
    collector()->readConfig("[StkExchangeOrderLimit]\nSH-600000,sz-000001=500000,股\n");
    EXPECT_EQ(collector()->getOrderLimit("sh", "600000"), ConfigCollector::OrderLimit(500000, "股"));
    EXPECT_EQ(collector()->getOrderLimit("SZ", "000001"), ConfigCollector::OrderLimit(500000, "股"));
    EXPECT_EQ(collector()->getOrderLimit("SH", "600001"), ConfigCollector::OrderLimit(1000000, "股"));
}

// A code may fit several classes, and the order of trying decides. The last two lines of the text
// would win as exact entries, but 1000 lacks its unit and 1000,股,x has a part too many, so 600000
// and 600001 fall to SH-STOCK with 200.
TEST_F(ExchangeLimits, OrderLimitClassesInOrder) {
    collector()->readConfig(
        "[StkExchangeOrderLimit]\n"
        "SH-IPO,SZ-IPO=100,手\n"
        "SH-STOCK,sz-stock,HGT-STOCK=200,股\n"
        "SH-LOAN,SZ-LOAN=300,张\n"
        "SH-FUND,SZ-FUND=400,份\n"
        "SH-ETF,SZ-ETF=500,份\n"
        "SH-REPURCHASEIMPAWN,SZ-REPURCHASEIMPAWN=600,张\n"
        "SH-REPURCHASEBUYOUT=700,张\n"
        "SH-REPURCHASE,SZ-REPURCHASE=800,张\n"
        "NEEQ-DEF=900,股\n"
        "NEEQ=950,股\n"
        "SH-600000=1000\n"
        "SH-600001=1000,股,x\n");
    // SZ 159901 takes the fund limit 400 before the ETF limit 500 is tried. 201001 is a repurchase
    // code in SH, with 800, but takes the stock limit 200 in SZ. The code NEEQ finds the bare key
    // with 950, where 430001 gets 900 from NEEQ-DEF. Without a fitting class the answer is
    // 1000000.
    struct Case {
        const char* market;
        const char* code;
        int limit;
    } cases[] = {
        {"SH", "730001", 100},  {"SH", "733001", 100},     {"SZ", "000001", 100},  // subscription codes first
        {"SZ", "000002", 200},  {"SH", "600000", 200},     {"SH", "600001", 200},  {"HGT", "00700", 200},
        {"SH", "010107", 300},  {"SZ", "108001", 300},     {"SH", "500001", 400},  {"SZ", "159901", 400},
        {"SH", "510050", 500},  {"SH", "204001", 600},     {"SZ", "131810", 600},  {"SH", "203001", 700},
        {"SH", "201001", 800},  {"SH", "202001", 800},     {"SZ", "201001", 200},     {"NEEQ", "430001", 900}, {"NEEQ", "NEEQ", 950},
        {"SZ", "999999", 1000000}, {"SHO", "10000001", 1000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(collector()->getOrderLimit(c.market, c.code).first, c.limit) << c.market << " " << c.code;
    EXPECT_EQ(collector()->getOrderLimit("SZ", "999999").second, "股");
    EXPECT_EQ(collector()->getOrderLimit("SH", "010107").second, "张");
}

// Text in place of a limit throws, unlike a bad fee, which is skipped. The bond limit stays at 2
// because its new value stands behind the bad one.
TEST_F(ExchangeLimits, BadLimitEndsTheRead) {
    collector()->readConfig("[StandardBondUseLimit]\nx=2\n");
    EXPECT_THROW(collector()->readConfig("[StkExchangeOrderLimit]\nSH-STOCK=abc,股\n[StandardBondUseLimit]\nx=3\n"),
                 boost::bad_lexical_cast);
    EXPECT_EQ(collector()->getStandardBondUseLimit("x"), 2.0);
}

// A stock rate line needs exactly seven values. Lines with six or eight are passed over without an
// exception, and their codes get a default record with zero rates.
TEST_F(ExchangeLimits, StockRateRecords) {
    collector()->readConfig(
        "[StkExchangeRateLimit]\n"
        "SH-STOCK=0.0003,5,1,1000.7,0,0.001,0\n"
        "SZ-STOCK=0.0003,5,1,1000,0,0.001\n"
        "SZ-LOAN=0.0003,5,1,1000,0,0.001,0,9\n"
        "SZ-FUND=0.0005,0,0,1,0,0,0\n"
        "HGT-DEF=0.1,0,0,1,0,0,0\n");
    boost::shared_ptr<CStkExchangeRateLimit> rate = collector()->getRateLimitPtr("sh", "600000");
    ASSERT_TRUE(rate);
    EXPECT_EQ(rate->m_dCommissionRate, 0.0003);
    EXPECT_EQ(rate->m_dMinCommission, 5.0);
    EXPECT_EQ(rate->m_dTransFee, 1.0);
    // The fourth value is cut to a whole number: 1000.7 is stored as 1000.
    EXPECT_EQ(rate->m_dMinTransFee, 1000);
    EXPECT_EQ(rate->m_dBidStampTax, 0.0);
    EXPECT_EQ(rate->m_dAskStampTax, 0.001);
    EXPECT_EQ(rate->m_nRateOption, 0);
    // Asking for the class by name gives the same object as asking for a code in it, so a change
    // to the record would be seen through both.
    EXPECT_EQ(collector()->getRateLimitPtr("SH", "STOCK"), rate);

    // Six or eight values are ignored: a shared default record per class instead.
    boost::shared_ptr<CStkExchangeRateLimit> szDefault = collector()->getRateLimitPtr("SZ", "000002");
    ASSERT_TRUE(szDefault);
    EXPECT_EQ(szDefault->m_dCommissionRate, 0.0);
    EXPECT_EQ(collector()->getRateLimitPtr("SZ", "000003"), szDefault);
    // Defaults are shared within a class and not across classes: the loan code has its own record.
    EXPECT_NE(collector()->getRateLimitPtr("SZ", "108001"), szDefault);
    // "159" is a fund before it is an ETF; Stock Connect codes take the default class.
    EXPECT_EQ(collector()->getRateLimitPtr("SZ", "159901")->m_dCommissionRate, 0.0005);
    EXPECT_EQ(collector()->getRateLimitPtr("HGT", "00700")->m_dCommissionRate, 0.1);

    // A new read forgets the remembered defaults.
    collector()->readConfig("[StkExchangeRateLimit]\n");
    // szDefault is still held here, so its address cannot be used again and a different pointer
    // really means a new record.
    EXPECT_NE(collector()->getRateLimitPtr("SZ", "000002"), szDefault);
}

// Stock Connect lines need fourteen values. The three front fields and the last one are compared,
// which would reveal a shift in the order of the numbers.
TEST_F(ExchangeLimits, StockConnectRateRecords) {
    collector()->readConfig(
        "[HGTExchangeRateLimit]\n"
        "HGT-STOCK=1,2,3,4,5,6,7,8,9,10,11,12,13,14\n"
        "SH-LOAN=1,2,3,4,5,6,7,8,9,10,11,12,13\n");
    boost::shared_ptr<CCustomHGTExchangeRateLimit> rate = collector()->getHGTExchangeRateLimitPtr("hgt", "00700");
    ASSERT_TRUE(rate);
    EXPECT_EQ(rate->m_dBothSidesRate, 1.0);
    EXPECT_EQ(rate->m_dMinCommission, 2.0);
    EXPECT_EQ(rate->m_dBidStampTax, 3.0);
    EXPECT_EQ(rate->m_dMaxCommission, 14.0);
    boost::shared_ptr<CCustomHGTExchangeRateLimit> loan = collector()->getHGTExchangeRateLimitPtr("SH", "010107");
    ASSERT_TRUE(loan);  // thirteen values are ignored: the class default
    EXPECT_NE(loan, rate);
    // Another loan code shares the default record, while the stock code in the next check gets a
    // different one.
    EXPECT_EQ(collector()->getHGTExchangeRateLimitPtr("SH", "010108"), loan);
    EXPECT_NE(collector()->getHGTExchangeRateLimitPtr("SH", "600000"), loan);
    EXPECT_THROW(collector()->readConfig("[HGTExchangeRateLimit]\nHGT-STOCK=1,2,3,4,5,6,7,8,9,10,11,12,13,x\n"),
                 boost::bad_lexical_cast);
}

TEST_F(ExchangeLimits, RememberedDefaultIsOnePerClassUnderConcurrentCallers) {
    // Forgets the remembered defaults, so the threads below meet at the first request, where the
    // record is made.
    collector()->readConfig("[StkExchangeRateLimit]\n");
    // Sized before the threads start: each writes its own element and the vector does not grow
    // under them.
    std::vector<boost::shared_ptr<CStkExchangeRateLimit>> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = collector()->getRateLimitPtr("SZ", "00000" + std::to_string(i)); });
    // The results may be read once the threads have ended.
    for (std::thread& t : threads) t.join();
    for (const auto& rate : seen) EXPECT_EQ(rate, seen[0]);
}

// Runs four readers beside 300 reads. A limit or code list that belongs to neither text, such as
// the fallback 1000000, would mean that a half-built table was seen.
TEST_F(ExchangeLimits, ReadersSeeTheOldOrTheNewTablesWhileTextsAreRead) {
    const std::string first = "[StkExchangeOrderLimit]\nSH-STOCK=111,股\n[specialCombCompacts]\np=IF1,IH1\n";
    const std::string second = "[StkExchangeOrderLimit]\nSH-STOCK=222,股\n[specialCombCompacts]\np=IC1,IM1\n";
    // Reads one of the two texts before the readers start, so that they cannot meet what an
    // earlier test left.
    collector()->readConfig(first);
    std::atomic<bool> stop(false);
    // Readers count mismatches, and the test asserts once after they have ended.
    std::atomic<int> torn(0);
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r) {
        readers.emplace_back([&] {
            while (!stop) {
                const int limit = collector()->getOrderLimit("SH", "600000").first;
                if (limit != 111 && limit != 222) ++torn;
                const std::vector<std::string> codes = collector()->getSpecialCombs()->m_vecSpecialCombCodes;
                if (codes != std::vector<std::string>{"IF1", "IH1"} && codes != std::vector<std::string>{"IC1", "IM1"})
                    ++torn;
                // Makes or fetches a default record while the reads drop them; the call is there
                // for its timing, and its result is not used.
                collector()->getRateLimitPtr("SZ", "000002");
            }
        });
    }
    testing::internal::CaptureStderr();  // each read reports its absent structured-fund list
    // Starts with the second text and alternates, so each read changes both tables.
    for (int i = 0; i < 300; ++i) collector()->readConfig(i % 2 ? first : second);
    testing::internal::GetCapturedStderr();
    // Must come before the joins, because the readers loop until they see it.
    stop = true;
    for (std::thread& t : readers) t.join();
    EXPECT_EQ(torn.load(), 0);
}
