// The appointment book against the sandbox: an appointment booked on the form shows at the slot
// it was booked on, is confirmed from its details without its times moving, and its history
// tells both changes.
#include "served_client.h"

#include "models/calendar_layout.h"
#include "views/appointments/appointment_details.h"
#include "views/appointments/appointment_new.h"
#include "views/appointments/history_modal.h"
#include "views/appointments/schedule_screen.h"
#include "views/home/home_page.h"
#include "widgets/message_dialog.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace brisqa;
using namespace brisqa::test;

// Drives the real client widgets against a sandbox started for this test, in one slot whose steps
// depend on each other. A booking made on the form is read back from the calendar, confirmed on
// its details screen, read back again, and then checked in the history. Requests finish on the
// event loop, so the steps wait for a screen, a signal or the navigator's depth before reading
// results.
class AgendaEndToEndTest : public QObject {
    Q_OBJECT

private slots:
    void bookConfirmAndReadTheHistory()
    {
        ServedClient client(QSize(1280, 800));
        AppContext &context = client.context;
        Navigator *nav = client.nav();
        const QString signedIn = client.signIn();
        QVERIFY2(signedIn == QStringLiteral("success"), qPrintable(signedIn));

        auto *home = new HomePage(context, HomeScreen::Appointments);
        nav->replaceAll(home);
        auto *screen = qobject_cast<ScheduleScreen *>(home->body());
        QVERIFY(screen);
        // The optional stays empty until the professionals have loaded, so this waits for the load
        // itself, not for a non-empty list.
        QVERIFY(QTest::qWaitFor([screen] { return screen->professionals().has_value(); }, 15000));

        // Tomorrow at 14:00 on the salon's clock.
        const QDate day = agenda::toDisplay(QDateTime::currentDateTimeUtc()).date().addDays(1);
        // The day is taken from the salon's clock, which near midnight can differ from the
        // machine's date. Being tomorrow, 14:00 lies ahead whatever the hour of the run.
        screen->tapSlot(QDateTime(day, QTime(14, 0)));
        auto *form = qobject_cast<AppointmentNew *>(nav->top());
        QVERIFY(form);
        // Index 1 is selected in both lists below, so each needs at least two entries first.
        QVERIFY(QTest::qWaitFor([form] { return form->professionalChoice()->count() > 1 && form->serviceChoice()->count() > 1; }, 15000));
        form->professionalChoice()->setCurrentIndex(1);
        form->serviceChoice()->setCurrentIndex(1);
        form->setDuration(45);
        form->submitButton()->click();
        QVERIFY(QTest::qWaitFor([nav] { return qobject_cast<SuccessCard *>(nav->top()) != nullptr; }, 15000));
        // The card closes without a click; depth 1 means only the home page is left, so the
        // calendar can be used again.
        QVERIFY(QTest::qWaitFor([nav] { return nav->depth() == 1; }, 5000));

        // After "Atualizar" it is in the calendar from 14:00 to 14:45 of that day.
        auto bookedEntry = [screen, day]() -> std::optional<agenda::CalendarEntry> {
            // QDateTime equality compares instants, so the expected times carry Qt::UTC like the
            // entries. Without it 14:00 would be read in the machine's zone and match only where
            // that equals UTC. The end is 14:00 plus the 45 minutes set on the form.
            for (const agenda::CalendarEntry &e : screen->entries())
                if (e.start == QDateTime(day, QTime(14, 0), Qt::UTC) && e.end == QDateTime(day, QTime(14, 45), Qt::UTC))
                    return e;
            return std::nullopt;
        };
        QSignalSpy loads(screen, &ScheduleScreen::entriesLoaded);
        screen->refreshButton()->click();
        // wait() counts only signals emitted after it is called, so the same spy serves the second
        // refresh too.
        QVERIFY(loads.wait(15000));
        std::optional<agenda::CalendarEntry> booked = bookedEntry();
        QVERIFY(booked);
        QCOMPARE(booked->look, agenda::Look::Scheduled);

        // Confirmed from its details: same times, green.
        screen->tapEntry(booked->id);
        auto *details = qobject_cast<AppointmentDetails *>(nav->top());
        QVERIFY(details);
        QSignalSpy loaded(details, &AppointmentDetails::loaded);
        QVERIFY(loaded.wait(15000));
        QCOMPARE(details->valueOf("Horario Agendado"), day.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" 14:00 - 14:45"));
        details->action("CONFIRMAR")->click();
        QVERIFY(QTest::qWaitFor([nav] { return qobject_cast<SuccessCard *>(nav->top()) != nullptr; }, 15000));
        QVERIFY(QTest::qWaitFor([nav] { return nav->depth() == 1; }, 5000));
        screen->refreshButton()->click();
        QVERIFY(loads.wait(15000));
        // The entry held so far is a copy from before the confirmation. Looking it up again by its
        // times also proves that they did not move.
        booked = bookedEntry();
        QVERIFY(booked);
        QCOMPARE(booked->look, agenda::Look::Confirmed);

        // The history: the creation, then the status change and nothing about the times.
        screen->tapEntry(booked->id);
        details = qobject_cast<AppointmentDetails *>(nav->top());
        QSignalSpy again(details, &AppointmentDetails::loaded);
        QVERIFY(again.wait(15000));
        details->action("HISTÓRICO")->click();
        QVERIFY(QTest::qWaitFor([nav] { return qobject_cast<HistoryModal *>(nav->top()) != nullptr; }, 15000));
        const QList<HistoryText *> rows = qobject_cast<HistoryModal *>(nav->top())->texts();
        QCOMPARE(rows.size(), 2);
        QVERIFY(rows.at(0)->toPlainText().contains(QStringLiteral("criado")));
        QVERIFY(rows.at(0)->toPlainText().contains(day.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" 14:00")));
        // An exact match, unlike the checks on the first row: any mention of changed times here
        // would fail it.
        QCOMPARE(rows.at(1)->toPlainText().trimmed(), QStringLiteral("Status: AGENDADO → CONFIRMADO"));
    }
};

QTEST_MAIN(AgendaEndToEndTest)
#include "test_agenda_e2e.moc"
