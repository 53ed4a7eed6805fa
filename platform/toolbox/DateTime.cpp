#include "toolbox/DateTime.h"

#include <cctype>
#include <cstdio>
#include <stdexcept>

#include "toolbox/Clock.h"

namespace utils {

namespace {

int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days since 1970-01-01 of a Gregorian date; month may lie outside 1..12.
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
    y += floorDiv(m - 1, 12);
    m = m - 1 - floorDiv(m - 1, 12) * 12 + 1;
    y -= m <= 2;
    const int64_t era = floorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

struct Civil {
    int64_t y;
    int m, d;
};

Civil civilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = floorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return Civil{yoe + era * 400 + (m <= 2), m, d};
}

struct Local {
    int64_t y;
    int m, d, secOfDay;
};

Local toLocal(int64_t sec) {
    int64_t local = sec + kExchangeZoneSeconds;
    int64_t days = floorDiv(local, kSecondsPerDay);
    Civil c = civilFromDays(days);
    return Local{c.y, c.m, c.d, static_cast<int>(local - days * kSecondsPerDay)};
}

int dateOf(const Local& l) { return static_cast<int>(l.y * 10000 + l.m * 100 + l.d); }
int timeOf(const Local& l) {
    return l.secOfDay / 3600 * 10000 + l.secOfDay / 60 % 60 * 100 + l.secOfDay % 60;
}

bool isLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int daysInMonth(int64_t y, int m) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

[[noreturn]] void badTime(const std::string& text) {
    throw std::invalid_argument("not a date time: \"" + text + "\"");
}

int digitsValue(const std::string& text, size_t from, size_t len, const std::string& whole) {
    int v = 0;
    for (size_t i = from; i < from + len; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) badTime(whole);
        v = v * 10 + (text[i] - '0');
    }
    return v;
}

}  // namespace

int64_t d8_datetimeToSecond(int date, int time) {
    int64_t days = daysFromCivil(date / 10000, date / 100 % 100, date % 100);
    int64_t tod = int64_t(time / 10000) * 3600 + (time / 100 % 100) * 60 + time % 100;
    return days * kSecondsPerDay + tod - kExchangeZoneSeconds;
}

void d8_secondToDateTime(int64_t sec, int& date, int& time) {
    Local l = toLocal(sec);
    date = dateOf(l);
    time = timeOf(l);
}

int d8_secondToDateTime(int64_t sec) { return dateOf(toLocal(sec)); }
int d8_secondToDate(int64_t sec) { return dateOf(toLocal(sec)); }
int d8_secondToTime(int64_t sec) { return timeOf(toLocal(sec)); }
int d8_getSecondFromZero(int64_t sec) { return toLocal(sec).secOfDay; }
int d8_getSecondFromZero() { return d8_getSecondFromZero(currentSeconds()); }

int secondsToDate(int64_t sec) { return d8_secondToDate(sec); }

int64_t secondsToTime(int64_t sec) {
    Local l = toLocal(sec);
    return int64_t(dateOf(l)) * 1000000 + timeOf(l);
}

int millisecondsToDate(int64_t ms) { return d8_secondToDate(floorDiv(ms, 1000)); }

int64_t millisecondsToTime(int64_t ms) {
    Local l = toLocal(floorDiv(ms, 1000));
    if (l.y < 1 || l.y > 9999) throw std::out_of_range("milliseconds out of the four-digit years");
    return int64_t(dateOf(l)) * 1000000 + timeOf(l);
}

int64_t timeToMilliseconds(int date, int time) { return d8_datetimeToSecond(date, time) * 1000; }

int64_t timeToSeconds(const std::string& text) {
    if (text.size() < 8) badTime(text);
    const int y = digitsValue(text, 0, 4, text);
    const int m = digitsValue(text, 4, 2, text);
    const int d = digitsValue(text, 6, 2, text);
    int hh = 0, mi = 0, ss = 0;
    const size_t rest = text.size() - 8;
    if (rest == 8 && text[10] == ':' && text[13] == ':') {
        hh = digitsValue(text, 8, 2, text);
        mi = digitsValue(text, 11, 2, text);
        ss = digitsValue(text, 14, 2, text);
    } else if (rest <= 6) {
        int hms = rest ? digitsValue(text, 8, rest, text) : 0;
        hh = hms / 10000;
        mi = hms / 100 % 100;
        ss = hms % 100;
    } else {
        badTime(text);
    }
    if (m < 1 || m > 12 || d < 1 || d > daysInMonth(y, m) || hh > 23 || mi > 59 || ss > 59) badTime(text);
    return d8_datetimeToSecond(y * 10000 + m * 100 + d, hh * 10000 + mi * 100 + ss);
}

std::string getStrTimeByTime(int64_t time) {
    char buf[48];
    const int hms = static_cast<int>(((time % 1000000) + 1000000) % 1000000);
    if (time >= 0 && time < 1000000) {
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", hms / 10000, hms / 100 % 100, hms % 100);
    } else {
        const long long date = static_cast<long long>(time / 1000000);
        std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lld %02d:%02d:%02d", date / 10000, date / 100 % 100,
                      date % 100, hms / 10000, hms / 100 % 100, hms % 100);
    }
    return buf;
}

}  // namespace utils
