/*
 * Turns instants, held as milliseconds since the epoch, into time texts and reads such texts back.
 * nowMs adds a process-wide shift to the system clock; both stamps go through format, and localDay
 * is the front of a local stamp. parseDateTime walks the text once from left to right, gets UTC
 * seconds through daysFromCivil and subtracts the zone's offset. The shift touches nowMs alone, so
 * formatting and parsing a given value do not depend on it.
 */
#include "clock.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace brisqa::sandbox {

namespace {

std::string format(std::int64_t ms, bool utc)
{
    // Rounds down for negative values too, so millis stays within 0 to 999: -1 gives second -1 and
    // 999 milliseconds, where plain division would give second 0 and -1.
    std::time_t seconds = static_cast<std::time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
    int millis = static_cast<int>(ms - static_cast<std::int64_t>(seconds) * 1000);
    std::tm parts{};
    if (utc)
        gmtime_r(&seconds, &parts);
    else
        localtime_r(&seconds, &parts);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, millis);
    std::string text = buffer;
    if (utc)
        return text + "Z";
    long offset = parts.tm_gmtoff / 60;
    char zone[8];
    // The sign is written apart from the hours because an offset such as -30 minutes has 0 hours
    // and would lose it; -180 becomes -03:00.
    std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", offset < 0 ? '-' : '+', std::labs(offset) / 60,
                  std::labs(offset) % 60);
    return text + zone;
}

// The length is tested before any character is read. On failure out may hold a partial number, so
// callers must drop it.
bool digitsAt(const std::string &s, std::size_t pos, std::size_t count, int &out)
{
    if (pos + count > s.size())
        return false;
    out = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t daysFromCivil(int y, unsigned m, unsigned d)
{
    // January and February count as months 10 and 11 of the previous year, which puts the leap day
    // last. 1970-01-01 becomes year 1969 with yoe 369, doy 306 and doe 135080; 4 eras of 146097
    // days plus that, minus 719468, is 0.
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return static_cast<std::int64_t>(era) * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

bool validDate(int y, int m, int d)
{
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be checked before it indexes lengths.
    if (y < 1900 || y > 2200 || m < 1 || m > 12 || d < 1)
        return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= lengths[m - 1] + (m == 2 && leap ? 1 : 0);
}

} // namespace

namespace {
std::atomic<std::int64_t> g_shiftMs{0};
}

std::int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() + g_shiftMs.load();
}

// Shifts add up; a negative value takes one back.
void shiftClockMs(std::int64_t ms) { g_shiftMs += ms; }

std::string localStamp(std::int64_t ms) { return format(ms, false); }
std::string utcStamp(std::int64_t ms) { return format(ms, true); }
std::string localDay(std::int64_t ms) { return format(ms, false).substr(0, 10); }

std::optional<std::int64_t> parseDateTime(const std::string &text, int offsetMinutesWithoutZone)
{
    int y, mo, d, h = 0, mi = 0, s = 0;
    // The size test has to come before text[4] and text[7] are read, and validDate before any day
    // arithmetic.
    if (!digitsAt(text, 0, 4, y) || text.size() < 10 || text[4] != '-' || !digitsAt(text, 5, 2, mo)
        || text[7] != '-' || !digitsAt(text, 8, 2, d) || !validDate(y, mo, d))
        return std::nullopt;
    std::size_t pos = 10;
    double fraction = 0;
    if (pos < text.size() && (text[pos] == 'T' || text[pos] == ' ')) {
        if (!digitsAt(text, pos + 1, 2, h) || text.size() < pos + 6 || text[pos + 3] != ':'
            || !digitsAt(text, pos + 4, 2, mi))
            return std::nullopt;
        pos += 6;
        if (pos < text.size() && text[pos] == ':') {
            if (!digitsAt(text, pos + 1, 2, s))
                return std::nullopt;
            pos += 3;
            if (pos < text.size() && text[pos] == '.') {
                std::size_t start = ++pos;
                double scale = 0.1;
                while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
                    fraction += (text[pos] - '0') * scale;
                    scale /= 10;
                    ++pos;
                }
                if (pos == start)
                    return std::nullopt;
            }
        }
        if (h > 23 || mi > 59 || s > 59)
            return std::nullopt;
    }
    int offset = offsetMinutesWithoutZone;
    if (pos < text.size()) {
        if (text[pos] == 'Z' && pos + 1 == text.size()) {
            offset = 0;
        } else if ((text[pos] == '+' || text[pos] == '-') && text.size() == pos + 6 && text[pos + 3] == ':') {
            int oh, om;
            if (!digitsAt(text, pos + 1, 2, oh) || !digitsAt(text, pos + 4, 2, om))
                return std::nullopt;
            offset = (oh * 60 + om) * (text[pos] == '-' ? -1 : 1);
        } else {
            return std::nullopt;
        }
    }
    // The offset is how far local time is ahead of UTC, so it is subtracted: 12:30:15 at -03:00
    // has offset -180 and gives 15:30:15 UTC.
    std::int64_t seconds = daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400
                           + h * 3600 + mi * 60 + s - static_cast<std::int64_t>(offset) * 60;
    // Rounding can carry into the next second: .9996 adds 1000 milliseconds.
    return seconds * 1000 + static_cast<std::int64_t>(std::llround(fraction * 1000));
}

std::optional<std::string> dayOf(const std::string &text)
{
    const auto ms = parseDateTime(text, 0);
    if (!ms)
        return std::nullopt;
    // A text with a zone names an instant: its day is the local day of that instant.
    const bool zoned = text.back() == 'Z' || (text.size() > 16 && (text[text.size() - 6] == '+' || text[text.size() - 6] == '-'));
    // On a machine at -03:00, 2024-05-01T01:00Z belongs to 2024-04-30.
    return zoned ? localDay(*ms) : text.substr(0, 10);
}

} // namespace brisqa::sandbox
