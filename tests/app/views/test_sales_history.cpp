// The sales history: the day's list, a sale's detail, the cancellation (with the SAT step's
// window) and the e-mailing of the NFC-e, on real widgets against a recording server.
#include "shell_rig.h"

#include "controllers/cfe_cancellation.h"
#include "controllers/sales_controller.h"
#include "views/home/home_page.h"
#include "views/sales/combo_detail.h"
#include "views/sales_history/cancel_sale_modal.h"
#include "views/sales_history/modal_send_email.h"
#include "views/sales_history/sale_info.h"
#include "views/sales_history/sales_list_view.h"
#include "views/sales_history/sales_show.h"
#include "widgets/filter_date_page.h"
#include "shell/theme.h"
#include "widgets/paged_table.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>

#include <QCoroTimer>

using namespace brisqa;
using namespace brisqa::test;

namespace {

// Serves both as the key of the rig's handler and as the filter in salesRequests(), so the two
// agree on what counts as a list request.
const QByteArray kSalesList = "/private/v1/sales/list";
const QByteArray kEmail = "/private/v1/nfces/print";
// Tests that need a fixed clock put this in context->now. It falls on the same day as the
// created_at of saleJson(), and the emission times are counted back from it.
const QDateTime kNow(QDate(2026, 12, 15), QTime(16, 0), Qt::UTC);

// The SAT step of a cancellation, as the fiscal flows provide it: here it records the call and
// fails when asked to, after a turn of the event loop like a device call.
struct SatStep {
    // The object is global and outlives a test, so HistoryRig's constructor clears it. A test that
    // wants a failure must set it after building its rig, or the setting is lost.
    int calls = 0;
    QString reason;
    QString failure; // thrown when not empty
} sat;

// The gap after the sign is a no-break space (U+00A0), and the amount comes already formatted:
// money("8,50"). A plain space here would make the comparisons fail.
QString money(const char *amount)
{
    return QStringLiteral("R$\u00A0") + QString::fromUtf8(amount);
}

// A sale of cashier `cashier` with one line of R$ 10,00 per item type.
QJsonObject saleJson(qint64 id, const QString &status = QStringLiteral("DONE"), qint64 cashier = 5,
                     const QStringList &itemTypes = {QStringLiteral("Product")})
{
    QJsonArray items;
    for (int i = 0; i < itemTypes.size(); ++i) {
        items.append(QJsonObject{{"id", id * 100 + i}, {"qty", "1.0"}, {"item_type", itemTypes.at(i)},
                                 {"item_name", QStringLiteral("Item %1").arg(i + 1)}, {"item_id", 50 + i},
                                 {"price", "10.00"}, {"subtotal", "10.00"}, {"discount", "0.00"},
                                 {"measurement_id", "UNID"}});
    }
    // Every line is worth 10 and the discount stays at 1.5, so one line gives a total of 8.5 and
    // two give 18.5. The payment of 8.50 is fixed and matches the total of a one-line sale only.
    const double total = 10.0 * double(itemTypes.size());
    return QJsonObject{{"id", id},
                       {"created_at", "2026-12-15T10:05:33.000Z"},
                       {"status", status},
                       {"total", total - 1.5},
                       {"subtotal", total},
                       {"discount", 1.5},
                       {"sale_items", items},
                       {"sale_payments", QJsonArray{QJsonObject{{"id", 1}, {"amount", "8.50"}, {"parcels", 1},
                                                                {"payment_method_name", "Dinheiro"}}}},
                       {"customer", QJsonObject{{"id", 2}, {"short_name", "Carla"}}},
                       {"cashier", QJsonObject{{"id", cashier}}},
                       {"salesman", QJsonObject{{"id", 3}, {"name", "Bruno Vendedor"}}}};
}

// Wraps the sales in the "content" envelope of the list's answer. The 123.0 is a constant and does
// not follow the sales passed in.
QByteArray salesAnswer(const QJsonArray &sales)
{
    return QJsonDocument(QJsonObject{{"content", QJsonObject{{"total", 123.0}, {"sales", sales}}}}).toJson();
}

// The client over a store with the open cashier 5 and the operators of the sign-in, answering
// the history's requests from what the test sets.
struct HistoryRig : ShellRig {
    // Handlers are set here, before start(), so they are in place when the first page asks for its
    // lists. A test adds its own handlers for single sales, cancellations or e-mails afterwards.
    HistoryRig()
    {
        // The same number is saleJson()'s default cashier, so a sale built without naming one
        // belongs to the open cashier and can offer "cancel".
        store.setCashierId(5);
        // A cancelled sale carries only the id of who cancelled it. Id 4 is here so that the
        // detail can find a name for it; id 99, used by another row of that test, is left out on
        // purpose.
        store.setProfessionals({Professional{9, QStringLiteral("Ana Operadora")}, Professional{4, QStringLiteral("Dora Gerente")}});
        // The answer is built from `sales` when the request arrives, so a test can change the list
        // between two requests. The query is ignored: filtering by day or salesman is checked on
        // the request, not on the answer.
        server.setHandler(kSalesList, [this](const RecordedRequest &) {
            ScriptedAnswer a = ScriptedAnswer::json(200, salesAnswer(sales));
            // Each request takes one delay from the front, and once the list is used up answers go
            // out at once. With {600, 0} the first request waits 600 ms and the second does not.
            a.delayMs = salesDelays.isEmpty() ? 0 : salesDelays.takeFirst();
            return a;
        });
        server.setHandler("/private/v1/users/list", [](const RecordedRequest &) {
            return ScriptedAnswer::json(200, R"({"content": [{"id": 3, "name": "Bruno Vendedor"}, {"id": 7, "name": "Edu Barbeiro"}]})");
        });
        // Id 50 appears twice, as a service and as a combo. A lookup by id alone could land on
        // "Escova", so the combo test shows that the type is compared as well.
        server.setHandler("/private/v1/items/list", [](const RecordedRequest &) {
            return ScriptedAnswer::json(200, R"({"content": [{"id": 50, "name": "Escova", "type": "Service", "price": "30.0"},
                {"id": 50, "name": "Combo Verão", "type": "Combo", "price": "30.0",
                "items": [{"qty": 1, "subtotal": "20.0", "item": {"name": "Corte"}}]}]})");
        });
        // Clears what an earlier test or data row left behind in the shared record.
        sat = {};
    }

    // The history as the drawer's "Vendas" shows it, once its lists are loaded.
    SalesShow *openHistory()
    {
        // The page needs a started shell, since nav() is used right below. `sales` must be filled
        // before this call, because the list is requested while the page opens.
        start();
        auto *home = new HomePage(*context, HomeScreen::SalesHistory);
        nav()->replaceAll(home);
        // If the home page shows another body, the cast gives null, both waits are skipped and the
        // null is returned. A wait that times out also returns null, so callers check the result
        // with QVERIFY before using it.
        auto *page = qobject_cast<SalesShow *>(home->body());
        if (page && !QTest::qWaitFor([page] { return page->salesmanChoice()->count() == 3; }))
            return nullptr;
        // Waits until the page holds as many sales as the rig serves. Only the count is compared,
        // so with an empty `sales` this can hold without an answer having arrived.
        if (page && !QTest::qWaitFor([page, this] { return page->sales().size() == sales.size(); }))
            return nullptr;
        return page;
    }

    // The requests of the sales list made so far.
    QList<RecordedRequest> salesRequests() const
    {
        // The server also records the requests for users, items and single sales, so the list is
        // filtered by path before tests count it or look at its last entry.
        QList<RecordedRequest> out;
        for (const RecordedRequest &r : server.requests())
            if (r.path == kSalesList)
                out << r;
        return out;
    }

    // Read by the list's handler and by openHistory(), which takes its size as the number of sales
    // to expect.
    QJsonArray sales;
    // Milliseconds, consumed from the front, one per list request.
    QList<int> salesDelays;
};

