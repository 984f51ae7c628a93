// The report of sales per professional: the request for the period, the rows and the totals
// line, the chart above the table, the period change and the payment breakdown.
#include "look.h"
#include "shell_rig.h"

#include "views/home/home_page.h"
#include "views/reports/details_modal.h"
#include "views/reports/sale_professional_list_view.h"
#include "views/reports/sales.h"
#include "views/reports/sales_chart.h"

#include <QDir>
#include <QTableWidget>
#include <QToolButton>

using namespace brisqa;
using namespace brisqa::test;

namespace {

// Runs the sales report screen against a scripted local server and compares what it asks for and
// what it draws with exact texts. A test fills the rig's lines and delays, then opens the page,
// which sends the first request; the server handler reads both at the moment of each request, so
// changing them affects only later answers. Answers arrive through the event loop, so the tests
// wait for a request count or a line count before reading the table, the chart or the dialog.
const QByteArray kReport = "/reports/sales_per_professional";
const QDateTime kNow(QDate(2026, 12, 15), QTime(16, 30), Qt::LocalTime);

// The space after R$ is a no-break one (U+00A0), so an expected text typed with an ordinary space
// would not match.
QString money(const char *amount)
{
    return QStringLiteral("R$\u00A0") + QString::fromUtf8(amount);
}

// Gives the first value under the name. The marker returned otherwise tells a parameter that was
// not sent from one sent empty.
QString query(const RecordedRequest &r, const QString &name)
{
    for (const auto &item : r.queryItems())
        if (item.first == name)
            return item.second;
    return QStringLiteral("<absent>");
}

// Holds the scripted answers of one test. The report handler captures this and reads the members
// when a request comes, so they may be changed between two loads.
struct ReportRig : ShellRig {
    ReportRig()
    {
        // Pinned before open() builds the page, because the first load takes both ends of its
        // period from this clock.
        context->now = [] { return kNow; };
        // The primary colour given here is the one the chart is expected to draw with.
        store.setCompany(Company::fromJson(QJsonDocument::fromJson(R"({"id": 1, "name": "Unidade 1", "primary_color": "#8E24AA"})").object()));
        server.setHandler(kReport, [this](const RecordedRequest &) {
            ScriptedAnswer a = ScriptedAnswer::json(200, QJsonDocument(QJsonObject{{"professionals", lines}}).toJson(),
                                                    "application/json; charset=utf-8");
            // Each report request takes the next delay off the front; once the list is used up,
            // answers go out at once.
            a.delayMs = delays.isEmpty() ? 0 : delays.takeFirst();
            return a;
        });
        server.setHandler("/private/v1/company_payment_methods/list", [](const RecordedRequest &) {
            return ScriptedAnswer::json(200, R"({"content": [{"id": 4, "name": "Dinheiro"}, {"id": 2, "name": "Pix"}]})");
        });
    }

    // Starts the rig and makes the home page the only one in the navigator. Gives null when the
    // body is not the report, so callers check the result first.
    Sales *open()
    {
        start();
        auto *home = new HomePage(*context, HomeScreen::Report);
        nav()->replaceAll(home);
        return qobject_cast<Sales *>(home->body());
    }

    // Keeps only requests for the report, in the order the server lists them, so that loading the
    // payment methods does not disturb the counts.
    QList<RecordedRequest> reportRequests() const
    {
        QList<RecordedRequest> out;
        for (const RecordedRequest &r : server.requests())
            if (r.path == kReport)
                out << r;
        return out;
    }

    // Empty by default, which scripts a period without any professional.
    QJsonArray lines;
    // Milliseconds, one per coming report request.
    QList<int> delays;
};

// The figures are JSON values rather than numbers so that a test can pass null for one of them.
QJsonObject line(const QString &name, const QJsonValue &count, const QJsonValue &products, const QJsonValue &services,
                 const QJsonValue &total, const QJsonArray &payments = {})
{
    return QJsonObject{{"professional_name", name}, {"sales_count", count}, {"products_total", products},
                       {"services_total", services}, {"products_services_total", total}, {"payments", payments}};
}


} // namespace

// Qt Test runs the private slots one by one. Tests that need a screen build their own rig, so no
// lines or delays carry over.
class SalesReportTest : public QObject
{
    Q_OBJECT

private slots:
    // The first load asks for now to now; the rows in the order received; the totals line adds
    // the lines up and divides the grand total by all sales; the chart draws the totals.
    void rowsTotalsAndChart()
    {
        ReportRig rig;
        rig.lines = {line(QStringLiteral("Ana Souza"), 1, 4, 6, 10, {10, 10, 0}),
                     line(QStringLiteral("Bruno Lima"), 3, 20, 30, 50),
                     line(QStringLiteral("Carla Dias"), 4, 100, QJsonValue::Null, 100),
                     line(QStringLiteral("Davi"), 0, 0, 0, 0)};
        Sales *page = rig.open();
        QVERIFY(page);
        QTRY_COMPARE(page->lines().size(), 4);
        const QList<RecordedRequest> requests = rig.reportRequests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(query(requests[0], QStringLiteral("start_date")), QStringLiteral("2026-12-15 16:30:00.000"));
        QCOMPARE(query(requests[0], QStringLiteral("end_date")), QStringLiteral("2026-12-15 16:30:00.000"));

        SaleProfessionalListView *list = page->list();
        QCOMPARE(list->table()->rowCount(), 5);
        // The columns are name, sales, products, services, average per sale and total.
        QCOMPARE(list->rowTexts(0), (QStringList{QStringLiteral("Ana Souza"), QStringLiteral("1"), money("4,00"), money("6,00"), money("10,00"), money("10,00")}));
        // The null services show as zero here, and the average is 100 / 4 = 25.
        QCOMPARE(list->rowTexts(2), (QStringList{QStringLiteral("Carla Dias"), QStringLiteral("4"), money("100,00"), money("0,00"), money("25,00"), money("100,00")}));
        // Davi has no sales, so his average must come out as zero instead of a division by zero.
        QCOMPARE(list->rowTexts(3).at(4), money("0,00"));
        // Carla's absent services stop her line after her products: her grand total is not added.
        QTest::ignoreMessage(QtWarningMsg, "Parsing error occurred: services_total is not a number");
        // Filling the table a second time makes the warning appear after ignoreMessage has been
        // set up, which fails the test if the warning does not come.
        list->setLines(page->lines());
        // Sales 1 + 3 + 4 + 0 = 8, products 4 + 20 + 100 = 124, services 6 + 30 = 36, grand total
        // 10 + 50 = 60, average 60 / 8 = 7,50.
        QCOMPARE(list->rowTexts(4), (QStringList{QStringLiteral("TOTAL"), QStringLiteral("8"), money("124,00"), money("36,00"), money("7,50"), money("60,00")}));
        QCOMPARE(list->table()->item(4, 0)->font().pointSize(), 20);
        QCOMPARE(list->table()->item(4, 1)->font().pointSize(), 17);
        QVERIFY(list->table()->item(4, 1)->font().bold());

        SalesChart *chart = page->chart();
        QVERIFY(chart->isVisible());
        QCOMPARE(chart->colour(), QColor(0x8E, 0x24, 0xAA));
        QCOMPARE(chart->barLabels(), (QStringList{QStringLiteral("Ana Souza — ") + money("10,00"), QStringLiteral("Bruno Lima — ") + money("50,00"),
                                                  QStringLiteral("Carla Dias — ") + money("100,00"), QStringLiteral("Davi — ") + money("0,00")}));
        // The largest total is 100, the step is 50, and the zero line carries no label.
        QCOMPARE(chart->scaleLabels(), (QStringList{money("50,00"), money("100,00")}));
        renderForLook(rig.root->window(), QStringLiteral("report"));
    }

    void rounding_data()
    {
        QTest::addColumn<qint64>("maxCents");
        QTest::addColumn<qint64>("step");
        // Even with nothing sold the step stays above zero.
        QTest::newRow("nothing") << qint64(0) << qint64(100);
        // A step of 20 divides 60 into three; in the last row 2.000 divides 8.000 into four.
        QTest::newRow("R$ 60") << qint64(6000) << qint64(2000);
        QTest::newRow("R$ 1.234,56") << qint64(123456) << qint64(50000);
        QTest::newRow("R$ 8.000") << qint64(800000) << qint64(200000);
    }
    // Runs once for each row of rounding_data. The fetched names and types must match the columns
    // declared there.
    void rounding()
    {
        QFETCH(qint64, maxCents);
        QFETCH(qint64, step);
        QCOMPARE(SalesChart::scaleStepCents(maxCents), step);
    }

    // Two lines of 1 sale of 10 and 3 sales of 50: 4 sales, 60 and a ticket of 15. No lines:
    // only the totals row, with zeros, and no chart.
    void totalsRule()
    {
        ReportRig rig;
        Sales *page = rig.open();
        QVERIFY(page);
        QTRY_COMPARE(rig.reportRequests().size(), 1);
        // The list is empty both before and after this answer, so there is no change to wait for;
        // a short pause lets the answer arrive.
        QTest::qWait(50);
        QCOMPARE(page->list()->table()->rowCount(), 1);
        QCOMPARE(page->list()->rowTexts(0), (QStringList{QStringLiteral("TOTAL"), QStringLiteral("0"), money("0,00"), money("0,00"), money("0,00"), money("0,00")}));
        QVERIFY(!page->chart()->isVisible());

        rig.lines = {line(QStringLiteral("Ana"), 1, 10, 0, 10), line(QStringLiteral("Bia"), 3, 50, 0, 50)};
        page->fetchItems();
        QTRY_COMPARE(page->lines().size(), 2);
        QCOMPARE(page->list()->rowTexts(2).mid(0, 2), (QStringList{QStringLiteral("TOTAL"), QStringLiteral("4")}));
        // 60 / 4 sales. Averaging the two lines' own averages, 10 and 16,67, would give 13,33
        // instead.
        QCOMPARE(page->list()->rowTexts(2).at(4), money("15,00"));
        QCOMPARE(page->list()->rowTexts(2).at(5), money("60,00"));
    }

    // A period change asks for the picked days at 00:00; of two quick changes, the later one's
    // answer stays even when the earlier one's answer comes last.
    void periodChange()
    {
        ReportRig rig;
        Sales *page = rig.open();
        QVERIFY(page);
        QTRY_COMPARE(rig.reportRequests().size(), 1);
        rig.lines = {line(QStringLiteral("Antigo"), 1, 1, 0, 1)};
        // Only the next request is held back, for 600 ms; the one after it finds the list empty
        // and is answered at once.
        rig.delays = {600};
        page->filterItemsByDate(QDateTime(QDate(2026, 12, 1), QTime(0, 0)), QDateTime(QDate(2026, 12, 5), QTime(0, 0)));
        // The first change must have reached the server before the lines are replaced, or its
        // answer would carry "Novo" as well.
        QVERIFY(rig.server.waitForRequests(2));
        rig.lines = {line(QStringLiteral("Novo"), 2, 2, 0, 2)};
        page->filterItemsByDate(QDateTime(QDate(2026, 12, 2), QTime(0, 0)), QDateTime(QDate(2026, 12, 9), QTime(0, 0)));
        const QList<RecordedRequest> requests = rig.reportRequests();
        QTRY_COMPARE(rig.reportRequests().size(), 3);
        QCOMPARE(query(rig.reportRequests()[1], QStringLiteral("start_date")), QStringLiteral("2026-12-01 00:00:00.000"));
        QCOMPARE(query(rig.reportRequests()[1], QStringLiteral("end_date")), QStringLiteral("2026-12-05 00:00:00.000"));
        QTRY_COMPARE(page->lines().size(), 1);
        QTest::qWait(900); // the earlier answer has come by now
        // Both answers hold a single line, so only the name tells which of them the page kept.
        QCOMPARE(page->lines().at(0).professionalName, QStringLiteral("Novo"));
        QCOMPARE(page->startDate(), QDateTime(QDate(2026, 12, 2), QTime(0, 0)));
    }

    // The magnifier opens the breakdown: amount k + 1 under the company's method k, the extra
    // ones without a name; "Fechar" closes it.
    void paymentBreakdown()
    {
        ReportRig rig;
        // Amount 0, the 30, gets no row. 12,50 goes to the first method, 17,50 to the second, and
        // 3 has no method left.
        rig.lines = {line(QStringLiteral("Ana Souza"), 2, 0, 30, 30, {30, 12.5, 17.5, 3})};
        Sales *page = rig.open();
        QVERIFY(page);
        QTRY_COMPARE(page->lines().size(), 1);
        page->list()->detailsButton(0)->click();
        auto *modal = rig.top<DetailsModal>();
        QVERIFY(modal);
        QCOMPARE(modal->findChild<QLabel *>(QStringLiteral("title"))->text(), QStringLiteral("Métodos de Pagamentos \nAna Souza"));
        // The method names come with a request of their own, so the rows are read only after it is
        // answered.
        QTRY_COMPARE(modal->methods().size(), 2);
        QTableWidget *t = modal->table();
        QCOMPARE(t->rowCount(), 3);
        // Joins name and amount with a bar, so a row without a name starts with the bar.
        auto row = [t](int r) { return t->item(r, 0)->text() + QLatin1Char('|') + t->item(r, 1)->text(); };
        QCOMPARE(row(0), QStringLiteral("Dinheiro|") + money("12,50"));
        QCOMPARE(row(1), QStringLiteral("Pix|") + money("17,50"));
        QCOMPARE(row(2), QStringLiteral("|") + money("3,00"));
        renderForLook(modal, QStringLiteral("details"));
        modal->findChild<QPushButton *>(QStringLiteral("close"))->click();
        // A depth of 1 means that only the home page is left.
        QTRY_COMPARE(rig.nav()->depth(), 1);
    }
};

// Supplies main() with the application object widgets need. The test class is declared in a source
// file, so its moc output is included below it.
QTEST_MAIN(SalesReportTest)
#include "test_sales_report.moc"
