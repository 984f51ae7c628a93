// The cash drawer screens on real widgets against a recording server: the position and its
// dialogs (start amount, close, entries, sales), the details, the reopening, the cash entries,
// the day's entries page and the cashier list.
#include "shell_rig.h"

#include "views/cashier/cashier_details_modal.h"
#include "views/cashier/cashiers.h"
#include "views/cashier/cashiers_list_view.h"
#include "views/cashier/cost_modal.h"
#include "views/cashier/edit_modal.h"
#include "views/cashier/entry_page.h"
#include "views/cashier/fechar_caixa_modal.h"
#include "views/cashier/position_modal.h"
#include "views/cashier/reopen_cashier_modal.h"
#include "views/cashier/sales_cashier.h"
#include "views/cashier/sangria_modal.h"
#include "views/finances/entries_list_view.h"
#include "views/finances/entry.h"
#include "views/home/home_page.h"
#include "views/sales_history/cancel_sale_modal.h"
#include "views/sales_history/sale_info.h"
#include "widgets/filter_date_page.h"
#include "widgets/money_field.h"
#include "widgets/paged_table.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>

using namespace brisqa;
using namespace brisqa::test;

namespace {

// These strings are compared whole with a recorded request's path, so a request to kCheck or
// kReopen is never counted under kCashiers although they begin the same. The query is not part of
// them; it is read apart through query().
const QByteArray kCashiers = "/private/v1/cashiers";
const QByteArray kCheck = "/private/v1/cashiers/check_cashier";
const QByteArray kReopen = "/private/v1/cashiers/reopen";
const QByteArray kPostEntry = "/private/v1/cashiers/entries";
const QByteArray kDayEntries = "/private/v1/entries/list";
const QByteArray kCashierList = "/private/v1/cashiers/list";

// The space after "R$" is a no-break one, so an expectation typed with an ordinary space would
// fail although it looks the same. The amount goes through fromUtf8 and is put in as given, which
// lets rs("-") stand for a missing figure.
QString rs(const char *amount)
{
    return QStringLiteral("R$\u00A0") + QString::fromUtf8(amount);
}

// An open cashier: the closing fields are null. The figures agree with each other: the payments
// add up to 1234.50, and 150 + 1000 in cash + 20 - 30 - 50 gives the closing 1090. Most amounts
// are text but Pix is a number, so both forms get read. Tests change their own copy with insert()
// or remove().
QJsonObject positionJson()
{
    return QJsonObject{
        {"id", 7},
        {"opened_by", QJsonObject{{"name", "Ana Operadora"}}},
        {"start_amount", "150.00"},
        {"outgoing", "30.00"},
        {"pickup", "50.00"},
        {"complement", "20.00"},
        {"total", "1234.50"},
        {"closing", "1090.00"},
        {"end_amount", QJsonValue::Null},
        {"deposit", QJsonValue::Null},
        {"note", QJsonValue::Null},
        {"payments", QJsonArray{QJsonObject{{"name", "Dinheiro"}, {"total", "1000.00"}},
                                QJsonObject{{"name", "Cartão de Crédito"}, {"total", "200.00"}},
                                QJsonObject{{"name", "Pix"}, {"total", 34.5}}}},
        {"created_at", "2026-12-15T08:02:10.000-03:00"},
        {"closed_at", QJsonValue::Null},
    };
}

// The start amount is passed as text because its form matters to the dialogs: "150.00" and "150.5"
// lead to different expected texts.
CheckCashier checkOf(qint64 id, const char *start = "150.00")
{
    return CheckCashier::fromJson(QJsonObject{{"id", id}, {"start_amount", start}});
}

// The same data as checkOf(), but as the body the server sends, inside the "content" envelope.
QByteArray checkAnswer(qint64 id)
{
    return QJsonDocument(QJsonObject{{"content", QJsonObject{{"id", id}, {"start_amount", "150.00"}}}}).toJson();
}

// A sale whose figures agree: 50.0 less the discount of 1.5 is 48.5. The flags add whole keys and
// do not set them to null, so a sale without a customer or a fiscal document lacks the key
// altogether.
QJsonObject saleJson(qint64 id, const char *status, bool issued = false, bool customer = true)
{
    QJsonObject s{{"id", id},
                  {"created_at", "2026-12-15T10:05:33.000Z"},
                  {"status", status},
                  {"total", 48.5},
                  {"subtotal", 50.0},
                  {"discount", 1.5},
                  {"sale_items", QJsonArray{}},
                  {"sale_payments", QJsonArray{}},
                  {"cashier", QJsonObject{{"id", 7}}},
                  {"salesman", QJsonObject{{"id", 3}, {"name", "Bruno Vendedor"}}}};
    // Left out for a counter sale, which salesOfTheCashier expects to be listed as "VENDA BALCÃO".
    if (customer)
        s.insert(QStringLiteral("customer"), QJsonObject{{"id", 2}, {"short_name", "Carla"}});
    // The presence of this document is what the sales table is expected to turn into the "email"
    // action.
    if (issued)
        s.insert(QStringLiteral("authorization_xml"), QStringLiteral("<CFe/>"));
    return s;
}

// The id is also the minute of created_at, padded to two digits: id 5 gives 09:05. This makes each
// row recognisable by its time, and it needs ids below 60 to stay a valid time. A saleId of 0
// means the entry has no related record.
QJsonObject dayEntryJson(qint64 id, const char *operation, double amount, qint64 cashier, qint64 saleId = 0)
{
    QJsonObject e{{"id", id},
                  {"cashier_id", cashier},
                  {"amount", amount},
                  {"operation", operation},
                  {"description", QJsonValue::Null},
                  {"created_by", QJsonObject{{"name", "Ana Operadora"}}},
                  {"created_at", QStringLiteral("2026-12-15T09:%1:00.000Z").arg(id, 2, 10, QLatin1Char('0'))},
                  {"updated_at", "2026-12-15T09:00:00.000Z"}};
    // Both keys go together: the type says what the id refers to.
    if (saleId) {
        e.insert(QStringLiteral("relatable_type"), QStringLiteral("Sale"));
        e.insert(QStringLiteral("relatable_id"), saleId);
    }
    return e;
}

// A closed cashier has an end amount and a closer; an open one has a null end_amount and no
// closed_by. updated_at is there in both cases, so the "-" expected for an open cashier shows that
// its closing time is not simply copied from that key. total_amount differs from end_amount to
// tell which one the list shows.
QJsonObject cashierJson(qint64 id, bool closed)
{
    QJsonObject c{{"id", id},
                  {"created_at", "2026-12-14T08:00:00.000Z"},
                  {"opened_by", QJsonObject{{"abbr_name", "Ana"}}},
                  {"start_amount", "100.00"},
                  {"updated_at", "2026-12-14T18:30:00.000Z"},
                  {"total_amount", "500.00"},
                  {"end_amount", closed ? QJsonValue("1234.56") : QJsonValue()}};
    if (closed)
        c.insert(QStringLiteral("closed_by"), QJsonObject{{"abbr_name", "Dora"}});
    return c;
}

// The client over a store with the open cashier 7 and the entry categories of the sign-in.
struct CashierRig : ShellRig {
    // The ids set here come back in the expectations: 7 in the paths and the cashier states, 4 and
    // 5 as the categories of the withdrawal and the top-up.
    CashierRig()
    {
        store.setCashierId(7);
        store.setPickupId(4);
        store.setComplementId(5);
        // The handler keeps a pointer to the rig and reads checkDelayMs when a request comes in,
        // so a test can set the delay after building the rig, as long as it does so before the
        // check is sent.
        server.setHandler(kCheck, [this](const RecordedRequest &) {
            ScriptedAnswer a = ScriptedAnswer::json(200, checkAnswer(7));
            a.delayMs = checkDelayMs;
            return a;
        });
    }
    // The root started on a plain first page.
    void startOnPage()
    {
        // Afterwards the navigator holds one route, so a depth of 1 in the tests means that no
        // dialog route is left, and 2 means one dialog over the page.
        start();
        nav()->replaceAll(new QLabel(QStringLiteral("vendas")));
    }
    // Without a method every request to the path counts. The order of the recording is kept, so
    // first() and last() on the result mean the earliest and the latest recorded.
    QList<RecordedRequest> requestsTo(const QByteArray &path, const QByteArray &method = {}) const
    {
        QList<RecordedRequest> out;
        for (const RecordedRequest &r : server.requests())
            if (r.path == path && (method.isEmpty() || r.method == method))
                out << r;
        return out;
    }
    // Calling it again for the same path changes the answer from then on, which is how tests go
    // from a failure to a success. The body is copied into the handler, so temporaries may be
    // passed. The handler ignores the method.
    void answer(const QByteArray &path, int status, const QByteArray &body = "{}")
    {
        server.setHandler(path, [status, body](const RecordedRequest &) { return ScriptedAnswer::json(status, body); });
    }
    // Saves what the window shows when BRISQA_SHOTS names a folder (to look at, not checked).
    void shot(const char *name)
    {
        const QString dir = qEnvironmentVariable("BRISQA_SHOTS");
        if (dir.isEmpty())
            return;
        // Runs the event loop so that pending layout and painting are done before the grab. With
        // the variable unset the function has already returned, so ordinary runs do not spend this
        // time.
        QTest::qWait(50);
        root->window()->grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
    }

