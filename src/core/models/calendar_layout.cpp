/*
 * Turns a period and a date into the days to show and their title, and turns calendar entries into
 * positions on those days. visibleDays and periodTitle both start from weekStart, so a week and
 * its title agree. placeDay works in minutes within one day, which minutesOn cuts out of each
 * entry, while entriesByDay works in whole dates. Both refer to entries by index, so their results
 * hold only as long as the caller's list keeps its order.
 */
#include "models/calendar_layout.h"

#include <QLocale>

#include <algorithm>

namespace brisqa::agenda {

namespace {

// Built once on first use; the fixed locale keeps titles in Portuguese whatever the system
// language is.
const QLocale &ptBR()
{
    static const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    return locale;
}

// The minutes of [start, end) that fall on `day`, as minutes from its midnight; nullopt when
// the span does not meet the day.
std::optional<std::pair<int, int>> minutesOn(const CalendarEntry &e, QDate day)
{
    const QDateTime dayStart(day, QTime(0, 0), Qt::UTC);
    // Both offsets count from the day's midnight and may be negative or above 1440. A span from
    // 22:00 to 02:00 gives 1320 and 1560 on its first day, clipped to 1320–1440, and -120 and 120
    // on the next, clipped to 0–120.
    const qint64 from = dayStart.secsTo(e.start) / 60;
    // An end before the start is raised to the start, leaving an empty span rather than a negative
    // one.
    const qint64 to = std::max(dayStart.secsTo(e.end) / 60, from);
    // The first test drops a span that ends exactly at midnight (to is 0). The second brings back
    // an empty span at midnight itself, where from and to are both 0.
    const bool meets = (from < kMinutesPerDay && to > 0) || (from == to && from >= 0 && from < kMinutesPerDay);
    if (!meets)
        return std::nullopt;
    return std::pair<int, int>(int(std::clamp<qint64>(from, 0, kMinutesPerDay)), int(std::clamp<qint64>(to, 0, kMinutesPerDay)));
}

} // namespace

// Qt numbers Monday 1 to Sunday 7, so the remainder is the number of days since Sunday: Thursday
// 17 December 2026 goes back 4 days to the 13th.
QDate weekStart(QDate date)
{
    return date.addDays(-(date.dayOfWeek() % 7)); // Sunday is 7
}

QList<QDate> visibleDays(Period period, QDate date)
{
    QDate first = date;
    int count = 1;
    switch (period) {
    case Period::Day: break;
    case Period::Week:
        first = weekStart(date);
        count = 7;
        break;
    case Period::Month:
        // December 2026 begins on a Tuesday, so its grid runs from 29 November to 9 January. Five
        // weeks would not always do: a 31-day month that begins on a Saturday needs 6 + 31 = 37
        // cells.
        first = weekStart(QDate(date.year(), date.month(), 1));
        count = 7 * kMonthWeeks;
        break;
    }
    QList<QDate> days;
    days.reserve(count);
    for (int i = 0; i < count; ++i)
        days.append(first.addDays(i));
    return days;
}

QDate stepPeriod(Period period, QDate date, int steps)
{
    switch (period) {
    case Period::Day: return date.addDays(steps);
    case Period::Week: return date.addDays(7 * steps);
    // addMonths shortens the day to fit the month, so 31 January steps to the end of February, and
    // stepping back does not return to the 31st.
    case Period::Month: return date.addMonths(steps);
    }
    return date;
}

QString periodTitle(Period period, QDate date)
{
    switch (period) {
    case Period::Day: return ptBR().toString(date, QStringLiteral("dddd, d 'de' MMMM 'de' yyyy"));
    case Period::Week: {
        const QDate first = weekStart(date);
        const QDate last = first.addDays(6);
        const QString tail = ptBR().toString(last, QStringLiteral("d 'de' MMMM 'de' yyyy"));
        // A week within one month names it once. Otherwise the first day carries its own month,
        // and its year only when the week crosses New Year, as 27 December 2026 – 2 January 2027
        // does.
        if (first.month() == last.month())
            return QString::number(first.day()) + QStringLiteral(" – ") + tail;
        return ptBR().toString(first, first.year() == last.year() ? QStringLiteral("d 'de' MMMM")
                                                                  : QStringLiteral("d 'de' MMMM 'de' yyyy"))
            + QStringLiteral(" – ") + tail;
    }
    case Period::Month: return ptBR().toString(date, QStringLiteral("MMMM 'de' yyyy"));
    }
    return {};
}

bool isNonWorkingDay(QDate date)
{
    return date.dayOfWeek() >= Qt::Saturday;
}

// Clips and stretches the entries, sorts them, then sweeps down the day handing out lanes. With
// drawn spans 540–600, 555–585 and 585–630, the first takes lane 0, the second lane 1, and the
// third lane 1 again, since that lane is free at 585; all three get lanes = 2.
QList<PlacedEntry> placeDay(const QList<CalendarEntry> &entries, QDate day)
{
    QList<PlacedEntry> placed;
    for (int i = 0; i < entries.size(); ++i) {
        if (auto span = minutesOn(entries.at(i), day)) {
            PlacedEntry p;
            p.index = i;
            p.topMinute = span->first;
            // At least the shortest height, but never past the end of the day: an entry
            // starting at 23:50 is still drawn from 23:50.
            p.bottomMinute = std::min(std::max(span->second, span->first + kShortestEntryMinutes), kMinutesPerDay);
            placed.append(p);
        }
    }
    // The sweep relies on ascending tops. At equal tops the longer entry comes first and takes the
    // lower lane; full ties keep the order of the input.
    std::stable_sort(placed.begin(), placed.end(), [](const PlacedEntry &a, const PlacedEntry &b) {
        return a.topMinute != b.topMinute ? a.topMinute < b.topMinute : a.bottomMinute > b.bottomMinute;
    });
    // Groups of entries that overlap one another, each entry in the first lane free at its top.
    qsizetype groupStart = 0;
    // Below any possible top, so the first entry always opens a group.
    int groupEnd = -1;
    QList<int> laneEnds; // the bottom of the last entry of each lane in the current group
    // The lane count is known only once a group is complete, so it is written back then, before
    // laneEnds is cleared.
    auto closeGroup = [&](qsizetype end) {
        for (qsizetype k = groupStart; k < end; ++k)
            placed[k].lanes = int(laneEnds.size());
    };
    for (qsizetype i = 0; i < placed.size(); ++i) {
        PlacedEntry &p = placed[i];
        // An entry that starts exactly where the group ends does not overlap it and begins a new
        // one.
        if (p.topMinute >= groupEnd) {
            closeGroup(i);
            groupStart = i;
            laneEnds.clear();
        }
        int lane = 0;
        while (lane < laneEnds.size() && laneEnds.at(lane) > p.topMinute)
            ++lane;
        if (lane == laneEnds.size())
            laneEnds.append(p.bottomMinute);
        else
            laneEnds[lane] = p.bottomMinute;
        p.lane = lane;
        groupEnd = std::max(groupEnd, p.bottomMinute);
    }
    // No later entry closes the last group, so it is closed here.
    closeGroup(placed.size());
    return placed;
}

// The position in the result is the distance from the first day, so `days` must be consecutive and
// ascending, as visibleDays returns them.
QList<QList<int>> entriesByDay(const QList<CalendarEntry> &entries, const QList<QDate> &days)
{
    QList<QList<int>> out(days.size());
    if (days.isEmpty())
        return out;
    const QDate first = days.first();
    QList<int> order(entries.size());
    for (int i = 0; i < entries.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return entries.at(a).start < entries.at(b).start; });
    for (int i : order) {
        const CalendarEntry &e = entries.at(i);
        // An entry ending exactly at midnight does not reach the next day.
        const QDate lastDay = e.end > e.start ? e.end.addMSecs(-1).date() : e.start.date();
        // Days before the first shown one are skipped and the loop stops after the last. With days
        // from 13 December, an entry from the 17th at 22:00 to midnight ending the 18th lands in
        // lists 4 and 5.
        for (QDate d = std::max(e.start.date(), first); d <= lastDay; d = d.addDays(1)) {
            const qint64 k = first.daysTo(d);
            if (k >= days.size())
                break;
            out[k].append(i);
        }
    }
    return out;
}

QString overflowText(int entriesOnDay)
{
    // Five entries give "+2"; three or fewer give empty text.
    const int hidden = entriesOnDay - kEntriesPerMonthCell;
    return hidden > 0 ? QStringLiteral("+%1").arg(hidden) : QString();
}

} // namespace brisqa::agenda
