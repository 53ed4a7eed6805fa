// Numbers that convert but no rate, fee or limit can be: each key is refused with the
// bad-value line and the rest of the text is still read.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Dealcore/base/plugin/ConfigCollector.h"
#include "recstore/records/CCustomHGTExchangeRateLimit.h"
#include "recstore/records/CStkExchangeRateLimit.h"

using namespace zavodurez;

namespace {

// The text one refused value writes to standard error, newline included. It is compared as a
// whole, so a changed wording or an extra line fails a case.
const std::string kBadValueLine =
    "get bson value error, bad lexical cast: source type value could not be interpreted as target\n";

// Read after every section under test: seen only when the read went on to the end.
const std::string kLastSection = "[STRUCTEFUNDSET]\nstructefundCalcusevol=7:1,2\n";

// The collector is one shared object, so whatever an earlier case or test read is still in it.
ConfigCollector& collector() { return *ConfigCollector::instance(); }

// Feeds the text to the shared collector and returns what reached standard error meanwhile. gtest
// allows one open stderr capture at a time, so a read that throws must close its capture before
// the exception goes on to the caller's assertion.
std::string readCapturingErrors(const std::string& text) {
    testing::internal::CaptureStderr();
    try {
        collector().readConfig(text);
    } catch (...) {
        testing::internal::GetCapturedStderr();
        throw;
    }
    return testing::internal::GetCapturedStderr();
}

// Builds a fourteen-number Stock Connect value: the caller's first two, then 3 to 13, then the
// caller's last. hgtRates("1", "2", "14") gives 1,2,3 and so on up to 14.
std::string hgtRates(const std::string& first, const std::string& second, const std::string& last) {
    return first + "," + second + ",3,4,5,6,7,8,9,10,11,12,13," + last;
}

// Looks the record up anew on each call, so a probe reports the state after the latest read.
double stockRate(const char* market, const char* code) {
    return collector().getRateLimitPtr(market, code)->m_dCommissionRate;
}
double hgtRate(const char* market, const char* code) {
    return collector().getHGTExchangeRateLimitPtr(market, code)->m_dBothSidesRate;
}
double orderLimit(const char* market, const char* code) { return collector().getOrderLimit(market, code).first; }

// One row of the table. The probe under test shows whether the second value replaced the first;
// the later probe shows that the key behind it was still stored.
struct Case {
    const char* name;
    // The section: a good key, the same pair again with the value under test, then another good key.
    std::string section;
    // Number of bad-value lines the section must cause, 0 for usable values.
    int reports;
    std::function<double()> underTest;
    double expected;  // the first key's value when the second is refused
    std::function<double()> after;
    double afterExpected;
};

}  // namespace

