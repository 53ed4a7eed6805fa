#pragma once
// Dates and times of the exchanges' zone: UTC+8, no daylight saving, whatever the machine's
// TZ. Seconds are 64-bit counts since 1970-01-01 00:00:00 UTC; dates are YYYYMMDD integers,
// times of day HHMMSS integers, date-times yyyymmddhhmmss 64-bit integers. The calendar is
// the proleptic Gregorian one. Pure functions, callable from any thread.
//
// Components out of range are not rejected by the integer forms: they carry over the way
// plain arithmetic does (month 13 is January of the next year, day 0 the last day of the
// month before), so date 0 gives a time far in the past rather than an error.
#include <cstdint>
#include <string>

namespace utils {

// Offset of the exchanges' zone from UTC.
constexpr int64_t kExchangeZoneSeconds = 8 * 3600;
constexpr int64_t kSecondsPerDay = 86400;

// Seconds of (date, time) in the exchanges' zone; (date, 0) is that day's midnight.
int64_t d8_datetimeToSecond(int date, int time);
// Date and time of day of `sec`; the overload returns only the date.
void d8_secondToDateTime(int64_t sec, int& date, int& time);
int d8_secondToDateTime(int64_t sec);
int d8_secondToDate(int64_t sec);
int d8_secondToTime(int64_t sec);
// Seconds since the local midnight of `sec` (0 .. 86399); the overload reads the clock.
int d8_getSecondFromZero(int64_t sec);
int d8_getSecondFromZero();

int secondsToDate(int64_t sec);
int64_t secondsToTime(int64_t sec);
int millisecondsToDate(int64_t ms);
// yyyymmddhhmmss of `ms`; throws std::out_of_range when the year is outside 1..9999.
int64_t millisecondsToTime(int64_t ms);
int64_t timeToMilliseconds(int date, int time);

// Seconds of "YYYYMMDD" followed by nothing, by HHMMSS (one to six digits) or by
// "HH:MM:SS". Throws std::invalid_argument for any other text and for a month, day, hour,
// minute or second out of range.
int64_t timeToSeconds(const std::string& text);

// HHMMSS (below 1000000) -> "HH:MM:SS"; yyyymmddhhmmss -> "YYYY-MM-DD HH:MM:SS".
std::string getStrTimeByTime(int64_t time);

}  // namespace utils