    // Milliseconds the answer to kCheck is held back. closeCashier raises it to act while the
    // check is still pending.
    int checkDelayMs = 0;
};

// For a parameter that was not sent the result is "<absent>", which tells it apart from one sent
// empty.
QString query(const RecordedRequest &r, const char *name)
{
    return queryValue(r, QString::fromLatin1(name));
}

// A cell without an item reads as empty text instead of crashing the test, so an expected "" does
// not tell the two cases apart.
QString cell(const QTableWidget *t, int row, int column)
{
    const QTableWidgetItem *item = t->item(row, column);
    return item ? item->text() : QString();
}

} // namespace

// Qt Test runs each private slot as a test, and one with a matching _data slot once per row. Every
// test that needs the server builds its own CashierRig, so store, routes and recorded requests
// never carry over and the order of the slots does not matter.
class CashierScreensTest : public QObject
{
    Q_OBJECT

private slots:
    // The position's lines in order: the start amount of the check, one line per payment
    // method, then the operations, the sales and the expected closing, all in pt_BR money.
    void positionShowsEveryFigure()
    {
        CashierRig rig;
        rig.startOnPage();
        // The check says 150.5 while the position says 150.00. The expected first value, 150,50,
        // proves that the start amount's line takes the check's figure.
        PositionModal *modal = PositionModal::open(*rig.context, {PositionCashier::fromJson(positionJson())},
                                                   {checkOf(7, "150.5")});
        QVERIFY(modal);
        QCOMPARE(modal->captions(),
                 QStringList({"Valor de abertura:", "Dinheiro", "Cartão de Crédito", "Pix", "Despesas:", "Sangrias:",
                              "Complementos:", "Total de Vendas:", "Valor de Fechamento:"}));
        // In the order of the captions checked above; the loop pairs the two lists by index and
        // looks each label up by its caption.
        const QStringList values{rs("150,50"), rs("1.000,00"), rs("200,00"), rs("34,50"), rs("30,00"),
                                 rs("50,00"),  rs("20,00"),    rs("1.234,50"), rs("1.090,00")};
        for (int i = 0; i < values.size(); ++i)
            QCOMPARE(modal->valueOf(modal->captions().at(i))->text(), values.at(i));
        QVERIFY(modal->button(QStringLiteral("FECHAR CAIXA"))->isEnabled());
        // button() gives null for a button the dialog does not have, so this asserts that it is
        // absent, not merely disabled.
        QVERIFY(!modal->button(QStringLiteral("ABRIR GAVETA"))); // no cash drawer at this counter
        // Two fifths of the window wide.
        QCOMPARE(modal->width(), rig.root->window()->width() * 2 / 5);
        rig.shot("position");

        // Closing is awaited with QTRY because the route need not be gone when click() returns.
        modal->button(QStringLiteral("FECHAR"))->click();
        QTRY_COMPARE(rig.nav()->depth(), 1);
    }

    // "ABRIR GAVETA" with the preview printer: the bar says the drawer opened, the dialog stays.
    void drawerOpensFromThePosition()
    {
        CashierRig rig;
        // positionShowsEveryFigure leaves this setting alone and finds no "ABRIR GAVETA"; here the
        // button has to exist for the click below.
        rig.context->settings.cashDrawer = true;
        rig.context->receiptPrinter = QString::fromLatin1(Settings::previewPrinter);
        rig.startOnPage();
        PositionModal *modal = PositionModal::open(*rig.context, {PositionCashier::fromJson(positionJson())},
                                                   {checkOf(7, "150.5")});
        QVERIFY(modal);
        rig.shot("position_drawer");
        // The spy is made before the click, since it records only what is emitted while it exists.
        QSignalSpy bar(rig.nav(), &Navigator::messageShown);
        modal->button(QStringLiteral("ABRIR GAVETA"))->click();
        QTRY_COMPARE(bar.size(), 1);
        // The first argument of the first signal recorded.
        QCOMPARE(bar.first().first().toString(), QStringLiteral("Gaveta aberta"));
        QCOMPARE(rig.top<PositionModal>(), modal);
    }