// The good key is written SH-600000 and the value under test sh-600000. They are two keys in the
// text but one entry in the table, so an accepted value replaces the first and a refused one
// leaves it standing.
TEST(ConfigCollectorBadValues, RefusedKeysAreReportedAndTheRestIsRead) {
    // The first commission rate is 0.0003 and the stock lines with another bad field carry 0.0009,
    // so an answer of 0.0003 proves that the whole line was dropped and not just its bad field.
    const std::string stock = "[StkExchangeRateLimit]\nSH-600000=0.0003,5,1,1000,0,0.001,0\n";
    const std::string stockAfter = "SZ-000001=0.0005,5,1,1000,0,0.001,0\n";
    auto shRate = [] { return stockRate("SH", "600000"); };
    auto szRate = [] { return stockRate("SZ", "000001"); };
    const std::string hgt = "[HGTExchangeRateLimit]\nHGT-00700=" + hgtRates("1", "2", "14") + "\n";
    const std::string hgtAfter = "HGT-00005=" + hgtRates("0.5", "2", "14") + "\n";
    auto hgt700 = [] { return hgtRate("HGT", "00700"); };
    auto hgt5 = [] { return hgtRate("HGT", "00005"); };
    const std::string limits = "[StkExchangeOrderLimit]\nSH-600000=500,股\n";
    const std::string limitsAfter = "SZ-000001=700,股\n";
    auto shLimit = [] { return orderLimit("SH", "600000"); };
    auto szLimit = [] { return orderLimit("SZ", "000001"); };
    // Fees have no earlier good key to fall back on. A refused fee therefore answers 0.0, the same
    // as an accepted 0, and the number of reports tells the two apart.
    auto feeAb = [] { return collector().getSubFee("ab"); };
    auto feeCd = [] { return collector().getSubFee("cd"); };
    // A refused use limit leaves the code without an entry, which answers 1.0, while an accepted 0
    // answers 0.0.
    auto use880 = [] { return collector().getStandardBondUseLimit("888880"); };
    auto use881 = [] { return collector().getStandardBondUseLimit("888881"); };

    // The bad number moves through different places of the value lists, so a check on the first
    // number alone would not pass. 1e308 is a finite double and still refused, while 1e999 does
    // not fit a double. For order limits 0 is refused and 1 accepted, which fixes the lower bound.
    const Case cases[] = {
        // Zero rates, fees and a positive limit are usable values.
        {"zero rates", stock + "sh-600000=0,0,0,0,0,0,0\n" + stockAfter, 0, shRate, 0.0, szRate, 0.0005},
        {"commission rate NaN", stock + "sh-600000=nan,5,1,1000,0,0.001,0\n" + stockAfter, 1, shRate, 0.0003, szRate,
         0.0005},
        {"least commission infinite", stock + "sh-600000=0.0009,inf,1,1000,0,0.001,0\n" + stockAfter, 1, shRate, 0.0003,
         szRate, 0.0005},
        {"transfer fee negative", stock + "sh-600000=0.0009,5,-1,1000,0,0.001,0\n" + stockAfter, 1, shRate, 0.0003,
         szRate, 0.0005},
        {"fee block NaN", stock + "sh-600000=0.0009,5,1,nan,0,0.001,0\n" + stockAfter, 1, shRate, 0.0003, szRate,
         0.0005},
        {"buy stamp tax minus infinity", stock + "sh-600000=0.0009,5,1,1000,-inf,0.001,0\n" + stockAfter, 1, shRate,
         0.0003, szRate, 0.0005},
        {"commission rate 1e308", stock + "sh-600000=1e308,5,1,1000,0,0.001,0\n" + stockAfter, 1, shRate, 0.0003,
         szRate, 0.0005},
        {"Stock Connect rate 1e308", hgt + "hgt-00700=" + hgtRates("1e308", "2", "14") + "\n" + hgtAfter, 1, hgt700,
         1.0, hgt5, 0.5},
        {"fee 1e308", "[FUTURE_SUBSCRIBE_PRODUCTS]\nab=1e308\ncd=2\n", 1, feeAb, 0.0, feeCd, 2.0},
        {"sell stamp tax negative", stock + "sh-600000=0.0009,5,1,1000,0,-0.001,0\n" + stockAfter, 1, shRate, 0.0003,
         szRate, 0.0005},
        {"Stock Connect zero rates", hgt + "hgt-00700=" + hgtRates("0", "0", "0") + "\n" + hgtAfter, 0, hgt700, 0.0,
         hgt5, 0.5},
        {"Stock Connect first rate NaN", hgt + "hgt-00700=" + hgtRates("nan", "2", "14") + "\n" + hgtAfter, 1, hgt700,
         1.0, hgt5, 0.5},
        {"Stock Connect least commission negative", hgt + "hgt-00700=" + hgtRates("9", "-2", "14") + "\n" + hgtAfter, 1,
         hgt700, 1.0, hgt5, 0.5},
        {"Stock Connect last bound infinite", hgt + "hgt-00700=" + hgtRates("9", "2", "infinity") + "\n" + hgtAfter, 1,
         hgt700, 1.0, hgt5, 0.5},
        {"order limit 0", limits + "sh-600000=0,股\n" + limitsAfter, 1, shLimit, 500, szLimit, 700},
        {"order limit negative", limits + "sh-600000=-5,股\n" + limitsAfter, 1, shLimit, 500, szLimit, 700},
        {"order limit 1", limits + "sh-600000=1,股\n" + limitsAfter, 0, shLimit, 1, szLimit, 700},
        {"fee 0", "[FUTURE_SUBSCRIBE_PRODUCTS]\nab=0\ncd=2\n", 0, feeAb, 0.0, feeCd, 2.0},
        {"fee negative", "[FUTURE_SUBSCRIBE_PRODUCTS]\nab=-5\ncd=2\n", 1, feeAb, 0.0, feeCd, 2.0},
        {"fee NaN", "[FUTURE_SUBSCRIBE_PRODUCTS]\nab=nan\ncd=2\n", 1, feeAb, 0.0, feeCd, 2.0},
        {"fee beyond a double", "[FUTURE_SUBSCRIBE_PRODUCTS]\nab=1e999\ncd=2\n", 1, feeAb, 0.0, feeCd, 2.0},
        {"use limit 0: frees nothing", "[StandardBondUseLimit]\n888880=0\n888881=0.9\n", 0, use880, 0.0, use881, 0.9},
        {"use limit negative", "[StandardBondUseLimit]\n888880=-0.5\n888881=0.9\n", 1, use880, 1.0, use881, 0.9},
        {"use limit infinite", "[StandardBondUseLimit]\n888880=-inf\n888881=0.9\n", 1, use880, 1.0, use881, 0.9},
        {"use limit NaN", "[StandardBondUseLimit]\n888880=nan\n888881=0.9\n", 1, use880, 1.0, use881, 0.9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        readCapturingErrors("");  // forgets the last section's list
        // If the list of fund 7 survived from the previous case, the last check below could pass
        // although this read had stopped early.
        ASSERT_TRUE(collector().getStructefundCalcusevolType(7).empty());

        std::string expectedReports;
        // With 0 reports the expected text stays empty, so usable values must also be read in
        // silence.
        for (int i = 0; i < c.reports; ++i) expectedReports += kBadValueLine;
        EXPECT_EQ(readCapturingErrors(c.section + kLastSection), expectedReports);
        EXPECT_EQ(c.underTest(), c.expected);
        EXPECT_EQ(c.after(), c.afterExpected);
        // The list stands in the last section, behind the value under test.
        EXPECT_EQ(collector().getStructefundCalcusevolType(7), std::vector<int>({1, 2}));
    }
}

// A value that is no number at all still ends the read, as before.
TEST(ConfigCollectorBadValues, TextThatIsNoNumberStillEndsTheRead) {
    // The text that is no number stands first in the stock rates and last in the Stock Connect
    // rates, so a conversion at either end of a list can end the read.
    for (const char* section : {"[StkExchangeRateLimit]\nSH-STOCK=x,5,1,1000,0,0.001,0\n",
                                "[HGTExchangeRateLimit]\nHGT-STOCK=1,2,3,4,5,6,7,8,9,10,11,12,13,x\n",
                                "[StkExchangeOrderLimit]\nSH-STOCK=abc,股\n"}) {
        SCOPED_TRACE(section);
        readCapturingErrors("");
        // This relies on the helper passing the exception on. The list of fund 7 stays empty
        // afterwards because its section comes after the bad one.
        EXPECT_ANY_THROW(readCapturingErrors(section + kLastSection));
        EXPECT_TRUE(collector().getStructefundCalcusevolType(7).empty());
    }
}
