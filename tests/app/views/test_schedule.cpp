// The appointment book on real widgets against a recording server: the screen's entries,
// colours and filter, the three views of a busy day, the form, the details with their status
// changes, the history and the sale started from an appointment.
#include "shell_rig.h"

#include "controllers/sales_controller.h"
#include "models/sale_cart.h"
#include "views/appointments/appointment_details.h"
#include "views/appointments/appointment_new.h"
#include "views/appointments/calendar_view.h"
#include "views/appointments/history_modal.h"
#include "views/appointments/schedule_screen.h"
#include "views/home/home_page.h"
#include "views/sales/sales_page.h"
#include "widgets/alert_dialog.h"
#include "widgets/filter_date_page.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QLabel>
#include <QTabBar>
#include <QToolButton>

using namespace brisqa;
using namespace brisqa::test;

namespace {

// The clock of the tests: 16:00 UTC, which the screens show as 13:00.
const QDateTime kNow(QDate(2026, 12, 15), QTime(16, 0), Qt::UTC);
// The UTC day of kNow and a Tuesday. Shown three hours earlier, the rig's own appointments still
// fall on this same day.
const QDate kDay(2026, 12, 15);

// Builds one appointment as the service lists it. A null customer clears the customer's id along
// with the name. The service is fixed at 50, an id the rig scripts both as a service and as a sale
// item, and the creator is user 9.
QJsonObject appointment(qint64 id, const QString &status, const QString &start, const QString &end, QJsonValue professional = 3,
                        QJsonValue customer = QStringLiteral("Carla Souza"))
{
    return QJsonObject{{"id", id}, {"customer_id", customer.isNull() ? QJsonValue() : QJsonValue(2)}, {"customer_name", customer},
                       {"customer_phone", "(21) 99999-0000"}, {"customer_email", "carla@example.com"},
                       {"professional_id", professional}, {"service_id", 50}, {"note", QJsonValue()}, {"status", status},
                       {"started_at", start}, {"ended_at", end}, {"created_by_id", 9},
                       {"created_at", "2026-12-10T09:15:00.000Z"}};
}

// A UTC instant of kDay.
QString utc(int hour, int minute)
{
    // The UTC spec makes the text end in Z, as in 2026-12-15T11:15:00.000Z. The hour must stay
    // below 24, since QTime does not carry over into the next day.
    return QDateTime(kDay, QTime(hour, minute), Qt::UTC).toString(Qt::ISODateWithMs);
}

// Scripts the whole service the book talks to: appointments, users, services and sale items. The
// appointment list is read from the members at each request, so a test can replace an entry or the
// status between two loads and see the effect at the next one.
struct AgendaRig : ShellRig {
    AgendaRig()
    {
        // Fixed because the tests compare caption widths and click on positions that follow from
        // the window's size.
        root->window()->resize(1280, 800);
        // Lateness is judged against this clock; a test may replace it later to let time pass.
        context->now = [] { return kNow; };
        store.setCashierId(5);
        // Professional 3 has 1, 3 and 4, professional 4 has 2, and user 9 has 5. With the
        // cancelled 4 left out, a filter on professional 3 must give 1 and 3.
        appointments = QJsonArray{
            appointment(1, "SCHEDULED", "2026-12-15T15:59:00.000Z", "2026-12-15T16:29:00.000Z"),       // late by a minute
            appointment(2, "SCHEDULED", "2026-12-15T16:00:00.000Z", "2026-12-15T16:30:00.000Z", 4),    // exactly now
            appointment(3, "CONFIRMED", "2026-12-15T12:00:00.000Z", "2026-12-15T13:00:00.000Z"),       // past, confirmed
            appointment(4, "CANCELED", "2026-12-15T18:00:00.000Z", "2026-12-15T19:00:00.000Z"),
            appointment(5, "SCHEDULED", "2026-12-15T17:30:00.000Z", "2026-12-15T18:15:00.000Z", 9),    // the operator's
        };
        // One path serves both the list and the creation. A POST succeeds whatever
        // appointmentsStatus says, as that member governs the list alone.
        server.setHandler("/appointments", [this](const RecordedRequest &r) {
            if (r.method == "POST")
                return ScriptedAnswer::json(200, R"({"appointment": {}})");
            return appointmentsStatus == 200
                ? ScriptedAnswer::json(200, QJsonDocument(QJsonObject{{"appointments", appointments}}).toJson(),
                                       "application/json; charset=utf-8")
                : ScriptedAnswer::json(appointmentsStatus, R"({"messages": "falhou"})");
        });
        // Status changes and edits go to the path of a single appointment. The answer is an empty
        // object, because the tests look at what was sent and not at what came back.
        for (int id = 1; id <= 30; ++id)
            server.setHandler("/appointments/" + QByteArray::number(id), [](const RecordedRequest &) {
                return ScriptedAnswer::json(200, R"({"appointment": {}})");
            });
        // Two professionals and one operator: the operator must stay out of the filter and the
        // form, yet be found by name as the creator of an appointment.
        server.setHandler("/private/v1/users/list", [](const RecordedRequest &) {
            return ScriptedAnswer::json(200, R"({"content": [
                {"id": 3, "name": "Ana Cabeleireira", "profile": "PROFESSIONAL", "avatar_url": ""},
                {"id": 4, "name": "Bia Manicure", "profile": "PROFESSIONAL"},
                {"id": 9, "name": "Olga Operadora", "profile": "OPERATOR"}]})");
        });
        // The order matters to the form tests: after the "none" item, index 1 is "Escova" and
        // index 2 is "Corte feminino".
        server.setHandler("/private/v1/services/list", [](const RecordedRequest &) {
            return ScriptedAnswer::json(200, R"({"content": [{"id": 49, "name": "Escova"}, {"id": 50, "name": "Corte feminino"}]})");
        });
        // Carries the same id 50 as the service, which lets a sale started from an appointment
        // find its item.
        server.setHandler("/private/v1/items/list", [](const RecordedRequest &) {
            return ScriptedAnswer::json(200, R"({"content": [{"id": 50, "name": "Corte feminino", "type": "Service", "price": "80.0", "available": 1}]})");
        });
        // A path no handler covers gets an error, so an unexpected request cannot pass for a
        // successful one.
        server.setFallback(ScriptedAnswer::json(404, R"({"messages": "nada"})"));
    }

    // Opens the book and waits for three filter rows: "Indiferente" and the two professionals.
    // Gives null when the body is another screen or the rows do not come in time. The users are
    // asked for only after the appointments have loaded, so this cannot be used for a load that
    // fails.
    ScheduleScreen *openSchedule()
    {
        start();
        auto *home = new HomePage(*context, HomeScreen::Appointments);
        nav()->replaceAll(home);
        auto *screen = qobject_cast<ScheduleScreen *>(home->body());
        if (screen && !QTest::qWaitFor([screen] { return screen->professionalRows().size() == 3; }))
            return nullptr;
        return screen;
    }

    // The details of an appointment, opened as a tap on its entry does, once loaded.
    AppointmentDetails *openDetails(ScheduleScreen *screen, const QString &id)
    {
        screen->tapEntry(id);
        auto *details = top<AppointmentDetails>();
        if (!details)
            return nullptr;
        // The spy is attached after the tap. That is early enough as long as the answer is handled
        // in the event loop, which runs in wait() below.
        QSignalSpy loaded(details, &AppointmentDetails::loaded);
        return loaded.wait() ? details : nullptr;
    }

    // The path must match in full, so a PUT to /appointments/1 does not count as a request to
    // /appointments.
    QList<RecordedRequest> requestsTo(const QByteArray &method, const QByteArray &path) const
    {
        QList<RecordedRequest> out;
        for (const RecordedRequest &r : server.requests())
            if (r.method == method && r.path == path)
                out << r;
        return out;
    }

    // Takes the fields out of their "appointment" wrapper. A body that is not JSON gives an empty
    // object, whose values are undefined rather than null, so the isNull() checks in the tests
    // fail on a key that was not sent.
    static QJsonObject sent(const RecordedRequest &r)
    {
        return QJsonDocument::fromJson(r.body).object().value("appointment").toObject();
    }

    // Read at each list request; replacing an element changes what the next load or the next
    // opening of the details receives.
    QJsonArray appointments;
    // Any value other than 200 makes the list request fail with that status and an error message
    // as its body.
    int appointmentsStatus = 200;
};

