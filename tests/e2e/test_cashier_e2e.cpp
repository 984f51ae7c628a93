// A day of the cash drawer from the client's screens to the sandbox: the cashier opened with
// 150,00 on the sale screen, a withdrawal, a top-up and an expense from the position's entries,
// two sales by two payment methods, the position with every line and the expected closing, the
// close with a deposit and a note, the list with its closer and the reopening.
#include "served_client.h"

#include "views/cashier/cashier_details_modal.h"
#include "views/cashier/cashiers.h"
#include "views/cashier/cashiers_list_view.h"
#include "views/cashier/cost_modal.h"
#include "views/cashier/entry_page.h"
#include "views/cashier/fechar_caixa_modal.h"
#include "views/cashier/position_modal.h"
#include "views/cashier/reopen_cashier_modal.h"
#include "views/cashier/sangria_modal.h"
#include "views/finances/entries_list_view.h"
#include "views/finances/entry.h"
#include "views/home/home_page.h"
#include "views/sales/open_cash_modal.h"
#include "views/sales/sales_page.h"
#include "widgets/message_dialog.h"
#include "widgets/money_field.h"
#include "widgets/paged_table.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

using namespace brisqa;
using namespace brisqa::test;
using namespace brisqa::sandbox::testing;

namespace {

// Runs one signed-in client through a single long test in which each stage uses what the earlier
// ones left behind: the cashier's id, its entries and its sales. The helpers open the position and
// the entries dialog over the sale screen, while the two sales are posted straight to the sandbox
// in a session of their own. The expected amounts therefore hang together, and a changed amount in
// one step alters the position, the entries, the cashier list and the details checked later.
// Answers arrive through the event loop, so waits separate a press from the checks that need its
// result.
QString rs(const char *amount)
{
    return QStringLiteral("R$\u00A0") + QString::fromUtf8(amount);
}

// The signed-in client, and the success cards it shows.
struct Client : ServedClient {
    Client() : ServedClient(QSize(1280, 800)) {}

    // Waits for a card, compares its text, then waits until it has gone. Nothing here closes the
    // card, so the second wait relies on it leaving by itself. The result is true only if the text
    // matched and the card left within 5 seconds.
    bool successShown(const QString &text)
    {
        if (!QTest::qWaitFor([this] { return top<SuccessCard>() != nullptr; }, 15000))
            return false;
        // The text is read while the card is still up, because after the next wait there is no
        // card to ask. That wait stands first in the return so that it runs even when the text was
        // wrong.
        const bool right = top<SuccessCard>()->accessibleName() == text;
        return QTest::qWaitFor([this] { return top<SuccessCard>() == nullptr; }, 5000) && right;
    }
};

} // namespace

