// The appointment book without a window: which appointments become entries and in which colour,
// the display zone, the form's times and checks, and where the calendar places entries.
#include "models/appointment_entries.h"
#include "models/calendar_layout.h"

#include <QTest>

using namespace brisqa;
using namespace brisqa::agenda;

namespace {

// The clock handed to entryOf and buildEntries, so that lateness does not depend on when the tests
// run. 16:00 UTC is 13:00 on the wall clock the calendar shows.
const QDateTime kNow(QDate(2026, 12, 15), QTime(16, 0), Qt::UTC);

AppoitmentModel appointment(qint64 id, const QString &status, const QString &start, const QString &end,
                            std::optional<qint64> professional = 3, const QString &customer = QStringLiteral("Carla"))
{
    AppoitmentModel a;
    a.id = id;
    a.status = status;
    a.startedAt = start;
    a.endedAt = end;
    a.professionalId = professional;
    // A null QString leaves customerName unset, which is how avatarsAndNames gets an appointment
    // without a customer. An empty but non-null string would still be stored.
    if (!customer.isNull())
        a.customerName = customer;
    return a;
}

// Each member covers another case: Ana has a picture, Bia has the right role but an empty address,
// and the operator has a picture but a role that filterProfessionals leaves out.
QList<Professional> team()
{
    Professional ana{3, QStringLiteral("Ana"), QStringLiteral("PROFESSIONAL"), QStringLiteral("http://img.test/ana.png")};
    Professional bia{4, QStringLiteral("Bia"), QStringLiteral("PROFESSIONAL"), QStringLiteral("")};
    Professional op{9, QStringLiteral("Operadora"), QStringLiteral("OPERATOR"), QStringLiteral("http://img.test/op.png")};
    return {ana, bia, op};
}

// A wall-clock entry of `day` from hh:mm for `minutes`.
CalendarEntry at(QDate day, int hour, int minute, int minutes)
{
    CalendarEntry e;
    e.start = QDateTime(day, QTime(hour, minute), Qt::UTC);
    // Adding seconds carries the date along: 23:45 for 30 minutes ends at 00:15 on the next day,
    // which entriesAcrossMidnight relies on.
    e.end = e.start.addSecs(minutes * 60);
    return e;
}

} // namespace