    // A figure that is not a number shows "-" and the dialog still opens; without an expected
    // closing amount there is nothing to close the cashier with.
    void positionWithFiguresMissing()
    {
        CashierRig rig;
        rig.startOnPage();
        // Four kinds of unusable figure: a missing key, text that is no number, an empty text and
        // a null. Each must show "-" without spoiling the others.
        QJsonObject p = positionJson();
        p.remove(QStringLiteral("total"));             // read as the text "null"
        p.insert(QStringLiteral("outgoing"), "n/d");
        p.insert(QStringLiteral("closing"), "");
        p.insert(QStringLiteral("payments"), QJsonArray{QJsonObject{{"name", "Dinheiro"}, {"total", QJsonValue::Null}}});
        PositionModal *modal = PositionModal::open(*rig.context, {PositionCashier::fromJson(p)}, {checkOf(7)});
        QVERIFY(modal);
        QCOMPARE(modal->valueOf(QStringLiteral("Total de Vendas:"))->text(), rs("-"));
        QCOMPARE(modal->valueOf(QStringLiteral("Despesas:"))->text(), rs("-"));
        QCOMPARE(modal->valueOf(QStringLiteral("Dinheiro"))->text(), rs("-"));
        QCOMPARE(modal->valueOf(QStringLiteral("Valor de Fechamento:"))->text(), rs("-"));
        // An intact figure next to the broken ones is still formatted as usual.
        QCOMPARE(modal->valueOf(QStringLiteral("Sangrias:"))->text(), rs("50,00"));
        // In positionShowsEveryFigure the same button is enabled; the only difference that matters
        // here is the closing amount.
        QVERIFY(!modal->button(QStringLiteral("FECHAR CAIXA"))->isEnabled());
    }

    // From the position: the start amount's line, the entries, the sales (none when their load
    // fails) and the close, each for the checked cashier.
    void positionLeadsToItsDialogs()
    {
        CashierRig rig;
        rig.answer("/private/v1/cashiers/7/entries", 200, R"({"content": []})");
        // The sales fail at first; the same path is given a good answer further down, after the
        // failure has been checked.
        rig.answer("/private/v1/cashiers/7/sales", 500, R"({"messages": "x"})");
        rig.startOnPage();
        PositionModal *modal = PositionModal::open(*rig.context, {PositionCashier::fromJson(positionJson())}, {checkOf(7)});

        QTest::mouseClick(modal->startAmountLine(), Qt::LeftButton);
        auto *edit = rig.top<EditModal>();
        QVERIFY(edit);
        // The field starts from the check's "150.00" but shows "150,0"; editInitialText covers
        // that rule.
        QCOMPARE(edit->field()->text(), QStringLiteral("150,0"));
        edit->closeButton()->click();
        QTRY_COMPARE(rig.top<PositionModal>(), modal);

        modal->button(QStringLiteral("VENDAS"))->click();
        QTRY_COMPARE(rig.requestsTo("/private/v1/cashiers/7/sales").size(), 1);
        // The request has been recorded, but its answer still has to travel back. Without this
        // wait the next line would pass even if the failure opened a dialog a moment later.
        QTest::qWait(100);
        QCOMPARE(rig.top<PositionModal>(), modal);
        rig.answer("/private/v1/cashiers/7/sales", 200,
                   QJsonDocument(QJsonObject{{"content", QJsonArray{saleJson(31, "DONE")}}}).toJson());
        // The same button works again after a failed load, so the failure must not leave it
        // blocked.
        modal->button(QStringLiteral("VENDAS"))->click();
        // The sales dialog comes after its data, so it is awaited. The entries page below is
        // checked with a plain QVERIFY because it opens at once and loads afterwards.
        QTRY_VERIFY(rig.top<SalesCashier>());
        rig.top<SalesCashier>()->reject();
        QTRY_COMPARE(rig.top<PositionModal>(), modal);

        modal->button(QStringLiteral("LANÇAMENTOS"))->click();
        QVERIFY(rig.top<EntryPage>());
        QTRY_COMPARE(rig.requestsTo("/private/v1/cashiers/7/entries").size(), 1);
        rig.top<EntryPage>()->reject();
        QTRY_COMPARE(rig.top<PositionModal>(), modal);

        // Only the opening is checked here; closeCashier follows the dialog through to the
        // request.
        modal->button(QStringLiteral("FECHAR CAIXA"))->click();
        QVERIFY(rig.top<FecharCaixaModal>());
    }

    void editInitialText_data()
    {
        // The text keeps at least one decimal and drops further trailing zeros: "150.00" becomes
        // "150,0", "0.05" keeps both digits as "0,05". A value that cannot be read gives an empty
        // field, not a zero.
        QTest::addColumn<QString>("startAmount");
        QTest::addColumn<QString>("shown");
        QTest::newRow("whole") << "100" << "100,0";
        QTest::newRow("two decimals sent") << "150.00" << "150,0";
        QTest::newRow("one decimal") << "12.5" << "12,5";
        QTest::newRow("cents") << "0.05" << "0,05";
        // The text "null" is a real case: it is what a missing amount is read as.
        QTest::newRow("not a number") << "null" << "";
    }
    void editInitialText()
    {
        QFETCH(QString, startAmount);
        QFETCH(QString, shown);
        QCOMPARE(EditModal::initialText(startAmount), shown);
    }

    // "CONFIRMAR": an empty field is refused; a typed amount goes once, however often pressed.
    void editSendsTheNewStartAmountOnce()
    {
        CashierRig rig;
        // The late answer keeps the first PUT running while the button is pressed again, which is
        // the case the single request below is about.
        ScriptedAnswer slow = ScriptedAnswer::json(200, "{}");
        slow.delayMs = 300;
        rig.server.setHandler("/private/v1/cashiers/7", [slow](const RecordedRequest &) { return slow; });
        rig.startOnPage();
        EditModal *edit = EditModal::open(*rig.context, QStringLiteral("150.00"), 7);
        rig.shot("edit_start_amount");
        // Removes the prefilled start amount, so the first press meets an empty field and the
        // digits typed later do not join the old ones.
        edit->field()->clear();
        edit->confirmButton()->click();
        QCOMPARE(edit->errorText(), QStringLiteral("Por favor, insira um valor"));
        QCOMPARE(rig.top<EditModal>(), edit);

        // Digits fill the field from the right as cents: "12345" becomes "123,45".
        QTest::keyClicks(edit->field(), QStringLiteral("12345"));
        QCOMPARE(edit->field()->text(), QStringLiteral("123,45"));
        edit->confirmButton()->click();
        edit->confirmButton()->click();
        QTRY_VERIFY(rig.top<SuccessCard>());
        QCOMPARE(rig.top<SuccessCard>()->accessibleName(), QStringLiteral("Valor de abertura alterado com sucesso!"));
        // The handler answers every method on this path, so the PUTs are picked out by name. The
        // size is compared before first() is used: a failed QCOMPARE leaves the test, and first()
        // must not be called on an empty list.
        const QList<RecordedRequest> puts = rig.requestsTo("/private/v1/cashiers/7", "PUT");
        QCOMPARE(puts.size(), 1);
        // The amount goes out as a JSON number with a point, although the service's own answers
        // carry it as text.
        QCOMPARE(puts.first().body, QByteArray(R"({"start_amount":123.45})"));
    }