// Clicks the icon of a row's action where the table paints it.
void clickAction(SalesShow *page, int pageRow, const char *name)
{
    // The row counts from the top of the page on view, not of the whole day: with ten rows to a
    // page, row 0 of the second page is the eleventh sale.
    const QRect at = page->list()->actionRect(pageRow, QString::fromLatin1(name));
    // On failure QVERIFY2 returns from this helper only. The failure is recorded and no click is
    // sent, but the calling test carries on to its next line.
    QVERIFY2(at.isValid(), name);
    // The rectangle is in viewport coordinates, so the click goes to the viewport and not to the
    // view around it. Going through the mouse also tests that the painted icon and its clickable
    // area agree.
    QTest::mouseClick(page->list()->table()->view()->viewport(), Qt::LeftButton, {}, at.center());
}

// Reads the text the user would see (the display role). A row or column out of range gives an
// empty string and no crash.
QString cellText(const QAbstractItemModel *m, int row, int column)
{
    return m->index(row, column).data().toString();
}

} // namespace

// Defined outside the unnamed namespace under its full name, so that the linker binds the
// application's calls to it and no device is needed. Linking a second definition into this test
// would clash with it.
QCoro::Task<> brisqa::cancelCfe(AppContext &, Sale &, const QString &reason)
{
    // Counted before the failure is thrown, so a refused call counts too: "the SAT refuses"
    // expects one call although the cancellation stops there.
    ++sat.calls;
    // Copied before the first suspension, so the record does not depend on how long the caller's
    // string lives.
    sat.reason = reason;
    // Suspends for real, so a caller that went on without awaiting the step would send the service
    // request too early, or despite a failure.
    co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    // The exception is kept in the task and thrown again where the caller awaits it. Its text is
    // what the error dialog is expected to show.
    if (!sat.failure.isEmpty())
        throw ServiceError(sat.failure);
}

