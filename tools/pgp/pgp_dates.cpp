// Reading gpg's time fields and writing PGP 2.6 dates.
#include "pgp_dates.h"
#include "pgp_text.h"

#include <climits>
#include <cstdio>
#include <ctime>

namespace morvel::pgp {

namespace {

bool allDigits(const std::string &s)
{
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return !s.empty();
}

bool leapYear(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leapYear(y) ? 29 : days[m - 1];
}

// yyyyMMdd, checked against the calendar.
Day dayOfDigits(const std::string &s)
{
    if (s.size() != 8 || !allDigits(s))
        return {};
    const int y = std::stoi(s.substr(0, 4)), m = std::stoi(s.substr(4, 2)), d = std::stoi(s.substr(6, 2));
    if (y == 0 || m < 1 || m > 12 || d < 1 || d > daysInMonth(y, m))
        return {};
    return {y, m, d};
}

// Seconds since 1970 as a UTC broken-down time; false when out of range
// (beyond milliseconds in 64 bits).
bool utcTime(long long seconds, std::tm &tm)
{
    if (seconds > LLONG_MAX / 1000 || seconds < LLONG_MIN / 1000)
        return false;
    const std::time_t t = static_cast<std::time_t>(seconds);
    return gmtime_r(&t, &tm) != nullptr;
}

// The calendar has no year 0: the year before 1 is -1.
Day dayOfTm(const std::tm &tm)
{
    const long long year = tm.tm_year + 1900LL;
    return {int(year <= 0 ? year - 1 : year), tm.tm_mon + 1, tm.tm_mday};
}

// The written form is a local time; one that the clock skipped (the hour
// lost to summer time) names no time at all.
bool localTimeExists(const std::string &stamp)
{
    std::tm tm{};
    tm.tm_year = std::stoi(stamp.substr(0, 4)) - 1900;
    tm.tm_mon = std::stoi(stamp.substr(4, 2)) - 1;
    tm.tm_mday = std::stoi(stamp.substr(6, 2));
    tm.tm_hour = std::stoi(stamp.substr(9, 2));
    tm.tm_min = std::stoi(stamp.substr(11, 2));
    tm.tm_sec = std::stoi(stamp.substr(13, 2));
    tm.tm_isdst = -1;
    const std::tm asked = tm;
    const std::time_t t = std::mktime(&tm);
    std::tm back{};
    return localtime_r(&t, &back) && back.tm_year == asked.tm_year && back.tm_mon == asked.tm_mon
           && back.tm_mday == asked.tm_mday && back.tm_hour == asked.tm_hour && back.tm_min == asked.tm_min;
}

} // namespace

Day dayOfTimeField(const std::string &field)
{
    if (field.find('T') != std::string::npos)
        return dayOfDigits(field.substr(0, 8));
    std::tm tm{};
    if (!utcTime(toInteger(field).value_or(0), tm))
        return {};
    return dayOfTm(tm);
}

std::string dayText(const Day &d)
{
    if (!d.valid())
        return {};
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, d.year < 0 ? "-%04d/%02d/%02d" : "%04d/%02d/%02d",
                  d.year < 0 ? -d.year : d.year, d.month, d.day);
    return buffer;
}

std::string signatureTimeText(const std::string &stamp)
{
    Day d;
    int hour = 0, minute = 0;
    if (stamp.find('T') != std::string::npos) {
        // yyyyMMddTHHmmss, all of it and nothing else.
        if (stamp.size() == 15 && stamp[8] == 'T' && allDigits(stamp.substr(9))) {
            d = dayOfDigits(stamp.substr(0, 8));
            hour = std::stoi(stamp.substr(9, 2));
            minute = std::stoi(stamp.substr(11, 2));
            if (hour > 23 || minute > 59 || std::stoi(stamp.substr(13, 2)) > 59 || !localTimeExists(stamp))
                d = {};
        }
    } else if (std::tm tm{}; utcTime(toInteger(stamp).value_or(0), tm)) {
        d = dayOfTm(tm);
        hour = tm.tm_hour;
        minute = tm.tm_min;
    }
    if (!d.valid())
        return " GMT";
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, " %02d:%02d GMT", hour, minute);
    return dayText(d) + buffer;
}

} // namespace morvel::pgp