    // "Confirmar" does nothing until the dialog's own check has answered; then the close goes
    // once with the closing amount, the deposit (0 when empty) and the notes. "cashierID"
    // becomes -1 only when the service closed the cashier.
    void closeCashier_data()
    {
        // "typed" holds the keys pressed and "deposit" the query value they must lead to: "5000"
        // is read as cents and goes as "50.0", no keys at all as "0.0".
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("deposit");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<int>("status");
        QTest::newRow("empty deposit") << "" << "0.0" << "Faltou troco" << 200;
        QTest::newRow("typed deposit") << "5000" << "50.0" << "" << 200;
        // The service's refusal must leave the store's cashier as it was; the amount is sent
        // correctly all the same.
        QTest::newRow("refused") << "12345" << "123.45" << "" << 500;
    }
    void closeCashier()
    {
        QFETCH(QString, typed);
        QFETCH(QString, deposit);
        QFETCH(QString, notes);
        QFETCH(int, status);
        CashierRig rig;
        // Has to be set before the dialog opens, since opening it sends the check. Half a second
        // leaves room for typing and for the early press while the check is pending.
        rig.checkDelayMs = 500;
        ScriptedAnswer closing = ScriptedAnswer::json(status, R"({"messages": "x"})");
        // Keeps the DELETE running while "Confirmar" is pressed for the second time.
        closing.delayMs = 200;
        rig.server.setHandler(kCashiers, [closing](const RecordedRequest &) { return closing; });
        rig.startOnPage();
        // 109000 cents is R$ 1.090,00, which must come back as "1090.0" in the query of the close.
        FecharCaixaModal *modal = FecharCaixaModal::open(*rig.context, Money::fromCents(109000));
        QSignalSpy checked(modal, &FecharCaixaModal::checked);
        QTRY_VERIFY(modal->depositField()->lineEdit()->hasFocus());
        rig.shot("close_cashier");
        QTest::keyClicks(modal->depositField()->lineEdit(), typed);
        QTest::keyClicks(modal->notesField(), notes);
        QPushButton *confirm = modal->findChild<QPushButton *>(QStringLiteral("confirm"));
        confirm->click(); // the check has not answered yet
        QCOMPARE(rig.top<FecharCaixaModal>(), modal);
        // wait() counts only signals that come after it is called. The check therefore has to be
        // pending still at this point, which the 500 ms delay provides.
        QVERIFY(checked.wait(3000));
        QCOMPARE(modal->checkedId(), std::optional<qint64>(7));
        // The early press is dropped, not kept for later: once the check has answered there is
        // still no DELETE.
        QVERIFY(rig.requestsTo(kCashiers, "DELETE").isEmpty());

        confirm->click();
        confirm->click();
        // The dialog's outcome is awaited first, because the store and the requests are meaningful
        // only once the delayed answer has arrived.
        if (status == 200) {
            QTRY_VERIFY(rig.top<SuccessCard>());
            QCOMPARE(rig.top<SuccessCard>()->accessibleName(), QStringLiteral("Caixa fechado com sucesso!"));
            QCOMPARE(rig.store.cashierId(), std::optional<qint64>(-1));
        } else {
            // topMessage() gives the dialog's title, text and button joined by "|".
            QTRY_COMPARE(rig.topMessage(), QStringLiteral("Erro|Não foi possivel fechar o caixa! Tente novamente!|Fechar"));
            QCOMPARE(rig.store.cashierId(), std::optional<qint64>(7));
        }
        const QList<RecordedRequest> closes = rig.requestsTo(kCashiers, "DELETE");
        // Counts both rows of presses: the one before the check and the two after it lead to one
        // request.
        QCOMPARE(closes.size(), 1);
        QCOMPARE(query(closes.first(), "end_amount"), QStringLiteral("1090.0"));
        QCOMPARE(query(closes.first(), "deposit"), deposit);
        // Empty notes leave the parameter out altogether, whereas an empty deposit is still sent
        // as a zero.
        QCOMPARE(query(closes.first(), "note"), notes.isEmpty() ? QStringLiteral("<absent>") : notes);
    }

    // "Confirmar" goes once while it runs; a failure leaves the dialog open and shows nothing,
    // a success replaces every route by a new home page on the sale screen.
    void reopen()
    {
        CashierRig rig;
        ScriptedAnswer refused = ScriptedAnswer::json(422, R"({"messages": "x"})");
        // Without the delay the request could be over before isRunning() is looked at.
        refused.delayMs = 300;
        rig.server.setHandler(kReopen, [refused](const RecordedRequest &) { return refused; });
        rig.startOnPage();
        ReopenCashierModal *modal = ReopenCashierModal::open(*rig.context);
        rig.shot("reopen");
        QPushButton *confirm = modal->findChild<QPushButton *>(QStringLiteral("confirm"));
        confirm->click();
        confirm->click();
        QVERIFY(modal->isRunning());
        // Waiting for the end of the run also makes the count below final: a second request would
        // have been recorded by then.
        QTRY_VERIFY(!modal->isRunning());
        QCOMPARE(rig.requestsTo(kReopen).size(), 1);
        QCOMPARE(rig.top<ReopenCashierModal>(), modal);
        // The plain page and the dialog still on it.
        QCOMPARE(rig.nav()->depth(), 2);

        rig.answer(kReopen, 200);
        // The same dialog tries again, so a refusal must have released the button.
        confirm->click();
        // The bottom route was the plain label, for which the cast gives null, so this holds only
        // after the whole stack has been replaced.
        QTRY_VERIFY(qobject_cast<HomePage *>(rig.nav()->routes().first()));
        QCOMPARE(qobject_cast<HomePage *>(rig.nav()->routes().first())->selectedIndex(), 0);
        // The refused request and the accepted one.
        QCOMPARE(rig.requestsTo(kReopen).size(), 2);
    }