// The slots share no changing state and can run in any order. QtTest feeds a slot from the
// function of the same name ending in _data, whose cells must follow the order and types of its
// columns, since QFETCH checks the type.
class TestAgendaLayout : public QObject
{
    Q_OBJECT
private slots:
    // Rows lie on both sides of kNow: 15:59:59.999 is late and 16:00:00.000 is not, so a start
    // must be strictly before now to count as late.
    void statusColourAtTheMinute_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("look");
        QTest::newRow("scheduled one minute ago is late") << "SCHEDULED" << "2026-12-15T15:59:00.000Z" << true << int(Look::Late);
        QTest::newRow("scheduled one ms ago is late") << "SCHEDULED" << "2026-12-15T15:59:59.999Z" << true << int(Look::Late);
        QTest::newRow("scheduled exactly now is blue") << "SCHEDULED" << "2026-12-15T16:00:00.000Z" << true << int(Look::Scheduled);
        // 13:00 at -03:00 is 16:00 UTC, equal to kNow; comparing the texts or the clock digits
        // would wrongly make this late.
        QTest::newRow("same instant with an offset") << "SCHEDULED" << "2026-12-15T13:00:00-03:00" << true << int(Look::Scheduled);
        QTest::newRow("scheduled later is blue") << "SCHEDULED" << "2026-12-15T16:01:00.000Z" << true << int(Look::Scheduled);
        QTest::newRow("confirmed in the past stays green") << "CONFIRMED" << "2026-12-01T10:00:00.000Z" << true << int(Look::Confirmed);
        QTest::newRow("cancelled is never drawn") << "CANCELED" << "2026-12-20T10:00:00.000Z" << false << 0;
        QTest::newRow("another status is blue") << "PENDING" << "2026-12-01T10:00:00.000Z" << true << int(Look::Other);
    }
    void statusColourAtTheMinute()
    {
        QFETCH(QString, status);
        QFETCH(QString, start);
        QFETCH(bool, shown);
        QFETCH(int, look);
        const auto entry = entryOf(appointment(1, status, start, QStringLiteral("2026-12-31T23:00:00.000Z")), team(), std::nullopt, kNow);
        QCOMPARE(entry.has_value(), shown);
        if (!shown)
            return;
        QCOMPARE(int(entry->look), look);
        const quint32 red = 0xFFD32F2F, blue = 0xFF1976D2, green = 0xFF2E7D32;
        QCOMPARE(entry->colour, look == int(Look::Late) ? red : look == int(Look::Confirmed) ? green : blue);
    }

    void legendWords()
    {
        QCOMPARE(legendWordOf(Look::Late), QStringLiteral("ATRASADO"));
        QCOMPARE(legendWordOf(Look::Scheduled), QStringLiteral("AGENDADO"));
        QCOMPARE(legendWordOf(Look::Confirmed), QStringLiteral("CONFIRMADO"));
        QCOMPARE(badgeWordOf(Look::Other), QStringLiteral("AGENDADO"));
    }

    void utcIsShownThreeHoursEarlier()
    {
        // Whatever the workstation's zone: 17:30 UTC is drawn from 14:30 and says so.
        const auto e = entryOf(appointment(7, QStringLiteral("CONFIRMED"), QStringLiteral("2026-12-15T17:30:00.000Z"),
                                           QStringLiteral("2026-12-15T18:15:00.000Z")),
                               team(), std::nullopt, kNow);
        QVERIFY(e);
        QCOMPARE(e->id, QStringLiteral("7"));
        // The shifted time is still labelled Qt::UTC: it is a wall clock, three hours behind the
        // real instant. Comparing it with a true UTC time such as kNow would be off by those
        // hours.
        QCOMPARE(e->start, QDateTime(QDate(2026, 12, 15), QTime(14, 30), Qt::UTC));
        QCOMPARE(e->end, QDateTime(QDate(2026, 12, 15), QTime(15, 15), Qt::UTC));
        // The subject packs avatar address, time and customer into one string; caption() gives the
        // same text without the address.
        QCOMPARE(e->subject, QStringLiteral("http://img.test/ana.png 14:30 - Carla"));
        QCOMPARE(e->caption(), QStringLiteral("14:30 - Carla"));
        // Early in the UTC day the wall clock is still on the day before.
        const auto early = entryOf(appointment(8, QStringLiteral("CONFIRMED"), QStringLiteral("2026-12-16T01:00:00.000Z"),
                                               QStringLiteral("2026-12-16T02:00:00.000Z")),
                                   team(), std::nullopt, kNow);
        // 01:00 less three hours is 22:00 on the 15th, so the entry belongs to another calendar
        // day than its UTC date.
        QCOMPARE(early->start, QDateTime(QDate(2026, 12, 15), QTime(22, 0), Qt::UTC));
    }

    void avatarsAndNames()
    {
        const QList<Professional> list = filterProfessionals(team());
        // Bia has an empty address; 12 has no user; no professional matches "Indiferente".
        for (std::optional<qint64> who : {std::optional<qint64>(4), std::optional<qint64>(12), std::optional<qint64>()}) {
            const auto e = entryOf(appointment(1, QStringLiteral("CONFIRMED"), QStringLiteral("2026-12-15T17:30:00Z"),
                                               QStringLiteral("2026-12-15T18:00:00Z"), who, QString()),
                                   list, std::nullopt, kNow);
            QVERIFY(e);
            QVERIFY(!e->hasAvatarAddress());
            QVERIFY(!e->avatar().startsWith(QLatin1String("http")));
            QCOMPARE(e->caption(), QStringLiteral("14:30 - ")); // no customer: nothing after the dash
        }
    }

    void professionalLists()
    {
        // Three remain of team(): the "Indiferente" choice put in front, without an id, then the
        // two with the PROFESSIONAL role in their given order.
        const QList<Professional> filter = filterProfessionals(team());
        QCOMPARE(filter.size(), 3);
        QCOMPARE(filter.at(0).name, QStringLiteral("Indiferente"));
        QVERIFY(!filter.at(0).id);
        QCOMPARE(filter.at(1).id, 3);
        QCOMPARE(filter.at(2).id, 4);
        // The full list keeps the operator, giving 1 + 3 = 4. Lookup by an empty id finds
        // "Indiferente", while an unknown id such as 77 finds nothing.
        const QList<Professional> all = allProfessionals(team());
        QCOMPARE(all.size(), 4);
        QCOMPARE(professionalOf(all, std::nullopt)->name, QStringLiteral("Indiferente"));
        QCOMPARE(professionalOf(all, 9)->name, QStringLiteral("Operadora"));
        QVERIFY(!professionalOf(all, 77));
    }

    void filterRules()
    {
        // Appointment 2 starts before appointment 1, so the expected "1,2,4" proves that nothing
        // sorts the entries by time. Number 3 is cancelled and number 4 has no professional.
        const QList<AppoitmentModel> appointments{
            appointment(1, QStringLiteral("SCHEDULED"), QStringLiteral("2026-12-16T13:00:00Z"), QStringLiteral("2026-12-16T14:00:00Z"), 3),
            appointment(2, QStringLiteral("SCHEDULED"), QStringLiteral("2026-12-16T12:00:00Z"), QStringLiteral("2026-12-16T13:00:00Z"), 9),
            appointment(3, QStringLiteral("CANCELED"), QStringLiteral("2026-12-16T12:00:00Z"), QStringLiteral("2026-12-16T13:00:00Z"), 3),
            appointment(4, QStringLiteral("CONFIRMED"), QStringLiteral("2026-12-16T15:00:00Z"), QStringLiteral("2026-12-16T16:00:00Z"), std::nullopt),
        };
        const QList<Professional> list = filterProfessionals(team());
        auto ids = [&](std::optional<qint64> filter) {
            QStringList out;
            for (const CalendarEntry &e : buildEntries(appointments, list, filter, kNow))
                out << e.id;
            return out.join(u',');
        };
        // In the order received; the operator's appointment shows without a filter, with the
        // default avatar, and under a filter only for its own id.
        QCOMPARE(ids(std::nullopt), QStringLiteral("1,2,4"));
        QCOMPARE(ids(3), QStringLiteral("1"));
        QCOMPARE(ids(9), QStringLiteral("2"));
        QCOMPARE(ids(4), QString());
        // Index 1 is the operator's appointment; the operator is absent from the filtered list, so
        // the picture address is not found although team() has one.
        QVERIFY(!buildEntries(appointments, list, std::nullopt, kNow).at(1).hasAvatarAddress());
        // An unreadable time fails the whole build (the screen then shows nothing).
        QList<AppoitmentModel> broken = appointments;
        broken[0].startedAt = QStringLiteral("amanhã");
        QVERIFY_THROWS_EXCEPTION(RecordError, buildEntries(broken, list, std::nullopt, kNow));
    }

    void formTimes_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QDateTime>("end");
        const QDate day(2026, 12, 15);
        QTest::newRow("14:00 + 30 min") << QTime(14, 0) << 30 << QDateTime(day, QTime(14, 30), Qt::UTC);
        // The end carries its date: 23:45 plus 30 minutes is 00:15 on the 16th, and a bare time
        // would look earlier than the start.
        QTest::newRow("23:45 + 30 min passes midnight") << QTime(23, 45) << 30 << QDateTime(day.addDays(1), QTime(0, 15), Qt::UTC);
        QTest::newRow("seconds are dropped") << QTime(9, 10, 42) << 45 << QDateTime(day, QTime(9, 55), Qt::UTC);
        QTest::newRow("a long one") << QTime(20, 0) << 600 << QDateTime(day.addDays(1), QTime(6, 0), Qt::UTC);
    }
    void formTimes()
    {
        QFETCH(QTime, time);
        QFETCH(int, minutes);
        QFETCH(QDateTime, end);
        const FormTimes t = calculateEndTime(QDate(2026, 12, 15), time, minutes);
        QCOMPARE(t.start, QDateTime(QDate(2026, 12, 15), QTime(time.hour(), time.minute()), Qt::UTC));
        QCOMPARE(t.end, end);
        QCOMPARE(t.endTime, end.time());
        // What the service is sent: the same wall clock, without a zone.
        QCOMPARE(toLocalWallClock(t.end).timeSpec(), Qt::LocalTime);
        // The digits must survive the change of label. Converting the instant instead would move
        // them by the workstation's offset.
        QCOMPARE(toLocalWallClock(t.end).time(), end.time());
    }

    void durationOfAnAppointment()
    {
        QCOMPARE(durationOf(appointment(1, "SCHEDULED", "2026-12-15T17:30:00Z", "2026-12-15T18:25:00Z")), 55);
        // An unreadable start yields 30 minutes here, where buildEntries throws for the same kind
        // of text.
        QCOMPARE(durationOf(appointment(1, "SCHEDULED", "x", "2026-12-15T18:25:00Z")), 30);
    }

    void validationTexts()
    {
        QVERIFY(validate(3, 50).ok());
        const FormErrors none = validate(std::nullopt, std::nullopt);
        QCOMPARE(none.professional, QStringLiteral("Por favor, selecione um profissional."));
        QCOMPARE(none.service, QStringLiteral("Por favor, selecione um serviço."));
        QVERIFY(!validate(3, std::nullopt).ok());
        QVERIFY(validate(3, std::nullopt).professional.isEmpty());
    }

    void periods()
    {
        const QDate thursday(2026, 12, 17);
        QCOMPARE(weekStart(thursday), QDate(2026, 12, 13));
        // Weeks begin on Sunday, and a Sunday is its own week start. Qt numbers Sunday as 7, so
        // day arithmetic without a wrap would land a week early.
        QCOMPARE(weekStart(QDate(2026, 12, 13)), QDate(2026, 12, 13)); // a Sunday
        const QList<QDate> week = visibleDays(Period::Week, thursday);
        QCOMPARE(week.size(), 7);
        QCOMPARE(week.first(), QDate(2026, 12, 13));
        const QList<QDate> month = visibleDays(Period::Month, thursday);
        // The month grid is six weeks of seven days. 1 December 2026 is a Tuesday, so it opens on
        // Sunday 29 November and its 42nd day is 9 January.
        QCOMPARE(month.size(), 42);
        QCOMPARE(month.first(), QDate(2026, 11, 29)); // leading days of November
        QCOMPARE(month.last(), QDate(2027, 1, 9));    // trailing days of January
        QCOMPARE(stepPeriod(Period::Day, thursday, -1), QDate(2026, 12, 16));
        QCOMPARE(stepPeriod(Period::Week, thursday, 1), QDate(2026, 12, 24));
        QCOMPARE(stepPeriod(Period::Month, QDate(2027, 1, 31), 1), QDate(2027, 2, 28));
        QVERIFY(isNonWorkingDay(QDate(2026, 12, 19)) && isNonWorkingDay(QDate(2026, 12, 20)));
        QVERIFY(!isNonWorkingDay(QDate(2026, 12, 18)));
        QCOMPARE(periodTitle(Period::Month, thursday), QStringLiteral("dezembro de 2026"));
        QCOMPARE(periodTitle(Period::Week, thursday), QStringLiteral("13 – 19 de dezembro de 2026"));
    }

    void overlappingEntriesSideBySide()
    {
        const QDate day(2026, 12, 15);
        const QList<CalendarEntry> entries{
            at(day, 9, 0, 60),   // 0 ┐ three overlapping
            at(day, 9, 30, 60),  // 1 │
            at(day, 10, 0, 30),  // 2 ┘ (overlaps 1 only, takes lane 0 freed by 0)
            at(day, 11, 0, 10),  // 3 drawn 30 minutes tall
            at(day, 11, 20, 30), // 4 overlaps 3's drawn box
            at(day, 14, 0, 30),  // 5 alone
            at(day.addDays(1), 9, 0, 30), // another day
        };
        const QList<PlacedEntry> placed = placeDay(entries, day);
        QCOMPARE(placed.size(), 6);
        // Entries are looked up by index, so the order of placeDay's result does not matter; -1
        // matches no expected entry, so a missing one shows as a failed comparison.
        auto find = [&](int index) {
            for (const PlacedEntry &p : placed)
                if (p.index == index)
                    return p;
            return PlacedEntry{-1};
        };
        // Values are the entry's index, top and bottom in minutes since midnight, its lane and the
        // lane count: 09:00 is 540. Entry 2 starts at 600, just as entry 0 ends, so it reuses lane
        // 0, and two lanes serve the whole overlapping chain.
        QCOMPARE(find(0), (PlacedEntry{0, 540, 600, 0, 2}));
        QCOMPARE(find(1), (PlacedEntry{1, 570, 630, 1, 2}));
        QCOMPARE(find(2), (PlacedEntry{2, 600, 630, 0, 2}));
        // Ten minutes are drawn as thirty, 660 to 690. Entry 4 starts at 680, after the real end
        // at 670 but inside the drawn box, so the two need separate lanes.
        QCOMPARE(find(3), (PlacedEntry{3, 660, 690, 0, 2}));
        QCOMPARE(find(4), (PlacedEntry{4, 680, 710, 1, 2}));
        QCOMPARE(find(5), (PlacedEntry{5, 840, 870, 0, 1}));

        // Three starting together take three lanes.
        const QList<PlacedEntry> three = placeDay({at(day, 8, 0, 60), at(day, 8, 0, 45), at(day, 8, 15, 30)}, day);
        QCOMPARE(three.size(), 3);
        for (const PlacedEntry &p : three)
            QCOMPARE(p.lanes, 3);
        QCOMPARE(QSet<int>({three[0].lane, three[1].lane, three[2].lane}), QSet<int>({0, 1, 2}));
    }

    void entriesAcrossMidnight()
    {
        const QDate day(2026, 12, 15);
        const QList<CalendarEntry> entries{at(day, 23, 45, 30), at(day, 23, 50, 10)};
        const QList<PlacedEntry> first = placeDay(entries, day);
        QCOMPARE(first.size(), 2);
        QCOMPARE(first[0].topMinute, 23 * 60 + 45);
        // The part after midnight is cut: 23:45 is 1425 and the box ends at 1440, not 1455.
        QCOMPARE(first[0].bottomMinute, 24 * 60);
        // A short one at the end of the day starts where it starts and stops with the day.
        QCOMPARE(first[1].topMinute, 23 * 60 + 50);
        // The thirty-minute minimum would reach 1460; the box is capped at 1440 and its top is not
        // pulled up to make room.
        QCOMPARE(first[1].bottomMinute, 24 * 60);
        QCOMPARE(first[1].lane, 1);
        const QList<PlacedEntry> next = placeDay(entries, day.addDays(1));
        QCOMPARE(next.size(), 1);
        QCOMPARE(next[0].topMinute, 0);
        QCOMPARE(next[0].bottomMinute, 30); // 15 minutes, drawn as 30
        // Ending exactly at midnight does not reach the next day.
        QVERIFY(placeDay({at(day, 23, 0, 60)}, day.addDays(1)).isEmpty());
    }

    void monthCells()
    {
        const QDate day(2026, 12, 15);
        QList<CalendarEntry> entries;
        // Starts run 17:00, 16:00, 15:00, 14:00, 13:00, so sorting by start must give the indices
        // reversed, 4 down to 0.
        for (int i = 0; i < 5; ++i)
            entries << at(day, 17 - i, 0, 30); // listed latest first
        // Index 5 runs from 23:00 on the 16th to 01:00 on the 17th and appears on both days; index
        // 6 lies past the grid's end on 9 January.
        entries << at(day.addDays(1), 23, 0, 120) << at(QDate(2027, 3, 1), 9, 0, 30);
        const QList<QDate> days = visibleDays(Period::Month, day);
        const QList<QList<int>> byDay = entriesByDay(entries, days);
        const qsizetype k = days.indexOf(day);
        QCOMPARE(byDay.at(k), (QList<int>{4, 3, 2, 1, 0})); // by start
        // Five entries give "+2" and three give nothing, so a cell has room for three.
        QCOMPARE(overflowText(int(byDay.at(k).size())), QStringLiteral("+2"));
        QCOMPARE(overflowText(3), QString());
        QCOMPARE(byDay.at(k + 1), QList<int>{5});
        QCOMPARE(byDay.at(k + 2), QList<int>{5}); // runs past midnight
        int total = 0;
        for (const QList<int> &d : byDay)
            total += int(d.size());
        QCOMPARE(total, 7); // March is not in view
    }
};

QTEST_GUILESS_MAIN(TestAgendaLayout)
#include "test_agenda_layout.moc"
