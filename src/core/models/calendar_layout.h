#pragma once

#include "models/appointment_entries.h"

#include <QDate>
#include <QList>
#include <QString>

// Where the calendar puts its entries: the days a period shows, the stepping between periods,
// and the placement of timed entries in a day column (overlapping ones side by side). Pure
// computation, so the views only paint what it says.
namespace brisqa::agenda {

enum class Period { Day, Week, Month };

constexpr int kMinutesPerDay = 24 * 60;
constexpr int kShortestEntryMinutes = 30; // an entry is drawn at least this long
constexpr int kMonthWeeks = 6;
constexpr int kEntriesPerMonthCell = 3;

// The first day of the week that holds `date` (weeks start on Sunday, as in pt_BR).
QDate weekStart(QDate date);
// The days a period shows around `date`: one, seven, or the 42 of the six weeks that start
// with the week of the month's first day.
QList<QDate> visibleDays(Period period, QDate date);
// The date one period before (steps < 0) or after.
QDate stepPeriod(Period period, QDate date, int steps);
// The period's title in pt_BR ("quinta-feira, 17 de dezembro de 2026", "13 – 19 de dezembro
// de 2026", "dezembro de 2026").
QString periodTitle(Period period, QDate date);
bool isNonWorkingDay(QDate date); // Saturday and Sunday

// One entry placed in a day column: its drawn minutes within the day (clipped to the day,
// at least kShortestEntryMinutes tall unless the day ends first) and its lane among the entries it overlaps.
struct PlacedEntry {
    int index = 0;       // into the entry list
    int topMinute = 0;
    int bottomMinute = 0;
    int lane = 0;
    int lanes = 1;       // lanes of its group of overlapping entries
    friend bool operator==(const PlacedEntry &, const PlacedEntry &) = default;
};
// The entries of `day` (those whose span meets it), placed. Overlap is judged on the drawn
// spans, so two entries whose drawn boxes would cover each other are set side by side.
QList<PlacedEntry> placeDay(const QList<CalendarEntry> &entries, QDate day);

// The indices of the entries meeting each of `days` (ordered by start), in one pass over the
// entries.
QList<QList<int>> entriesByDay(const QList<CalendarEntry> &entries, const QList<QDate> &days);

// The month cell's summary of the entries beyond the drawn ones ("" when none is hidden).
QString overflowText(int entriesOnDay);

} // namespace brisqa::agenda