    // The cashier's sales: status labels, customers and actions by status and fiscal document;
    // a confirmed cancellation marks the row at once and closes every dialog.
    void salesOfTheCashier()
    {
        CashierRig rig;
        rig.answer("/private/v1/pos/31", 200);
        rig.startOnPage();
        // Each sale stands for one combination: done with a document, cancelled with a document,
        // issued with neither customer nor document, and a status without a label.
        QList<Sale> sales{Sale::fromJson(saleJson(31, "DONE", true)), Sale::fromJson(saleJson(32, "DELETED", true)),
                          Sale::fromJson(saleJson(33, "ISSUED", false, false)), Sale::fromJson(saleJson(34, "PENDING"))};
        SalesCashier *dialog = SalesCashier::open(*rig.context, sales);
        rig.shot("sales_cashier");
        QTableWidget *t = dialog->table();
        QCOMPARE(t->rowCount(), 4);
        QCOMPARE(cell(t, 0, 0), QStringLiteral("31"));
        QCOMPARE(cell(t, 0, 1), QStringLiteral("15/12"));
        // The clock time expected is the one written in the JSON, 10:05 from "10:05:33.000Z".
        QCOMPARE(cell(t, 0, 2), QStringLiteral("10:05"));
        QCOMPARE(cell(t, 0, 4), QStringLiteral("Carla"));
        QCOMPARE(cell(t, 2, 4), QStringLiteral("VENDA BALCÃO"));
        QCOMPARE(cell(t, 0, 5), QStringLiteral("Bruno Vendedor"));
        QCOMPARE(cell(t, 0, 6), rs("1,50"));
        QCOMPARE(cell(t, 0, 7), rs("48,50"));
        // Row by row with the actions below. A cancelled sale loses "cancel", a sale without a
        // document has no "email", and the pending one has an empty label but can still be
        // cancelled and shown.
        const QStringList statuses{"REALIZADA", "CANCELADA", "REALIZADA", ""};
        const QList<QStringList> actions{{"cancel", "show", "email"}, {"show", "email"}, {"cancel", "show"}, {"cancel", "show"}};
        for (int row = 0; row < 4; ++row) {
            QCOMPARE(dialog->statusOf(row), statuses.at(row));
            QCOMPARE(buttonNames(dialog->actionsOfRow(row)), actions.at(row));
        }

        // The detail of the sale as listed: the sale is not fetched again.
        dialog->actionsOfRow(2).at(1)->click();
        QVERIFY(rig.top<SalesInfo>());
        // Sale 33 is the third one, so the detail belongs to the row clicked and not to the first
        // or selected one.
        QCOMPARE(rig.top<SalesInfo>()->sale().id, std::optional<qint64>(33));
        QCOMPARE(rig.requestsTo("/private/v1/sales/33").size(), 0);
        rig.top<SalesInfo>()->reject();
        QTRY_COMPARE(rig.top<SalesCashier>(), dialog);

        // The first action of row 0 is "cancel", as compared in the loop above; the buttons are
        // reached by position.
        dialog->actionsOfRow(0).at(0)->click();
        auto *cancel = rig.top<CancelSaleModal>();
        QVERIFY(cancel);
        QTest::keyClicks(cancel->reasonField(), QStringLiteral("cliente desistiu"));
        cancel->confirm();
        // Nothing has waited for the server since confirm(), so the mark on the row and the closed
        // dialogs cannot depend on its answer. The success card, which does, is awaited below.
        QCOMPARE(dialog->statusOf(0), QStringLiteral("CANCELADA"));
        QCOMPARE(buttonNames(dialog->actionsOfRow(0)), QStringList({"show", "email"}));
        QCOMPARE(rig.nav()->depth(), 1);
        QTRY_VERIFY(rig.top<SuccessCard>());
        QCOMPARE(rig.top<SuccessCard>()->accessibleName(), QStringLiteral("Venda cancelada com sucesso!"));
        const QList<RecordedRequest> cancels = rig.requestsTo("/private/v1/pos/31", "DELETE");
        QCOMPARE(cancels.size(), 1);
        // The reason travels in the query of the DELETE, not in a body.
        QCOMPARE(query(cancels.first(), "reason_for_cancel"), QStringLiteral("cliente desistiu"));
    }

    // The details: the left column's captions above their values, the operations, one line per
    // payment method, the expenses apart from the withdrawals, "-" where a figure is missing.
    void detailsOfAnOpenCashier()
    {
        CashierRig rig;
        rig.startOnPage();
        QJsonObject p = positionJson();
        // Text that is no number, to set against the null deposit: the first is expected as "-",
        // the second as 0,00.
        p.insert(QStringLiteral("complement"), "abc");
        CashierDetailsModal *details = CashierDetailsModal::open(*rig.context, {PositionCashier::fromJson(p)});
        rig.shot("details_open");
        QCOMPARE(details->width(), 1000);
        auto value = [details](const char *caption) {
            QLabel *l = details->valueOf(QString::fromUtf8(caption));
            return l ? l->text() : QStringLiteral("<none>");
        };
        // The leading space belongs to the expected text. The closing time of a closed cashier has
        // none.
        QCOMPARE(value("Aberto em:"), QStringLiteral(" 15/12/2026 08:02"));
        QCOMPARE(value("Aberto Por:"), QStringLiteral("Ana Operadora"));
        // An ordinary space and then the no-break one: these lines are not in the form rs()
        // builds. The total of expenses below is, so the two kinds of expectation must not be
        // swapped.
        QCOMPARE(value("Valor de Abertura:"), QStringLiteral("R$ \u00A0150,00"));
        QCOMPARE(value("Fechado em:"), QStringLiteral("-"));
        QCOMPARE(value("Valor de Depósito:"), QStringLiteral("R$ \u00A00,00"));
        QCOMPARE(value("Anotações:"), QStringLiteral("-"));
        QCOMPARE(value("Complemento(s)"), QStringLiteral("R$ -"));
        // 50,00 here and 30,00 for the expenses: the position's "pickup" and "outgoing" stay
        // separate figures.
        QCOMPARE(value("Sangria(s)"), QStringLiteral("R$ \u00A050,00"));
        QCOMPARE(value("TOTAL DE VENDAS"), QStringLiteral("R$ \u00A01.234,50"));
        QCOMPARE(value("TOTAL DE DESPESAS"), rs("30,00"));
        const QStringList captions = details->captions();
        // Only the run of payment names is compared, wherever it starts, so lines added above or
        // below it do not break this check, while a changed order does.
        const qsizetype first = captions.indexOf(QStringLiteral("Dinheiro"));
        QCOMPARE(captions.mid(first, 3), QStringList({"Dinheiro", "Cartão de Crédito", "Pix"}));
        QCOMPARE(value("Pix"), QStringLiteral("R$ \u00A034,50"));

        details->closeButton()->click();
        QTRY_COMPARE(rig.nav()->depth(), 1);
        // Without a position only the title row is there.
        CashierDetailsModal *empty = CashierDetailsModal::open(*rig.context, {});
        // The title row includes the button that closes the dialog, so even an empty one can be
        // left.
        QVERIFY(empty->captions().isEmpty());
        QVERIFY(empty->closeButton());
    }

    void detailsOfAClosedCashier()
    {
        CashierRig rig;
        rig.startOnPage();
        // insert() replaces the nulls of the open position, which makes the same cashier a closed
        // one.
        QJsonObject p = positionJson();
        p.insert(QStringLiteral("closed_at"), "2026-12-15T18:45:00.000-03:00");
        p.insert(QStringLiteral("end_amount"), "1090.00");
        p.insert(QStringLiteral("deposit"), "900.00");
        p.insert(QStringLiteral("note"), "Conferido");
        CashierDetailsModal *details = CashierDetailsModal::open(*rig.context, {PositionCashier::fromJson(p)});
        rig.shot("details_closed");
        // The hour is the one written with the -03:00 offset, 18:45, not a converted one.
        QCOMPARE(details->valueOf(QStringLiteral("Fechado em:"))->text(), QStringLiteral("15/12/2026 18:45"));
        QCOMPARE(details->valueOf(QStringLiteral("Valor de Depósito:"))->text(), QStringLiteral("R$ \u00A0900,00"));
        QCOMPARE(details->valueOf(QStringLiteral("Valor de Fechamento:"))->text(), QStringLiteral("R$ \u00A01.090,00"));
        QCOMPARE(details->valueOf(QStringLiteral("Anotações:"))->text(), QStringLiteral("Conferido"));
    }

