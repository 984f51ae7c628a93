// Switching the appointment book's calendar from one of its day, week and month views to the next
// (laid out and painted) with 500 appointments in the month, against laying out and painting 500
// plain labels. Prints the ratio of their CPU times; a switch should cost at most 1.5 times the
// labels.

#include "models/calendar_layout.h"
#include "views/appointments/calendar_view.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "widget_ratio_main.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kAppointments = 500;
const QDate kDay(2026, 12, 15);

QList<brisqa::agenda::CalendarEntry> monthOfEntries()
{
    QList<brisqa::agenda::CalendarEntry> entries;
    for (int i = 0; i < kAppointments; ++i) {
        brisqa::agenda::CalendarEntry e;
        e.id = QString::number(i + 1);
        // Spread over December, busier on working days, 08:00 to 19:45 in 15-minute steps.
        const QDate day(2026, 12, 1 + (i * 7) % 31);
        e.start = QDateTime(day, QTime(8 + (i / 31) % 12, 15 * (i % 4)), Qt::UTC);
        e.end = e.start.addSecs(45 * 60);
        e.look = i % 3 ? brisqa::agenda::Look::Scheduled : brisqa::agenda::Look::Confirmed;
        e.colour = brisqa::agenda::colourOf(e.look);
        e.subject = QStringLiteral("sem-avatar ") + e.start.toString(QStringLiteral("HH:mm")) + QStringLiteral(" - Cliente ")
            + QString::number(i);
        entries << e;
    }
    return entries;
}

void paint(QWidget *w, QImage &target)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QPainter p(&target);
    w->render(&p);
}

void BM_SwitchCalendarViews(benchmark::State &state)
{
    brisqa::CalendarView view;
    view.resize(1000, 650);
    view.setDisplayDate(QDateTime(kDay, QTime(10, 0)));
    view.setEntries(monthOfEntries());
    view.show();
    QImage target(view.size(), QImage::Format_ARGB32_Premultiplied);
    paint(&view, target);
    // One iteration is one switch, to the next view of the round day, week, month.
    const brisqa::agenda::Period round[] = {brisqa::agenda::Period::Week, brisqa::agenda::Period::Month,
                                            brisqa::agenda::Period::Day};
    qsizetype cells = 0;
    int next = 0;
    for (auto _ : state) {
        view.setPeriod(round[next]);
        next = (next + 1) % 3;
        paint(&view, target);
        cells += view.cells().size();
    }
    if (cells == 0)
        state.SkipWithError("no entry was drawn");
}
BENCHMARK(BM_SwitchCalendarViews)->Unit(benchmark::kMillisecond);

void BM_PlainLabels(benchmark::State &state)
{
    QImage target(1000, 650, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QWidget host;
        host.resize(1000, 650);
        auto *layout = new QVBoxLayout(&host);
        layout->setSpacing(0);
        for (int i = 0; i < kAppointments; ++i)
            layout->addWidget(new QLabel(QStringLiteral("10:15 - Cliente ") + QString::number(i), &host));
        host.show();
        paint(&host, target);
    }
}
BENCHMARK(BM_PlainLabels)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return brisqa::bench::widgetRatioMain(argc, argv, "BM_SwitchCalendarViews", "BM_PlainLabels",
                                          "one switch of day/week/month view with 500 appointments / 500 plain labels laid out (CPU time)",
                                          "target: at most 1.50x");
}
