// The payment screen, the card dialog and the submission of a sale, on real widgets against
// a recording server.
#include "shell_rig.h"

#include "support/json_fixture.h"
#include "controllers/sales_controller.h"
#include "models/sale_cart.h"
#include "views/home/home_page.h"
#include "views/sales/credit.h"
#include "views/sales/discount.h"
#include "views/sales/sales_modal.h"
#include "views/sales/sales_page.h"
#include "widgets/alert_dialog.h"
#include "widgets/message_dialog.h"
#include "widgets/warning_dialog.h"
#include "services/pending_sales.h"
#include "services/text_forms.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QStyleHints>
#include <QUuid>
#include <QLineEdit>
#include <QToolButton>

using namespace brisqa;
using namespace brisqa::test;

namespace {

// Used both to register the answer and to pick out recorded requests, so the two cannot drift
// apart.
const QByteArray kPos = "/private/v1/pos";
const QByteArray kBarcode = "/private/v1/products/get_product_by_barcode";

// Seven methods: three rows of buttons, 3, 3 and 1.
const char *const kMethods =
    "{'content': [{'id': 11, 'name': 'Dinheiro'}, {'id': 12, 'name': 'Cartão de Crédito'}, {'id': 13, 'name': 'Pix'},"
    " {'id': 14, 'name': 'Cartão de Débito'}, {'id': 15, 'name': 'Boleto'}, {'id': 16, 'name': 'Vale'},"
    " {'id': 17, 'name': 'Cheque'}]}";

// Builds a list answer with flags numbered from 1 to count. Flag 6 gets id 106 and the name
// "Bandeira 6", so tests can trace a tile back to its id. A count of zero gives an empty list.
QByteArray flagsAnswer(int count)
{
    QStringList flags;
    for (int i = 1; i <= count; ++i)
        flags << QStringLiteral("{'id': %1, 'name': 'Bandeira %2', 'image_url': ''}").arg(100 + i).arg(i);
    return jsonText(("{'content': [" + flags.join(QLatin1Char(',')) + "]}").toUtf8().constData());
}

QString shown(QLabel *l)
{
    return l ? l->text() : QStringLiteral("<none>");
}

// The space after "R$" is a no-break space (U+00A0), and an ordinary one would make comparisons
// fail. The digits are taken as written, with the decimal comma, and are not formatted here.
QString money(const char *digits)
{
    return QStringLiteral("R$\u00A0") + QString::fromUtf8(digits);
}

// The client on a recording server with a signed-in operator, a company and a sale screen.
struct PaymentRig : ShellRig {
    // Prepares the server's answers and the stored session first, then starts the client and opens
    // a sale page as the only route. autoIssue is a raw JSON literal such as "null", "true" or
    // "false".
    explicit PaymentRig(const char *autoIssue = "null")
    {
        server.setHandler("/private/v1/company_payment_methods/list",
                          [](const RecordedRequest &) { return ScriptedAnswer::json(200, jsonText(kMethods)); });
        server.setHandler("/private/v1/payment_method_flags/list",
                          [](const RecordedRequest &) { return ScriptedAnswer::json(200, flagsAnswer(8)); });
        // Reads saleAnswer when the request arrives, not when the handler is set, so a test can
        // change the status, body or delay after the rig is built.
        server.setHandler(kPos, [this](const RecordedRequest &) { return saleAnswer; });
        // The id 5 is what the constructor waits for below, and it comes back as cashier_id in the
        // submitted sale.
        server.setHandler("/private/v1/cashiers/check_cashier", [](const RecordedRequest &) {
            return ScriptedAnswer::json(200, jsonText("{'content': {'id': 5, 'start_amount': '100.0'}}"));
        });
        server.setHandler("/private/v1/items/list",
                          [](const RecordedRequest &) { return ScriptedAnswer::json(200, jsonText("{'content': []}")); });
        // Whatever code is scanned, the answer is this one product. Tests count the requests to
        // tell a refused scan from one that was looked up.
        server.setHandler(kBarcode, [](const RecordedRequest &) {
            return ScriptedAnswer::json(200, jsonText("{'content': {'id': 40, 'name': 'Gel', 'price': '25.0', 'available': 9}}"));
        });
        // The object is left open after 'auto_issue' so that the literal and the closing brace can
        // be appended; "false" ends it as false}.
        const QByteArray company = jsonText("{'id': 4, 'name': 'Centro', 'primary_color': '#00374B', 'state': 'RJ', 'auto_issue': ")
            + autoIssue + "}";
        store.setCompanies(QJsonDocument::fromJson("[" + company + "]").array());
        store.setCompanyIdAndSelect(4);
        // Submitted as salesman_id in the sale's body.
        store.setOperatorId(9);
        store.setOperatorName(QStringLiteral("Ana Operadora"));
        // Comes after the handlers and the stored session, so that whatever the client requests or
        // reads from here on is already there.
        start();
        page = new SalesPage(*context);
        nav()->replaceAll(page);
        // The cashier check arrives from the server. Without this wait a test could submit a sale
        // before the page knows the cashier id.
        QVERIFY(QTest::qWaitFor([this] { return page->cashierCheckId() == 5; }));
    }

    // Opens the payment screen for the page's cart and waits for its method buttons.
    SalesModal *pay()
    {
        // Returns null when no payment screen is on top after the call. The method buttons arrive
        // with a server answer, so it waits for all seven before a test looks one up by name.
        page->openPayment();
        auto *modal = top<SalesModal>();
        if (modal)
            (void)QTest::qWaitFor([modal] { return modal->methodButtons().size() == 7; });
        return modal;
    }