// Each test builds its own HistoryRig, so server, store and navigation start afresh and the tests
// can run singly or in any order. Qt Test runs the private slots, and a slot with the suffix _data
// supplies the rows for the test of the same name.
class SalesHistoryTest : public QObject
{
    Q_OBJECT

private slots:
    // 25 sales of the day: pages of 10, 10 and 5, the columns of a row, and the request made.
    void theDayInPages()
    {
        HistoryRig rig;
        for (int id = 1; id <= 25; ++id)
            rig.sales.append(saleJson(id));
        // Replaces the first sale but keeps its id 1, so the order of the rows stays as built and
        // row 1 still shows a complete sale for contrast.
        QJsonObject noSalesman = saleJson(1);
        noSalesman.remove(QStringLiteral("salesman"));
        noSalesman.remove(QStringLiteral("customer"));
        rig.sales[0] = noSalesman;
        // Must come before openHistory(): the page takes its day from this clock when it opens,
        // and the first request is already made for that day.
        rig.context->now = [] { return kNow; };
        SalesShow *page = rig.openHistory();
        QVERIFY(page);
        QCOMPARE(page->day(), kNow.date());

        const QList<RecordedRequest> requests = rig.salesRequests();
        // Opening the page must ask for the list once, not once for each filter as it is filled
        // in.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(queryValue(requests[0], QStringLiteral("start_date")), QStringLiteral("2026-12-15 00:00:00.000"));
        QCOMPARE(queryValue(requests[0], QStringLiteral("salesman_id")), QString());

        // The model holds only the rows of the page on view, hence a count of 10 for 25 sales. The
        // same pointer is read again after each turn of the page.
        PagedTable *table = page->list()->table();
        const QAbstractItemModel *rows = table->view()->model();
        QCOMPARE(rows->rowCount(), 10);
        // The first row: a counter sale without a salesman.
        QCOMPARE(cellText(rows, 0, SalesTableModel::Id), QStringLiteral("1"));
        // Minutes are the finest unit shown: 10:05:33 becomes 10:05.
        QCOMPARE(cellText(rows, 0, SalesTableModel::When), QStringLiteral("15/12/2026 10:05"));
        QCOMPARE(cellText(rows, 0, SalesTableModel::Customer), QStringLiteral("VENDA BALCÃO"));
        QCOMPARE(cellText(rows, 0, SalesTableModel::Salesman), QStringLiteral("-"));
        QCOMPARE(cellText(rows, 0, SalesTableModel::Discount), money("1,50"));
        // One line of 10.00 less the discount of 1.50, written with a decimal comma.
        QCOMPARE(cellText(rows, 0, SalesTableModel::Total), money("8,50"));
        QCOMPARE(cellText(rows, 1, SalesTableModel::Customer), QStringLiteral("Carla"));
        QCOMPARE(cellText(rows, 1, SalesTableModel::Salesman), QStringLiteral("Bruno Vendedor"));
        QCOMPARE(rows->headerData(SalesTableModel::Actions, Qt::Horizontal).toString(), QStringLiteral("Ações"));

        // After one turn row 0 is sale 11, after two it is sale 21 and five rows remain: 10 + 10 +
        // 5.
        QTest::mouseClick(table->findChild<QToolButton *>(QStringLiteral("next")), Qt::LeftButton);
        QCOMPARE(rows->rowCount(), 10);
        QCOMPARE(cellText(rows, 0, SalesTableModel::Id), QStringLiteral("11"));
        // A row's buttons act on the sale it shows now.
        clickAction(page, 0, "show");
        // No handler is set for this path. The request alone proves which sale the button acted
        // on, so the test does not depend on the detail opening.
        QTRY_COMPARE(rig.server.last().path, QByteArray("/private/v1/sales/11"));
        QTest::mouseClick(table->findChild<QToolButton *>(QStringLiteral("next")), Qt::LeftButton);
        QCOMPARE(rows->rowCount(), 5);
        QCOMPARE(table->rangeText(), QStringLiteral("21–25 de 25"));
        // Every row of a later page has its buttons too.
        for (int row = 0; row < 5; ++row)
            QVERIFY(page->list()->actionsOfRow(row).contains(QStringLiteral("show")));
    }

    // The status bar and the action icons by status, cashier and fiscal document.
    void iconsByStatusAndCashier()
    {
        struct Case {
            const char *name;
            const char *status;
            qint64 cashier;
            // Whether the sale is given an authorization_xml. In the cases below it goes together
            // with the "email" button, whatever the status.
            bool xml;
            QColor bar;
            QStringList buttons;
        };
        const QColor green = QColor::fromRgba(theme::success);
        // Each case becomes the sale whose id is its index plus one, so the order matters: the
        // keyboard steps below pick index 3 for its single action and index 1 for its three.
        // "cancel" needs the open cashier and a sale not yet cancelled; an unknown status has no
        // bar colour but can still be cancelled.
        const QList<Case> cases{
            {"made, open cashier", "DONE", 5, false, green, {"show", "cancel"}},
            {"issued, open cashier", "ISSUED", 5, true, green, {"show", "cancel", "email"}},
            {"cancelled, open cashier", "DELETED", 5, true, QColor(Qt::red), {"show", "email"}},
            {"made, another (closed) cashier", "DONE", 4, false, green, {"show"}},
            {"unknown status", "PENDING", 5, false, QColor(), {"show", "cancel"}},
        };
        HistoryRig rig;
        for (int i = 0; i < cases.size(); ++i) {
            QJsonObject s = saleJson(i + 1, QString::fromLatin1(cases[i].status), cases[i].cashier);
            if (cases[i].xml)
                s.insert(QStringLiteral("authorization_xml"), QStringLiteral("<CFe/>"));
            rig.sales.append(s);
        }
        SalesShow *page = rig.openHistory();
        QVERIFY(page);
        const QAbstractItemModel *rows = page->list()->table()->view()->model();
        for (int i = 0; i < cases.size(); ++i) {
            const Case &c = cases[i];
            // The colour comes from a role of its own. For the unknown status the expected
            // QColor() is an invalid colour, meaning none, and not black.
            QCOMPARE(rows->index(i, SalesTableModel::Status).data(SalesTableModel::StatusColorRole).value<QColor>(), c.bar);
            QCOMPARE(page->list()->actionsOfRow(i), c.buttons);
        }

        // From the keyboard: Enter on a row with one action does it; on a row with more it
        // offers them in a menu, and the one chosen acts on that row. The view is no cell
        // editor: its focus going to the menu and back ends no edit.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("editor that does not belong")));
        // Key events go to the view itself, so it gets the focus first, and the current index
        // tells it which row Enter is for.
        QTableView *view = page->list()->table()->view();
        view->setFocus();
        // Index 3 is sale 4, of another cashier, whose only action is "show". Enter therefore
        // requests its detail without a menu.
        view->setCurrentIndex(rows->index(3, SalesTableModel::Id));
        QTest::keyClick(view, Qt::Key_Return);
        QTRY_COMPARE(rig.server.last().path, QByteArray("/private/v1/sales/4"));
        view->setCurrentIndex(rows->index(1, SalesTableModel::Customer));
        QTest::keyClick(view, Qt::Key_Return);
        // The menu must open without blocking: keyClick() has already returned while it is still
        // up, and it is then found as the active popup.
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QStringList offered;
        for (QAction *a : menu->actions())
            offered << a->objectName();
        // The menu's entries carry the action names as object names, in the same order as the
        // row's icons.
        QCOMPARE(offered, cases[1].buttons);
        // Triggering the action from code does not close the menu as a click would, so it is
        // closed by hand before the top of the navigation is checked.
        menu->findChild<QAction *>(QStringLiteral("email"))->trigger();
        menu->close();
        auto *email = rig.top<EmailSendModal>();
        QVERIFY(email);
        QCOMPARE(email->saleId(), qint64(2));
    }