// Joins the ids in the order of the list, so one comparison checks which entries are there and
// their order.
QString ids(const QList<agenda::CalendarEntry> &entries)
{
    QStringList out;
    for (const auto &e : entries)
        out << e.id;
    return out.join(u',');
}

// Gives the first visible cell of an appointment, or null, which the tests also use to prove that
// an entry is not drawn. The month view has a cell in the grid and another in the agenda below for
// the same entry.
EntryCell *cellOf(CalendarView *calendar, const QString &id)
{
    for (EntryCell *c : calendar->cells())
        if (c->entry().id == id && c->isVisible())
            return c;
    return nullptr;
}

} // namespace

// Each test function builds its own rig, with its own server, store and window, so the order of
// the tests does not matter.
class TestSchedule : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before every test function. The default locale is shared by the whole
    // process, and the expected titles, such as "dezembro de 2026", are in Brazilian Portuguese.
    void init() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    // Follows one screen through loading, filtering and refreshing. The request count near the end
    // depends on every click before it, so a step added in between changes that number.
    void entriesColoursAndFilter()
    {
        AgendaRig rig;
        ScheduleScreen *screen = rig.openSchedule();
        QVERIFY(screen);
        // The entries keep the order of the answer, not of their start times: 3 begins first but
        // stays third. The cancelled 4 is missing.
        QTRY_COMPARE(ids(screen->entries()), QStringLiteral("1,2,3,5"));
        // Red a minute late, blue exactly now, green confirmed in the past.
        QCOMPARE(screen->entries().at(0).look, agenda::Look::Late);
        // An entry is late only when its start lies before the clock: 15:59 is, 16:00 at 16:00 is
        // not.
        QCOMPARE(screen->entries().at(1).look, agenda::Look::Scheduled);
        QCOMPARE(screen->entries().at(2).look, agenda::Look::Confirmed);
        // 17:30 UTC drawn from 14:30 in the day view, on the day of the clock.
        CalendarView *calendar = screen->calendar();
        QCOMPARE(calendar->period(), agenda::Period::Day);
        EntryCell *late = cellOf(calendar, QStringLiteral("5"));
        QVERIFY(late);
        QCOMPARE(late->text(), QStringLiteral("14:30 - Carla Souza"));
        QCOMPARE(late->accessibleName(), QStringLiteral("14:30 - Carla Souza"));
        // Fourteen whole hours, half a slot for the 30 minutes, and one pixel of offset from the
        // slot's edge.
        QCOMPARE(late->y(), 14 * CalendarView::kSlotHeight + CalendarView::kSlotHeight / 2 + 1);
        QVERIFY(!cellOf(calendar, QStringLiteral("4")));

        // The filter: "Indiferente", then the PROFESSIONAL users only.
        const QList<QPushButton *> rows = screen->professionalRows();
        // Row 0 is the choice without a filter, so the professionals start at row 1 in the order
        // of the users' list.
        QCOMPARE(rows.at(0)->accessibleName(), QStringLiteral("Indiferente"));
        QCOMPARE(rows.at(1)->accessibleName(), QStringLiteral("Ana Cabeleireira"));
        QCOMPARE(rows.at(2)->accessibleName(), QStringLiteral("Bia Manicure"));
        rows.at(1)->click();
        // The scripted server sends the same list whatever is asked, so it is the screen that
        // narrows it.
        QTRY_COMPARE(ids(screen->entries()), QStringLiteral("1,3"));
        QCOMPARE(screen->selectedRow(), 1);
        rows.at(0)->click(); // "Indiferente" means no filter
        QTRY_COMPARE(ids(screen->entries()), QStringLiteral("1,2,3,5"));
        rows.at(2)->click();
        QTRY_COMPARE(ids(screen->entries()), QStringLiteral("2"));
        // A refresh loads without the filter: the other professionals' entries return although the
        // third row stays marked.
        screen->refreshButton()->click();
        QTRY_COMPARE(ids(screen->entries()), QStringLiteral("1,2,3,5"));
        QCOMPARE(screen->selectedRow(), 2); // keeps its grey drawing
        // The first load, three clicks on the rows and one refresh; each of them asks the server
        // again.
        QCOMPARE(rig.requestsTo("GET", "/appointments").size(), 5);
        QCOMPARE(rig.requestsTo("GET", "/private/v1/users/list").size(), 1); // kept for the screen's life
        // The list kept by the screen still holds the operator, whom only the filter rows leave
        // out.
        QCOMPARE(screen->professionals()->size(), 3);

        // The same appointments turn late only when built again, on the clock of that load.
        rig.context->now = [] { return kNow.addSecs(3600); };
        // The clock now says 17:00, so entry 2, which starts at 16:00, is late once the refresh
        // has rebuilt it.
        screen->refreshButton()->click();
        QTRY_COMPARE(screen->entries().at(1).look, agenda::Look::Late);
    }

    // The drawer's "Agenda", after "Clientes", opens the book only when online.
    void drawerEntry()
    {
        AgendaRig rig;
        rig.start();
        auto *home = new HomePage(*rig.context, HomeScreen::Sale);
        rig.nav()->replaceAll(home);
        // A cellular connection does not count as online for this entry: it is dimmed and a click
        // on it leaves the screen where it was.
        rig.network.publish(QNetworkInformation::TransportMedium::Cellular);
        home->openDrawer();
        QPushButton *agenda = home->drawerEntry(QStringLiteral("Agenda"));
        QVERIFY(agenda);
        QCOMPARE(agenda->parentWidget(), home->drawerEntry(QStringLiteral("Clientes"))->parentWidget());
        // Direct children only, in the order they were added to the drawer, which is what the
        // comparison of positions below relies on.
        const QList<QPushButton *> order = agenda->parentWidget()->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly);
        QCOMPARE(order.indexOf(agenda), order.indexOf(home->drawerEntry(QStringLiteral("Clientes"))) + 1);
        QVERIFY(agenda->property("dimmed").toBool());
        agenda->click();
        // Index 0 is still the sale screen that the page was opened with.
        QCOMPARE(home->selectedIndex(), 0);
        rig.network.publish(QNetworkInformation::TransportMedium::Ethernet);
        // The drawer is opened again after the network change, and the entry is looked up anew
        // before the click.
        home->openDrawer();
        home->drawerEntry(QStringLiteral("Agenda"))->click();
        QCOMPARE(home->selectedIndex(), 3);
        QVERIFY(qobject_cast<ScheduleScreen *>(home->body()));
        // It fits the smallest window the working screens are laid out for.
        const QSize least = home->minimumSizeHint();
        // The message prints the measured size, so a failure shows which side has outgrown the
        // window.
        QVERIFY2(least.width() <= 1024 && least.height() <= 600, qPrintable(QStringLiteral("%1 x %2").arg(least.width()).arg(least.height())));
    }

    // A failed load ends in silence: no entries, no cells, no dialog and no request for the users.
    void failedLoadShowsNothing()
    {
        AgendaRig rig;
        // Set before the page exists, as its first load must already fail. The page is opened by
        // hand because openSchedule() would wait for filter rows that do not come.
        rig.appointmentsStatus = 500;
        rig.start();
        auto *home = new HomePage(*rig.context, HomeScreen::Appointments);
        rig.nav()->replaceAll(home);
        auto *screen = qobject_cast<ScheduleScreen *>(home->body());
        QVERIFY(screen);
        // The signal is sent after a failure too, so it marks the end of the load and not its
        // success.
        QSignalSpy loaded(screen, &ScheduleScreen::entriesLoaded);
        QVERIFY(loaded.wait());
        QVERIFY(screen->entries().isEmpty());
        QVERIFY(screen->calendar()->cells().isEmpty());
        QCOMPARE(rig.nav()->depth(), 1); // no message
        QVERIFY(!screen->professionals());
        // The users are asked for after the appointments have arrived, so a failed list must not
        // lead to this request.
        QVERIFY(rig.requestsTo("GET", "/private/v1/users/list").isEmpty());
    }

    // Twelve appointments on one day, three of them overlapping, in the three views of a
    // 1280 × 800 window. The pictures go to $BRISQA_RENDER_DIR when it is set.
    void busyDayInTheThreeViews()
    {
        AgendaRig rig;
        QJsonArray busy;
        const QStringList names{"Ana", "Bruna", "Carla", "Dora", "Eva", "Fábia", "Gina", "Hilda", "Iara", "Júlia", "Kátia", "Lara"};
        for (int i = 0; i < 12; ++i) {
            // 11:00, 11:15 and 11:30 UTC (08:00 to 09:00 shown) overlap; the rest follow hourly.
            const int hour = i < 3 ? 11 : 10 + i;
            // Steps of 15 minutes for the first three. From i = 3 on the minute is 0 and the hour
            // 10 + i, so the fourth starts at 13:00 UTC, shown as 10:00, and the last at 21:00,
            // shown as 18:00.
            const int minute = i < 3 ? 15 * i : 0;
            // Ids run from 100 to 111, every fourth appointment is confirmed, and the two
            // professionals take turns. Each appointment lasts one hour.
            busy.append(appointment(100 + i, i % 4 == 0 ? "CONFIRMED" : "SCHEDULED", utc(hour, minute), utc(hour + 1, minute),
                                    i % 2 ? 3 : 4, names.at(i)));
        }
        rig.appointments = busy;
        ScheduleScreen *screen = rig.openSchedule();
        QVERIFY(screen);
        QTRY_COMPARE(screen->entries().size(), 12);
        CalendarView *calendar = screen->calendar();

        // Day: every entry drawn, the three overlapping side by side, each caption whole.
        QList<EntryCell *> cells = calendar->cells();
        QCOMPARE(cells.size(), 12);
        QList<QRect> overlapping;
        for (EntryCell *c : cells) {
            QVERIFY(c->isVisible());
            // The caption's own width plus 42 pixels must fit in the cell, also for the three that
            // share the width of one day; a failure prints the caption.
            QVERIFY2(c->fontMetrics().horizontalAdvance(c->text()) + 5 + 4 + 25 + 8 <= c->width(), qPrintable(c->text()));
            // At least the height of half an hour, less two pixels, although every entry here
            // lasts a full hour.
            QVERIFY(c->height() >= 30 * CalendarView::kSlotHeight / 60 - 2);
            // Ids 100 to 102 are the three overlapping ones.
            if (c->entry().id.toInt() < 103)
                overlapping << c->geometry();
        }
        QCOMPARE(overlapping.size(), 3);
        // All three pairs are compared, since the first and the third could still cover each other
        // when both are clear of the second.
        QVERIFY(!overlapping[0].intersects(overlapping[1]) && !overlapping[1].intersects(overlapping[2])
                && !overlapping[0].intersects(overlapping[2]));
        render(screen, "agenda_day");

        // Week: the same twelve in the column of the 15th (a Tuesday); the weekend is drawn apart.
        screen->tabs()->setCurrentIndex(1);
        // The tabs are day, week and month at 0, 1 and 2; a change of tab takes effect at once,
        // with no wait for a new load.
        QCOMPARE(calendar->period(), agenda::Period::Week);
        // The week runs from Sunday to Saturday, which puts Tuesday the 15th between the 13th and
        // the 19th.
        QCOMPARE(calendar->title()->text(), QStringLiteral("13 – 19 de dezembro de 2026"));
        // Taken again after each change of view, because the earlier list describes the cells of
        // the view before.
        cells = calendar->cells();
        QCOMPARE(cells.size(), 12);
        for (EntryCell *c : cells) {
            // All twelve share one day's column, so the overlapping ones become narrow; 40 pixels
            // is the least accepted width.
            QVERIFY(c->width() >= 40);
            QCOMPARE(c->toolTip(), c->text()); // the whole caption, however narrow the cell
        }
        render(screen, "agenda_week");

        // Month: three entries in the cell and "+9", the agenda below with all twelve.
        screen->tabs()->setCurrentIndex(2);
        QCOMPARE(calendar->title()->text(), QStringLiteral("dezembro de 2026"));
        // Twelve entries less the three drawn in the day's cell.
        QCOMPARE(calendar->overflowOf(kDay), QStringLiteral("+9"));
        cells = calendar->cells();
        // The three in the grid come first, followed by the twelve of the agenda below, so index 0
        // is a cell of the grid.
        QCOMPARE(cells.size(), 3 + 12);
        QCOMPARE(cells.at(0)->text(), QStringLiteral("08:00 - Ana")); // the earliest first
        render(screen, "agenda_month");

        // Entries are reachable from the keyboard: Tab goes through them.
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(cells.at(0));
        QVERIFY(iface);
        // The role and the name are what a screen reader announces, so an entry has to present
        // itself as a button with its full caption.
        QCOMPARE(iface->role(), QAccessible::Button);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("08:00 - Ana"));
        QVERIFY(cells.at(0)->focusPolicy() & Qt::TabFocus);
    }

    // Moves through the book with the arrow buttons, the mouse and the keyboard, in an order where
    // each step starts from the date the one before left behind.
    void navigationAndMonthTaps()
    {
        AgendaRig rig;
        ScheduleScreen *screen = rig.openSchedule();
        QVERIFY(screen);
        CalendarView *calendar = screen->calendar();
        calendar->nextButton()->click();
        QCOMPARE(calendar->displayDate().date(), kDay.addDays(1));
        // Back to the 15th, so that the month view below opens on December.
        calendar->previousButton()->click();
        screen->tabs()->setCurrentIndex(2);
        calendar->nextButton()->click();
        QCOMPARE(calendar->title()->text(), QStringLiteral("janeiro de 2027"));
        calendar->previousButton()->click();
        // A tap on a day of the month selects it and opens nothing; the day view then shows it.
        const QDate target(2026, 12, 24);
        QTest::mouseClick(calendar->grid(), Qt::LeftButton, {}, calendar->dayCentre(target));
        // The tap moves the date shared by all three views; the day title further down shows that
        // it survives a change of tab.
        QCOMPARE(screen->displayDate().date(), target);
        QCOMPARE(rig.nav()->depth(), 1);
        // Trailing days of the next month are shown and can be tapped too: the month follows.
        QTest::mouseClick(calendar->grid(), Qt::LeftButton, {}, calendar->dayCentre(QDate(2027, 1, 2)));
        // 31 December 2026 is a Thursday, so with weeks from Sunday to Saturday the last row of
        // December ends on 2 January.
        QCOMPARE(screen->displayDate().date(), QDate(2027, 1, 2));
        QCOMPARE(calendar->title()->text(), QStringLiteral("janeiro de 2027"));
        // Returns to December first, so that the 24th is looked up and clicked in the grid of its
        // own month.
        calendar->previousButton()->click();
        QTest::mouseClick(calendar->grid(), Qt::LeftButton, {}, calendar->dayCentre(target));
        screen->tabs()->setCurrentIndex(0);
        QCOMPARE(calendar->title()->text(), QStringLiteral("quinta-feira, 24 de dezembro de 2026"));
        // Arrow keys move the month's selection.
        screen->tabs()->setCurrentIndex(2);
        calendar->grid()->setFocus();
        QTest::keyClick(calendar->grid(), Qt::Key_Down);
        // One row down is one week later: from 24 to 31 December.
        QCOMPARE(screen->displayDate().date(), target.addDays(7));
    }

    // Uses the keyboard alone: first books a slot, then comes back to the day with entries and
    // opens one of them.
    void keyboardReachesSlotsAndEntries()
    {
        AgendaRig rig;
        ScheduleScreen *screen = rig.openSchedule();
        QVERIFY(screen);
        CalendarView *calendar = screen->calendar();
        // The entries must be drawn before Tab is pressed, or it would find no cell to move to.
        QTRY_VERIFY(cellOf(calendar, QStringLiteral("5")));
        // Qt reports a focus widget only for an active window, and a test window may not be
        // activated by itself; the check of focusWidget() below depends on this.
        QApplication::setActiveWindow(rig.root->window());
        // The arrows move the selected slot; Enter books it.
        calendar->grid()->setFocus();
        QTest::keyClick(calendar->grid(), Qt::Key_Down);
        QTest::keyClick(calendar->grid(), Qt::Key_Right);
        QCOMPARE(screen->displayDate().date(), kDay.addDays(1));
        // The selection starts at the clock's 16:00 on kDay. Down adds an hour and Right a day,
        // which gives 17:00 on the 16th.
        QCOMPARE(screen->displayDate().time().hour(), 17);
        QTest::keyClick(calendar->grid(), Qt::Key_Return);
        auto *form = rig.top<AppointmentNew>();
        QVERIFY(form);
        // The form keeps the slot's digits and marks them as UTC without shifting them: 17:00 in
        // the book is 17:00 here.
        QCOMPARE(form->times().start, QDateTime(kDay.addDays(1), QTime(17, 0), Qt::UTC));
        // Leaves the form without sending, so that the book is on top again for the second half.
        form->reject();
        QTRY_COMPARE(rig.nav()->depth(), 1);
        // Back to the day of the entries: Tab leads from the slots to them; Enter on one opens
        // its details.
        calendar->grid()->setFocus();
        QTest::keyClick(calendar->grid(), Qt::Key_Left);
        QTest::keyClick(calendar->grid(), Qt::Key_Tab);
        // The cast gives null when Tab has left the focus on anything other than an entry.
        auto *focused = qobject_cast<EntryCell *>(QApplication::focusWidget());
        QVERIFY(focused);
        QTest::keyClick(focused, Qt::Key_Return);
        QVERIFY(rig.top<AppointmentDetails>());
    }

    // Takes the form from a tap through both error messages to a booking that crosses midnight.
    void newAppointmentFromASlot()
    {
        AgendaRig rig;
        ScheduleScreen *screen = rig.openSchedule();
        QVERIFY(screen);
        CalendarView *calendar = screen->calendar();
        // A tap on the free 10:00 slot of the day view.
        QTest::mouseClick(calendar->grid(), Qt::LeftButton, {}, calendar->slotCentre(QDateTime(kDay, QTime(10, 0))));
        auto *form = rig.top<AppointmentNew>();
        QVERIFY(form);
        QCOMPARE(form->windowTitle(), QStringLiteral("Novo Agendamento"));
        // The tapped slot becomes the selected time of the book as well.
        QCOMPARE(screen->displayDate(), QDateTime(kDay, QTime(10, 0)));
        // A new appointment starts with a duration of 30 minutes, so 10:00 ends at 10:30.
        QCOMPARE(form->endTimeText(), QStringLiteral("10:30"));
        // The form opens before its lists are there; choosing by index makes sense only after this
        // signal.
        QSignalSpy loaded(form, &AppointmentNew::listsLoaded);
        QVERIFY(loaded.wait());
        // Only PROFESSIONAL users, after the "none" item.
        QCOMPARE(form->professionalChoice()->count(), 3);
        QCOMPARE(form->professionalChoice()->itemText(0), QStringLiteral("Selecionar o profissional"));
        // The "none" item and the two scripted services.
        QCOMPARE(form->serviceChoice()->count(), 3);
        render(rig.root->window(), "agenda_form");

        // Nothing chosen: both messages, nothing sent.
        const qsizetype before = rig.server.requests().size();
        form->submitButton()->click();
        QCOMPARE(form->professionalError()->text(), QStringLiteral("Por favor, selecione um profissional."));
        QCOMPARE(form->serviceError()->text(), QStringLiteral("Por favor, selecione um serviço."));
        // Index 2 is "Bia Manicure", id 4, the id expected in the body further down.
        form->professionalChoice()->setCurrentIndex(2);
        form->submitButton()->click();
        // Each message follows its own field: correcting the professional hides the first and
        // leaves the second in place.
        QVERIFY(form->professionalError()->isHidden());
        QCOMPARE(form->serviceError()->text(), QStringLiteral("Por favor, selecione um serviço."));
        // Gives a request sent by mistake time to reach the server before the count is compared.
        QTest::qWait(50);
        QCOMPARE(rig.server.requests().size(), before);
        QCOMPARE(rig.top<AppointmentNew>(), form);

        // 23:45 for 30 minutes ends at 00:15 of the next day.
        form->serviceChoice()->setCurrentIndex(2);
        form->setTime(QTime(23, 45));
        QCOMPARE(form->endTimeText(), QStringLiteral("00:15"));
        form->noteEdit()->setPlainText(QStringLiteral("Trazer foto"));
        form->submitButton()->click();
        QTRY_COMPARE(rig.requestsTo("POST", "/appointments").size(), 1);
        const QJsonObject body = AgendaRig::sent(rig.requestsTo("POST", "/appointments").at(0));
        // No Z at the end: a new booking sends the time as picked, without a zone, unlike a change
        // of status, which sends the stored UTC instants back.
        QCOMPARE(body.value("started_at").toString(), QStringLiteral("2026-12-15T23:45:00.000"));
        // The date moves on with the time: 23:45 plus 30 minutes is 00:15 on the 16th.
        QCOMPARE(body.value("ended_at").toString(), QStringLiteral("2026-12-16T00:15:00.000"));
        QCOMPARE(body.value("professional_id").toInteger(), 4);
        QCOMPARE(body.value("service_id").toInteger(), 50);
        QCOMPARE(body.value("status").toString(), QStringLiteral("SCHEDULED"));
        QCOMPARE(body.value("note").toString(), QStringLiteral("Trazer foto"));
        // The key has to be sent with an explicit null; a missing key would give an undefined
        // value and fail here.
        QVERIFY(body.value("customer_id").isNull());
        // The form went at once; the success card follows the answer and closes after 2 s.
        QTRY_VERIFY(rig.top<SuccessCard>());
        QCOMPARE(rig.top<SuccessCard>()->findChild<QLabel *>("text")->text(), QStringLiteral("Agendamento concluído com sucesso!"));
        // The limit of 4 s leaves room around the 2 s the card stays open.
        QTRY_COMPARE_WITH_TIMEOUT(rig.nav()->depth(), 1, 4000);
    }

    // Books with the time left as the slot gave it, which shows that the three hours between UTC
    // and the shown time are not added or taken off on the way.
    void fourteenOClockUntouched()
    {
        AgendaRig rig;
        ScheduleScreen *screen = rig.openSchedule();
        QVERIFY(screen);
        // Calls the slot's handler directly, so this test does not depend on where the slot is
        // drawn.
        screen->tapSlot(QDateTime(kDay, QTime(14, 0)));
        auto *form = rig.top<AppointmentNew>();
        QVERIFY(form);
        QSignalSpy loaded(form, &AppointmentNew::listsLoaded);
        QVERIFY(loaded.wait());
        form->professionalChoice()->setCurrentIndex(1);
        form->serviceChoice()->setCurrentIndex(1);
        // Sets the customer by id and name, without going through a search; only the id is checked
        // in the body.
        form->setCustomer(2, QStringLiteral("Carla Souza"));
        form->submitButton()->click();
        QTRY_COMPARE(rig.requestsTo("POST", "/appointments").size(), 1);
        const QJsonObject body = AgendaRig::sent(rig.requestsTo("POST", "/appointments").at(0));
        // A shift to UTC would have turned this into 17:00.
        QCOMPARE(body.value("started_at").toString(), QStringLiteral("2026-12-15T14:00:00.000"));
        QCOMPARE(body.value("ended_at").toString(), QStringLiteral("2026-12-15T14:30:00.000"));
        QCOMPARE(body.value("customer_id").toInteger(), 2);
        // toString() gives an empty text for an empty, a null and a missing note alike, so this
        // check accepts all three.
        QCOMPARE(body.value("note").toString(), QString());
    }

    // The server refuses the creation with a reason of its own, and the operator sees the form's
    // general message instead of that reason.
    void failedCreationSaysSo()
    {
        AgendaRig rig;
        // Takes the place of the rig's handler before the screen is opened. The list still has to
        // succeed, though empty, because openSchedule() waits for rows that follow a good load.
        rig.server.setHandler("/appointments", [](const RecordedRequest &r) {
            return r.method == "POST" ? ScriptedAnswer::json(422, R"({"messages": "Profissional não encontrado"})")
                                      : ScriptedAnswer::json(200, R"({"appointments": []})");
        });
        ScheduleScreen *screen = rig.openSchedule();
        QVERIFY(screen);
        screen->tapSlot(QDateTime(kDay, QTime(9, 0)));
        auto *form = rig.top<AppointmentNew>();
        QSignalSpy loaded(form, &AppointmentNew::listsLoaded);
        QVERIFY(loaded.wait());
        form->professionalChoice()->setCurrentIndex(1);
        form->serviceChoice()->setCurrentIndex(1);
        form->submitButton()->click();
        // topMessage() joins the title, the text and the button with bars, so one comparison
        // covers the whole dialog.
        QTRY_COMPARE(rig.topMessage(), QStringLiteral("Erro|Não foi possível realizar o cadastro!|Fechar"));
    }

    // Opens the details through a real click on the entry, reads every value, then confirms the
    // appointment and checks that nothing but the status changes.
    void detailsOfALateAppointment()
    {
        AgendaRig rig;
        ScheduleScreen *screen = rig.openSchedule();
        QVERIFY(screen);
        // The filter rows are there before the entry needs to be, so its cell is waited for.
        QTRY_VERIFY(cellOf(screen->calendar(), QStringLiteral("1")));
        cellOf(screen->calendar(), QStringLiteral("1"))->click();
        auto *details = rig.top<AppointmentDetails>();
        QVERIFY(details);
        QSignalSpy loaded(details, &AppointmentDetails::loaded);
        QVERIFY(loaded.wait());
        QCOMPARE(details->windowTitle(), QStringLiteral("Detalhes do Compromisso"));
        QCOMPARE(details->valueOf("Cliente"), QStringLiteral("Carla Souza"));
        QCOMPARE(details->valueOf("Telefone"), QStringLiteral("(21) 99999-0000"));
        // The service only knows SCHEDULED here; the late state comes from comparing 15:59 with
        // the clock.
        QCOMPARE(details->valueOf("Status"), QStringLiteral("ATRASADO"));
        QCOMPARE(details->valueOf("Profissional"), QStringLiteral("Ana Cabeleireira"));
        // 15:59 and 16:29 UTC, shown three hours earlier.
        QCOMPARE(details->valueOf("Horario Agendado"), QStringLiteral("15/12/2026 12:59 - 13:29"));
        // A null note is shown as a dash, yet it must go back as null and not as the dash when the
        // status changes.
        QCOMPARE(details->valueOf("Observações"), QStringLiteral("-"));
        QCOMPARE(details->valueOf("Criado por"), QStringLiteral("Olga Operadora")); // every profile here
        // The name of the service may arrive after the loaded signal, so this value is waited for.
        QTRY_COMPARE(details->valueOf("Serviço"), QStringLiteral("Corte feminino"));
        QStringList actions;
        for (QPushButton *b : details->actions())
            actions << b->text();
        // The actions of an appointment not yet confirmed; selling and reopening appear only after
        // confirmation.
        QCOMPARE(actions, (QStringList{"HISTÓRICO", "EDITAR", "CONFIRMAR", "EXCLUIR"}));
        render(rig.root->window(), "agenda_details");

        // "CONFIRMAR": the instants go back unchanged, in UTC; no note stays no note.
        details->action("CONFIRMAR")->click();
        QTRY_COMPARE(rig.requestsTo("PUT", "/appointments/1").size(), 1);
        const QJsonObject body = AgendaRig::sent(rig.requestsTo("PUT", "/appointments/1").at(0));
        QCOMPARE(body.value("status").toString(), QStringLiteral("CONFIRMED"));
        QCOMPARE(body.value("started_at").toString(), QStringLiteral("2026-12-15T15:59:00.000Z"));
        QCOMPARE(body.value("ended_at").toString(), QStringLiteral("2026-12-15T16:29:00.000Z"));
        // Requires an explicit null in the body, which a missing key would not satisfy.
        QVERIFY(body.value("note").isNull());
        QCOMPARE(body.value("professional_id").toInteger(), 3);
        QCOMPARE(body.value("customer_id").toInteger(), 2);
        QTRY_VERIFY(rig.top<SuccessCard>());
    }

    // Answers the question first with "CANCELAR" and then with "OK", so both ways out of the
    // dialog are covered.
    void cancelAfterTheQuestion()
    {
        AgendaRig rig;
        ScheduleScreen *screen = rig.openSchedule();
        QVERIFY(screen);
        AppointmentDetails *details = rig.openDetails(screen, QStringLiteral("2"));
        QVERIFY(details);
        // Starts exactly at the clock's time and therefore counts as scheduled, not late.
        QCOMPARE(details->valueOf("Status"), QStringLiteral("AGENDADO"));
        details->action("EXCLUIR")->click();
        auto *question = rig.top<AlertDialog>();
        QVERIFY(question);
        QCOMPARE(question->findChild<QLabel *>("title")->text(), QStringLiteral("Deseja excluir o agendamento?"));
        render(rig.root->window(), "agenda_cancel");
        // "CANCELAR" closes the question only.
        question->findChildren<QPushButton *>().at(1)->click();
        // The same details object must be on top again, which shows that refusing did not close or
        // replace it.
        QTRY_COMPARE(rig.top<AppointmentDetails>(), details);
        details->action("EXCLUIR")->click();
        // A second dialog has been made, so the pointer is fetched again; the first one is closed.
        question = rig.top<AlertDialog>();
        QCOMPARE(question->findChildren<QPushButton *>().at(0)->text(), QStringLiteral("OK"));
        question->findChildren<QPushButton *>().at(0)->click();
        // Exactly one request in all, so the refused question sent nothing.
        QTRY_COMPARE(rig.requestsTo("PUT", "/appointments/2").size(), 1);
        // Excluding is a change of status sent with PUT; the appointment itself is not deleted.
        QCOMPARE(AgendaRig::sent(rig.requestsTo("PUT", "/appointments/2").at(0)).value("status").toString(), QStringLiteral("CANCELED"));
        QTRY_VERIFY(rig.top<SuccessCard>());
        QCOMPARE(rig.nav()->depth(), 2); // the home page and the card: every dialog went
        // The next load no longer shows it.
        rig.appointments[1] = appointment(2, "CANCELED", "2026-12-15T16:00:00.000Z", "2026-12-15T16:30:00.000Z", 4);
        // The server now lists the appointment as cancelled, and the screen leaves it out of the
        // entries.
        screen->refreshButton()->click();
        QTRY_COMPARE(ids(screen->entries()), QStringLiteral("1,3,5"));
    }

    // Late is a state of the screen only, so an edited late appointment has to go back as
    // SCHEDULED.
    void editALateOneMakesItScheduled()
    {
        AgendaRig rig;
        ScheduleScreen *screen = rig.openSchedule();
        QVERIFY(screen);
        // A duration the drop-down does not offer (31 minutes) stays the appointment's own.
        rig.appointments[0] = appointment(1, "SCHEDULED", "2026-12-15T15:59:00.000Z", "2026-12-15T16:30:00.000Z");
        // The book was loaded while this appointment still lasted 30 minutes. The 31 minutes found
        // below show that opening the details reads it from the server again.
        AppointmentDetails *details = rig.openDetails(screen, QStringLiteral("1"));
        QVERIFY(details);
        details->action("EDITAR")->click();
        auto *form = rig.top<AppointmentNew>();
        QVERIFY(form);
        QCOMPARE(form->windowTitle(), QStringLiteral("Editar Agendamento"));
        // 15:59 UTC is shown as 12:59, and the form keeps those digits marked as UTC.
        QCOMPARE(form->times().start, QDateTime(kDay, QTime(12, 59), Qt::UTC));
        QCOMPARE(form->duration(), 31);
        // 12:59 plus 31 minutes.
        QCOMPARE(form->endTimeText(), QStringLiteral("13:30"));
        QVERIFY(form->noteEdit()->toPlainText().isEmpty());
        QSignalSpy lists(form, &AppointmentNew::listsLoaded);
        // Until the lists are there, the appointment's professional and service cannot be selected
        // in the drop-downs.
        QVERIFY(lists.wait());
        QCOMPARE(form->professionalChoice()->currentText(), QStringLiteral("Ana Cabeleireira"));
        QCOMPARE(form->serviceChoice()->currentText(), QStringLiteral("Corte feminino"));
        form->setTime(QTime(15, 0));
        form->submitButton()->click();
        QTRY_COMPARE(rig.requestsTo("PUT", "/appointments/1").size(), 1);
        const QJsonObject body = AgendaRig::sent(rig.requestsTo("PUT", "/appointments/1").at(0));
        QCOMPARE(body.value("status").toString(), QStringLiteral("SCHEDULED"));
        // The edited time goes out as picked, without a zone, in the same way as for a new
        // appointment.
        QCOMPARE(body.value("started_at").toString(), QStringLiteral("2026-12-15T15:00:00.000"));
        // The 31 minutes are kept when the start moves: 15:00 becomes 15:31.
        QCOMPARE(body.value("ended_at").toString(), QStringLiteral("2026-12-15T15:31:00.000"));
        // The form and the details beneath it closed at once.
        QVERIFY(!rig.top<AppointmentDetails>() && !rig.top<AppointmentNew>());
    }

    // A confirmed appointment can be turned into a sale, and its professional, customer and
    // service have to arrive there without being typed again.
    void confirmedOffersSaleAndReopen()
    {
        AgendaRig rig;
        ScheduleScreen *screen = rig.openSchedule();
        QVERIFY(screen);
        AppointmentDetails *details = rig.openDetails(screen, QStringLiteral("3"));
        QVERIFY(details);
        QStringList actions;
        for (QPushButton *b : details->actions())
            actions << b->text();
        // Editing, confirming and excluding are not offered once an appointment is confirmed.
        QCOMPARE(actions, (QStringList{"HISTÓRICO", "CRIAR NOVA VENDA", "REABRIR"}));
        QCOMPARE(details->valueOf("Status"), QStringLiteral("CONFIRMADO"));

        // The sale screen opens over everything with the customer, the professional and the
        // service of the appointment.
        details->action("CRIAR NOVA VENDA")->click();
        // A home page is on top again, this time with the sale screen as its body instead of the
        // book.
        auto *home = qobject_cast<HomePage *>(rig.nav()->top());
        QVERIFY(home);
        auto *sale = qobject_cast<SalesPage *>(home->body());
        QVERIFY(sale);
        QCOMPARE(sale->professionalId, 3);
        QCOMPARE(sale->professionalName, QStringLiteral("Ana Cabeleireira"));
        QCOMPARE(sale->customerId, 2);
        QCOMPARE(sale->customerName, QStringLiteral("Carla Souza"));
        // The item has to be fetched from the items list before it can enter the cart, so the row
        // is waited for.
        QTRY_COMPARE(sale->cart()->rows().size(), 1);
        QCOMPARE(sale->cart()->rows().at(0).itemId, 50);
        // The type comes from the items list, where id 50 is entered as a Service.
        QCOMPARE(sale->cart()->rows().at(0).itemType, QStringLiteral("Service"));
    }

    // Covers two separate cases in one rig: a confirmed appointment set back to scheduled, and an
    // entry whose appointment cannot be found.
    void reopenAndMissingAppointment()
    {
        AgendaRig rig;
        ScheduleScreen *screen = rig.openSchedule();
        QVERIFY(screen);
        AppointmentDetails *details = rig.openDetails(screen, QStringLiteral("3"));
        QVERIFY(details);
        details->action("REABRIR")->click();
        QTRY_COMPARE(rig.requestsTo("PUT", "/appointments/3").size(), 1);
        const QJsonObject body = AgendaRig::sent(rig.requestsTo("PUT", "/appointments/3").at(0));
        QCOMPARE(body.value("status").toString(), QStringLiteral("SCHEDULED"));
        // The stored instant goes back with its Z, as it does when confirming; only the status
        // differs.
        QCOMPARE(body.value("started_at").toString(), QStringLiteral("2026-12-15T12:00:00.000Z"));
        QTRY_VERIFY(rig.top<SuccessCard>());
        // The success card must be gone before the second case, so that the message checked there
        // is the one on top.
        QTRY_COMPARE_WITH_TIMEOUT(rig.nav()->depth(), 1, 4000);

        // An id the service no longer lists.
        screen->tapEntry(QStringLiteral("77"));
        QTRY_COMPARE(rig.topMessage(), QStringLiteral("Erro|Ocorreu um erro ao buscar os appointments.|Fechar"));
    }

    // The texts of the history are HTML from the server. They are shown with their formatting, but
    // pictures named in them must not be fetched, neither over the network nor from the disk.
    void historyRowsWithoutRemoteLoading()
    {
        AgendaRig rig;
        // Registered before the history is opened. Its path is longer than that of the
        // appointment, so it is scripted separately.
        rig.server.setHandler("/appointments/1/history", [&rig](const RecordedRequest &) {
            // Points at the test server itself, so that an attempt to load the picture would
            // appear among its requests.
            const QString img = rig.server.baseAddress() + QStringLiteral("/tracker.png");
            QJsonArray rows{
                QJsonObject{{"id", 1}, {"changes_to_text", "<p>Agendamento <b>criado</b>.</p>"}, {"user_name", "Olga Operadora"},
                            {"created_at", "2026-12-10T09:15:00.000Z"}},
                QJsonObject{{"id", 2}, {"changes_to_text", "<p><b>Status</b>: AGENDADO &rarr; CONFIRMADO</p><img src=\"" + img + "\">"
                                                           "<img src=\"file:///etc/hostname\">"},
                            {"user_name", "Ana <b>Cabeleireira</b>"}, {"created_at", "2026-12-11T18:40:00.000Z"}},
            };
            // The history is a bare array, without the named wrapper that the other lists have.
            return ScriptedAnswer::json(200, QJsonDocument(rows).toJson());
        });
        ScheduleScreen *screen = rig.openSchedule();
        QVERIFY(screen);
        AppointmentDetails *details = rig.openDetails(screen, QStringLiteral("1"));
        QVERIFY(details);
        details->action("HISTÓRICO")->click();
        QTRY_VERIFY(rig.top<HistoryModal>());
        auto *history = rig.top<HistoryModal>();
        QCOMPARE(history->windowTitle(), QStringLiteral("Informações do Histórico"));
        const QList<HistoryText *> texts = history->texts();
        QCOMPARE(texts.size(), 2);
        // The tags are gone from the plain text, so the text was read as HTML and not shown as
        // source.
        QCOMPARE(texts.at(0)->toPlainText(), QStringLiteral("Agendamento criado."));
        // The entity has become an arrow. Only the start is compared, because the pictures may add
        // to the plain text after it.
        QVERIFY(texts.at(1)->toPlainText().startsWith(QStringLiteral("Status: AGENDADO → CONFIRMADO")));
        // The user name is treated as plain text, so its tags stay visible as typed. The times are
        // shown as received, 09:15 and 18:40, without the three hours taken off the book's
        // entries.
        QCOMPARE(history->footers(), (QStringList{"Olga Operadora | 10/12/2026 09:15", "Ana <b>Cabeleireira</b> | 11/12/2026 18:40"}));
        // Both pictures were asked for and refused; nothing reached the network.
        QVERIFY(texts.at(1)->refusedResources() >= 2);
        // Leaves time for a late request to arrive before the list of requests is searched.
        QTest::qWait(100);
        for (const RecordedRequest &r : rig.server.requests())
            QVERIFY(r.path != "/tracker.png");
        render(rig.root->window(), "agenda_history");
    }
};

// Supplies main() with the application object the widgets need; the moc output included below
// belongs to the test class declared above.
QTEST_MAIN(TestSchedule)
#include "test_schedule.moc"