    // Compares the path exactly and returns copies in the order of arrival, so a list taken
    // earlier does not grow with later requests.
    QList<RecordedRequest> requestsTo(const QByteArray &path) const
    {
        QList<RecordedRequest> out;
        for (const RecordedRequest &r : server.requests())
            if (r.path == path)
                out << r;
        return out;
    }
    QList<RecordedRequest> sales() const { return requestsTo(kPos); }

    // Adds one service of R$ 100,00 by default, for tests in which the content of the cart does
    // not matter. Its id 8 is submitted as item_id.
    void addService(qint64 cents = 10000)
    {
        page->cart()->addRow(QStringLiteral("Corte"), Quantity::units(1), Money::fromCents(cents), 8,
                             QStringLiteral("Service"), Quantity::units(10), false);
    }

    // The answer to each submitted sale unless a test replaces the handler. The id 77 is what the
    // store must hold as idXml once the sale is recorded.
    ScriptedAnswer saleAnswer = ScriptedAnswer::json(201, jsonText("{'content': {'sale': {'id': 77}}}"));
    // The navigator may delete the page when a new sale starts; the QPointer then reads null
    // instead of dangling.
    QPointer<SalesPage> page;
};

// With BRISQA_SHOTS set, saves a picture of the widget in that folder.
void shoot(QWidget *w, const char *name)
{
    // With the variable unset the function returns before the wait below, so ordinary runs lose no
    // time to pictures.
    const QString dir = qEnvironmentVariable("BRISQA_SHOTS");
    if (dir.isEmpty())
        return;
    QTest::qWait(100); // widgets added to a shown layout appear on the next turn of the loop
    w->grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

// Compares the whole label, blanks included, and returns null when no button has it.
QPushButton *buttonNamed(QWidget *dialog, const QString &text)
{
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Selecting everything first makes the digits replace the amount due that the field already shows.
// The field reads digits as cents: "15000" becomes 150,00 and "030" becomes 0,30.
void typeAmount(SalesModal *modal, const char *digits)
{
    modal->amountField()->selectAll();
    QTest::keyClicks(modal->amountField(), QString::fromLatin1(digits));
}

// The order matters: a method button takes the amount in the field when it is clicked, and is
// enabled or disabled according to that amount. A card method opens the card dialog instead of
// adding a payment.
void payWith(SalesModal *modal, const QString &method, const char *digits)
{
    typeAmount(modal, digits);
    QTest::mouseClick(modal->methodButton(method), Qt::LeftButton);
}

} // namespace

// Each test builds its own PaymentRig, with its own server, store and page, so tests share no
// state. The usual path is to fill the cart, call pay(), enter payments with payWith(), press
// finish and then read the body the server recorded.
class PaymentTest : public QObject
{
    Q_OBJECT

private slots:
    // Cash over the total gives change; only cash may take more than is due.
    void cashWithChange()
    {
        PaymentRig rig;
        rig.page->cart()->addRow(QStringLiteral("Corte"), Quantity::units(1), Money::fromCents(10000), 8, QStringLiteral("Service"), Quantity::units(10), false);
        SalesModal *modal = rig.pay();
        QVERIFY(modal);
        // The field starts with the full amount due, so an exact payment needs no typing.
        QCOMPARE(modal->amountField()->text(), QStringLiteral("100,00"));
        QCOMPARE(modal->paymentLines().size(), 0);
        QVERIFY(modal->findChild<QLabel *>(QStringLiteral("noPayments")));
        QVERIFY(!modal->finishButton()->isEnabled());

        // 50,00 more than the 100,00 due, which has to leave cash as the only method that can be
        // pressed.
        typeAmount(modal, "15000");
        QCOMPARE(modal->amountField()->text(), QStringLiteral("150,00"));
        QVERIFY(modal->methodButton(QStringLiteral("Dinheiro"))->isEnabled());
        for (const char *other : {"Pix", "Cartão de Crédito", "Cheque"})
            QVERIFY2(!modal->methodButton(QString::fromUtf8(other))->isEnabled(), other);
        QTest::mouseClick(modal->methodButton(QStringLiteral("Dinheiro")), Qt::LeftButton);

        // All 150,00 counts as paid, nothing is left to pay, and the excess 150,00 - 100,00
        // appears as change.
        QCOMPARE(shown(modal->summaryValue(QStringLiteral("PAGO"))), money("150,00"));
        QCOMPARE(shown(modal->summaryValue(QStringLiteral("A PAGAR"))), money("0,00"));
        QCOMPARE(shown(modal->summaryValue(QStringLiteral("TROCO"))), money("50,00"));
        QVERIFY(modal->summaryValue(QStringLiteral("TROCO"))->isVisibleTo(modal));
        QCOMPARE(modal->amountField()->text(), QStringLiteral("0,00"));
        // Payment lines are padded to fixed columns and use a decimal point, unlike the commas
        // elsewhere on the screen. The comparison is exact, so a change of padding fails it.
        QCOMPARE(modal->paymentLines(),
                 QStringList{QStringLiteral("Dinheiro            R$    150.00          ")});
        QVERIFY(modal->finishButton()->isEnabled());
        // Once nothing is due, no method may take a further payment, cash included.
        for (QPushButton *b : modal->methodButtons())
            QVERIFY(!b->isEnabled());

        QTest::mouseClick(modal->finishButton(), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return rig.sales().size() == 1; }));
        // The amount submitted is the cash handed over, 150.0, and 'change' is 0 even though the
        // screen shows 50,00. A payment without a card sends a single blank as parcels.
        QVERIFY2(rig.sales().at(0).body.contains(jsonText(
                     "'sale_payments':[{'company_payment_method_id':11,'amount':150.0,'change':0,'parcels':' '}]")),
                 rig.sales().at(0).body.constData());
    }