    // The open cashier's entries in the order received; a failed load leaves the table empty.
    void entriesOfTheCashier()
    {
        CashierRig rig;
        // The first entry has every field and an empty description; the second lacks the category
        // and the payment method. The missing names must show "-", while the empty description
        // stays empty.
        rig.answer("/private/v1/cashiers/7/entries", 200, R"({"content": [
            {"id": 1, "amount": 50, "category": {"name": "Sangria"}, "created_by": {"name": "Ana Operadora"},
             "company_payment_method": {"name": "Dinheiro"}, "description": "", "created_at": "2026-12-15T09:41:07.000Z"},
            {"id": 2, "amount": 12.5, "created_by": {"name": "Bia"}, "description": "Café",
             "created_at": "2026-12-15T10:02:00.000Z"}]})");
        rig.answer("/private/v1/cashiers/8/entries", 500, R"({"messages": "x"})");
        rig.startOnPage();
        EntryPage *page = EntryPage::open(*rig.context, 7);
        // Making the spy after open() is in time, because the load needs the event loop, which
        // runs only inside wait().
        QSignalSpy loaded(page, &EntryPage::entriesLoaded);
        QVERIFY(loaded.wait(3000));
        rig.shot("entry_page");
        QTableWidget *t = page->table();
        QCOMPARE(t->rowCount(), 2);
        // In this table amounts appear as "R$50.0", with a point and one decimal, not in the pt_BR
        // form of the other screens.
        const QList<QStringList> rows{{"09:41", "Sangria", "R$50.0", "Dinheiro", "Ana Operadora", ""},
                                      {"10:02", "-", "R$12.5", "-", "Bia", "Café"}};
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 6; ++column)
                QCOMPARE(cell(t, row, column), rows.at(row).at(column));
        page->reject();

        // Has to come before the load that logs the warning. It also makes the warning required:
        // Qt Test fails the test if an announced message never arrives.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Error fetching entries: ")));
        EntryPage *failed = EntryPage::open(*rig.context, 8);
        QSignalSpy failedLoad(failed, &EntryPage::entriesLoaded);
        // The signal comes after a failed load too, so it means that the load is over, not that
        // there are entries.
        QVERIFY(failedLoad.wait(3000));
        QCOMPARE(failed->table()->rowCount(), 0);
    }

    // A withdrawal and a top-up: the amount under the store's category with no description,
    // then every dialog closes; an empty amount does nothing.
    void pickupAndComplement_data()
    {
        // The categories expected are the pickup and complement ids that CashierRig puts in the
        // store.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("category");
        QTest::newRow("withdrawal") << "Realizar Sangria" << "Realizar Sangria" << 4;
        QTest::newRow("top-up") << "Realizar Complemento" << "Realizar Complemento" << 5;
    }
    void pickupAndComplement()
    {
        QFETCH(QString, button);
        QFETCH(QString, title);
        QFETCH(int, category);
        CashierRig rig;
        rig.answer("/private/v1/cashiers/7/entries", 200, R"({"content": []})");
        rig.answer(kPostEntry, 201);
        rig.startOnPage();
        // The position lies under the entries page, as when a user comes from it, so there are
        // several dialogs for the success to close.
        PositionModal::open(*rig.context, {PositionCashier::fromJson(positionJson())}, {checkOf(7)});
        EntryPage *page = EntryPage::open(*rig.context, 7);
        page->button(button)->click();
        auto *modal = rig.top<SangriaModal>();
        QVERIFY(modal);
        QCOMPARE(modal->windowTitle(), title);
        QTRY_VERIFY(modal->amountField()->lineEdit()->hasFocus());
        rig.shot(category == 4 ? "sangria" : "complemento");
        // With no amount the dialog stays open; the single POST counted at the end shows that
        // nothing was sent either.
        modal->realize();
        QCOMPARE(rig.top<SangriaModal>(), modal);
        QTest::keyClicks(modal->amountField()->lineEdit(), QStringLiteral("5000"));
        // Return in the amount field submits like the button. The call to realize() right after it
        // is the second press, which must not send again.
        QTest::keyClick(modal->amountField()->lineEdit(), Qt::Key_Return);
        modal->realize();
        // Checked without waiting: the dialogs close on submitting, and the card follows when the
        // answer is there.
        QCOMPARE(rig.nav()->depth(), 1);
        QTRY_VERIFY(rig.top<SuccessCard>());
        QCOMPARE(rig.top<SuccessCard>()->accessibleName(), QStringLiteral("Realizado com sucesso!"));
        const QList<RecordedRequest> posts = rig.requestsTo(kPostEntry, "POST");
        QCOMPARE(posts.size(), 1);
        // Compared byte for byte, so the order of the keys and the form "50.0" count as well.
        // "5000" typed is 50.0 sent.
        QCOMPARE(posts.first().body,
                 QStringLiteral(R"({"category_id":%1,"description":"","amount":50.0})").arg(category).toUtf8());
        // The card closes itself after its 2 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!rig.top<SuccessCard>(), 4000);
        // The card going away on its own leaves the first page in place.
        QCOMPARE(rig.nav()->depth(), 1);
    }

    // An expense: the categories' names cut at 38 characters, category 0 when none is chosen, the
    // failure message when the service refuses.
    void expense()
    {
        CashierRig rig;
        const QString longName = QStringLiteral("Manutenção do ar-condicionado da recepção"); // 41 characters
        // The names lie on both sides of the limit: 41 and 40 characters are cut, exactly 38 stay
        // whole.
        rig.answer("/private/v1/categories/list", 200,
                   QJsonDocument(QJsonObject{{"content", QJsonObject{{"categories", QJsonArray{
                                     QJsonObject{{"id", 11}, {"name", "Limpeza"}},
                                     QJsonObject{{"id", 12}, {"name", longName}},
                                     QJsonObject{{"id", 13}, {"name", QString(40, QLatin1Char('x'))}},
                                     QJsonObject{{"id", 14}, {"name", QString(38, QLatin1Char('y'))}}}}}}})
                       .toJson());
        rig.answer(kPostEntry, 422, R"({"messages": "x"})");
        rig.startOnPage();
        CostModal *modal = CostModal::open(*rig.context);
        QSignalSpy loaded(modal, &CostModal::categoriesLoaded);
        QVERIFY(loaded.wait(3000));
        QComboBox *choice = modal->categoryChoice();
        QCOMPARE(choice->count(), 4);
        // No category is chosen beforehand, so the placeholder is what the user sees and the first
        // request goes out with category 0.
        QCOMPARE(choice->currentIndex(), -1);
        QCOMPARE(choice->placeholderText(), QStringLiteral("Selecione uma Categoria"));
        // The dots come on top of the 38 characters kept, so a cut name is 41 characters long.
        QCOMPARE(choice->itemText(1), longName.left(38) + QStringLiteral("..."));
        QCOMPARE(choice->itemText(2), QString(38, QLatin1Char('x')) + QStringLiteral("..."));
        QCOMPARE(choice->itemText(3), QString(38, QLatin1Char('y')));
        QCOMPARE(modal->descriptionField()->placeholderText(), QStringLiteral("Observações"));
        QTRY_VERIFY(modal->amountField()->lineEdit()->hasFocus());
        rig.shot("expense");

        QPushButton *confirm = modal->findChild<QPushButton *>(QStringLiteral("confirm"));
        confirm->click(); // no amount: nothing
        QCOMPARE(rig.top<CostModal>(), modal);
        QTest::keyClicks(modal->amountField()->lineEdit(), QStringLiteral("3000"));
        QTest::keyClicks(modal->descriptionField(), QStringLiteral("Produtos de limpeza"));
        confirm->click();
        // The second press while the first request is running; the count below allows one POST.
        confirm->click();
        QTRY_COMPARE(rig.topMessage(), QStringLiteral("Erro|Não foi possivel realizar! Tente novamente!|Fechar"));
        const QList<RecordedRequest> posts = rig.requestsTo(kPostEntry, "POST");
        QCOMPARE(posts.size(), 1);
        // Without a chosen category the request is still sent, with 0 as its id. "3000" typed
        // gives 30.0.
        QCOMPARE(posts.first().body, QByteArray(R"({"category_id":0,"description":"Produtos de limpeza","amount":30.0})"));
        // Once the message is accepted only the first page is left: the expense dialog does not
        // come back for another try.
        rig.top<MessageDialog>()->accept();
        QTRY_COMPARE(rig.nav()->depth(), 1);

        // A chosen category goes by its id.
        rig.answer(kPostEntry, 201);
        // A new dialog loads its categories anew, and the earlier spy is tied to the first dialog,
        // so a second spy is needed.
        modal = CostModal::open(*rig.context);
        QSignalSpy again(modal, &CostModal::categoriesLoaded);
        QVERIFY(again.wait(3000));
        // Index 1 is the category with the long name. The id sent must be 12, so the cut text has
        // no influence on what is sent.
        modal->categoryChoice()->setCurrentIndex(1);
        QTest::keyClicks(modal->amountField()->lineEdit(), QStringLiteral("990"));
        modal->confirm();
        // The refused POST is still in the recording, so the second one is awaited and read with
        // last().
        QTRY_COMPARE(rig.requestsTo(kPostEntry, "POST").size(), 2);
        QCOMPARE(rig.requestsTo(kPostEntry, "POST").last().body,
                 QByteArray(R"({"category_id":12,"description":"","amount":9.9})"));
    }

    // The day's entries: the last one first, signs, amounts and relations by operation, the
    // cashier's state against "cashierID", and the sale behind a sale entry.
    void theDaysEntries()
    {
        CashierRig rig;
        // Entry 1 belongs to cashier 6 and the others to the open cashier 7, which is what sets
        // their states apart. Entry 4 is the one that points to a sale.
        QJsonArray entries{dayEntryJson(1, "C", 150.0, 6), dayEntryJson(2, "D", 50.0, 7),
                           dayEntryJson(3, "C", 20.0, 7), dayEntryJson(4, "C", 1234.5, 7, 31)};
        QJsonObject described = dayEntryJson(5, "D", 30.0, 7);
        described.insert(QStringLiteral("description"), QStringLiteral("Café"));
        // A null amount must be shown as 0,00 in this table, not as "-".
        described.insert(QStringLiteral("amount"), QJsonValue::Null);
        entries.append(described);
        rig.answer(kDayEntries, 200, QJsonDocument(QJsonObject{{"content", QJsonObject{{"entries", entries}}}}).toJson());
        rig.answer("/private/v1/sales/31", 200, QJsonDocument(QJsonObject{{"content", saleJson(31, "DONE")}}).toJson());
        // A fixed clock makes 15/12/2026 the current day, which is the day the page asks for by
        // itself. It is set before the page is made.
        rig.context->now = [] { return QDateTime(QDate(2026, 12, 15), QTime(16, 0)); };
        rig.start();
        auto *home = new HomePage(*rig.context, HomeScreen::Entries);
        rig.nav()->replaceAll(home);
        auto *page = qobject_cast<Entry *>(home->body());
        QVERIFY(page);
        QSignalSpy loaded(page, &Entry::entriesLoaded);
        QVERIFY(loaded.wait(3000));
        rig.shot("entries_day");
        // Both ends of the range are midnight of the same day; the time 16:00 of the clock is not
        // sent.
        QCOMPARE(query(rig.requestsTo(kDayEntries).first(), "start_date"), QStringLiteral("2026-12-15 00:00:00.000"));
        QCOMPARE(query(rig.requestsTo(kDayEntries).first(), "end_date"), QStringLiteral("2026-12-15 00:00:00.000"));

        EntriesListView *list = page->list();
        QTableWidget *t = list->table();
        // Checked before the cells, so a wrong number of rows is reported as such.
        QCOMPARE(t->rowCount(), 5);
        using C = EntriesListView;
        // Last received first.
        const QList<QStringList> rows{
            {"15/12/2026 09:05", "-", rs("0,00"), "Despesa", "ABERTO", "Café"},
            {"15/12/2026 09:04", "+", rs("1.234,50"), "VENDA 31", "ABERTO", "-"},
            {"15/12/2026 09:03", "+", rs("20,00"), "Complemento", "ABERTO", "-"},
            {"15/12/2026 09:02", "-", rs("50,00"), "Despesa", "ABERTO", "-"},
            {"15/12/2026 09:01", "+", rs("150,00"), "Complemento", "FECHADO", "-"},
        };
        for (int row = 0; row < rows.size(); ++row) {
            QCOMPARE(cell(t, row, C::When), rows[row][0]);
            // The sign is read from the item's accessible text and not from its display text,
            // which cell() returns.
            QCOMPARE(t->item(row, C::Sign)->data(Qt::AccessibleTextRole).toString(), rows[row][1]);
            QCOMPARE(cell(t, row, C::Amount), rows[row][2]);
            QCOMPARE(cell(t, row, C::Related), rows[row][3]);
            QCOMPARE(list->cashierStateOf(row), rows[row][4]);
            QCOMPARE(cell(t, row, C::By), QStringLiteral("Ana Operadora"));
            QCOMPARE(cell(t, row, C::Description), rows[row][5]);
            // The button to look up the sale exists on the row of sale 31 and is null on the rest.
            QCOMPARE(list->searchButtonOf(row) != nullptr, row == 1);
        }
        // Row 2 is an incoming amount, in green, and row 3 an outgoing one, in red.
        QCOMPARE(t->item(2, C::Amount)->foreground().color(), QColor(0x38, 0x8E, 0x3C));
        QCOMPARE(t->item(3, C::Amount)->foreground().color(), QColor(0xD3, 0x2F, 0x2F));

        // Another entry's relation does nothing; the sale's opens its detail.
        list->openSale(2);
        // Gives a wrongly started load time to open something before the depth is checked.
        QTest::qWait(100);
        QCOMPARE(rig.nav()->depth(), 1);
        list->searchButtonOf(1)->click();
        // The day's list has only the sale's id, so the detail waits for the sale to be fetched.
        // This differs from the cashier's sales dialog, which already holds the sales.
        QTRY_VERIFY(rig.top<SalesInfo>());
        QCOMPARE(rig.top<SalesInfo>()->sale().id, std::optional<qint64>(31));
        rig.top<SalesInfo>()->reject();
        QTRY_COMPARE(rig.nav()->depth(), 1);

        // Once the cashier is closed every entry is of a closed cashier; another day loads
        // that day, and an empty day says so.
        rig.store.setCashierId(-1);
        // Set before setRange(), because changing the range starts the load itself.
        rig.answer(kDayEntries, 200, R"({"content": {"entries": []}})");
        page->setRange(QDate(2026, 12, 1), QDate(2026, 12, 1));
        QVERIFY(loaded.wait(3000));
        QCOMPARE(query(rig.requestsTo(kDayEntries).last(), "start_date"), QStringLiteral("2026-12-01 00:00:00.000"));
        // The notice takes up a row of the table, so an empty day has a row count of 1, not 0.
        QCOMPARE(t->rowCount(), 1);
        QCOMPARE(cell(t, 0, C::Related), QStringLiteral("Nenhum item encontrado"));
        // The notice is set in larger type than the table's own.
        QVERIFY(t->item(0, C::Related)->font().pointSize() > t->font().pointSize());
        rig.answer(kDayEntries, 200, QJsonDocument(QJsonObject{{"content", QJsonObject{{"entries", entries}}}}).toJson());
        page->fetchEntries();
        QVERIFY(loaded.wait(3000));
        // No entry carries the cashier id -1, so even those of cashier 7, shown as "ABERTO"
        // before, turn to "FECHADO" after a reload.
        for (int row = 0; row < t->rowCount(); ++row)
            QCOMPARE(list->cashierStateOf(row), QStringLiteral("FECHADO"));
        QCOMPARE(page->dateFilter()->variant(), FilterDate::Variant::Entry);
    }

    // 23 cashiers: pages of 10, 10 and 3; the reopen icon on the first row only, and only when
    // that cashier is not the open one; an open cashier has no closing time nor closer.
    void cashierList()
    {
        CashierRig rig;
        // The open cashier 30 comes first, followed by 29 down to 8, which are 22 closed ones: 23
        // in all.
        QJsonArray cashiers{cashierJson(30, false)};
        for (qint64 id = 29; id >= 8; --id)
            cashiers.append(cashierJson(id, true));
        // at() returns a value and not a reference, so the changed object has to be written back
        // into the array. The row without a start amount must show 0,00.
        QJsonObject noStart = cashiers.at(1).toObject();
        noStart.remove(QStringLiteral("start_amount"));
        cashiers[1] = noStart;
        rig.answer(kCashierList, 200, QJsonDocument(QJsonObject{{"content", QJsonObject{{"cashier", cashiers}}}}).toJson());
        // Replaces the rig's cashier 7, so the first row is the open cashier.
        rig.store.setCashierId(30);
        rig.start();
        auto *home = new HomePage(*rig.context, HomeScreen::Cashiers);
        rig.nav()->replaceAll(home);
        auto *page = qobject_cast<Cashiers *>(home->body());
        QVERIFY(page);
        QSignalSpy loaded(page, &Cashiers::cashiersLoaded);
        QVERIFY(loaded.wait(3000));
        rig.shot("cashiers");
        CashiersListView *list = page->list();
        PagedTable *table = list->table();
        const QAbstractItemModel *rows = table->view()->model();
        // Reads the model behind the view. It holds the current page alone, which is why
        // rowCount() is 10 and later 3, and row numbers start again on each page.
        auto text = [rows](int row, int column) { return rows->index(row, column).data().toString(); };
        using C = CashiersTableModel;
        QCOMPARE(rows->rowCount(), 10);
        QCOMPARE(text(0, C::OpenedAt), QStringLiteral("14/12/2026 08:00"));
        QCOMPARE(text(0, C::OpenedBy), QStringLiteral("Ana"));
        QCOMPARE(text(0, C::StartAmount), rs("100,00"));
        QCOMPARE(text(0, C::ClosedAt), QStringLiteral("-"));
        QCOMPARE(text(0, C::ClosedBy), QStringLiteral("-"));
        // An open cashier has no end amount and shows a zero here, while its closing time and
        // closer show "-".
        QCOMPARE(text(0, C::Sales), rs("0,00"));
        QCOMPARE(text(1, C::StartAmount), rs("0,00"));
        QCOMPARE(text(1, C::ClosedAt), QStringLiteral("14/12/2026 18:30"));
        QCOMPARE(text(1, C::ClosedBy), QStringLiteral("Dora"));
        // This is the end_amount of 1234.56; the 500.00 of total_amount would show up here if the
        // wrong key were read.
        QCOMPARE(text(1, C::Sales), rs("1.234,56"));
        // The open cashier is first: no reopen icon anywhere.
        for (int row = 0; row < 10; ++row)
            QCOMPARE(buttonNames(list->actionsOfRow(row)), QStringList({"details"}));
        QTest::mouseClick(table->findChild<QToolButton *>(QStringLiteral("next")), Qt::LeftButton);
        QCOMPARE(rows->rowCount(), 10);
        QTest::mouseClick(table->findChild<QToolButton *>(QStringLiteral("next")), Qt::LeftButton);
        QCOMPARE(rows->rowCount(), 3);
        // The last page starts at 21 and holds 3 of the 23. The character between the numbers is
        // an en dash.
        QCOMPARE(table->rangeText(), QStringLiteral("21–23 de 23"));

        // Closed ("cashierID" -1): the same first row offers the reopening, and no other does.
        rig.store.setCashierId(-1);
        // The store's change is followed by a reload before the icons are looked at. The table was
        // on its third page and must be back on the first.
        page->fetchCashiers();
        QVERIFY(loaded.wait(3000));
        QCOMPARE(table->page(), 0);
        rig.shot("cashiers_closed");
        QCOMPARE(buttonNames(list->actionsOfRow(0)), QStringList({"reopen", "details"}));
        for (int row = 1; row < 10; ++row)
            QCOMPARE(buttonNames(list->actionsOfRow(row)), QStringList({"details"}));
        // "reopen" stands before "details" on this row, so first() is the reopening here, while on
        // the other rows it is the details.
        list->actionsOfRow(0).first()->click();
        QVERIFY(rig.top<ReopenCashierModal>());
        rig.top<ReopenCashierModal>()->reject();
        QTRY_COMPARE(rig.nav()->depth(), 1);

        // The details of a row's cashier; none when its position does not load.
        rig.answer("/private/v1/cashiers/29", 500, R"({"messages": "x"})");
        // Row 1 is cashier 29, whose position is answered with a failure.
        list->actionsOfRow(1).first()->click();
        QTRY_COMPARE(rig.requestsTo("/private/v1/cashiers/29").size(), 1);
        // Time for the failure to arrive, so that the depth is not checked too early.
        QTest::qWait(100);
        QCOMPARE(rig.nav()->depth(), 1);
        rig.answer("/private/v1/cashiers/30", 200, QJsonDocument(QJsonObject{{"content", positionJson()}}).toJson());
        // On this row the details are the second action, after "reopen".
        list->actionsOfRow(0).at(1)->click();
        QTRY_VERIFY(rig.top<CashierDetailsModal>());
    }
};

// Provides main() with an application object for the widgets. The moc file is included below
// because the class with Q_OBJECT is declared in this .cpp and not in a header.
QTEST_MAIN(CashierScreensTest)
#include "test_cashier_screens.moc"