    // The detail of a sale, opened from its search icon (saleShow), by what the sale holds.
    void detail_data()
    {
        QTest::addColumn<QByteArray>("sale");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("nfe");       // the fiscal button's text, "" when absent
        QTest::addColumn<QStringList>("lines"); // "caption value" of the left column

        // The base for the first two rows. A cancelled sale gains three captions in the detail:
        // who, when and why.
        QJsonObject cancelled = saleJson(31, QStringLiteral("DELETED"));
        cancelled.insert(QStringLiteral("deleted_by"), QJsonObject{{"id", 4}});
        // Written in local time without an offset, so the hour reads back as 11:20 in whatever
        // zone the test runs.
        cancelled.insert(QStringLiteral("deleted_at"), QDateTime(QDate(2026, 12, 15), QTime(11, 20)).toString(Qt::ISODate));
        cancelled.insert(QStringLiteral("reason_for_cancel"), QStringLiteral("Cliente desistiu"));
        QTest::newRow("cancelled") << QJsonDocument(cancelled).toJson() << "CANCELADA" << ""
                                   << QStringList{"Cliente: Carla", "Vendedor: Bruno Vendedor", "Realizada em: 15/12/2026 10:05",
                                                  "Cancelado Por: Dora Gerente", "Cancelada em: 15/12/2026 11:20",
                                                  "Motivo: Cliente desistiu"};
        // The operator is not among the rig's professionals, so the caption stays and its value is
        // empty. The line is not left out.
        QJsonObject unknownCanceller = cancelled;
        unknownCanceller.insert(QStringLiteral("deleted_by"), QJsonObject{{"id", 99}});
        QTest::newRow("cancelled by someone not kept") << QJsonDocument(unknownCanceller).toJson() << "CANCELADA" << ""
                                                       << QStringList{"Cliente: Carla", "Vendedor: Bruno Vendedor",
                                                                      "Realizada em: 15/12/2026 10:05", "Cancelado Por: ",
                                                                      "Cancelada em: 15/12/2026 11:20", "Motivo: Cliente desistiu"};
        QTest::newRow("services only") << QJsonDocument(saleJson(32, "DONE", 5, {"Service", "Service"})).toJson() << "REALIZADO"
                                       << "" << QStringList{"Cliente: Carla", "Vendedor: Bruno Vendedor", "Realizada em: 15/12/2026 10:05"};
        // One product among the services is enough for the fiscal button. Its expected text ends
        // in a space, and the comparison is exact.
        QJsonObject noSalesman = saleJson(33, "DONE", 5, {"Service", "Product"});
        noSalesman.remove(QStringLiteral("salesman"));
        QTest::newRow("with a product, not issued") << QJsonDocument(noSalesman).toJson() << "REALIZADO" << "EMITIR NFE "
                                                    << QStringList{"Cliente: Carla", "Vendedor: -", "Realizada em: 15/12/2026 10:05"};
        // A combo gets the fiscal button as a product does. Because the sale is issued, the button
        // offers printing, and the access key gets a line of its own.
        QJsonObject issued = saleJson(34, "ISSUED", 5, {"Combo"});
        issued.insert(QStringLiteral("access_key"), QStringLiteral("CFe3512"));
        QTest::newRow("a combo, issued") << QJsonDocument(issued).toJson() << "REALIZADO" << "IMPRIMIR NFE "
                                         << QStringList{"Cliente: Carla", "Chave de acesso: CFe3512", "Vendedor: Bruno Vendedor",
                                                        "Realizada em: 15/12/2026 10:05"};
    }
    void detail()
    {
        QFETCH(QByteArray, sale);
        QFETCH(QString, status);
        QFETCH(QString, nfe);
        QFETCH(QStringList, lines);
        HistoryRig rig;
        const QJsonObject record = QJsonDocument::fromJson(sale).object();
        rig.sales.append(record);
        // Built from the record's own id, so the handler answers whichever sale the data row
        // describes.
        const QByteArray path = "/private/v1/sales/" + QByteArray::number(record.value(QStringLiteral("id")).toInteger());
        // The record is captured by value, so the handler owns its copy for as long as the server
        // keeps it.
        rig.server.setHandler(path, [record](const RecordedRequest &) {
            return ScriptedAnswer::json(200, QJsonDocument(QJsonObject{{"content", record}}).toJson());
        });
        SalesShow *page = rig.openHistory();
        QVERIFY(page);
        clickAction(page, 0, "show");
        QTRY_VERIFY(rig.top<SalesInfo>());
        SalesInfo *info = rig.top<SalesInfo>();

        QCOMPARE(info->findChild<QLabel *>(QStringLiteral("title"))->text(),
                 QStringLiteral("VENDA ") + QString::number(record.value(QStringLiteral("id")).toInteger()));
        QCOMPARE(info->findChild<QLabel *>(QStringLiteral("status"))->text(), status);
        QStringList shown;
        // valueOf() gives null for a caption the sale does not have, and that caption is skipped.
        // The order comes from this list and not from the screen, so the comparison checks which
        // lines exist and what they say, not where they stand.
        for (const QString &caption : {"Cliente:", "Chave de acesso:", "Vendedor:", "Realizada em:", "Cancelado Por:",
                                       "Cancelada em:", "Motivo:"})
            if (QLabel *value = info->valueOf(caption))
                shown << caption + QLatin1Char(' ') + value->text().remove(QChar(0x200B)); // break opportunities
        QCOMPARE(shown, lines);
        // A missing button is compared as an empty text, which is how the data rows write its
        // absence.
        QCOMPARE(info->nfeButton() ? info->nfeButton()->text() : QString(), nfe);

        // The lines, then TOTAL with the sale's discount and total.
        QTableWidget *items = info->itemsTable();
        // The table has one row more than the sale has lines; the extra one, at the bottom, is
        // TOTAL.
        const int last = items->rowCount() - 1;
        QCOMPARE(last, record.value(QStringLiteral("sale_items")).toArray().size());
        // Prices of lines have a plain space before the no-break one, unlike the totals below, so
        // money() cannot be used here.
        QCOMPARE(items->item(0, 1)->text(), QStringLiteral("R$ \u00A010,00"));
        QCOMPARE(items->item(0, 2)->text(), QStringLiteral("1.0 UNID"));
        QCOMPARE(items->item(last, 0)->text(), QStringLiteral("TOTAL"));
        QCOMPARE(items->item(last, 2)->text(), QStringLiteral("  R$\u00A01,50"));
        // With n lines the total is 10n - 1.50, written as 10n - 2 followed by ",50": 8,50 for one
        // line and 18,50 for two.
        QCOMPARE(items->item(last, 4)->text(), QStringLiteral("R$\u00A0") + QString::number(last * 10 - 2) + QStringLiteral(",50"));
        QCOMPARE(info->paymentsTable()->item(0, 0)->text(), QStringLiteral("Dinheiro"));
        QCOMPARE(info->paymentsTable()->item(1, 0)->text(), QStringLiteral("TOTAL"));

        // A combo's list icon opens the catalogue's combo of the same id and type.
        if (auto *combo = items->findChild<QToolButton *>(QStringLiteral("comboDetail"))) {
            // The catalogue is loaded separately, and the combo's data comes from it, so the click
            // has to wait until both of its entries are there.
            QTRY_COMPARE(info->catalogue().size(), 2);
            combo->click();
            QVERIFY(rig.top<ComboDetailModal>());
            // The sale's own line is called "Item 1". The catalogue's name in the title shows that
            // the entry was looked up.
            QCOMPARE(rig.top<ComboDetailModal>()->windowTitle(), QStringLiteral("Detalhes de Combo Verão"));
            // Puts the detail back on top, so that the depth of 1 expected at the end means the
            // detail itself was closed.
            rig.nav()->pop();
        }
        // "IMPRIMIR RECIBO" closes the detail; so does "EMITIR NFE".
        QPushButton *next = info->nfeButton() && nfe.startsWith(QLatin1String("EMITIR"))
            ? info->nfeButton()
            : info->findChild<QPushButton *>(QStringLiteral("receipt"));
        next->click();
        QTRY_COMPARE(rig.nav()->depth(), 1);
    }