    // Removing a payment gives back what it paid.
    void removingAPayment()
    {
        PaymentRig rig;
        rig.page->cart()->addRow(QStringLiteral("Corte"), Quantity::units(1), Money::fromCents(10000), 8, QStringLiteral("Service"), Quantity::units(10), false);
        SalesModal *modal = rig.pay();
        payWith(modal, QStringLiteral("Pix"), "5000");
        QCOMPARE(modal->amountField()->text(), QStringLiteral("50,00"));
        // 50,00 by Pix and 80,00 in cash make 130,00 against 100,00 due, hence the change of
        // 30,00.
        payWith(modal, QStringLiteral("Dinheiro"), "8000");
        QVERIFY(modal->finishButton()->isEnabled());
        QCOMPARE(shown(modal->summaryValue(QStringLiteral("TROCO"))), money("30,00"));
        QCOMPARE(modal->removeButtons().size(), 2);
        shoot(modal, "payment");

        // Removes the Pix payment. The 80,00 in cash stays, so 20,00 is due again, the change row
        // disappears and finishing is blocked. Pix is enabled once more because the suggested
        // 20,00 is not above what is due.
        QTest::mouseClick(modal->removeButtons().at(0), Qt::LeftButton);
        QCOMPARE(shown(modal->summaryValue(QStringLiteral("A PAGAR"))), money("20,00"));
        QCOMPARE(shown(modal->summaryValue(QStringLiteral("PAGO"))), money("80,00"));
        QVERIFY(modal->summaryValue(QStringLiteral("TROCO"))->isHidden());
        QCOMPARE(modal->amountField()->text(), QStringLiteral("20,00"));
        QVERIFY(!modal->finishButton()->isEnabled());
        QVERIFY(modal->methodButton(QStringLiteral("Pix"))->isEnabled());
        QCOMPARE(modal->paymentLines().size(), 1);
        QVERIFY(modal->paymentLines().at(0).startsWith(QStringLiteral("Dinheiro ")));
        QCOMPARE(modal->removeButtons().size(), 1);
    }

    // Buttons three to a row, in the order received.
    void methodRows()
    {
        PaymentRig rig;
        rig.page->cart()->addRow(QStringLiteral("Corte"), Quantity::units(1), Money::fromCents(10000), 8, QStringLiteral("Service"), Quantity::units(10), false);
        SalesModal *modal = rig.pay();
        QGridLayout *grid = modal->methodGrid();
        QCOMPARE(grid->rowCount(), 3);
        QList<int> perRow(3, 0);
        // Does not assume that the grid's item order is the visual one: each item's row and column
        // are read and turned into an index. Row 2, column 0 gives 2 * 3 + 0 = 6, the last method,
        // "Cheque".
        for (int i = 0; i < grid->count(); ++i) {
            int row, column, rs, cs;
            grid->getItemPosition(i, &row, &column, &rs, &cs);
            ++perRow[row];
            QCOMPARE(grid->itemAt(i)->widget(), modal->methodButtons().at(row * 3 + column));
        }
        QCOMPARE(perRow, (QList<int>{3, 3, 1}));
        QCOMPARE(modal->methodButtons().at(6)->text(), QStringLiteral("Cheque"));
    }

    // The card dialog: parcels, flags in their fixed places, the flag check, and what reaches
    // the payment element.
    void cardPayment()
    {
        PaymentRig rig;
        rig.page->cart()->addRow(QStringLiteral("Corte"), Quantity::units(1), Money::fromCents(10000), 8, QStringLiteral("Service"), Quantity::units(10), false);
        SalesModal *modal = rig.pay();
        // Choosing a card method opens the dialog and adds no payment yet; the payment appears
        // when the dialog is confirmed.
        payWith(modal, QStringLiteral("Cartão de Crédito"), "10000");
        auto *card = rig.top<CreditDialog>();
        QVERIFY(card);
        // The flags come from the server, so the tiles appear some time after the dialog opens.
        QVERIFY(QTest::qWaitFor([card] { return card->flagTiles().size() == 8; }));
        // The 8th, 6th, 3rd, 4th, 5th, 2nd, 1st and 7th flags, in this order.
        QStringList shown;
        // The name starts with "Bandeira ", nine characters, so mid(9) leaves only the number.
        for (QWidget *tile : card->flagTiles())
            shown << tile->accessibleName().mid(9);
        QCOMPARE(shown.join(QLatin1Char(',')), QStringLiteral("8,6,3,4,5,2,1,7"));

        QToolButton *up = card->findChild<QToolButton *>(QStringLiteral("up"));
        QToolButton *down = card->findChild<QToolButton *>(QStringLiteral("down"));
        QTest::mouseClick(down, Qt::LeftButton); // not below 1
        QCOMPARE(card->parcels(), 1);
        // Fourteen steps up from 1 would give 15, but the count stops at 12. Nine steps down from
        // there give 3, which shows that presses beyond the limit were not stored up.
        for (int i = 0; i < 14; ++i)
            QTest::mouseClick(up, Qt::LeftButton);
        QCOMPARE(card->parcels(), 12);
        for (int i = 0; i < 9; ++i)
            QTest::mouseClick(down, Qt::LeftButton);
        QCOMPARE(card->parcels(), 3);
        // 100,00 in three parcels is 33,33 each after rounding to the cent. The payment itself
        // still carries the whole 100.0.
        QCOMPARE(card->parcelValueLabel()->text(), QStringLiteral("Valor da parcela: R$\u00A033,33"));

        // No flag chosen: the warning, and the card dialog stays.
        QTest::mouseClick(card->findChild<QPushButton *>(QStringLiteral("confirm")), Qt::LeftButton);
        auto *warning = rig.top<WarningDialog>();
        QVERIFY(warning);
        QCOMPARE(warning->text(), QStringLiteral("Selecione uma bandeira válida!"));
        QTest::mouseClick(warning->findChild<QPushButton *>(QStringLiteral("button")), Qt::LeftButton);
        QCOMPARE(rig.top<CreditDialog>(), card);
        // The refused confirmation must leave nothing behind on the payment screen.
        QVERIFY(modal->paymentLines().isEmpty());

        // Index 1 is a position in the displayed order 8,6,3,..., not the order received, which is
        // why it selects flag 6.
        QTest::mouseClick(card->flagTiles().at(1), Qt::LeftButton); // the 6th flag, id 106
        // The leading zeros matter: the value has to reach the body as the text '000123', not as a
        // number.
        QTest::keyClicks(card->nsuField(), QStringLiteral("000123"));
        shoot(card, "card");
        QTest::mouseClick(card->findChild<QPushButton *>(QStringLiteral("confirm")), Qt::LeftButton);
        QCOMPARE(rig.top<SalesModal>(), modal);
        QCOMPARE(modal->payments().size(), 1);
        // A card payment sends parcels as the text '3' and adds the flag id and the nsu, two
        // fields that the cash and Pix payments in the other tests do not have.
        QCOMPARE(modal->payments().at(0).toJson(),
                 jsonText("{'company_payment_method_id':12,'amount':100.0,'change':0,'parcels':'3',"
                          "'payment_method_flag_id':106,'nsu':'000123'}"));
        QVERIFY(modal->finishButton()->isEnabled());
    }

