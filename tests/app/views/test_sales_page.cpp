/*
 * Drives the sale screen in a real window against a scripted HTTP server, checking what the
 * cashier sees, what lands in the cart and which requests go out. The rig scripts the catalogue
 * and the cashier check; open() then starts the shell, shows the home page on the sale screen and
 * waits for both answers. Tests act through cards, table buttons and dialogs, or put rows straight
 * into the cart, and read the result back from table cells, total labels and the navigator's
 * routes. A depth of 1 there means that nothing lies over the page. The check's answer is shared
 * with the server's handler, so a test can change what the back end says halfway through.
 */
#include "shell_rig.h"

#include "support/json_fixture.h"

#include "models/sale_cart.h"
#include "views/home/home_page.h"
#include "views/printing/receipt_preview_dialog.h"
#include "views/sales/barcode_listener.h"
#include "views/sales/card_item.h"
#include "views/sales/cart_table.h"
#include "views/sales/code_area.h"
#include "views/sales/combo_detail.h"
#include "views/sales/discount.h"
#include "views/sales/modal_customers.h"
#include "views/sales/modal_kg.h"
#include "views/sales/modal_professional.h"
#include "views/sales/open_cash_modal.h"
#include "views/sales/sales_modal.h"
#include "views/sales/sales_page.h"
#include "widgets/alert_dialog.h"
#include "widgets/money_field.h"
#include "widgets/network_image.h"
#include "widgets/warning_dialog.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>

using namespace brisqa;
using namespace brisqa::test;

namespace {

const QByteArray kItemsPath = "/private/v1/items/list";
const QByteArray kCheckPath = "/private/v1/cashiers/check_cashier";
const QByteArray kBarcodePath = "/private/v1/products/get_product_by_barcode";

// Body of a check that finds cashier `id` open. The rig uses id 5 by default; tests that open a
// cashier later switch to another id, so a stale 5 cannot pass for the new one.
QByteArray openCashier(qint64 id)
{
    return QStringLiteral(
        R"({"content": {"id": %1, "created_at": "2024-05-01T08:00:00.000Z", "start_amount": "100.0"}})")
        .arg(id)
        .toUtf8();
}

// `n` products named "Produto i" with ids 100 + i, R$ 5,00 each and 8 in stock.
QByteArray products(int n)
{
    QStringList entries;
    for (int i = 0; i < n; ++i)
        entries << QStringLiteral(
            R"({"id": %1, "name": "Produto %2", "price": "5.0", "available": 8, "type": "Product"})")
                       .arg(100 + i)
                       .arg(i);
    // Joining puts commas between entries and none at the end, so n = 0 still gives valid JSON
    // with an empty "content" array.
    return (QStringLiteral(R"({"content": [)") + entries.join(QLatin1Char(',')) + QStringLiteral("]}"))
        .toUtf8();
}

// A shampoo with 3 in stock, a service without stock, a combo, and a conditioner.
const QByteArray kCatalogue = R"({"content": [
    {"id": 1, "name": "Shampoo Hidratante Profissional 500ml", "price": "10.0", "available": 3, "type": "Product"},
    {"id": 2, "name": "Corte", "price": "50.0", "type": "Service"},
    {"id": 3, "name": "Kit Escova", "price": "40.0", "type": "Combo", "items": [
        {"item": {"id": 31, "type": "Product", "price": "4.0", "name": "Creme", "available": "10.0"}, "qty": 1, "subtotal": "4.0"}]},
    {"id": 4, "name": "Gel", "price": "12.0", "available": 12, "type": "Product"},
    {"id": 5, "name": "Queijo Minas", "price": "40.0", "available": 6, "type": "Product", "capture_weight_on_scale": true}]})";

// The shell rig with the two start-up answers of the sale screen scripted. Constructing it does
// not show the page: a test may still change the store, the context or the handlers before it
// calls open().
struct SaleRig : ShellRig {
    explicit SaleRig(const QByteArray &items = kCatalogue,
        ScriptedAnswer check = ScriptedAnswer::json(200, openCashier(5)), bool withOperator = true)
    {
        // The operator is stored before the page exists, so the page can start with it. Without
        // one, payment is refused with the missing fields message.
        if (withOperator) {
            store.setOperatorId(9);
            store.setOperatorName(QStringLiteral("Ana Operadora"));
        }
        // The handler takes its own copy of the bytes, because it runs long after the
        // constructor's argument may be gone.
        server.setHandler(
            kItemsPath, [items](const RecordedRequest &) { return ScriptedAnswer::json(200, items); });
        // Counted from the same bytes the server sends, so open() knows how many products to wait
        // for in whatever catalogue a test passes.
        itemCount = QJsonDocument::fromJson(items).object().value(QStringLiteral("content")).toArray().size();
        // The handler holds the same pointer and reads through it at each request. Assigning to
        // *checkAnswer therefore changes the next check's answer without setting the handler
        // again.
        checkAnswer = std::make_shared<ScriptedAnswer>(check);
        server.setHandler(kCheckPath, [a = checkAnswer](const RecordedRequest &) { return *a; });
    }

    // The home page on the sale screen, with its two start-up loads answered.
    SalesPage *open()
    {
        // The shell has to be started before its navigator is used. replaceAll then leaves the
        // home page as the sole route, which is the depth of 1 that the tests compare with.
        start();
        nav()->replaceAll(new HomePage(*context, HomeScreen::Sale));
        page = SalesPage::current();
        if (!page)
            return nullptr;
        // Both start-up answers applied: the catalogue, and the check (or its failure).
        if (!QTest::qWaitFor([this] { return page->cardProducts().size() == itemCount; }))
            return nullptr;
        // Both statuses settle the check: 200 with a cashier gives its id, 404 gives -1. Other
        // statuses leave the id empty, so there is no value to wait for.
        if (checkAnswer->status == 200 || checkAnswer->status == 404) {
            if (!QTest::qWaitFor([this] { return page->cashierCheckId().has_value(); }))
                return nullptr;
        } else {
            // A failed check leaves no trace on the page to poll for, so the answer is given a
            // fixed time to arrive.
            QTest::qWait(300);
        }
        return page;
    }

    // Requests received so far for exactly this path. The comparison is on the whole path, so
    // counting "/private/v1/cashiers" leaves out "/private/v1/cashiers/check_cashier" and
    // "/private/v1/cashiers/7".
    int countOf(const QByteArray &path) const
    {
        int n = 0;
        // The comparison is a bool, adding 1 for a match and 0 otherwise.
        for (const RecordedRequest &r : server.requests())
            n += r.path == path;
        return n;
    }