    void cardPaymentLine()
    {
        HistoryRig rig;
        // No history page is needed: the detail is opened directly on a sale read from JSON.
        rig.start();
        QJsonObject s = saleJson(40);
        // Two card payments for contrast: 3 parcels with an NSU show both beside the name, while
        // the second, with 1 parcel and an amount of 0.00, shows its name alone although it has an
        // NSU. The leading zeros of 004512 must survive, so it is kept as text.
        s.insert(QStringLiteral("sale_payments"),
                 QJsonArray{QJsonObject{{"amount", "8.50"}, {"parcels", 3}, {"payment_method_name", "Cartão de Crédito"},
                                        {"nsu", "004512"}},
                            QJsonObject{{"amount", "0.00"}, {"parcels", 1}, {"payment_method_name", "Cartão de Débito"},
                                        {"nsu", "77"}}});
        SalesInfo *info = SalesInfo::open(*rig.context, {Sale::fromJson(s)});
        QCOMPARE(info->paymentsTable()->item(0, 0)->text(), QStringLiteral("Cartão de Crédito  3x  NSU 004512"));
        QCOMPARE(info->paymentsTable()->item(0, 1)->text(), QStringLiteral("R$ \u00A08,50"));
        QCOMPARE(info->paymentsTable()->item(1, 0)->text(), QStringLiteral("Cartão de Débito"));
    }