    // With fewer than eight flags the places that exist are shown, in the same order; with
    // none, the dialog says so.
    void fewerFlags_data()
    {
        // The expected order is always 8,6,3,4,5,2,1,7 with the numbers above count left out. Five
        // flags therefore give 3,4,5,2,1, and with ten the 9th and 10th are not shown.
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << 0 << QString();
        QTest::newRow("one") << 1 << QStringLiteral("1");
        QTest::newRow("five") << 5 << QStringLiteral("3,4,5,2,1");
        QTest::newRow("ten") << 10 << QStringLiteral("8,6,3,4,5,2,1,7");
    }
    void fewerFlags()
    {
        QFETCH(int, count);
        QFETCH(QString, shown);
        PaymentRig rig;
        // Replaces the rig's answer of eight flags. It has to happen before the dialog opens,
        // because opening it leads to the request.
        rig.server.setHandler("/private/v1/payment_method_flags/list",
                              [count](const RecordedRequest &) { return ScriptedAnswer::json(200, flagsAnswer(count)); });
        auto *card = CreditDialog::open(*rig.context, QStringLiteral("100.00"), {});
        // Waits for the request as well as the size. With a count of zero the list is already
        // empty before anything was asked, so the size alone would pass too early.
        QVERIFY(QTest::qWaitFor([&] {
            for (const RecordedRequest &r : rig.server.requests())
                if (r.path == "/private/v1/payment_method_flags/list")
                    return card->allcredit().size() == count;
            return false;
        }));
        QStringList names;
        for (QWidget *tile : card->flagTiles())
            names << tile->accessibleName().mid(9);
        QCOMPARE(names.join(QLatin1Char(',')), shown);
        // The notice must exist with zero flags and be absent otherwise, so both directions are
        // checked in one comparison.
        QCOMPARE(card->findChild<QLabel *>(QStringLiteral("noFlags")) != nullptr, count == 0);
    }