class CashierEndToEndTest : public QObject
{
    Q_OBJECT

private:
    // "POSIÇÃO DO CAIXA" on the sale screen, once the position is shown.
    static PositionModal *position(Client &c, SalesPage *page)
    {
        // The button is found by its object name, which here equals its caption, so renaming the
        // object breaks this helper and everything built on it.
        page->findChild<QPushButton *>(QStringLiteral("POSIÇÃO DO CAIXA"))->click();
        if (!QTest::qWaitFor([&c] { return c.top<PositionModal>() != nullptr; }, 10000))
            return nullptr;
        return c.top<PositionModal>();
    }
    // The entries dialog from the position.
    static EntryPage *entries(Client &c, SalesPage *page)
    {
        // The position has to be open first, since the entries button sits on it. A position that
        // does not appear in time ends the helper with nullptr, which callers check before using
        // the result.
        PositionModal *p = position(c, page);
        if (!p)
            return nullptr;
        p->button(QStringLiteral("LANÇAMENTOS"))->click();
        auto *e = c.top<EntryPage>();
        QSignalSpy loaded(e, &EntryPage::entriesLoaded);
        return e && loaded.wait(10000) ? e : nullptr;
    }

private slots:
    void aDayOfTheDrawer()
    {
        Client c;
        const auto signedIn = outcomeOf(c.api.signin(QStringLiteral("ana@brisqa.test"), QStringLiteral("demo1234")));
        QVERIFY2(signedIn.ok(), qPrintable(signedIn.describe()));

        // The sale screen finds no cashier open and offers to open one.
        c.nav()->replaceAll(new HomePage(c.context, HomeScreen::Sale));
        auto *page = qobject_cast<SalesPage *>(qobject_cast<HomePage *>(c.nav()->top())->body());
        QVERIFY(page);
        QVERIFY(QTest::qWaitFor([&c] { return c.top<OpenCashModal>() != nullptr; }, 10000));
        OpenCashModal *open = c.top<OpenCashModal>();
        // Selecting the content first makes the typed digits replace what the field holds. The
        // digits count as cents: 15000 becomes 150,00.
        open->amountField()->lineEdit()->selectAll();
        QTest::keyClicks(open->amountField()->lineEdit(), QStringLiteral("15000"));
        QCOMPARE(open->amountField()->text(), QStringLiteral("150,00"));
        open->findChild<QPushButton *>(QStringLiteral("open"))->click();
        QVERIFY(c.successShown(QStringLiteral("Caixa aberto com sucesso!")));
        // A missing id and -1 both count as no open cashier, so the wait ends only on a real,
        // positive id.
        QVERIFY(QTest::qWaitFor([&c] { return c.store.cashierId().value_or(-1) > 0; }, 10000));
        // Copied out of the store because closing the drawer overwrites the value there. The copy
        // ties the posted sales, the first row of the list and the reopened cashier to this one.
        const qint64 cashierId = *c.store.cashierId();

        // A withdrawal of 50,00, a top-up of 20,00 and an expense of 30,00.
        EntryPage *entryPage = entries(c, page);
        QVERIFY(entryPage);
        // The opening amount is not an entry, so a freshly opened cashier starts with an empty
        // table.
        QCOMPARE(entryPage->table()->rowCount(), 0);
        entryPage->button(QStringLiteral("Realizar Sangria"))->click();
        QTest::keyClicks(c.top<SangriaModal>()->amountField()->lineEdit(), QStringLiteral("5000"));
        QTest::keyClick(c.top<SangriaModal>()->amountField()->lineEdit(), Qt::Key_Return);
        // Checked without waiting: Return has already taken down the withdrawal and the dialogs
        // beneath it, leaving the home page alone. This is why the entries are opened anew for the
        // next step.
        QCOMPARE(c.nav()->depth(), 1);
        QVERIFY(c.successShown(QStringLiteral("Realizado com sucesso!")));

        entryPage = entries(c, page);
        QVERIFY(entryPage);
        QCOMPARE(entryPage->table()->rowCount(), 1);
        // This table writes amounts its own way, with a decimal point, one decimal and no space,
        // so rs() cannot supply the expected text.
        QCOMPARE(entryPage->table()->item(0, 2)->text(), QStringLiteral("R$50.0"));
        entryPage->button(QStringLiteral("Realizar Complemento"))->click();
        // The top-up uses the same dialog class as the withdrawal; the button pressed before
        // decides which of the two is recorded.
        QTest::keyClicks(c.top<SangriaModal>()->amountField()->lineEdit(), QStringLiteral("2000"));
        c.top<SangriaModal>()->realize();
        QVERIFY(c.successShown(QStringLiteral("Realizado com sucesso!")));

        entryPage = entries(c, page);
        QVERIFY(entryPage);
        entryPage->button(QStringLiteral("Lançar Despesa"))->click();
        CostModal *cost = c.top<CostModal>();
        // The spy is set up before the event loop runs again, so the signal cannot slip by between
        // opening the dialog and waiting. The category can be chosen only once the list has
        // arrived.
        QSignalSpy categories(cost, &CostModal::categoriesLoaded);
        QVERIFY(categories.wait(10000));
        QVERIFY(cost->categoryChoice()->count() > 0);
        cost->categoryChoice()->setCurrentIndex(0);
        QTest::keyClicks(cost->amountField()->lineEdit(), QStringLiteral("3000"));
        cost->descriptionField()->insertPlainText(QStringLiteral("Café"));
        cost->confirm();
        QVERIFY(c.successShown(QStringLiteral("Realizado com sucesso!")));
        // Takes away any dialog still stacked, so that the position opened below lies directly on
        // the home page and closing it brings the depth back to 1.
        c.nav()->popUntilFirst();

        // Two sales: 80,00 in cash and 72,90 by credit card.
        Session s = c.served.operatorSession();
        const std::int64_t cash = methodId(s, "Dinheiro"), credit = methodId(s, "Cartão de Crédito");
        const Json corte = item(s, "Service", "Corte Feminino"), escova = item(s, "Service", "Escova"),
                   gel = item(s, "Product", "Gel Fixador");
        // Posted with the saved id, so the sale counts for the cashier opened on the screen. The
        // client is not told of it and sees it only when it next loads the position.
        QCOMPARE(s.post("/private/v1/pos", saleBody(cashierId, 3, {{"Service", corte["id"], 80.0}}, {{cash, 80.0}})).status, 201);
        // The payment covers both lines: 22,90 + 50,00 = 72,90.
        QCOMPARE(s.post("/private/v1/pos", saleBody(cashierId, 4, {{"Product", gel["id"], 22.90}, {"Service", escova["id"], 50.0}},
                                                     {{credit, 72.90, "2"}}))
                     .status,
                 201);

        // The position: every line, and the closing 150 + 80 + 20 - 50 - 30.
        PositionModal *p = position(c, page);
        QVERIFY(p);
        QCOMPARE(p->captions(), QStringList({"Valor de abertura:", "Dinheiro", "Cartão de Crédito", "Despesas:", "Sangrias:",
                                             "Complementos:", "Total de Vendas:", "Valor de Fechamento:"}));
        // The card sale counts in the total of sales, 80,00 + 72,90 = 152,90, but not in the
        // closing of 170,00, which takes only the cash. The values pair with the captions by
        // index, so both lists must keep the same order.
        const QStringList values{rs("150,00"), rs("80,00"), rs("72,90"), rs("30,00"),
                                 rs("50,00"),  rs("20,00"), rs("152,90"), rs("170,00")};
        for (int i = 0; i < values.size(); ++i)
            QCOMPARE(p->valueOf(p->captions().at(i))->text(), values.at(i));
        p->reject();
        QVERIFY(QTest::qWaitFor([&c] { return c.nav()->depth() == 1; }));

        // The day's entries while the cashier is open, the last first.
        auto *home = qobject_cast<HomePage *>(c.nav()->top());
        home->drawerEntry(QStringLiteral("Lançamentos"))->click();
        auto *entryList = qobject_cast<Entry *>(home->body());
        QVERIFY(entryList);
        QSignalSpy dayLoaded(entryList, &Entry::entriesLoaded);
        QVERIFY(dayLoaded.wait(10000));
        QTableWidget *t = entryList->list()->table();
        const int n = t->rowCount();
        QCOMPARE(n, 5); // the three entries, then one per sale payment
        // The sign is read from the cell's accessible text, whereas amount and origin come from
        // the displayed text.
        auto row = [t](int r) {
            return QStringList{t->item(r, EntriesListView::Sign)->data(Qt::AccessibleTextRole).toString(),
                               t->item(r, EntriesListView::Amount)->text(), t->item(r, EntriesListView::Related)->text()};
        };
        // With five rows, the withdrawal made first is row 4, the top-up row 3 and the expense row
        // 2. Withdrawal and expense both read "Despesa" with a minus, so only the amounts tell
        // them apart.
        QCOMPARE(row(n - 1), QStringList({"-", rs("50,00"), "Despesa"}));
        QCOMPARE(row(n - 2), QStringList({"+", rs("20,00"), "Complemento"}));
        QCOMPARE(row(n - 3), QStringList({"-", rs("30,00"), "Despesa"}));
        QVERIFY(row(0).at(2).startsWith(QStringLiteral("VENDA ")));
        QVERIFY(entryList->list()->searchButtonOf(0));
        for (int r = 0; r < n; ++r)
            QCOMPARE(entryList->list()->cashierStateOf(r), QStringLiteral("ABERTO"));

        // Close with a deposit of 100,00 and a note: the sales history follows.
        home->drawerEntry(QStringLiteral("Nova Venda"))->click();
        // The drawer changed the body of the home page, so the sale screen is fetched again
        // instead of using the earlier pointer.
        page = qobject_cast<SalesPage *>(home->body());
        // The new screen must have finished its own cashier check before the position is asked
        // for.
        QVERIFY(QTest::qWaitFor([page] { return page->cashierCheckId().has_value(); }, 10000));
        p = position(c, page);
        QVERIFY(p);
        p->button(QStringLiteral("FECHAR CAIXA"))->click();
        FecharCaixaModal *closing = c.top<FecharCaixaModal>();
        QSignalSpy checked(closing, &FecharCaixaModal::checked);
        // The dialog first runs a check of its own; note and deposit are typed only after it has
        // reported back.
        QVERIFY(checked.wait(10000));
        QTest::keyClicks(closing->notesField(), QStringLiteral("Conferido por Ana"));
        QTest::keyClicks(closing->depositField()->lineEdit(), QStringLiteral("10000"));
        closing->findChild<QPushButton *>(QStringLiteral("confirm"))->click();
        // successShown() is not used here because it returns only after the card has gone, and the
        // store is to be checked while the card is still up.
        QVERIFY(QTest::qWaitFor([&c] { return c.top<SuccessCard>() != nullptr; }, 10000));
        QCOMPARE(c.top<SuccessCard>()->accessibleName(), QStringLiteral("Caixa fechado com sucesso!"));
        // After closing, the store holds -1 and not an empty optional, so code reading the id must
        // handle both.
        QCOMPARE(c.store.cashierId(), std::optional<qint64>(-1));
        // The top route is looked up anew on each poll, since the card covers the home page at
        // first and the page itself may be another one afterwards.
        QVERIFY(QTest::qWaitFor([&c] {
            auto *h = qobject_cast<HomePage *>(c.nav()->top());
            return h && c.nav()->depth() == 1 && h->selectedIndex() == int(HomeScreen::SalesHistory);
        }, 5000));

        // The list: ours first, with its closer and the reopening; the details show the note.
        home = qobject_cast<HomePage *>(c.nav()->top());
        home->drawerEntry(QStringLiteral("Caixas"))->click();
        auto *cashiers = qobject_cast<Cashiers *>(home->body());
        QVERIFY(cashiers);
        QSignalSpy listed(cashiers, &Cashiers::cashiersLoaded);
        QVERIFY(listed.wait(10000));
        CashiersListView *list = cashiers->list();
        QCOMPARE(list->cashiers().first().id, std::optional<qint64>(cashierId));
        const QAbstractItemModel *rows = list->table()->view()->model();
        QCOMPARE(rows->index(0, CashiersTableModel::ClosedBy).data().toString(), QStringLiteral("Ana"));
        QCOMPARE(rows->index(0, CashiersTableModel::StartAmount).data().toString(), rs("150,00"));
        // The sales column shows the closing amount of 170,00, not the 152,90 that the position
        // gives as total of sales.
        QCOMPARE(rows->index(0, CashiersTableModel::Sales).data().toString(), rs("170,00"));
        // The first row has a second action, the reopening, and it comes first among them. The
        // loop below holds the other rows to a single action, so only the newest cashier can be
        // reopened.
        QCOMPARE(list->actionsOfRow(0).size(), 2);
        for (int row = 1; row < rows->rowCount(); ++row)
            QCOMPARE(list->actionsOfRow(row).size(), 1);
        list->openDetails(cashierId);
        QVERIFY(QTest::qWaitFor([&c] { return c.top<CashierDetailsModal>() != nullptr; }, 10000));
        CashierDetailsModal *details = c.top<CashierDetailsModal>();
        QCOMPARE(details->valueOf(QStringLiteral("Anotações:"))->text(), QStringLiteral("Conferido por Ana"));
        QCOMPARE(details->valueOf(QStringLiteral("Aberto Por:"))->text(), QStringLiteral("Ana Souza"));
        // These amounts carry an ordinary space before the no-break one, unlike the text from
        // rs(), which still fits the expense total below.
        QCOMPARE(details->valueOf(QStringLiteral("Valor de Depósito:"))->text(), QStringLiteral("R$ \u00A0100,00"));
        QCOMPARE(details->valueOf(QStringLiteral("Valor de Fechamento:"))->text(), QStringLiteral("R$ \u00A0170,00"));
        QCOMPARE(details->valueOf(QStringLiteral("TOTAL DE DESPESAS"))->text(), rs("30,00"));
        QCOMPARE(details->valueOf(QStringLiteral("Sangria(s)"))->text(), QStringLiteral("R$ \u00A050,00"));
        // The closing time cannot be foretold, so it is enough that the dash for a missing value
        // is gone.
        QVERIFY(details->valueOf(QStringLiteral("Fechado em:"))->text() != QStringLiteral("-"));
        details->reject();
        QVERIFY(QTest::qWaitFor([&c] { return c.nav()->depth() == 1; }));

        // Reopen: a new sale screen finds the same cashier open again.
        list->actionsOfRow(0).first()->click();
        ReopenCashierModal *reopen = c.top<ReopenCashierModal>();
        QVERIFY(reopen);
        reopen->findChild<QPushButton *>(QStringLiteral("confirm"))->click();
        // The first route is examined instead of the top one, so a card or dialog lying over the
        // home page does not hide the result.
        QVERIFY(QTest::qWaitFor([&c] {
            auto *h = qobject_cast<HomePage *>(c.nav()->routes().first());
            return h && h->selectedIndex() == int(HomeScreen::Sale);
        }, 10000));
        // Equality with the saved id shows that the old cashier was reopened and no new one
        // created; an empty store value compares unequal and keeps the wait going.
        QVERIFY(QTest::qWaitFor([&c, cashierId] { return c.store.cashierId() == cashierId; }, 10000));
    }
};

QTEST_MAIN(CashierEndToEndTest)
#include "test_cashier_e2e.moc"