    // The salesman and the day each load the list again; only the latest answer is shown.
    void filtersFetchAgain()
    {
        HistoryRig rig;
        rig.sales.append(saleJson(1));
        SalesShow *page = rig.openHistory();
        QVERIFY(page);
        QComboBox *salesman = page->salesmanChoice();
        QCOMPARE(salesman->currentText(), QStringLiteral("Todos os Vendedores"));
        // Index 0 is the entry for all salesmen, so index 2 is the second user served by the rig,
        // with id 7.
        QCOMPARE(salesman->itemText(2), QStringLiteral("Edu Barbeiro"));

        salesman->setCurrentIndex(2);
        QTRY_COMPARE(rig.salesRequests().size(), 2);
        QCOMPARE(queryValue(rig.salesRequests().last(), QStringLiteral("salesman_id")), QStringLiteral("7"));
        // Going back to the first entry must drop the filter from the request, not send the
        // previous id again.
        salesman->setCurrentIndex(0);
        QTRY_COMPARE(rig.salesRequests().size(), 3);
        QCOMPARE(queryValue(rig.salesRequests().last(), QStringLiteral("salesman_id")), QString());
        QVERIFY(!page->salesmanId());

        // A day chosen in the picker, which offers no day after today.
        const QDate yesterday = QDate::currentDate().addDays(-1);
        // The clock of this rig is not replaced, and the expected limit is the real current date.
        // That is why yesterday is computed and not written as a constant.
        page->dateFilter()->openPicker();
        auto *picker = rig.top<DatePickerDialog>();
        QVERIFY(picker);
        QCOMPARE(picker->calendar()->maximumDate(), QDate::currentDate());
        picker->setDate(yesterday);
        picker->findChild<QPushButton *>(QStringLiteral("ok"))->click();
        QTRY_COMPARE(rig.salesRequests().size(), 4);
        QCOMPARE(queryValue(rig.salesRequests().last(), QStringLiteral("start_date")),
                 yesterday.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00.000"));
        QCOMPARE(page->day(), yesterday);

        // A slow answer for one day, then a quick one for the next: the slow one is dropped.
        QTRY_COMPARE(page->sales().size(), 1);
        // The first of the next two requests is held for 600 ms and the second is answered at
        // once, so the answers arrive in the reverse order.
        rig.salesDelays = {600, 0};
        page->setDay(yesterday.addDays(-1));
        // The slow request must have reached the server before `sales` changes. Its answer then
        // takes the 600 ms delay and still holds one sale, which tells it apart from the later
        // answer with two.
        QVERIFY(rig.server.waitForRequests(int(rig.server.requests().size()) + 1));
        rig.sales = QJsonArray{saleJson(2), saleJson(3)};
        page->setDay(yesterday.addDays(-2));
        QTRY_COMPARE(page->sales().size(), 2);
        // Longer than the 600 ms delay, so the slow answer has had its time to arrive. Had it been
        // accepted, the list would be back to one sale.
        QTest::qWait(800);
        QCOMPARE(page->sales().size(), 2);
    }

    // The cancellation dialog: an empty reason is refused; a reason is sent, every dialog
    // closes, and the list is loaded again 4 seconds later.
    void cancellationDialog()
    {
        HistoryRig rig;
        // Services alone do not involve the SAT, so the only request to expect from the
        // confirmation is the service's.
        rig.sales.append(saleJson(61, "DONE", 5, {"Service"}));
        rig.server.setHandler("/private/v1/pos/61", [](const RecordedRequest &) { return ScriptedAnswer::json(200, "{}"); });
        SalesShow *page = rig.openHistory();
        QVERIFY(page);
        clickAction(page, 0, "cancel");
        auto *dialog = rig.top<CancelSaleModal>();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("CANCELAR VENDA"));
        QTRY_VERIFY(dialog->reasonField()->hasFocus());

        // Spaces and line breaks count as empty. The same dialog must stay on top after each
        // refusal, with what it needs for another try.
        for (const char *blank : {"", "  \n"}) {
            dialog->reasonField()->setPlainText(QString::fromLatin1(blank));
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("confirm")), Qt::LeftButton);
            QCOMPARE(dialog->errorText(), QStringLiteral("Insira um motivo de cancelamento."));
            QCOMPARE(rig.top<CancelSaleModal>(), dialog);
        }
        const int before = int(rig.server.requests().size());
        dialog->reasonField()->setPlainText(QStringLiteral("Cliente desistiu"));
        // Started before the key press, so the time measured covers the whole wait before the
        // reload and cannot come out too short.
        QElapsedTimer clock;
        clock.start();
        // Enter in the reason field confirms the dialog; it does not add a line to the text.
        QTest::keyClick(dialog->reasonField(), Qt::Key_Return);
        // Checked without waiting: the dialog is gone as soon as the key is handled, before the
        // service has answered.
        QCOMPARE(rig.nav()->depth(), 1);
        QTRY_COMPARE(rig.server.requests().size(), before + 1);
        const RecordedRequest &cancel = rig.server.last();
        QCOMPARE(cancel.method, QByteArray("DELETE"));
        QCOMPARE(cancel.path, QByteArray("/private/v1/pos/61"));
        QCOMPARE(queryValue(cancel, QStringLiteral("reason_for_cancel")), QStringLiteral("Cliente desistiu"));
        QTRY_VERIFY(rig.top<SuccessCard>());
        QCOMPARE(rig.top<SuccessCard>()->windowTitle(), QStringLiteral("Venda cancelada com sucesso!"));
        // The success card closes by itself; nothing in the test clicks it.
        QTRY_COMPARE_WITH_TIMEOUT(rig.nav()->depth(), 1, 3000);

        // The card is gone but the list has not been asked for again, which shows that the reload
        // waits on its own delay.
        QCOMPARE(rig.salesRequests().size(), 1);
        // The limit of 6 s leaves room around the 4 s delay. The lower bound that follows is 4000
        // ms less 5 %, that is 3800.
        QTRY_COMPARE_WITH_TIMEOUT(rig.salesRequests().size(), 2, 6000);
        // A coarse timer may fire up to 5 % early.
        QVERIFY2(clock.elapsed() >= 3800, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(sat.calls, 0); // services only
    }

    // The list keeps each sale's lines unread: a sale taken from it for a cancellation has them
    // read (a product sale issued just now goes through the SAT), and a sale whose lines do not
    // read leaves the rest of the day listed and opens nothing.
    void cancellingFromTheListReadsTheLines()
    {
        HistoryRig rig;
        QJsonObject issued = saleJson(71, "ISSUED", 5, {"Service", "Product"});
        // Ten minutes before the fixed clock, so the CF-e can still be cancelled and the SAT step
        // is due.
        issued.insert(QStringLiteral("emission_at"), kNow.addSecs(-600).toString(Qt::ISODate));
        QJsonObject broken = saleJson(72);
        broken.insert(QStringLiteral("sale_items"), QJsonArray{QJsonObject{{"id", 1}}}); // no "qty"
        rig.sales = {issued, broken};
        rig.server.setHandler("/private/v1/pos/71", [](const RecordedRequest &) { return ScriptedAnswer::json(200, "{}"); });
        SalesShow *page = rig.openHistory();
        QVERIFY(page);
        // Set before the cancellation, which measures the sale's age against it. The list was
        // already loaded with the real clock, which does no harm because the rig's answer ignores
        // the day.
        rig.context->now = [] { return kNow; };
        QCOMPARE(page->list()->table()->view()->model()->rowCount(), 2);
        QVERIFY(page->sales().at(0).saleItems.isEmpty());

        // Announced before the click, as Qt Test requires. The test also fails if the warning
        // never comes, so it proves that the unreadable lines were reported.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^The sale's lines could not be read"));
        clickAction(page, 1, "cancel");
        // Nothing is expected to happen, so there is no condition to wait for. The short pause
        // gives a dialog opened late the time to show up.
        QTest::qWait(20);
        QCOMPARE(rig.nav()->depth(), 1);

        clickAction(page, 0, "cancel");
        auto *dialog = rig.top<CancelSaleModal>();
        QVERIFY(dialog);
        dialog->reasonField()->setPlainText(QStringLiteral("Cliente desistiu"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("confirm")), Qt::LeftButton);
        QTRY_VERIFY(rig.top<SuccessCard>());
        // Had the lines not been read before the cancellation, the sale would have looked as if it
        // held no product and the SAT step would have been skipped.
        QCOMPARE(sat.calls, 1);
        // The service's cancellation is the last request and follows the SAT step.
        QCOMPARE(rig.server.last().path, QByteArray("/private/v1/pos/71"));
    }

    void failedCancellation()
    {
        HistoryRig rig;
        rig.start();
        rig.server.setHandler("/private/v1/pos/62", [](const RecordedRequest &) { return ScriptedAnswer::json(422, R"({"messages": "no"})"); });
        auto *controller = new SalesController(*rig.context, rig.nav());
        // Connected before the call, because a signal sent during cancelSale() itself would
        // otherwise be missed.
        QSignalSpy updates(controller, &SalesController::updated);
        controller->cancelSale(Sale::fromJson(saleJson(62, "DONE", 5, {"Service"})), QStringLiteral("Erro de digitação"));
        // topMessage() joins title, text and button with bars. The text is the application's own;
        // the "no" of the server's answer is not shown.
        QTRY_COMPARE(rig.topMessage(), QStringLiteral("Erro|Não foi possivel cancelar a venda!|Fechar"));
        // The signal comes twice although the cancellation failed, so a listener is told of the
        // end of the attempt as well.
        QCOMPARE(updates.size(), 2);
    }

    // The SAT step runs only while the CF-e may still be cancelled, and before the service.
    void cancellationWindow_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("emittedMinutesAgo"); // -1: not issued
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QString>("satFailure");
        QTest::addColumn<bool>("satStep");
        QTest::addColumn<bool>("serviceCancel");
        QTest::addColumn<QString>("message"); // the message dialog on top afterwards
        const QStringList product{"Service", "Product"};
        // With the clock at 16:00, 190 minutes ago is 12:50 and the SAT step runs; in the next row
        // 200 minutes ago is 12:40 and it does not. The limit lies between the two.
        QTest::newRow("3 h 10 min ago") << product << 190 << false << "" << true << true << "";
        QTest::newRow("3 h 20 min ago") << product << 200 << false << "" << false << true << "";
        QTest::newRow("a combo, just now") << QStringList{"Combo"} << 0 << false << "" << true << true << "";
        QTest::newRow("services only") << QStringList{"Service"} << 10 << false << "" << false << true << "";
        // The status is still "ISSUED" in this row; only the emission time is missing. The SAT
        // step goes by that time and not by the status.
        QTest::newRow("not issued") << product << -1 << false << "" << false << true << "";
        // A sale that already has a deletion time skips the SAT, yet the request to the service is
        // still made.
        QTest::newRow("already cancelled") << product << 10 << true << "" << false << true << "";
        // The one row in which the service must not be called: after a refusal by the SAT the sale
        // has to stay as it is.
        QTest::newRow("the SAT refuses") << product << 10 << false << "SAT ocupado, tente novamente" << true << false
                                         << "Erro|SAT ocupado, tente novamente|Fechar";
    }
    void cancellationWindow()
    {
        QFETCH(QStringList, items);
        QFETCH(int, emittedMinutesAgo);
        QFETCH(bool, deleted);
        QFETCH(QString, satFailure);
        QFETCH(bool, satStep);
        QFETCH(bool, serviceCancel);
        QFETCH(QString, message);
        HistoryRig rig;
        rig.start();
        rig.context->now = [] { return kNow; };
        // Only after the rig is built, since its constructor clears the record.
        sat.failure = satFailure;
        rig.server.setHandler("/private/v1/pos/70", [](const RecordedRequest &) { return ScriptedAnswer::json(200, "{}"); });
        QJsonObject s = saleJson(70, "ISSUED", 5, items);
        // Minutes become seconds counted back from the clock: 200 gives -12000. A value of -1
        // leaves the field out altogether.
        if (emittedMinutesAgo >= 0)
            s.insert(QStringLiteral("emission_at"), kNow.addSecs(-60 * emittedMinutesAgo).toString(Qt::ISODate));
        if (deleted)
            s.insert(QStringLiteral("deleted_at"), kNow.addSecs(-60).toString(Qt::ISODate));

        auto *controller = new SalesController(*rig.context, rig.nav());
        controller->cancelSale(Sale::fromJson(s), QStringLiteral("Troca de produto"));
        if (serviceCancel) {
            QTRY_VERIFY(rig.top<SuccessCard>());
            // No page was opened, so the cancellation is the only request the server can have seen
            // and the exact count is meaningful.
            QCOMPARE(rig.server.requests().size(), 1);
            QCOMPARE(rig.server.last().path, QByteArray("/private/v1/pos/70"));
        } else {
            QTRY_COMPARE(rig.topMessage(), message);
            // Gives a request sent by mistake after the error the time to arrive before the count
            // is taken as zero.
            QTest::qWait(50);
            QCOMPARE(rig.server.requests().size(), 0);
        }
        // Checked for both outcomes, so a step that ran twice would fail here as well as one that
        // did not run.
        QCOMPARE(sat.calls, satStep ? 1 : 0);
        if (satStep)
            QCOMPARE(sat.reason, QStringLiteral("Troca de produto"));
    }

    // The e-mail dialog from the row's icon: domain buttons append, an empty field is refused,
    // the request goes out with the address, and the outcome is shown.
    void emailDialog_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("outcome"); // the success card's text, or the message dialog
        // For a success the outcome is the card's title; for a failure it is the whole message
        // dialog as topMessage() writes it. The status decides below which of the two is read.
        QTest::newRow("sent") << 200 << "NFE enviada com sucesso!";
        QTest::newRow("refused") << 500 << "Erro|Não foi possivel enviar, tente novamente!|Fechar";
    }
    void emailDialog()
    {
        QFETCH(int, status);
        QFETCH(QString, outcome);
        HistoryRig rig;
        QJsonObject s = saleJson(81, "ISSUED");
        // The row offers the e-mail icon only for a sale that carries this document.
        s.insert(QStringLiteral("authorization_xml"), QStringLiteral("<CFe/>"));
        rig.sales.append(s);
        rig.server.setHandler(kEmail, [status](const RecordedRequest &) {
            return ScriptedAnswer::json(status, status == 200 ? "{}" : R"({"message": "falhou"})");
        });
        SalesShow *page = rig.openHistory();
        QVERIFY(page);
        QCOMPARE(page->list()->actionsOfRow(0).last(), QStringLiteral("email"));
        clickAction(page, 0, "email");
        auto *dialog = rig.top<EmailSendModal>();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("NFE VIA EMAIL"));
        QCOMPARE(dialog->field()->placeholderText(), QStringLiteral("Email"));
        QTRY_VERIFY(dialog->field()->hasFocus());
        QStringList domains;
        for (QPushButton *b : dialog->domainButtons())
            domains << b->text();
        // The buttons follow the settings in number and order, so changing the configured domains
        // moves the positions used below.
        QCOMPARE(domains, rig.settings.emailDomains);

        // The field is still empty here. The refusal leaves the same dialog open and shows its
        // text in it.
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QCOMPARE(dialog->errorText(), QStringLiteral("Por favor, insira um e-mail válido"));
        QCOMPARE(rig.top<EmailSendModal>(), dialog);

        QTest::keyClicks(dialog->field(), QStringLiteral("carla"));
        dialog->domainButtons().first()->click();
        QCOMPARE(dialog->field()->text(), QStringLiteral("carla@gmail.com"));
        dialog->domainButtons().first()->click(); // no check: appended again
        QCOMPARE(dialog->field()->text(), QStringLiteral("carla@gmail.com@gmail.com"));
        // The button's text starts with "@", which is already typed, so mid(1) drops it: "carla@"
        // and "outlook.com" make the address expected in the request.
        dialog->field()->setText(QStringLiteral("carla@") + dialog->domainButtons().at(2)->text().mid(1));
        // Earlier requests are already recorded, so the test counts from here and expects exactly
        // one more.
        const int before = int(rig.server.requests().size());
        QTest::keyClick(dialog->field(), Qt::Key_Return);
        QTRY_COMPARE(rig.server.requests().size(), before + 1);
        QCOMPARE(rig.server.last().path, kEmail);
        QCOMPARE(queryValue(rig.server.last(), QStringLiteral("sale_id")), QStringLiteral("81"));
        QCOMPARE(queryValue(rig.server.last(), QStringLiteral("email")), QStringLiteral("carla@outlook.com"));
        // A success card goes away by itself and leaves the history alone on the stack, while the
        // error dialog stays open and is only read.
        if (status == 200) {
            QTRY_VERIFY(rig.top<SuccessCard>());
            QCOMPARE(rig.top<SuccessCard>()->windowTitle(), outcome);
            QTRY_COMPARE_WITH_TIMEOUT(rig.nav()->depth(), 1, 3000);
        } else {
            QTRY_COMPARE(rig.topMessage(), outcome);
        }
    }

    // "Nova" opens a new sale screen over the history.
    void newSaleOverTheHistory()
    {
        HistoryRig rig;
        // No sales are set, since the button does not depend on the list having rows.
        SalesShow *page = rig.openHistory();
        QVERIFY(page);
        page->newSaleButton()->click();
        // Depth 2 means the sale screen was pushed over the history, which stays beneath it to go
        // back to. Replacing the history would leave a depth of 1.
        QCOMPARE(rig.nav()->depth(), 2);
        auto *home = qobject_cast<HomePage *>(rig.nav()->top());
        QVERIFY(home);
        QCOMPARE(home->selectedIndex(), int(HomeScreen::Sale));
    }
};

// Supplies main() with the QApplication that widgets need. The .moc file is included after it
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(SalesHistoryTest)
#include "test_sales_history.moc"