    // Three rows of R$ 0,10: the screen works to the cent, and the submitted total is 0,30, not
    // the 0.30000000000000004 that adding the rows in floating point gives.
    void centsAndExactTotal()
    {
        PaymentRig rig;
        // A quantity of three at 10 cents, small enough for a rounding error to show in the body.
        rig.page->cart()->addRow(QStringLiteral("Grampo"), Quantity::units(3), Money::fromCents(10), 5, QStringLiteral("Product"), Quantity::units(10), false);
        SalesModal *modal = rig.pay();
        QCOMPARE(shown(modal->summaryValue(QStringLiteral("TOTAL"))), money("0,30"));
        QCOMPARE(modal->amountField()->text(), QStringLiteral("0,30"));
        payWith(modal, QStringLiteral("Pix"), "030");
        QVERIFY(modal->finishButton()->isEnabled());
        QTest::mouseClick(modal->finishButton(), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return rig.sales().size() == 1; }));
        // Compares the text of the body and not parsed numbers, so extra digits after 0.3 would
        // fail here.
        QVERIFY2(rig.sales().at(0).body.contains("\"total\":0.3,\"payment_condition\":1,\"subtotal\":0.3,"),
                 rig.sales().at(0).body.constData());
    }

    // The whole body for a service with a discount, a combo of two and a product, from a
    // counter sale.
    void saleBody()
    {
        PaymentRig rig;
        SaleCart *cart = rig.page->cart();
        cart->addRow(QStringLiteral("Corte"), Quantity::units(1), Money::fromCents(5000), 8, QStringLiteral("Service"), Quantity::units(10), false);
        // Applies to row 0, the service. The reason given here does not appear in the submitted
        // body.
        cart->setDiscount(0, Money::fromCents(500), QStringLiteral("cliente fiel"));
        // Two combos, each holding one product and three services. The children's prices and
        // subtotals are texts here and are submitted as the same texts.
        cart->addRow(QStringLiteral("Kit"), Quantity::units(2), Money::fromCents(4000), 30, QStringLiteral("Combo"), Quantity::units(10), false,
                     json("[{'item': {'id': 31, 'type': 'Product', 'price': '4.0', 'name': 'Creme', 'available': '10.0'}, 'qty': 1, 'subtotal': '4.0'},"
                          " {'item': {'id': 32, 'type': 'Service', 'price': '12.0', 'name': 'Escova', 'available': '7.0'}, 'qty': 3, 'subtotal': '36.0'}]")
                         .toArray());
        cart->addRow(QStringLiteral("Shampoo"), Quantity::units(1), Money::fromCents(1000), 7, QStringLiteral("Product"), Quantity::units(5), false);
        SalesModal *modal = rig.pay();
        // 1 x 50,00 + 2 x 40,00 + 1 x 10,00 = 140,00. The service's 5,00 discount leaves 135,00 to
        // pay.
        QCOMPARE(shown(modal->summaryValue(QStringLiteral("SUBTOTAL"))), money("140,00"));
        QCOMPARE(shown(modal->summaryValue(QStringLiteral("DESCONTO NOS ITENS"))), money("5,00"));
        QCOMPARE(shown(modal->summaryValue(QStringLiteral("TOTAL"))), money("135,00"));
        payWith(modal, QStringLiteral("Pix"), "13500");
        QTest::mouseClick(modal->finishButton(), Qt::LeftButton);
        // Finishing closes the payment screen at once, without waiting for the server's answer.
        QVERIFY(!rig.top<SalesModal>());
        QVERIFY(QTest::qWaitFor([&] { return rig.sales().size() == 1; }));
        // Compared as a whole, so the order of keys and items counts. The combo comes last
        // although it was added before the product. Child quantities are multiplied by the number
        // of combos: 1 x 2 = 2 and 3 x 2 = 6.
        QCOMPARE(rig.sales().at(0).body, jsonText(
            "{'customer_id':null,'total':135.0,'payment_condition':1,'subtotal':140.0,'discount':5.0,'cashier_id':5,'salesman_id':9,"
            "'sale_items':["
            "{'item_type':'Service','item_id':8,'price':50.0,'qty':1.0,'discount':5.0,'subtotal':45.0},"
            "{'item_type':'Product','item_id':7,'price':10.0,'qty':1.0,'discount':0.0,'subtotal':10.0},"
            "{'item_type':'Combo','item_id':30,'price':40.0,'qty':2.0,'discount':0,'subtotal':80.0,'children_attributes':["
            "{'item_type':'Product','item_id':31,'price':'4.0','qty':2.0,'discount':0,'subtotal':'4.0','parent_id':30},"
            "{'item_type':'Service','item_id':32,'price':'12.0','qty':6.0,'discount':0,'subtotal':'36.0','parent_id':30}]}],"
            "'sale_payments':[{'company_payment_method_id':13,'amount':135.0,'change':0,'parcels':' '}]}"));
    }

    // The general discount lowers what is due and is submitted; payments already taken keep
    // counting when it changes.
    void generalDiscount()
    {
        PaymentRig rig;
        rig.page->cart()->addRow(QStringLiteral("Corte"), Quantity::units(1), Money::fromCents(10000), 8, QStringLiteral("Service"), Quantity::units(10), false);
        // With 4,00 already taken off the item, at most 96,00 of the 100,00 remains for the
        // general discount, as the dialog's label must say.
        rig.page->cart()->setDiscount(0, Money::fromCents(400), QString());
        // Submitted as customer_id. A sale without a customer sends null there, as the other
        // bodies show.
        rig.page->customerId = 55;
        SalesModal *modal = rig.pay();
        QVERIFY(modal->generalDiscountButton()->isVisibleTo(modal));
        QTest::mouseClick(modal->generalDiscountButton(), Qt::LeftButton);
        auto *discount = rig.top<DiscountDialog>();
        QVERIFY(discount);
        // The general discount asks for no reason, so the field is missing altogether.
        QVERIFY(!discount->reasonField());
        QCOMPARE(discount->maximumLabel()->text(), QStringLiteral("Valor Máximo para Desconto: ") + money("96,00"));
        discount->amountField()->selectAll();
        // Read as cents: 6,00, which takes the total from 96,00 to 90,00.
        QTest::keyClicks(discount->amountField(), QStringLiteral("600"));
        QTest::mouseClick(discount->applyButton(), Qt::LeftButton);
        QCOMPARE(rig.top<SalesModal>(), modal);
        QCOMPARE(shown(modal->summaryValue(QStringLiteral("DESCONTO GERAL"))), money("6,00"));
        QCOMPARE(shown(modal->summaryValue(QStringLiteral("TOTAL"))), money("90,00"));
        QCOMPARE(modal->amountField()->text(), QStringLiteral("90,00"));

        payWith(modal, QStringLiteral("Pix"), "5000");
        // The new discount replaces the earlier 6,00 and is not added to it: 100,00 - 4,00 - 10,00
        // = 86,00. The 50,00 already paid stays, so 36,00 is left.
        QVERIFY(modal->applyGeneralDiscount(Money::fromCents(1000))); // 86 due, 50 of it paid
        QCOMPARE(shown(modal->summaryValue(QStringLiteral("TOTAL"))), money("86,00"));
        QCOMPARE(shown(modal->summaryValue(QStringLiteral("A PAGAR"))), money("36,00"));
        QCOMPARE(shown(modal->summaryValue(QStringLiteral("PAGO"))), money("50,00"));
        QCOMPARE(modal->amountField()->text(), QStringLiteral("36,00"));
        QVERIFY(!modal->finishButton()->isEnabled());
        payWith(modal, QStringLiteral("Dinheiro"), "3600");
        QVERIFY(modal->generalDiscountButton()->isHidden()); // nothing left to pay
        QTest::mouseClick(modal->finishButton(), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return rig.sales().size() == 1; }));
        // The submitted discount is the sum of both kinds, 4,00 on the item and 10,00 on the whole
        // sale, while the subtotal stays at the full 100.0.
        QVERIFY2(rig.sales().at(0).body.startsWith(jsonText(
                     "{'customer_id':55,'total':86.0,'payment_condition':1,'subtotal':100.0,'discount':14.0,")),
                 rig.sales().at(0).body.constData());
    }

    // While the cart is being paid, and from the submission until the new sale, nothing
    // changes it: a scan is not even looked up, and the message bar says why. What is
    // submitted is what was paid.
    void theCartIsFixedWhileItIsPaid()
    {
        PaymentRig rig;
        // Keeps the sale unanswered long enough for the second scan to fall between the submission
        // and its answer.
        rig.saleAnswer.delayMs = 800;
        rig.addService();
        SalesModal *modal = rig.pay();
        QVERIFY(modal);
        rig.page->fetchProductBarCode(789);
        QCOMPARE(rig.nav()->messageBarText(), QStringLiteral("Pagamento em andamento: o carrinho não pode ser alterado."));
        // Both calls must have no effect while the payment screen is open, which the unchanged
        // quantity and total below confirm.
        rig.page->increaseQuantity(0);
        rig.page->decreaseQuantity(0);
        QCOMPARE(rig.page->cart()->count(), 1);
        QCOMPARE(rig.page->cart()->row(0).quantity, Quantity::units(1));
        QCOMPARE(rig.page->totalLabel(QStringLiteral("TOTAL A PAGAR"))->text(), money("100,00"));

        payWith(modal, QStringLiteral("Pix"), "10000");
        QTest::mouseClick(modal->finishButton(), Qt::LeftButton);
        QVERIFY(!rig.top<SalesModal>());
        // Submitted, not yet answered: a scan still adds nothing and is not taken as a sale item.
        rig.page->fetchProductBarCode(790);
        QCOMPARE(rig.nav()->messageBarText(),
                 QStringLiteral("Venda já enviada: o item não foi adicionado. Ele pode entrar na próxima venda."));
        QCOMPARE(rig.page->cart()->count(), 1);
        // The answer is held back by the delay set above, so the card has to be waited for.
        QVERIFY(QTest::qWaitFor([&] { return rig.top<SuccessCard>() != nullptr; }));
        QCOMPARE(rig.sales().size(), 1);
        QVERIFY2(rig.sales().at(0).body.startsWith(jsonText("{'customer_id':null,'total':100.0,")), rig.sales().at(0).body.constData());
        // Covers both scans, the one during payment and the one after submission: each was refused
        // before any lookup reached the server.
        QVERIFY(rig.requestsTo(kBarcode).isEmpty());
    }

    // Closed without a sale, the cart takes changes again; a scan then is looked up and added.
    void closingThePaymentScreenFreesTheCart()
    {
        PaymentRig rig;
        rig.addService();
        SalesModal *modal = rig.pay();
        QTest::keyClick(modal, Qt::Key_Escape); // nothing entered: closes at once
        QVERIFY(QTest::qWaitFor([&] { return rig.top<SalesModal>() == nullptr; }));
        rig.page->fetchProductBarCode(789);
        // The service plus the scanned product. The row appears only after the server has answered
        // the lookup.
        QVERIFY(QTest::qWaitFor([&] { return rig.page->cart()->count() == 2; }));
        QCOMPARE(rig.requestsTo(kBarcode).size(), 1);
    }

    // One payment per press: the second click of a double-click is not another payment.
    void doubleClickOnAMethodTakesOnePayment()
    {
        PaymentRig rig;
        rig.addService();
        SalesModal *modal = rig.pay();
        // 30,00 of 100,00 leaves 70,00 due, so Pix stays enabled after the first press. The
        // repeated presses are therefore held back by their timing and not by a disabled button.
        typeAmount(modal, "3000");
        QPushButton *pix = modal->methodButton(QStringLiteral("Pix"));
        QTest::mouseClick(pix, Qt::LeftButton);
        QTest::mouseClick(pix, Qt::LeftButton);
        QTest::mouseDClick(pix, Qt::LeftButton);
        QCOMPARE(modal->paymentLines().size(), 1);
        QCOMPARE(shown(modal->summaryValue(QStringLiteral("A PAGAR"))), money("70,00"));
        // A deliberate second press, after a double-click's time, is a second payment.
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
        typeAmount(modal, "3000");
        QTest::mouseClick(pix, Qt::LeftButton);
        QCOMPARE(modal->paymentLines().size(), 2);
    }

    // Escape, "Cancelar" or a tap outside ask before throwing entered payments away.
    void closingWithAPaymentAsksFirst()
    {
        PaymentRig rig;
        rig.addService();
        SalesModal *modal = rig.pay();
        payWith(modal, QStringLiteral("Pix"), "4000");
        QTest::keyClick(modal, Qt::Key_Escape);
        auto *question = rig.top<AlertDialog>();
        QVERIFY(question);
        // The button the keyboard is on keeps the payments: a hurried key after a stray Escape loses nothing.
        auto *first = qobject_cast<QPushButton *>(question->focusProxy());
        QVERIFY(first);
        QCOMPARE(first->text(), QStringLiteral("CONTINUAR"));
        // Space presses the focused button, so this stands for a key typed without looking.
        QTest::keyClick(first, Qt::Key_Space);
        QVERIFY(QTest::qWaitFor([&] { return rig.top<SalesModal>() == modal; }));
        QCOMPARE(modal->paymentLines().size(), 1);
        // Asks a second time and answers with the mouse, to show that declining once does not turn
        // the question off.
        QTest::keyClick(modal, Qt::Key_Escape);
        question = rig.top<AlertDialog>();
        QVERIFY(question);
        QTest::mouseClick(buttonNamed(question, QStringLiteral("CONTINUAR")), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return rig.top<SalesModal>() == modal; }));
        QCOMPARE(modal->paymentLines().size(), 1);

        QTest::mouseClick(modal->cancelButton(), Qt::LeftButton);
        question = rig.top<AlertDialog>();
        QVERIFY(question);
        QTest::mouseClick(buttonNamed(question, QStringLiteral("SAIR")), Qt::LeftButton);
        // Leaving closes both the question and the payment screen, so the sale page is the only
        // route again.
        QVERIFY(QTest::qWaitFor([&] { return rig.top<SalesModal>() == nullptr && rig.nav()->depth() == 1; }));
        // The cart is frozen while it is being paid. Abandoning the payment has to release it, or
        // the operator could no longer change it.
        QVERIFY(!rig.page->cart()->isFrozen());
        QVERIFY(rig.sales().isEmpty());
    }

    // The answer lost on the way: the sale is kept in the queue and the operator told so, the
    // next sale follows; the sender sends it again with the same key and body until an answer
    // comes, so the back end records it once.
    void aLostAnswerIsQueuedAndSentAgainWithTheSameKey()
    {
        PaymentRig rig;
        int posts = 0;
        // Takes the place of the rig's handler, so saleAnswer plays no part here. The first two
        // posts lose their answer and the third gets a 201.
        rig.server.setHandler(kPos, [&posts](const RecordedRequest &) {
            return ++posts <= 2 ? ScriptedAnswer::dropped()
                                : ScriptedAnswer::json(201, jsonText("{'content': {'sale': {'id': 77}}}"));
        });
        rig.addService();
        SalesModal *modal = rig.pay();
        payWith(modal, QStringLiteral("Dinheiro"), "10000");
        QTest::mouseClick(modal->finishButton(), Qt::LeftButton);
        // The same kind of card as for a recorded sale appears even though no answer came; only
        // its text tells the operator that the sale was kept.
        QVERIFY(QTest::qWaitFor([&] { return rig.top<SuccessCard>() != nullptr; }));
        QCOMPARE(rig.top<SuccessCard>()->findChild<QLabel *>(QStringLiteral("text"))->text(),
                 QStringLiteral("Venda guardada: será enviada quando a conexão voltar"));
        PendingSales &pending = *rig.context->pendingSales;
        // The sender tried at once, and lost that answer too.
        QTRY_VERIFY(posts == 2 && !pending.isSending());
        // Two failed attempts still make one entry, not one for each attempt.
        QCOMPARE(pending.count(), 1);
        QCOMPARE(pending.sales().first().total, Money::fromCents(10000));
        QCOMPARE(pending.sales().first().cashierId, 5);
        QVERIFY(rig.topMessage().isEmpty()); // no failure dialog
        // The next sale follows as after any sale.
        QTRY_VERIFY_WITH_TIMEOUT(rig.top<HomePage>() != nullptr, 5000);

        // Triggers the third attempt directly, so the test does not depend on when the sender
        // would try again by itself.
        pending.sendNow();
        QTRY_COMPARE(pending.count(), 0);
        const QList<RecordedRequest> sent = rig.sales();
        // The submission itself, the sender's immediate retry and the attempt asked for above.
        QCOMPARE(sent.size(), 3);
        const QByteArray key = sent.at(0).header("Idempotency-Key");
        // fromString() gives a null UUID for malformed text, so this checks that the header is
        // present and well formed.
        QVERIFY(!QUuid::fromString(QLatin1String(key)).isNull());
        // The back end can recognise a repeat only if neither the key nor a single byte of the
        // body changes between attempts.
        for (const RecordedRequest &r : sent) {
            QCOMPARE(r.header("Idempotency-Key"), key);
            QCOMPARE(r.body, sent.at(0).body);
        }
    }

    // What follows a recorded sale, by the company's "auto_issue".
    void completion_data()
    {
        // autoIssue is the raw JSON literal for the company, press the object name of the button
        // to click (empty for none), and buttons tells whether the card offers any. Only "false"
        // gives the operator a choice; null and true move on without a press.
        QTest::addColumn<QByteArray>("autoIssue");
        QTest::addColumn<QString>("press");
        QTest::addColumn<bool>("buttons");
        QTest::newRow("absent") << QByteArray("null") << QString() << false;
        QTest::newRow("true") << QByteArray("true") << QString() << false;
        QTest::newRow("false, new sale") << QByteArray("false") << QStringLiteral("newSale") << true;
        QTest::newRow("false, issue") << QByteArray("false") << QStringLiteral("issue") << true;
    }
    void completion()
    {
        QFETCH(QByteArray, autoIssue);
        QFETCH(QString, press);
        QFETCH(bool, buttons);
        PaymentRig rig(autoIssue.constData());
        rig.page->cart()->addRow(QStringLiteral("Corte"), Quantity::units(1), Money::fromCents(10000), 8, QStringLiteral("Service"), Quantity::units(10), false);
        SalesModal *modal = rig.pay();
        payWith(modal, QStringLiteral("Dinheiro"), "10000");
        QTest::mouseClick(modal->finishButton(), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return rig.top<SuccessCard>() != nullptr; }));
        // Stays disabled after the answer too, so the same cart cannot be submitted a second time
        // from this page.
        QVERIFY(!rig.page->paymentButton()->isEnabled()); // the sale is recorded once
        auto *card = rig.top<SuccessCard>();
        QCOMPARE(card->findChild<QLabel *>(QStringLiteral("text"))->text(), QStringLiteral("Venda concluída com sucesso!"));
        // The id from the server's answer has to be in the store by the time the card is shown.
        QCOMPARE(rig.store.idXml(), std::optional<qint64>(77));
        auto *issue = card->findChild<QPushButton *>(QStringLiteral("issue"));
        auto *next = card->findChild<QPushButton *>(QStringLiteral("newSale"));
        QCOMPARE(issue != nullptr, buttons);
        QCOMPARE(next != nullptr, buttons);
        if (buttons) {
            // The leading blank is part of the label, so the comparison needs it.
            QCOMPARE(issue->text(), QStringLiteral(" EMITIR NFE"));
            QCOMPARE(next->text(), QStringLiteral("NOVA VENDA"));
        }
        // A tap outside does not close it.
        for (QWidget *barrier : rig.root->window()->findChildren<QWidget *>(QStringLiteral("routeBarrier")))
            if (barrier->isVisible())
                QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(rig.top<SuccessCard>(), card);

        // A second watcher on the same page. It lets the lambda tell a new sale page from this
        // one, and reads null once the old page is deleted.
        const QPointer<SalesPage> oldPage = rig.page;
        // True when the home page is the only route, its first section is selected and its body is
        // a sale page other than the one just used. Each lookup yields null when the type does not
        // match, so it can be polled at any moment.
        auto newSale = [&] {
            auto *home = qobject_cast<HomePage *>(rig.nav()->top());
            auto *page = home ? qobject_cast<SalesPage *>(home->body()) : nullptr;
            return page && rig.nav()->depth() == 1 && home->selectedIndex() == 0 && page != oldPage;
        };
        if (press == QLatin1String("newSale")) {
            QTest::mouseClick(next, Qt::LeftButton);
            QVERIFY(newSale()); // at once
            return;
        }
        if (press == QLatin1String("issue")) {
            // The card closes, but the new sale must not be there yet at that point; it follows
            // later, within the wait below.
            QTest::mouseClick(issue, Qt::LeftButton);
            QVERIFY(QTest::qWaitFor([&] { return rig.top<SuccessCard>() == nullptr; }));
            QVERIFY(!newSale());
        } else {
            // Without buttons the card stays for a while, so the new sale must not have begun yet.
            QVERIFY(!newSale());
        }
        QVERIFY(QTest::qWaitFor(newSale, 5000));
        // The finished sale page must really be deleted, not just covered by the new one.
        QVERIFY(!oldPage);
    }

    // While the sale waits for the service, the sale screen takes no new payment; a rejected
    // sale may be paid again.
    void paymentWaitsForTheSale()
    {
        PaymentRig rig;
        rig.saleAnswer = ScriptedAnswer::json(500, jsonText("{'messages': 'falha'}"));
        // Set after the assignment above, which replaces the whole answer and would reset the
        // delay. It leaves time to check the page while the sale is still under way.
        rig.saleAnswer.delayMs = 600;
        rig.page->cart()->addRow(QStringLiteral("Corte"), Quantity::units(1), Money::fromCents(10000), 8, QStringLiteral("Service"), Quantity::units(10), false);
        // Opens the screen through the button instead of pay(), because whether the button works
        // is what this test is about.
        QTest::mouseClick(rig.page->paymentButton(), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return rig.top<SalesModal>() != nullptr; }));
        SalesModal *modal = rig.top<SalesModal>();
        QVERIFY(QTest::qWaitFor([modal] { return modal->methodButtons().size() == 7; }));
        payWith(modal, QStringLiteral("Dinheiro"), "10000");
        QTest::mouseClick(modal->finishButton(), Qt::LeftButton);
        QVERIFY(!rig.top<SalesModal>());
        QVERIFY(!rig.page->paymentButton()->isEnabled());
        // A click on the disabled button must open nothing while the first sale is unanswered.
        QTest::mouseClick(rig.page->paymentButton(), Qt::LeftButton);
        QVERIFY(!rig.top<SalesModal>());
        QVERIFY(QTest::qWaitFor([&] { return !rig.topMessage().isEmpty(); }));
        // The error answer makes the button usable again. The count below confirms that the extra
        // click did not submit a second sale.
        QVERIFY(rig.page->paymentButton()->isEnabled());
        QCOMPARE(rig.sales().size(), 1);
    }

    // A rejected sale: the error dialog, and the cart is still there to pay again.
    void failedSale()
    {
        PaymentRig rig;
        rig.saleAnswer = ScriptedAnswer::json(422, jsonText("{'messages': 'Caixa fechado'}"));
        rig.page->cart()->addRow(QStringLiteral("Corte"), Quantity::units(1), Money::fromCents(10000), 8, QStringLiteral("Service"), Quantity::units(10), false);
        SalesModal *modal = rig.pay();
        payWith(modal, QStringLiteral("Dinheiro"), "10000");
        QTest::mouseClick(modal->finishButton(), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return !rig.topMessage().isEmpty(); }));
        // The dialog's title, text and button label joined by bars. The server's own message,
        // 'Caixa fechado', does not appear in them.
        QCOMPARE(rig.topMessage(), QStringLiteral("Erro|Não foi possivel realizar a venda!|Fechar"));
        QCOMPARE(rig.context->pendingSales->count(), 0); // a refusal is no lost answer: nothing is queued
        QVERIFY(rig.page);
        QCOMPARE(rig.page->cart()->count(), 1);
        // The sale page is still the bottom route, so the refusal did not start a new sale. The
        // cast gives both sides of the comparison the same pointer type.
        QCOMPARE(rig.nav()->routes().first(), static_cast<QWidget *>(rig.page.data()));
        // Paying again starts from scratch.
        QTest::mouseClick(rig.top<MessageDialog>()->findChild<QPushButton *>(QStringLiteral("button")), Qt::LeftButton);
        SalesModal *again = rig.pay();
        QVERIFY(again);
        // The rejected cash payment is not carried over, and the field below offers the full
        // 100,00 again.
        QVERIFY(again->payments().isEmpty());
        QCOMPARE(again->amountField()->text(), QStringLiteral("100,00"));
    }
};

// Supplies main() with an application object and runs the private slots in the order they are
// declared.
QTEST_MAIN(PaymentTest)
#include "test_payment.moc"