    // Searched by type, so the placeholders and the search card of the grid are not among them.
    QList<CardItem *> cards() const { return page->quickPickGrid()->findChildren<CardItem *>(); }
    // Looks a card up by the product's full name, not by its label, which is cut and ends in dots
    // ("Gel..."). Gives null when the grid shows no such card.
    CardItem *card(const QString &name) const
    {
        for (CardItem *c : cards())
            if (c->name() == name)
                return c;
        return nullptr;
    }
    QTableWidget *table() const { return page->cartTable(); }
    // The columns read in these tests are 0 row number, 1 name cut to 30 characters, 2 unit price,
    // 3 quantity, 4 gross value and 5 value after the discount. The row must exist, as the item is
    // used unchecked.
    QString cell(int row, int column) const { return table()->item(row, column)->text(); }
    // Whether the row shows that button; click() presses it with the mouse.
    struct RowButton {
        // The rectangle is in viewport coordinates and was measured when button() was called. Ask
        // for the button again after the rows change, or the click may land on something else.
        QTableWidget *table;
        QRect rect;
        explicit operator bool() const { return !rect.isNull(); }
        bool operator!() const { return rect.isNull(); }
        // The click goes to the viewport at the middle of the rectangle, so it takes the same way
        // through the table as a real press. A null rectangle must be tested for first.
        void click() const { QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rect.center()); }
    };
    RowButton button(int row, const QString &name) const
    {
        return { table(), qobject_cast<CartTable *>(table())->buttonRect(row, name) };
    }
    // The three totals joined as "subtotal|discount|to pay", for example 30,00, 2,00 and 28,00, so
    // that one comparison shows whether they agree with one another.
    QString totals() const
    {
        return page->totalLabel(QStringLiteral("SUBTOTAL"))->text() + QLatin1Char('|')
            + page->totalLabel(QStringLiteral("DESCONTO"))->text() + QLatin1Char('|')
            + page->totalLabel(QStringLiteral("TOTAL A PAGAR"))->text();
    }
    // The alert on top: "title|text", "" when the top is something else.
    QString topAlert() const
    {
        auto *d = top<AlertDialog>();
        if (!d)
            return {};
        // An alert without a text label gives "title|", which still differs from the empty string
        // returned when there is no alert.
        auto *text = d->findChild<QLabel *>(QStringLiteral("text"));
        return d->findChild<QLabel *>(QStringLiteral("title"))->text() + QLatin1Char('|')
            + (text ? text->text() : QString());
    }
    // Presses the button with this caption; an AlertDialog must be on top. A caption that matches
    // none presses nothing, so the caller has to check the effect.
    void pressAlert(const QString &buttonText)
    {
        // Returns straight after the click, since the click may close the dialog whose buttons are
        // being walked.
        for (QPushButton *b : top<AlertDialog>()->findChildren<QPushButton *>())
            if (b->text() == buttonText)
                return b->click();
    }

    std::shared_ptr<ScriptedAnswer> checkAnswer;
    qsizetype itemCount = 0;
    // Null until open() has run. The rig does not own the page, so a test that expects it to
    // survive a step has to check that itself.
    SalesPage *page = nullptr;
};

// A scanner reading `code` anywhere on the window: quick keys, then Enter. The product behind it
// is a shampoo at R$ 12,50.
void scan(SaleRig &rig, const QByteArray &code)
{
    // Answers with the same product whatever the code is. The tests look for the name "Shampoo",
    // which differs from the catalogue's longer shampoo name and so proves the row came from the
    // scan.
    rig.server.setHandler(kBarcodePath, [](const RecordedRequest &) {
        return ScriptedAnswer::json(
            200, R"({"content": {"id": 31, "name": "Shampoo", "price": "12.50", "available": 4}})");
    });
    // A made-up clock that moves on by 5 at each reading: 1005, 1010, 1015 and so on. The keys
    // then look quick to the listener even on a slow machine. The shared pointer keeps the counter
    // alive in the listener after this function returns.
    auto clock = std::make_shared<qint64>(1000);
    rig.page->findChild<CodeArea *>()->listener()->setClock([clock] { return *clock += 5; });
    // The keys go to the window and not to an input field, as a scanner would send them with no
    // field chosen.
    for (char c : code)
        QTest::keyClick(rig.root->window(), c);
    QTest::keyClick(rig.root->window(), Qt::Key_Return);
}

int paymentScreens(const SaleRig &rig)
{
    // Walks the whole stack of routes and not just the top one, so a second payment screen hidden
    // under another would be counted too.
    int n = 0;
    for (QWidget *route : rig.nav()->routes())
        n += qobject_cast<SalesModal *>(route) != nullptr;
    return n;
}

