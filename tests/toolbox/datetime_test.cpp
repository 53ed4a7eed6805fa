/*
 * Checks the conversions between epoch seconds or milliseconds and dates and times written as
 * decimal digits, such as 20240229 and 235959, all in a fixed UTC+8 zone. One table is run through
 * every conversion in both directions, once in the machine's own zone and once in another. The
 * remaining tests cover odd components, text forms and the settable clock, whose test time is
 * shared by the whole process and so has to be cleared after use.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <stdexcept>

#include "toolbox/Clock.h"
#include "toolbox/DateTime.h"

namespace {

struct DateTimeCase {
    int date;
    int time;
    int64_t seconds;  // from an independent calendar, zone UTC+8
};

// Midnight, the last second of a day, the night-session start, leap days, 2038 and beyond.
const DateTimeCase kCases[] = {
    {19700101, 80000, 0},
    {19691231, 235959, -28801},
    {20000229, 120000, 951796800},
    {20240229, 0, 1709136000},
    {20240229, 235959, 1709222399},
    {20240301, 0, 1709222400},
    {20231231, 180000, 1704016800},
    {20380119, 111408, 2147483648LL},
    {21000301, 93000, 4107547800LL},
    {99991231, 235959, 253402271999LL},
};

void expectTable() {
    for (const DateTimeCase& c : kCases) {
        SCOPED_TRACE(c.date * 1000000LL + c.time);
        EXPECT_EQ(utils::d8_datetimeToSecond(c.date, c.time), c.seconds);
        // Start at -1 so that an output left unwritten shows up as a mismatch.
        int date = -1, time = -1;
        utils::d8_secondToDateTime(c.seconds, date, time);
        EXPECT_EQ(date, c.date);
        EXPECT_EQ(time, c.time);
        EXPECT_EQ(utils::d8_secondToDateTime(c.seconds), c.date);
        EXPECT_EQ(utils::d8_secondToDate(c.seconds), c.date);
        EXPECT_EQ(utils::secondsToDate(c.seconds), c.date);
        EXPECT_EQ(utils::d8_secondToTime(c.seconds), c.time);
        // Takes the digits apart: 93000 gives 9 hours, 30 minutes and 0 seconds, so 32400 + 1800 =
        // 34200.
        EXPECT_EQ(utils::d8_getSecondFromZero(c.seconds), c.time / 10000 * 3600 + c.time / 100 % 100 * 60 + c.time % 100);
        // Date and time become one number, 20240229 and 235959 giving 20240229235959; the LL
        // factor keeps the product from overflowing int.
        const int64_t full = c.date * 1000000LL + c.time;
        EXPECT_EQ(utils::secondsToTime(c.seconds), full);
        // The extra 999 ms must stay within the same second. For -28801 that is -28800001 ms,
        // which division truncating toward zero would wrongly turn into -28800.
        EXPECT_EQ(utils::millisecondsToTime(c.seconds * 1000 + 999), full);
        EXPECT_EQ(utils::millisecondsToDate(c.seconds * 1000 + 999), c.date);
        EXPECT_EQ(utils::timeToMilliseconds(c.date, c.time), c.seconds * 1000);
        char text[32];
        // Padding matters for early times: 80000 has to become 080000, and 0 has to become 000000.
        std::snprintf(text, sizeof text, "%08d%06d", c.date, c.time);
        EXPECT_EQ(utils::timeToSeconds(text), c.seconds);
    }
}

TEST(DateTime, ConversionTableInExchangeZone) { expectTable(); }

TEST(DateTime, MachineZoneDoesNotChangeResults) {
    const char* old = std::getenv("TZ");
    // Copied, because the text getenv points to may change once setenv runs.
    std::string saved = old ? old : "";
    setenv("TZ", "America/New_York", 1);
    // Makes the C library read the changed TZ; without it the second run could still use the old
    // zone.
    tzset();
    expectTable();
    // A variable that was absent is removed again, since an empty TZ is not the same as none.
    if (old) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
    tzset();
}

TEST(DateTime, MillisecondsBeforeEpochRoundDown) {
    // One millisecond before 1970-01-01 08:00:00 local is still the previous second.
    EXPECT_EQ(utils::millisecondsToTime(-1), 19700101075959LL);
}

TEST(DateTime, OutOfRangeComponentsCarryOver) {
    // Month 13 of 2024 is January 2025, and day 0 of March is the last day of February.
    EXPECT_EQ(utils::d8_datetimeToSecond(20241301, 0), utils::d8_datetimeToSecond(20250101, 0));
    EXPECT_EQ(utils::d8_datetimeToSecond(20240300, 0), utils::d8_datetimeToSecond(20240229, 0));
    EXPECT_LT(utils::d8_datetimeToSecond(0, 0), 0);
    // The year 10000 can still be turned into seconds, but turning it back into a date number
    // throws.
    EXPECT_THROW(utils::millisecondsToTime(utils::d8_datetimeToSecond(100000101, 0) * 1000), std::out_of_range);
}

TEST(DateTime, TimeToSecondsTextForms) {
    // The time in the accepted forms is 09:30:00, which is 34200 seconds after this midnight; a
    // date alone means midnight itself.
    const int64_t day = utils::d8_datetimeToSecond(20240102, 0);
    struct Case {
        const char* text;
        int64_t seconds;
    } ok[] = {{"20240102", day},
              {"20240102000000", day},
              {"20240102093000", day + 34200},
              {"2024010293000", day + 34200},
              {"2024010209:30:00", day + 34200}};
    for (const Case& c : ok) EXPECT_EQ(utils::timeToSeconds(c.text), c.seconds) << c.text;

    // Text is held to a stricter rule than numbers: 20241301 throws here, though
    // d8_datetimeToSecond carries it over.
    const char* bad[] = {"", "2024", "2024O102", "abcdefgh", "20241301", "20230229", "20240102246000",
                         "20240102 093000", "2024010209-30-00", "202401020930001"};
    for (const char* text : bad) EXPECT_THROW(utils::timeToSeconds(text), std::invalid_argument) << text;
}

TEST(DateTime, TimeTexts) {
    EXPECT_EQ(utils::getStrTimeByTime(93005), "09:30:05");
    EXPECT_EQ(utils::getStrTimeByTime(0), "00:00:00");
    // A number long enough to hold a date is printed with it; shorter ones are a time of day only.
    EXPECT_EQ(utils::getStrTimeByTime(20240229235959LL), "2024-02-29 23:59:59");
}

TEST(Clock, TestTimeDrivesEveryNow) {
    // Half a second after 23:59:59 on 29 February 2024, so the 500 ms step below lands exactly on
    // midnight of 1 March.
    utils::setTestTime(1709222399000LL + 500);
    EXPECT_TRUE(utils::testTimeSet());
    EXPECT_EQ(utils::currentSeconds(), 1709222399);
    EXPECT_EQ(utils::currentMilliseconds(), 1709222399500LL);
    EXPECT_DOUBLE_EQ(utils::clock(), 1709222399.5);
    EXPECT_EQ(utils::d8_getSecondFromZero(), 86399);
    double before = utils::clockMSec();
    utils::advanceTestTime(500);
    EXPECT_DOUBLE_EQ(utils::clockMSec() - before, 500.0);
    EXPECT_EQ(utils::secondsToDate(utils::currentSeconds()), 20240301);
    // Later tests in the same process would otherwise go on seeing the frozen time.
    utils::clearTestTime();
    EXPECT_FALSE(utils::testTimeSet());
    utils::advanceTestTime(1000);  // no test time: no effect
    EXPECT_FALSE(utils::testTimeSet());
    EXPECT_GT(utils::currentSeconds(), 1709222399);
    double a = utils::clockMSec();
    utils::sleep(0.005);
    EXPECT_GE(utils::clockMSec(), a);
}

}  // namespace