QString shownTotal(SalesModal *modal)
{
    return modal->summaryValue(QStringLiteral("TOTAL"))->text();
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// test of the same name, which then runs once for each row and builds a new rig each time.
class SalesPageTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test and each data row, and lets events still queued by the previous one be
    // handled before a new rig is built.
    void init() { QTest::qWait(0); }

    // "REIMPRIMIR" (and Ctrl+R): nothing printed yet is said in the bar; then the last
    // document printed goes to the receipt printer again, here the preview.
    void reprintOfTheLastDocument()
    {
        SaleRig rig;
        // Chosen before the page opens, so that a print job ends in a dialog the test can read and
        // no device is needed.
        rig.context->receiptPrinter = QString::fromLatin1(Settings::previewPrinter);
        QVERIFY(rig.open());
        QSignalSpy bar(rig.nav(), &Navigator::messageShown);
        // The Ctrl+R shortcut reaches the page only while its window is active, so the test waits
        // for that before pressing it.
        rig.root->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(rig.root->window()));
        QTest::keyClick(rig.root->window(), Qt::Key_R, Qt::ControlModifier);
        // The message comes while lastPrinted is still empty. The spy goes on counting, and the
        // check at the end of the test relies on it staying at 1.
        QTRY_COMPARE(bar.size(), 1);
        QCOMPARE(bar.first().first().toString(), QStringLiteral("Nenhum documento impresso"));

        // The last character is the digit 0 and not a null byte, so the constructor, which
        // measures the text up to the first null, keeps the whole receipt.
        const QByteArray receipt("\x1B\x61\x31"
                                 "RECIBO SEM VALOR FISCAL\n\x1DV0");
        // The file name below is made of these fields: the number 42 and the kind "recibo" give
        // "venda-42-recibo.pdf".
        rig.context->lastPrinted = PrintJob { receipt, 42, QStringLiteral("recibo") };
        auto *button = rig.page->findChild<QPushButton *>(QStringLiteral("REIMPRIMIR"));
        QVERIFY(button);
        button->click();
        QTRY_VERIFY(rig.top<ReceiptPreviewDialog>());
        ReceiptPreviewDialog *preview = rig.top<ReceiptPreviewDialog>();
        // The job must hold the very bytes that were printed before, control codes included, and
        // not a version made again from the sale.
        QCOMPARE(preview->job().bytes, receipt);
        QCOMPARE(preview->pdfFileName(), QStringLiteral("venda-42-recibo.pdf"));
        QCOMPARE(preview->paper().lines.size(), 2); // the text and the cut
        render(preview, "receipt_reprint");

        // Enter closes the paper wherever the keyboard is in it, even pressed right after Ctrl+R
        // (whose R is no character of a code the scanner would be reading).
        for (int round = 0; round < 2; ++round) {
            // The first round closes the paper opened by the button. The second opens it again by
            // shortcut and has no paper left over from before, as the depth was back at 1.
            if (round == 1) {
                QTest::keyClick(rig.root->window(), Qt::Key_R, Qt::ControlModifier);
                QTRY_VERIFY(rig.top<ReceiptPreviewDialog>());
                preview = rig.top<ReceiptPreviewDialog>();
            }
            // Enter is sent to whichever widget has the keyboard, so the focus must have moved
            // into the paper first. Otherwise the key would go to the sale screen behind it.
            QTRY_VERIFY(QApplication::focusWidget() && preview->isAncestorOf(QApplication::focusWidget()));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTRY_COMPARE(rig.nav()->depth(), 1);
        }
        QCOMPARE(bar.size(), 1); // no code was read ("Produto não encontrado" would follow)
    }

    void cartRulesThroughTheScreen()
    {
        SaleRig rig;
        QVERIFY(rig.open());
        CardItem *shampoo = rig.card(QStringLiteral("Shampoo Hidratante Profissional 500ml"));
        QVERIFY(shampoo);
        // Tapping a product already in the cart raises its quantity, so two taps give one row of
        // 2.0.
        shampoo->tap();
        shampoo->tap();
        QCOMPARE(rig.table()->rowCount(), 1);
        QCOMPARE(rig.cell(0, 0), QStringLiteral("1"));
        QCOMPARE(rig.cell(0, 1), QStringLiteral("Shampoo Hidratante Profissiona")); // 30 characters
        QCOMPARE(rig.cell(0, 3), QStringLiteral("2.0"));
        QCOMPARE(rig.cell(0, 2), QStringLiteral("R$\u00A010,00"));

        // An item discount of R$ 2,00, then the same product again: the row keeps its discount.
        rig.page->cart()->setDiscount(0, Money::fromCents(200), QStringLiteral("cliente fiel"));
        // The third tap brings the row to the full stock of 3. Gross 3 x 10,00 = 30,00, less the
        // discount of 2,00, gives 28,00.
        shampoo->tap();
        QCOMPARE(rig.table()->rowCount(), 1);
        QCOMPARE(rig.cell(0, 3), QStringLiteral("3.0"));
        QCOMPARE(rig.cell(0, 5), QStringLiteral("R$\u00A028,00"));
        QCOMPARE(rig.totals(), QStringLiteral("R$\u00A030,00|R$\u00A02,00|R$\u00A028,00"));

        // "+" at the stock (3 of 3) changes nothing and asks nothing.
        QTableWidgetItem *firstKey = rig.table()->item(0, 0);
        // Nothing visible should change here, so the quantity and the depth are both checked: a
        // warning dialog would have made the depth 2.
        rig.button(0, QStringLiteral("increase")).click();
        QCOMPARE(rig.cell(0, 3), QStringLiteral("3.0"));
        QCOMPARE(rig.nav()->depth(), 1);
        // From 3 to 2: gross 20,00 less the same 2,00 gives 18,00. The discount is an amount for
        // the whole row and does not shrink with the quantity.
        rig.button(0, QStringLiteral("decrease")).click();
        QCOMPARE(rig.cell(0, 3), QStringLiteral("2.0"));
        QCOMPARE(rig.cell(0, 5), QStringLiteral("R$\u00A018,00"));
        QCOMPARE(rig.table()->item(0, 0), firstKey); // the row was updated, not rebuilt

        // "-" on a row of one removes it at once, without a dialog.
        rig.card(QStringLiteral("Gel"))->tap();
        QCOMPARE(rig.table()->rowCount(), 2);
        rig.button(1, QStringLiteral("decrease")).click();
        QCOMPARE(rig.table()->rowCount(), 1);
        QCOMPARE(rig.nav()->depth(), 1);
        QCOMPARE(rig.page->cart()->count(), 1);
        // With the gel gone the totals are those of the shampoo row alone, 20,00 - 2,00 = 18,00,
        // so nothing of the removed row is left in the sums.
        QCOMPARE(rig.totals(), QStringLiteral("R$\u00A020,00|R$\u00A02,00|R$\u00A018,00"));
    }

    // In a cart longer than the table, the row just added is scrolled into view and selected;
    // emptied again, the rows area below the last row is the table's white, with nothing left
    // of the rows drawn there before (the area draws its own background).
    void longCartShowsTheRowAdded()
    {
        SaleRig rig;
        QVERIFY(rig.open());
        SaleCart *cart = rig.page->cart();
        auto *table = qobject_cast<CartTable *>(rig.table());
        QVERIFY(table);
        // Different ids keep the 40 products from merging into one row. Their indexes run from 0
        // to 39.
        for (int i = 0; i < 40; ++i)
            cart->addRow(QStringLiteral("Produto %1").arg(i), Quantity::units(1), Money::fromCents(500),
                1000 + i, QStringLiteral("Product"), Quantity::units(10), false);
        // Scrolling may come after the row is added, so this is polled. Column 1, the name, stands
        // for the row.
        QTRY_VERIFY(table->viewport()->rect().contains(table->visualRect(table->model()->index(39, 1))));
        // Row 0 must be fully out of view. This also proves that 40 rows are more than the table
        // can show; otherwise the check above would pass without any scrolling.
        QVERIFY(!table->viewport()->rect().intersects(table->visualRect(table->model()->index(0, 1))));
        QCOMPARE(table->selectedCartRow(), 39);

        // Rows are removed from the end, so the index passed is valid at each turn and row 0 is
        // the one that stays.
        while (cart->count() > 1)
            cart->destroyRow(cart->count() - 1);
        QTRY_VERIFY(table->viewport()->rect().contains(table->visualRect(table->model()->index(0, 1))));
        const QRect row = table->visualRect(table->model()->index(0, 1));
        // Taken from the viewport as painted, because leftovers of old rows would show in the
        // pixels and not in the model.
        const QImage shown = table->viewport()->grab().toImage();
        const QColor base = table->palette().color(QPalette::Base);
        // Samples every 7th line and every 11th column, which is dense enough to meet leftover
        // text and much quicker than reading each pixel. With a row ending at y = 39 the first
        // line sampled is 41, clear of the row's edge.
        for (int y = row.bottom() + 2; y < shown.height(); y += 7)
            for (int x = 0; x < shown.width(); x += 11)
                QCOMPARE(shown.pixelColor(x, y), base);
    }

    void weighedAndComboRows()
    {
        SaleRig rig;
        QVERIFY(rig.open());
        // A weighed card asks for the weight, starting at 1; each weighing is a row of its own.
        for (const char *weight : { "1,250", "0,500" }) {
            rig.card(QStringLiteral("Queijo Minas"))->tap();
            auto *kg = rig.top<KgModal>();
            QVERIFY(kg);
            QCOMPARE(kg->field()->text(), KgModal::initialText(1.0));
            // The weight is typed with a decimal comma and up to three decimals: "1,250" becomes
            // 1.25 in the quantity column.
            kg->field()->setText(QString::fromLatin1(weight));
            kg->confirm();
            // The dialog has to be gone before the next card is tapped, or top() could find the
            // old one.
            QTRY_COMPARE(rig.nav()->depth(), 1);
        }
        QCOMPARE(rig.table()->rowCount(), 2);
        QCOMPARE(rig.cell(0, 3), QStringLiteral("1.25"));
        // A weighed row has no "+" and "-", as its quantity was measured and does not move in
        // steps of one.
        QVERIFY(!rig.button(0, QStringLiteral("increase")));
        QVERIFY(!rig.button(0, QStringLiteral("decrease")));
        // The second weighing: 0,500 x 40,00 = 20,00.
        QCOMPARE(rig.cell(1, 5), QStringLiteral("R$\u00A020,00"));

        // A combo row: the list icon, no discount button.
        rig.card(QStringLiteral("Kit Escova"))->tap();
        // Rows 0 and 1 are the two weighings, so the combo is row 2.
        QCOMPARE(rig.table()->rowCount(), 3);
        QVERIFY(rig.button(2, QStringLiteral("comboDetails")));
        QVERIFY(!rig.button(2, QStringLiteral("discount")));
        QVERIFY(rig.button(2, QStringLiteral("remove")));
        QVERIFY(rig.button(0, QStringLiteral("discount")));
        QVERIFY(!rig.button(0, QStringLiteral("comboDetails")));

        // The list icon shows the catalogue's combo; a combo that is not in the catalogue is
        // shown from the row's own name and children.
        rig.button(2, QStringLiteral("comboDetails")).click();
        QVERIFY(rig.top<ComboDetailModal>());
        QCOMPARE(rig.top<ComboDetailModal>()->windowTitle(), QStringLiteral("Detalhes de Kit Escova"));
        // The kit in the catalogue lists a single item, hence one child.
        QCOMPARE(rig.top<ComboDetailModal>()->findChildren<QWidget *>(QStringLiteral("child")).size(), 1);
        rig.top<ComboDetailModal>()->reject();
        QTRY_COMPARE(rig.nav()->depth(), 1);
        // addRow is static and reaches the cart of the open page. Id 90 is not in the catalogue,
        // so the dialog must use the name and the two children passed here.
        SalesPage::addRow(QStringLiteral("Kit Barba"), Quantity::units(1), Money::fromCents(3000), 90,
            QStringLiteral("Combo"), Quantity::units(10), false,
            json("[{'item': {'id': 91, 'name': 'Navalha', 'available': '3.0'}, 'qty': 1, 'subtotal': '10.0'},"
                 " {'item': {'id': 92, 'name': 'Toalha', 'available': '3.0'}, 'qty': 2, 'subtotal': '20.0'}]")
                .toArray());
        rig.button(3, QStringLiteral("comboDetails")).click();
        QVERIFY(rig.top<ComboDetailModal>());
        QCOMPARE(rig.top<ComboDetailModal>()->windowTitle(), QStringLiteral("Detalhes de Kit Barba"));
        QCOMPARE(rig.top<ComboDetailModal>()->findChildren<QWidget *>(QStringLiteral("child")).size(), 2);
    }

    void removeAsksFirst()
    {
        SaleRig rig;
        QVERIFY(rig.open());
        // The hint for an empty cart is a child of the table, so its visibility follows the number
        // of rows.
        QVERIFY(rig.table()->findChild<QLabel *>(QStringLiteral("emptyCart"))->isVisible());
        rig.card(QStringLiteral("Gel"))->tap();
        QVERIFY(!rig.table()->findChild<QLabel *>(QStringLiteral("emptyCart"))->isVisible());
        rig.button(0, QStringLiteral("remove")).click();
        // The product's name is set in bold tags inside the message, and the comparison includes
        // them.
        QCOMPARE(
            rig.topAlert(), QStringLiteral("Remover Item|Deseja remover <b>Gel</b> da lista de compras?"));
        rig.pressAlert(QStringLiteral("CANCELAR"));
        QCOMPARE(rig.page->cart()->count(), 1);
        // The button is looked up again, and the alert it opens is a new one. The first round
        // proved that cancelling leaves the row.
        rig.button(0, QStringLiteral("remove")).click();
        rig.pressAlert(QStringLiteral("OK"));
        QCOMPARE(rig.page->cart()->count(), 0);
        QCOMPARE(rig.table()->rowCount(), 0);
        QTRY_VERIFY(rig.table()->findChild<QLabel *>(QStringLiteral("emptyCart"))->isVisible());
    }

    void missingFields_data()
    {
        QTest::addColumn<bool>("withOperator");
        QTest::addColumn<bool>("withItem");
        QTest::addColumn<QString>("message");
        // The message is put together from parts, which is why the last row's text ends in a
        // space: there the product part that would follow is absent.
        QTest::newRow("nothing") << false << false
                                 << "Por favor, preencha o campo 'Profissional' 'Operador' Produto/Serviço";
        QTest::newRow("no item") << true << false << "Por favor, preencha o campo Produto/Serviço";
        QTest::newRow("no operator") << false << true
                                     << "Por favor, preencha o campo 'Profissional' 'Operador' ";
    }
    void missingFields()
    {
        QFETCH(bool, withOperator);
        QFETCH(bool, withItem);
        QFETCH(QString, message);
        SaleRig rig(kCatalogue, ScriptedAnswer::json(200, openCashier(5)), withOperator);
        QVERIFY(rig.open());
        if (withItem)
            rig.card(QStringLiteral("Gel"))->tap();
        rig.page->paymentButton()->click();
        QCOMPARE(rig.topAlert(), QStringLiteral("Campos Vazios|") + message);
        // The icon's colour is read from a property, as the drawn icon itself cannot be compared
        // with a colour.
        QCOMPARE(rig.top<AlertDialog>()
                     ->findChild<QLabel *>(QStringLiteral("icon"))
                     ->property("iconColor")
                     .value<QColor>(),
            QColor::fromRgba(0xFFF44336));
        // A refused payment must leave the cart as it was, with or without a row in it.
        QCOMPARE(rig.page->cart()->count(), withItem ? 1 : 0);
    }

    void gridCounts_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("cards");
        QTest::addColumn<int>("placeholders");
        QTest::addColumn<bool>("searchCard");
        // From 5 products on, cards and placeholders fill 11 places: 5 + 6, 7 + 4 and 11 + 0. With
        // 4 products there are 4 + 7 and 12 more placeholders; with none, just the 12.
        QTest::newRow("none") << 0 << 0 << 12 << false;
        QTest::newRow("4 items") << 4 << 4 << 7 + 12 << false;
        QTest::newRow("5 items") << 5 << 5 << 6 << false;
        QTest::newRow("7 items") << 7 << 7 << 4 << true;
        // The page keeps 15 products but shows 11 cards; the search card is there to reach the
        // others.
        QTest::newRow("15 items") << 15 << 11 << 0 << true;
    }
    void gridCounts()
    {
        QFETCH(int, items);
        QFETCH(int, cards);
        QFETCH(int, placeholders);
        QFETCH(bool, searchCard);
        SaleRig rig(products(items));
        QVERIFY(rig.open());
        QCOMPARE(rig.page->cardProducts().size(), items);
        QWidget *grid = rig.page->quickPickGrid();
        QCOMPARE(rig.cards().size(), cards);
        // Direct children only, so that a widget of the same name deeper inside a card cannot
        // disturb the count.
        QCOMPARE(
            grid->findChildren<QWidget *>(QStringLiteral("placeholder"), Qt::FindDirectChildrenOnly).size(),
            placeholders);
        const QWidget *search = grid->findChild<QWidget *>(QStringLiteral("searchCard"));
        // A missing search card and a hidden one both count as not shown. isVisibleTo asks about
        // visibility within the grid, whatever the state of the widgets around it.
        QCOMPARE(search && search->isVisibleTo(grid), searchCard);
        if (cards > 0) {
            // A card is a tenth of the window's width, rounded down by integer division: 1600
            // gives 160. The height is fixed.
            QCOMPARE(rig.cards().first()->size(), QSize(rig.root->window()->width() / 10, 120));
            // The dots are added even to a name short enough to fit.
            QCOMPARE(rig.cards().first()->findChild<QLabel *>(QStringLiteral("name"))->text(),
                QStringLiteral("Produto 0..."));
        }
    }

    void cardAvailability()
    {
        SaleRig rig;
        QVERIFY(rig.open());
        struct Expect {
            const char *name;
            const char *line;
            bool faded;
        };
        // A service without "available" counts as out of stock and is faded. The kit has no
        // "available" of its own either, yet it is offered, and its line shows no quantity.
        const Expect expected[] = {
            { "Shampoo Hidratante Profissional 500ml", "Qtd. 3.0", false },
            { "Corte", "Indisponível", true },
            { "Kit Escova", "Dísponivel", false },
            { "Gel", "Qtd. 12.0", false },
        };
        for (const Expect &e : expected) {
            CardItem *c = rig.card(QString::fromUtf8(e.name));
            // Names the missing card in the failure, as the line number is the same for the four
            // of them.
            QVERIFY2(c, e.name);
            QCOMPARE(c->availability(), QString::fromUtf8(e.line));
            QCOMPARE(c->isFaded(), e.faded);
        }
        QCOMPARE(rig.card(QStringLiteral("Gel"))->findChild<QLabel *>(QStringLiteral("name"))->text(),
            QStringLiteral("Gel..."));
        QCOMPARE(rig.card(QStringLiteral("Gel"))->findChild<QLabel *>(QStringLiteral("price"))->text(),
            QStringLiteral("R$\u00A012,00"));
        // The tooltip has the full name without the dots, as the label may be cut.
        QCOMPARE(rig.card(QStringLiteral("Gel"))->toolTip(), QStringLiteral("Gel"));

        // The service without stock cannot be added.
        rig.card(QStringLiteral("Corte"))->tap();
        QVERIFY(rig.top<WarningDialog>());
        QCOMPARE(rig.top<WarningDialog>()->text(), QStringLiteral("Quantidade insuficiente no estoque!"));
        QCOMPARE(rig.page->cart()->count(), 0);
        rig.top<WarningDialog>()->findChild<QPushButton *>(QStringLiteral("button"))->click();
        QTRY_COMPARE(rig.nav()->depth(), 1);
    }

    void cardWithUnreadablePriceIsRefused_data()
    {
        QTest::addColumn<QByteArray>("catalogue");
        // The price is words and not a number. The other row has an empty price, and neither may
        // be taken as a price of zero.
        QTest::newRow("by unit") << QByteArray(
            R"({"content": [{"id": 7, "name": "Tinta", "price": "a combinar", "available": 4, "type": "Product"}]})");
        QTest::newRow("weighed, before the weight is asked") << QByteArray(
            R"({"content": [{"id": 7, "name": "Tinta", "price": "", "available": 4, "type": "Product",
                             "capture_weight_on_scale": true}]})");
    }
    void cardWithUnreadablePriceIsRefused()
    {
        QFETCH(QByteArray, catalogue);
        SaleRig rig(catalogue);
        QVERIFY(rig.open());
        rig.card(QStringLiteral("Tinta"))->tap();
        QVERIFY(rig.top<WarningDialog>());
        QCOMPARE(rig.top<WarningDialog>()->text(),
            QStringLiteral("Preço do item inválido: não foi possível adicioná-lo à venda."));
        // The page and the warning, and nothing else. For the weighed product this shows that the
        // weight dialog was not opened first.
        QCOMPARE(rig.nav()->depth(), 2);
        QCOMPARE(rig.page->cart()->count(), 0);
    }

    void discountDialogLimits()
    {
        SaleRig rig;
        QVERIFY(rig.open());
        // Two at 10,00 each make a gross value of 20,00, which is the largest discount the dialog
        // should accept.
        SalesPage::addRow(QStringLiteral("Escova"), Quantity::units(2), Money::fromCents(1000), 50,
            QStringLiteral("Service"), Quantity::units(10), false);
        rig.button(0, QStringLiteral("discount")).click();
        auto *dialog = rig.top<DiscountDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->maximumLabel()->text(), QStringLiteral("Valor Máximo para Desconto: R$\u00A020,00"));
        QVERIFY(dialog->reasonField());
        // The amount is selected once the dialog has the keyboard. Typing before that would add
        // digits to the old amount in place of replacing it.
        QTRY_COMPARE(dialog->amountField()->selectedText(), QStringLiteral("0,00"));
        // Digits are read as cents: "2500" becomes 25,00. That is above 20,00, so the button must
        // be disabled.
        QTest::keyClicks(dialog->amountField(), QStringLiteral("2500"));
        QCOMPARE(dialog->amountField()->text(), QStringLiteral("25,00"));
        QVERIFY(!dialog->applyButton()->isEnabled());
        dialog->amountField()->selectAll();
        // A discount equal to the limit is allowed and makes the row free: 20,00 - 20,00 = 0.
        QTest::keyClicks(dialog->amountField(), QStringLiteral("2000"));
        QCOMPARE(dialog->amountField()->text(), QStringLiteral("20,00"));
        QVERIFY(dialog->applyButton()->isEnabled());
        QTest::keyClicks(dialog->reasonField(), QStringLiteral("cortesia"));
        dialog->applyButton()->click();

        const CartRow &row = rig.page->cart()->row(0);
        QCOMPARE(row.discount, Money::fromCents(2000));
        QCOMPARE(row.subtotal(), Money());
        QCOMPARE(row.discountReason, QStringLiteral("cortesia"));
        QCOMPARE(rig.cell(0, 5), QStringLiteral("R$\u00A00,00"));
        QTRY_COMPARE(rig.nav()->depth(), 1);

        rig.button(0, QStringLiteral("discount")).click();
        dialog = rig.top<DiscountDialog>();
        QVERIFY(dialog);
        // The dialog edits the row's discount: it starts from the one in place, and the row's
        // gross value stays the most, so the discount changes in one step.
        QCOMPARE(dialog->maximumLabel()->text(), QStringLiteral("Valor Máximo para Desconto: R$\u00A020,00"));
        QCOMPARE(dialog->reasonField()->text(), QStringLiteral("cortesia"));
        QTRY_COMPARE(dialog->amountField()->selectedText(), QStringLiteral("20,00"));
        // Typed over the selected 20,00. Were the limit the row's net value, now 0,00, an amount
        // of 15,00 would be refused.
        QTest::keyClicks(dialog->amountField(), QStringLiteral("1500"));
        QVERIFY(dialog->applyButton()->isEnabled());
        dialog->applyButton()->click();
        QCOMPARE(rig.page->cart()->row(0).discount, Money::fromCents(1500));
        // 20,00 - 15,00 = 5,00: the new discount takes the place of the old one and is not added
        // to it.
        QCOMPARE(rig.cell(0, 5), QStringLiteral("R$\u00A05,00"));

        // "-" under the discount: the discount comes down to the new gross and the row shows it.
        rig.page->decreaseQuantity(0);
        // One piece left has a gross value of 10,00, less than the discount of 15,00. The discount
        // is cut to 10,00, so the row comes to 0,00 and not to a negative value.
        QCOMPARE(rig.page->cart()->row(0).discount, Money::fromCents(1000));
        QCOMPARE(rig.cell(0, 4), QStringLiteral("R$\u00A010,00"));
        QCOMPARE(rig.cell(0, 5), QStringLiteral("R$\u00A00,00"));
        QCOMPARE(
            rig.page->totalLabel(QStringLiteral("TOTAL A PAGAR"))->text(), QStringLiteral("R$\u00A00,00"));
    }

    void discountDialogCallbacksInOrder()
    {
        // The general discount of the payment screen: no reason field, the three callbacks in turn.
        QStringList calls;
        // Built without a page or a rig, since the dialog reports through its callbacks alone.
        // They write to `calls` by reference, which is declared first and so outlives the dialog.
        DiscountDialog dialog([&](Money v) { calls << QStringLiteral("apply %1").arg(v.cents()); },
            [&](Money v) { calls << QStringLiteral("change %1").arg(v.cents()); },
            [&](const QString &r) { calls << QStringLiteral("reason '%1'").arg(r); }, Money(),
            Money::fromCents(1830), QString(), false);
        QVERIFY(!dialog.reasonField());
        dialog.amountField()->clear();
        QTest::keyClicks(dialog.amountField(), QStringLiteral("1830")); // 18,30 against 3 x 6,10
        QVERIFY(dialog.applyButton()->isEnabled());
        dialog.applyButton()->click();
        // The reason callback runs even though there is no field for one, and then gets an empty
        // string. A caller can count on three calls, in this order.
        QCOMPARE(calls,
            QStringList(
                { QStringLiteral("apply 1830"), QStringLiteral("change 0"), QStringLiteral("reason ''") }));
    }

    void cashierCheckAtStart_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // The id expected both in the store and on the page. -1 means that the check was answered
        // and no cashier is open, unlike an empty optional, which means that it is not known.
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<bool>("offered");
        QTest::newRow("open") << 200 << openCashier(5) << qint64(5) << false;
        QTest::newRow("none, 404") << 404 << QByteArray("{}") << qint64(-1) << true;
        // A successful status is not enough: null content must be treated like the 404 above.
        QTest::newRow("none, no content") << 200 << QByteArray(R"({"content": null})") << qint64(-1) << true;
    }
    void cashierCheckAtStart()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(qint64, stored);
        QFETCH(bool, offered);
        SaleRig rig(kCatalogue, ScriptedAnswer::json(status, body));
        QVERIFY(rig.open());
        QTRY_COMPARE(rig.store.cashierId(), std::optional<qint64>(stored));
        QCOMPARE(rig.page->cashierCheckId(), std::optional<qint64>(stored));
        // The offer to open a cashier must appear exactly when the check says that none is open.
        QCOMPARE(rig.top<OpenCashModal>() != nullptr, offered);
    }

    void openingTheCashier()
    {
        SaleRig rig(kCatalogue, ScriptedAnswer::json(404, "{}"));
        rig.server.setHandler("/private/v1/cashiers",
            [](const RecordedRequest &) { return ScriptedAnswer::json(201, R"({"content": {"id": 8}})"); });
        QVERIFY(rig.open());
        auto *modal = rig.top<OpenCashModal>();
        QVERIFY(modal);
        render(rig.root->window(), "open-cash-modal");
        QLineEdit *edit = modal->amountField()->lineEdit();
        // Waiting for the selection also makes sure that the dialog has finished showing and is
        // ready for keys.
        QTRY_COMPARE(edit->selectedText(), QStringLiteral("0,00"));
        // A click beside the dialog leaves it open.
        QTest::mouseClick(rig.root->window(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(rig.top<OpenCashModal>(), modal);

        edit->clear();
        // An empty amount is stopped in the dialog with a message, before a request is made.
        modal->confirm();
        QVERIFY(modal->errorLabel()->isVisible());
        QCOMPARE(modal->errorLabel()->text(), QStringLiteral("Este campo é obrigatório."));
        QCOMPARE(rig.countOf("/private/v1/cashiers"), 0);

        QTest::keyClicks(edit, QStringLiteral("15000"));
        QCOMPARE(edit->text(), QStringLiteral("150,00"));
        // From now on the back end has an open cashier.
        *rig.checkAnswer = ScriptedAnswer::json(200, openCashier(8));
        // Kept so that the end of the test can tell whether the home page was replaced by a new
        // one.
        QWidget *home = rig.nav()->routes().first();
        modal->findChild<QPushButton *>(QStringLiteral("open"))->click();
        QVERIFY(rig.server.waitForRequests(rig.server.requests().size() + 1));
        QTRY_VERIFY(rig.countOf("/private/v1/cashiers") == 1);
        // The POST is still the newest request here, as the renewed check is sent when the success
        // card goes away.
        const RecordedRequest post = rig.server.last();
        QCOMPARE(post.method, QByteArray("POST"));
        QCOMPARE(QJsonDocument::fromJson(post.body).object().value(QStringLiteral("start_amount")).toDouble(),
            150.0);
        QVERIFY(post.body.contains("150.0") || post.body.contains("150"));

        QTRY_VERIFY(rig.top<SuccessCard>());
        QCOMPARE(rig.top<SuccessCard>()->accessibleName(), QStringLiteral("Caixa aberto com sucesso!"));
        // An item scanned while the card shows goes into this screen's cart, and the screen stays:
        // the card goes, the screen checks again and knows the new cashier.
        const QPointer<SalesPage> page = rig.page;
        scan(rig, "7891234567895");
        // The row appears after the product lookup has been answered, so the count is polled.
        QTRY_COMPARE(page->cart()->count(), 1);
        // The scan ends with Enter, and neither that key nor the ones before it may close the
        // card.
        QVERIFY(rig.top<SuccessCard>());
        QTRY_VERIFY_WITH_TIMEOUT(rig.nav()->depth() == 1, 5000);
        // Leaves time for a late change of screen to happen before the checks that none did.
        QTest::qWait(100);
        // A QPointer becomes null when its object is destroyed, so this fails if the page was
        // deleted and built again.
        QVERIFY(page);
        QCOMPARE(rig.nav()->routes().first(), home);
        QCOMPARE(SalesPage::current(), page.data());
        // The id comes from the answer that was swapped in before the button was pressed, so a
        // second check must have been made.
        QTRY_COMPARE(page->cashierCheckId(), std::optional<qint64>(8));
        QCOMPARE(rig.store.cashierId(), std::optional<qint64>(8));
        QCOMPARE(page->cart()->row(0).name, QStringLiteral("Shampoo"));
        QCOMPARE(rig.table()->rowCount(), 1);
        // The keyboard is back on the sale screen (its keys work), not on the app bar.
        QTRY_VERIFY(page->isAncestorOf(QApplication::focusWidget()));
    }

    // "Cancelar" at the start of the day leaves for the sales history only when there is no cart
    // to lose.
    void cancellingAtStartKeepsACart()
    {
        SaleRig rig(kCatalogue, ScriptedAnswer::json(404, "{}"));
        QVERIFY(rig.open());
        QWidget *home = rig.nav()->routes().first();
        QVERIFY(rig.top<OpenCashModal>());
        // The dialog covers the cards, so the row is added from code while it is open.
        SalesPage::addRow(QStringLiteral("Escova"), Quantity::units(1), Money::fromCents(3000), 50,
            QStringLiteral("Service"), Quantity::units(10), false);
        rig.top<OpenCashModal>()->findChild<QPushButton *>(QStringLiteral("cancel"))->click();
        QTRY_COMPARE(rig.nav()->depth(), 1);
        // Leaving for the history would come after the dialog closes, so a wrong move is given
        // time to show.
        QTest::qWait(100);
        QCOMPARE(rig.nav()->routes().first(), home);
        QCOMPARE(rig.page->cart()->count(), 1);
        QCOMPARE(rig.countOf("/private/v1/cashiers"), 0);
    }

    // "Realizar Pagamento" without an open cashier offers to open one over the same cart:
    // opened, it goes on to the payment screen of that cart; cancelled or refused, the cart is
    // left as it was. The screen is never replaced.
    void payingWithoutACashier_data()
    {
        QTest::addColumn<QString>("press");
        QTest::addColumn<int>("openStatus");
        QTest::newRow("opened") << "open" << 201;
        // The status is not used in this row, because cancelling sends no request to open a
        // cashier.
        QTest::newRow("cancelled") << "cancel" << 201;
        QTest::newRow("refused") << "open" << 422;
    }
    void payingWithoutACashier()
    {
        QFETCH(QString, press);
        QFETCH(int, openStatus);
        SaleRig rig(kCatalogue, ScriptedAnswer::json(404, "{}"));
        rig.server.setHandler("/private/v1/cashiers", [openStatus](const RecordedRequest &) {
            return ScriptedAnswer::json(openStatus, R"({"content": {"id": 8}})");
        });
        QVERIFY(rig.open());
        // The offer made at start was put aside with the back key.
        QVERIFY(rig.top<OpenCashModal>());
        // reject() closes the dialog as the back key does and stays on this screen. The dialog's
        // cancel(), with an empty cart, would leave for the sales history.
        rig.top<OpenCashModal>()->reject();
        QTRY_COMPARE(rig.nav()->depth(), 1);
        QWidget *home = rig.nav()->routes().first();
        for (const char *name : { "Shampoo Hidratante Profissional 500ml", "Gel", "Kit Escova" })
            rig.card(QString::fromUtf8(name))->tap();
        // 10,00 + 12,00 + 40,00 = 62,00. The payment screen must show the same total, which proves
        // it was given this cart.
        QCOMPARE(rig.totals(), QStringLiteral("R$\u00A062,00|R$\u00A00,00|R$\u00A062,00"));

        rig.page->paymentButton()->click();
        QTRY_VERIFY(rig.top<OpenCashModal>());
        *rig.checkAnswer = ScriptedAnswer::json(200, openCashier(8));
        rig.top<OpenCashModal>()->findChild<QPushButton *>(press)->click();
        if (press == QLatin1String("open") && openStatus == 201) {
            QTRY_VERIFY(rig.top<SuccessCard>());
            QCOMPARE(rig.top<SuccessCard>()->accessibleName(), QStringLiteral("Caixa aberto com sucesso!"));
            // The success card goes away by itself after a while, hence the longer time limit.
            QTRY_VERIFY_WITH_TIMEOUT(rig.top<SalesModal>(), 5000);
            QCOMPARE(shownTotal(rig.top<SalesModal>()), QStringLiteral("R$\u00A062,00"));
            QCOMPARE(rig.nav()->depth(), 2); // the card is gone
            QCOMPARE(rig.page->cashierCheckId(), std::optional<qint64>(8));
        } else if (openStatus != 201) {
            QTRY_COMPARE(rig.topMessage(),
                QStringLiteral("Erro|Não foi possivel abrir o caixa! Tente novamente!|Fechar"));
            // Closing the error leads to the sale screen and not to the opening dialog, so the
            // depth is 1 at once.
            rig.top<MessageDialog>()->accept();
            QTRY_COMPARE(rig.nav()->depth(), 1);
        } else {
            QTRY_COMPARE(rig.nav()->depth(), 1);
            QCOMPARE(rig.countOf("/private/v1/cashiers"), 0);
        }
        QTest::qWait(200); // nothing further follows
        QCOMPARE(rig.nav()->routes().first(), home);
        QCOMPARE(SalesPage::current(), rig.page);
        QCOMPARE(rig.page->cart()->count(), 3);
        // The stack is counted again after the pause, so a payment screen opened late or twice
        // would be caught.
        QCOMPARE(paymentScreens(rig), press == QLatin1String("open") && openStatus == 201 ? 1 : 0);
    }

    // One payment screen per cart: presses while the cashier check runs (a double-click among
    // them) and while the payment screen is open add none; once it closes, paying opens one again.
    void onePaymentScreenPerCart()
    {
        // The check at start fails, so paying checks again; that check takes a while.
        SaleRig rig(kCatalogue, ScriptedAnswer::json(500, "{}"));
        QVERIFY(rig.open());
        ScriptedAnswer slow = ScriptedAnswer::json(200, openCashier(5));
        slow.delayMs = 400;
        *rig.checkAnswer = slow;
        rig.card(QStringLiteral("Gel"))->tap();
        // Proves that the three presses reached the button. Otherwise a single payment screen
        // could just mean that clicks were lost.
        QSignalSpy presses(rig.page->paymentButton(), &QPushButton::clicked);
        // A double-click: two quick presses of the button.
        QTest::mouseClick(rig.page->paymentButton(), Qt::LeftButton);
        QTest::mouseClick(rig.page->paymentButton(), Qt::LeftButton);
        // 100 ms is well within the 400 ms of the check, so the third press comes while the answer
        // is still on its way.
        QTest::qWait(100);
        rig.page->paymentButton()->click();
        QCOMPARE(presses.count(), 3);
        QTRY_VERIFY(rig.top<SalesModal>());
        // Longer than the delay, so a second check started by one of the presses would have been
        // answered by now and would have opened its own screen.
        QTest::qWait(slow.delayMs + 200);
        QCOMPARE(paymentScreens(rig), 1);
        // One check at start and one shared by the three presses.
        QCOMPARE(rig.countOf(kCheckPath), 2);

        // The screen's barrier takes the mouse; the button is pressed from code.
        rig.page->paymentButton()->click();
        // The same guard must hold for the method called directly, not just for the button.
        rig.page->openPayment();
        QCOMPARE(paymentScreens(rig), 1);

        rig.top<SalesModal>()->cancelButton()->click();
        QTRY_COMPARE(rig.nav()->depth(), 1);
        // Closing the payment screen must lift the guard, or the cart could not be paid after a
        // cancelled attempt.
        rig.page->paymentButton()->click();
        QTRY_VERIFY(rig.top<SalesModal>());
        QCOMPARE(paymentScreens(rig), 1);
    }

    void cashierOutcomes()
    {
        // A refused opening shows the error dialog and stays; "Cancelar" leaves for the sales history.
        SaleRig rig(kCatalogue, ScriptedAnswer::json(404, "{}"));
        rig.server.setHandler("/private/v1/cashiers",
            [](const RecordedRequest &) { return ScriptedAnswer::json(422, R"({"messages": "x"})"); });
        QVERIFY(rig.open());
        auto *modal = rig.top<OpenCashModal>();
        QVERIFY(modal);
        // The amount is left as the dialog set it, at 0,00. Only an empty field is stopped there,
        // so the request goes out and the server refuses it.
        modal->confirm();
        QTRY_COMPARE(
            rig.topMessage(), QStringLiteral("Erro|Não foi possivel abrir o caixa! Tente novamente!|Fechar"));
        rig.top<MessageDialog>()->accept();
        QTRY_COMPARE(rig.nav()->depth(), 1);

        rig.page->showCashierPosition(); // still no open cashier: the check runs again and offers one
        QTRY_VERIFY(rig.top<OpenCashModal>());
        rig.top<OpenCashModal>()->cancel();
        QTRY_VERIFY(qobject_cast<HomePage *>(rig.nav()->top()));
        // Index 1 is the sales history. The cart is empty here, so cancelling may leave the sale
        // screen.
        QCOMPARE(qobject_cast<HomePage *>(rig.nav()->top())->selectedIndex(), 1);
        QCOMPARE(rig.nav()->depth(), 1);
    }

    void uncertainCashierIsCheckedAgain()
    {
        // The check at start fails: nothing is offered and "cashierID" is not written.
        SaleRig rig(kCatalogue, ScriptedAnswer::json(500, "{}"));
        // An id left from before, stored ahead of the start, so that a failed check which cleared
        // or replaced it would be noticed.
        rig.store.setCashierId(3);
        QVERIFY(rig.open());
        QCOMPARE(rig.nav()->depth(), 1);
        QCOMPARE(rig.store.cashierId(), std::optional<qint64>(3));
        // Still unknown, which is not the same as -1. This is what makes payment check again.
        QVERIFY(!rig.page->cashierCheckId());

        // Paying checks again; with none open it offers to open one instead of paying.
        *rig.checkAnswer = ScriptedAnswer::json(404, "{}");
        rig.card(QStringLiteral("Gel"))->tap();
        rig.page->paymentButton()->click();
        QTRY_COMPARE(rig.countOf(kCheckPath), 2);
        QTRY_VERIFY(rig.top<OpenCashModal>());
        // This time the answer is definite, so the old id 3 is replaced by -1. A failure alone did
        // not do that.
        QCOMPARE(rig.store.cashierId(), std::optional<qint64>(-1));
        rig.top<OpenCashModal>()->reject();
        QTRY_COMPARE(rig.nav()->depth(), 1);

        // The position: checks again, then asks for the position of the cashier found.
        *rig.checkAnswer = ScriptedAnswer::json(200, openCashier(7));
        rig.server.setHandler("/private/v1/cashiers/7",
            [](const RecordedRequest &) { return ScriptedAnswer::json(200, R"({"content": {"id": 7}})"); });
        rig.page->findChild<QPushButton *>(QStringLiteral("POSIÇÃO DO CAIXA"))->click();
        QTRY_COMPARE(rig.countOf("/private/v1/cashiers/7"), 1);
        // One at start, one for paying and two for the position make 4.
        QCOMPARE(rig.countOf(kCheckPath), 4); // the renewed check, then the position's own
        QCOMPARE(rig.page->cashierCheckId(), std::optional<qint64>(7));
        QCOMPARE(rig.store.cashierId(), std::optional<qint64>(7));
        QCOMPARE(rig.nav()->depth(), 1);
    }

    void peoplePanel()
    {
        SaleRig rig;
        QVERIFY(rig.open());
        // The caption is the object name of the panel's box, and each box has its own label called
        // "name". Searching inside the box keeps the three apart.
        auto nameIn = [&](const char *caption) {
            return rig.page->findChild<QWidget *>(QString::fromUtf8(caption))
                ->findChild<QLabel *>(QStringLiteral("name"))
                ->text();
        };
        QCOMPARE(nameIn("OPERADOR"), QStringLiteral("Ana Operadora"));
        // The professional starts as the operator until another is chosen.
        QCOMPARE(nameIn("PROFISSIONAL"), QStringLiteral("Ana Operadora"));
        QCOMPARE(nameIn("CLIENTE"), QStringLiteral("VENDA BALCÃO"));
        auto *counter = rig.page->findChild<QLabel *>(QStringLiteral("counterSaleIcon"));
        QVERIFY(counter->isVisible());
        rig.page->handleSelectedCustomer(21, QStringLiteral("Beatriz"));
        QCOMPARE(nameIn("CLIENTE"), QStringLiteral("Beatriz"));
        QVERIFY(!counter->isVisible());
        // An empty avatar address must lead to the fallback picture and not to a picture that
        // keeps loading.
        rig.page->handleSelectedProfessional(4, QStringLiteral("Carla"), QString());
        QCOMPARE(nameIn("PROFISSIONAL"), QStringLiteral("Carla"));
        QCOMPARE(rig.page->findChild<QWidget *>(QStringLiteral("PROFISSIONAL"))
                     ->findChild<NetworkImage *>()
                     ->state(),
            NetworkImage::State::Fallback);
        // No customer id means a sale at the counter, and its icon comes back.
        rig.page->handleSelectedCustomer(std::nullopt, QStringLiteral("VENDA BALCÃO"));
        QVERIFY(counter->isVisible());
    }

    void pickersHandBackWhatThePanelShows()
    {
        SaleRig rig;
        rig.server.setHandler("/private/v1/contacts/list", [](const RecordedRequest &) {
            return ScriptedAnswer::json(
                200, R"({"content": {"contacts": [{"id": 21, "short_name": "Beatriz"}]}})");
        });
        rig.server.setHandler("/private/v1/users/list", [](const RecordedRequest &) {
            return ScriptedAnswer::json(
                200, R"({"content": [{"id": 4, "name": "Carla", "avatar_url": null}]})");
        });
        QVERIFY(rig.open());
        auto nameIn = [&](const char *caption) {
            return rig.page->findChild<QWidget *>(QString::fromUtf8(caption))
                ->findChild<QLabel *>(QStringLiteral("name"))
                ->text();
        };
        auto *counter = rig.page->findChild<QLabel *>(QStringLiteral("counterSaleIcon"));

        rig.page->openCustomerPicker();
        auto *customers = rig.top<ModalSalesType>();
        QVERIFY(customers);
        customers->searchField()->setText(QStringLiteral("bea"));
        // The list is filled by a request, so the test waits until the one contact is there before
        // clicking it.
        QVERIFY(QTest::qWaitFor([&] { return customers->entries().size() == 1; }));
        QTest::mouseClick(customers->entries().at(0), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(nameIn("CLIENTE"), QStringLiteral("Beatriz"));
        QCOMPARE(rig.page->customerId, std::optional<qint64>(21));
        QVERIFY(!counter->isVisible());

        rig.page->openCustomerPicker();
        // Removing the customer goes back to the counter sale: the id must be empty again, not
        // just the name changed.
        QTest::mouseClick(
            rig.top<ModalSalesType>()->findChild<QPushButton *>(QStringLiteral("remove")), Qt::LeftButton);
        QCOMPARE(nameIn("CLIENTE"), QStringLiteral("VENDA BALCÃO"));
        QCOMPARE(rig.page->customerId, std::nullopt);
        QVERIFY(counter->isVisible());

        rig.page->openProfessionalPicker();
        auto *professionals = rig.top<ModalProfessional>();
        QVERIFY(professionals);
        QVERIFY(QTest::qWaitFor([&] { return professionals->tiles().size() == 1; }));
        QTest::mouseClick(professionals->tiles().at(0), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(nameIn("PROFISSIONAL"), QStringLiteral("Carla"));
        QCOMPARE(rig.page->professionalId, std::optional<qint64>(4));
        // The null "avatar_url" arrives as a string that is present but empty, not as a missing
        // value. Code that reads it must test for both.
        QCOMPARE(rig.page->professionalAvatar, std::optional<QString>(QString()));
        QCOMPARE(rig.page->findChild<QWidget *>(QStringLiteral("PROFISSIONAL"))
                     ->findChild<NetworkImage *>()
                     ->state(),
            NetworkImage::State::Fallback);
    }

    void renderScreens()
    {
        // The pictures are for looking at and nothing here compares them, so the test is skipped
        // unless a folder is given.
        if (qEnvironmentVariableIsEmpty("BRISQA_RENDER_DIR"))
            QSKIP("set BRISQA_RENDER_DIR to write the screens");
        SaleRig rig(products(12));
        // Resized before the page opens, as the cards take their width from the window: 1600 / 10
        // = 160.
        rig.root->window()->resize(1600, 900);
        QVERIFY(rig.open());
        render(rig.root->window(), "sale-empty");
        rig.card(QStringLiteral("Produto 1"))->tap();
        // The rows are chosen to show different buttons side by side: a product by unit, a combo
        // and a weighed product of 1.250 x 40,00 = 50,00.
        SalesPage::addRow(QStringLiteral("Kit Escova Completo com Hidratação"), Quantity::units(1),
            Money::fromCents(4000), 3, QStringLiteral("Combo"), Quantity::units(10), false);
        SalesPage::addRow(QStringLiteral("Queijo"), Quantity::thousandths(1250), Money::fromCents(4000), 7,
            QStringLiteral("Product"), Quantity::units(5), true);
        rig.page->cart()->setDiscount(0, Money::fromCents(200), QString());
        // Gives the new rows time to be laid out and painted before the picture is taken.
        QTest::qWait(100);
        render(rig.root->window(), "sale-cart");
        rig.button(0, QStringLiteral("discount")).click();
        QTest::qWait(100);
        render(rig.root->window(), "sale-discount");
    }
};

// Creates the application object and runs the tests. The test class is declared in a .cpp, so its
// generated meta-object code has to be included below the class.
QTEST_MAIN(SalesPageTest)
#include "test_sales_page.moc"
