// The counter at the keyboard: a whole sale from the keys alone, the same sale through the
// accessibility tree, the shortcut sheets against the keys installed, the keys on the cart's
// selected row, and scanned codes kept apart from the keys.
#include "served_client.h"

#include "../app/views/shell_rig.h"

#include "models/sale_cart.h"
#include "views/sales/barcode_listener.h"
#include "views/sales/cart_table.h"
#include "views/sales/code_area.h"
#include "views/sales/discount.h"
#include "views/sales/modal_cod.h"
#include "views/sales/modal_customers.h"
#include "views/sales/modal_products.h"
#include "views/sales/modal_professional.h"
#include "views/sales/sales_modal.h"
#include "views/sales/sales_page.h"
#include "widgets/alert_dialog.h"
#include "widgets/message_dialog.h"
#include "widgets/shortcuts.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace brisqa;
using namespace brisqa::test;

namespace {

// A key typed where the keyboard is: into the widget that has the focus.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = QApplication::focusWidget();
    QVERIFY2(target, "no widget has the keyboard focus");
    QTest::keyClick(target, key, modifiers);
}

void type(const QString &text)
{
    QWidget *target = QApplication::focusWidget();
    QVERIFY2(target, "no widget has the keyboard focus");
    QTest::keyClicks(target, text);
}

// The visible node of the accessibility tree under `root` with this role and name.
QAccessibleInterface *findAccessible(QAccessibleInterface *root, QAccessible::Role role, const QString &name)
{
    if (!root || root->state().invisible)
        return nullptr;
    if (root->role() == role && root->text(QAccessible::Name) == name)
        return root;
    for (int i = 0; i < root->childCount(); ++i)
        if (QAccessibleInterface *found = findAccessible(root->child(i), role, name))
            return found;
    return nullptr;
}

QAccessibleInterface *accessibleTop(Navigator *nav)
{
    return QAccessible::queryAccessibleInterface(nav->top());
}

bool doAction(QAccessibleInterface *node, const QString &action)
{
    if (!node || !node->actionInterface() || !node->actionInterface()->actionNames().contains(action))
        return false;
    node->actionInterface()->doAction(action);
    return true;
}

} // namespace

class KeyboardEndToEndTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServedClient> client;
    qint64 cashierId = -1;
    Item product;

    // A sale screen over a signed-in client with an open cashier, its window active.
    SalesPage *openSaleScreen()
    {
        auto *page = new SalesPage(client->context);
        client->nav()->replaceAll(page);
        QWidget *window = client->root.window();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window))
            return nullptr;
        return page;
    }

    // Typed into the amount of the payment screen: the cents of an amount.
    static QString centsText(Money m) { return QString::number(m.cents()); }

    SalesModal *waitForPayment()
    {
        auto *modal = client->top<SalesModal>();
        if (!QTest::qWaitFor([&] {
                modal = client->top<SalesModal>();
                return modal && !modal->methodButtons().isEmpty() && modal->amountField()->hasFocus();
            }, 10000))
            return nullptr;
        return modal;
    }

    // The recorded sale of the last "Finalizar venda": its total and its payments' amounts.
    void checkRecordedSale(Money total)
    {
        QVERIFY(QTest::qWaitFor([this] { return client->top<SuccessCard>() != nullptr; }, 15000));
        const std::optional<qint64> saleId = client->store.idXml();
        QVERIFY(saleId);
        const auto sales = outcomeOf(client->api.getSaleByCashier(cashierId));
        QVERIFY2(sales.ok(), qPrintable(sales.describe()));
        std::optional<Sale> sale;
        for (const Sale &s : *sales.value)
            if (s.id == saleId)
                sale = s;
        QVERIFY(sale);
        QCOMPARE(Money::fromDouble(sale->total), total);
        QCOMPARE(sale->salePayments.size(), 1);
        QCOMPARE(Money::fromDouble(sale->salePayments.first().amount), total);
    }

private slots:
    void init()
    {
        client = std::make_unique<ServedClient>();
        const QString signedIn = client->signIn();
        QVERIFY2(signedIn == QStringLiteral("success"), qPrintable(signedIn));
        auto check = outcomeOf(client->api.checkCashier());
        QVERIFY2(check.ok() && !check.value->isEmpty(), qPrintable(check.describe()));
        if (check.value->first().id == -1) {
            QVERIFY(outcomeOf(client->api.postNewCashier(Money::fromCents(10000))).ok());
            check = outcomeOf(client->api.checkCashier());
        }
        cashierId = check.value->first().id.value_or(-1);
        QVERIFY(cashierId > 0);
        const auto items = outcomeOf(client->api.getItens());
        QVERIFY2(items.ok(), qPrintable(items.describe()));
        bool found = false;
        for (const Item &i : *items.value) {
            if (i.type == QLatin1String("Product") && i.available.value_or(0) >= 3 && !i.captureWeightOnScale.value_or(false)) {
                product = i;
                found = true;
                break;
            }
        }
        QVERIFY(found);
    }
    void cleanup() { client.reset(); }

    // F2, the name, Enter, F9, the amount, F1 (the first method), Enter: the sandbox holds the sale.
    void wholeSaleByKeyboard()
    {
        SalesPage *page = openSaleScreen();
        QVERIFY(page);
        QTRY_VERIFY(page->isAncestorOf(QApplication::focusWidget()));

        press(Qt::Key_F2);
        auto *search = client->top<ModalProducts>();
        QVERIFY(search);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(search->searchField()));
        type(*product.name);
        QTRY_VERIFY_WITH_TIMEOUT(!search->list()->isLoading() && !search->list()->lines().isEmpty(), 5000);
        QCOMPARE(search->list()->lines().first()->accessibleName(), *product.name);
        press(Qt::Key_Return);
        QTRY_COMPARE(client->nav()->top(), static_cast<QWidget *>(page));
        QCOMPARE(page->cart()->count(), 1);
        QCOMPARE(page->cart()->row(0).itemId, *product.id);
        const Money total = page->cart()->totals().total();

        QTRY_VERIFY(page->isAncestorOf(QApplication::focusWidget()));
        press(Qt::Key_F9);
        SalesModal *modal = waitForPayment();
        QVERIFY(modal);
        QCOMPARE(modal->methodButtons().first()->text(), QStringLiteral("Dinheiro"));
        QTest::qWait(10); // the amount is selected once the screen shows
        type(centsText(total));
        press(Qt::Key_F1);
        QTRY_VERIFY(modal->finishButton()->isEnabled());
        QCOMPARE(modal->ledger().payments().size(), 1);
        press(Qt::Key_Return);
        checkRecordedSale(total);
    }

    // The same sale through the accessibility tree: each control the flow touches is found by
    // its role and accessible name, and pressed or focused through its accessible actions.
    void wholeSaleThroughAccessibility()
    {
        SalesPage *page = openSaleScreen();
        QVERIFY(page);
        QTRY_VERIFY(page->isAncestorOf(QApplication::focusWidget()));
        QAccessibleInterface *cart = findAccessible(accessibleTop(client->nav()), QAccessible::Table,
                                                    QStringLiteral("Itens da venda"));
        QVERIFY(cart);
        QCOMPARE(QApplication::focusWidget(), page->cartTable());

        press(Qt::Key_F2);
        QTRY_VERIFY(client->top<ModalProducts>());
        QAccessibleInterface *dialog = accessibleTop(client->nav());
        QCOMPARE(dialog->role(), QAccessible::Dialog);
        QCOMPARE(dialog->text(QAccessible::Name), QStringLiteral("Pesquisar Produto"));
        QAccessibleInterface *field = findAccessible(dialog, QAccessible::EditableText, QStringLiteral("Pesquisar Produto"));
        QVERIFY(doAction(field, QAccessibleActionInterface::setFocusAction()));
        QVERIFY(field->state().focused);
        type(*product.name);
        auto *search = client->top<ModalProducts>();
        QTRY_VERIFY_WITH_TIMEOUT(!search->list()->isLoading() && !search->list()->lines().isEmpty(), 5000);
        // The result line carries the item's name; its "Adicionar" button is a push button.
        QAccessibleInterface *line = QAccessible::queryAccessibleInterface(search->list()->lines().first());
        QCOMPARE(line->text(QAccessible::Name), *product.name);
        QAccessibleInterface *add = nullptr;
        for (int i = 0; i < line->childCount() && !add; ++i)
            if (line->child(i)->role() == QAccessible::Button && line->child(i)->text(QAccessible::Name) == QStringLiteral("Adicionar"))
                add = line->child(i);
        QVERIFY(doAction(add, QAccessibleActionInterface::pressAction()));
        QTRY_COMPARE(client->nav()->top(), static_cast<QWidget *>(page));
        QCOMPARE(page->cart()->count(), 1);
        const Money total = page->cart()->totals().total();

        QAccessibleInterface *pay = findAccessible(accessibleTop(client->nav()), QAccessible::Button,
                                                   QStringLiteral("Realizar Pagamento"));
        QVERIFY(doAction(pay, QAccessibleActionInterface::pressAction()));
        SalesModal *modal = waitForPayment();
        QVERIFY(modal);
        dialog = accessibleTop(client->nav());
        QCOMPARE(dialog->role(), QAccessible::Dialog);
        QCOMPARE(dialog->text(QAccessible::Name), QStringLiteral("EFETUAR PAGAMENTO DO PEDIDO DE VENDA"));
        QAccessibleInterface *amount = findAccessible(dialog, QAccessible::EditableText, QStringLiteral("Valor"));
        QVERIFY(amount && amount->state().focused);
        QTest::qWait(10);
        type(centsText(total));
        QAccessibleInterface *cash = findAccessible(dialog, QAccessible::Button, QStringLiteral("Dinheiro"));
        QVERIFY(cash);
        QCOMPARE(cash->text(QAccessible::Description), QStringLiteral("Tecla F1"));
        QVERIFY(doAction(cash, QAccessibleActionInterface::pressAction()));
        QAccessibleInterface *finish = findAccessible(dialog, QAccessible::Button, QStringLiteral("Finalizar venda"));
        QVERIFY(finish);
        QTRY_VERIFY(!finish->state().disabled);
        QVERIFY(doAction(finish, QAccessibleActionInterface::pressAction()));
        checkRecordedSale(total);
    }

    // Each screen's sheet lists exactly the keys its table installed, and each listed key is
    // one the screen takes.
    void sheetsListTheInstalledKeys()
    {
        SalesPage *page = openSaleScreen();
        QVERIFY(page);
        QTRY_VERIFY(page->isAncestorOf(QApplication::focusWidget()));
        const ShortcutTable *saleKeys = ShortcutTable::of(page);
        QVERIFY(saleKeys);
        QStringList keys;
        for (const Shortcut &s : saleKeys->keys())
            keys << ShortcutTable::keyText(s.key);
        QCOMPARE(keys, QStringList({QStringLiteral("F1"), QStringLiteral("F2"), QStringLiteral("F3"), QStringLiteral("F4"),
                                    QStringLiteral("F5"), QStringLiteral("F6"), QStringLiteral("F8"), QStringLiteral("F9"),
                                    QStringLiteral("↑"), QStringLiteral("↓"), QStringLiteral("+"), QStringLiteral("−"),
                                    QStringLiteral("Delete")}));
        press(Qt::Key_F1);
        auto *sheet = client->top<ShortcutSheet>();
        QVERIFY(sheet);
        QCOMPARE(sheet->rows(), saleKeys->sheetRows());
        QCOMPARE(sheet->rows().at(1), QStringLiteral("F2\tPesquisar produto"));
        QTRY_VERIFY(sheet->isAncestorOf(QApplication::focusWidget()));
        render(client->root.window(), "sale_shortcut_sheet");
        press(Qt::Key_Escape);
        QTRY_COMPARE(client->nav()->top(), static_cast<QWidget *>(page));

        // The dialogs the function keys open, in the table's order.
        const QList<QPair<Qt::Key, const QMetaObject *>> opens = {
            {Qt::Key_F2, &ModalProducts::staticMetaObject},
            {Qt::Key_F3, &ModalSalesType::staticMetaObject},
            {Qt::Key_F4, &ModalProfessional::staticMetaObject},
            {Qt::Key_F5, &CodModal::staticMetaObject},
        };
        for (const auto &[key, kind] : opens) {
            QTRY_VERIFY(page->isAncestorOf(QApplication::focusWidget()));
            press(key);
            QTRY_VERIFY2(client->nav()->top() && client->nav()->top()->metaObject() == kind, kind->className());
            client->nav()->pop();
            QTRY_COMPARE(client->nav()->top(), static_cast<QWidget *>(page));
        }

        page->cart()->addRow(*product.name, Quantity::units(1), *Money::fromDecimalText(*product.price), *product.id,
                             *product.type, Quantity::fromDouble(*product.available), false);
        QTRY_VERIFY(page->isAncestorOf(QApplication::focusWidget()));
        press(Qt::Key_F9);
        SalesModal *modal = waitForPayment();
        QVERIFY(modal);
        const ShortcutTable *payKeys = ShortcutTable::of(modal);
        QVERIFY(payKeys);
        QStringList expected;
        for (int i = 0; i < modal->methodButtons().size(); ++i)
            expected << QStringLiteral("F%1\t%2").arg(i + 1).arg(modal->methodButtons().at(i)->text());
        expected << QStringLiteral("Enter\tFinalizar venda") << QStringLiteral("F6\tDesconto geral")
                 << QStringLiteral("Esc\tCancelar") << QStringLiteral("F12\tAtalhos do teclado desta tela");
        QCOMPARE(payKeys->sheetRows(), expected);
        // Each method button shows its key.
        for (int i = 0; i < modal->methodButtons().size(); ++i)
            QCOMPARE(modal->methodButtons().at(i)->findChild<QLabel *>(QStringLiteral("methodKey"))->text(),
                     QStringLiteral("F%1").arg(i + 1));
        QTest::qWait(20); // the methods laid out, for the picture
        render(client->root.window(), "payment_keys");
        press(Qt::Key_F12);
        sheet = client->top<ShortcutSheet>();
        QVERIFY(sheet);
        QCOMPARE(sheet->rows(), expected);
        QTRY_VERIFY(sheet->isAncestorOf(QApplication::focusWidget()));
        press(Qt::Key_Return); // the sheet's "Fechar"
        QTRY_COMPARE(client->nav()->top(), static_cast<QWidget *>(modal));

        // Escape closes at once while nothing was entered.
        QTRY_VERIFY(modal->isAncestorOf(QApplication::focusWidget()));
        press(Qt::Key_Escape);
        QTRY_COMPARE(client->nav()->top(), static_cast<QWidget *>(page));

        // F6 is the general discount: typed, Enter applies it. Escape then asks; Tab and Enter
        // choose "SAIR".
        QTRY_VERIFY(page->isAncestorOf(QApplication::focusWidget()));
        press(Qt::Key_F9);
        modal = waitForPayment();
        QVERIFY(modal);
        press(Qt::Key_F6);
        auto *discount = client->top<DiscountDialog>();
        QVERIFY(discount);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(discount->amountField()));
        QTest::qWait(10);
        type(QStringLiteral("100"));
        press(Qt::Key_Return);
        QTRY_COMPARE(client->nav()->top(), static_cast<QWidget *>(modal));
        QCOMPARE(modal->ledger().generalDiscount(), Money::fromCents(100));
        QTRY_VERIFY(modal->isAncestorOf(QApplication::focusWidget()));
        press(Qt::Key_Escape);
        auto *question = client->top<AlertDialog>();
        QVERIFY(question);
        QTRY_VERIFY(question->isAncestorOf(QApplication::focusWidget()));
        press(Qt::Key_Tab);
        press(Qt::Key_Return);
        QTRY_COMPARE(client->nav()->top(), static_cast<QWidget *>(page));
    }

    // Escape on a payment screen holding a payment asks first; Enter before the sale is settled
    // finalizes nothing.
    void paymentEscapeAsksWhenPaid()
    {
        SalesPage *page = openSaleScreen();
        QVERIFY(page);
        page->cart()->addRow(*product.name, Quantity::units(2), *Money::fromDecimalText(*product.price), *product.id,
                             *product.type, Quantity::fromDouble(*product.available), false);
        QTRY_VERIFY(page->isAncestorOf(QApplication::focusWidget()));
        press(Qt::Key_F9);
        SalesModal *modal = waitForPayment();
        QVERIFY(modal);
        QTest::qWait(10);
        type(QStringLiteral("100")); // R$ 1,00 of a larger sale
        press(Qt::Key_F1);
        QTRY_COMPARE(modal->ledger().payments().size(), 1);
        QVERIFY(!modal->finishButton()->isEnabled());
        press(Qt::Key_Return);
        QVERIFY(!modal->submitted());
        QCOMPARE(client->nav()->top(), static_cast<QWidget *>(modal));

        // Tab goes in reading order: the amount, the methods, the payment's bin, the summary's
        // button, then the screen's buttons (those that can take the focus now).
        QList<QWidget *> reading{modal->amountField()};
        for (QPushButton *b : modal->methodButtons())
            reading << b;
        reading << modal->removeButtons().first() << modal->generalDiscountButton() << modal->cancelButton()
                << modal->finishButton();
        reading.removeIf([](QWidget *w) { return !w->isVisible() || !w->isEnabled(); });
        QCOMPARE(QApplication::focusWidget(), reading.first());
        for (int i = 1; i < reading.size(); ++i) {
            press(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), reading.at(i));
        }
        modal->amountField()->setFocus();
        press(Qt::Key_Escape);
        auto *question = client->top<AlertDialog>();
        QVERIFY(question);
        QCOMPARE(question->windowTitle(), QStringLiteral("Cancelar pagamento"));
        QTRY_VERIFY(question->isAncestorOf(QApplication::focusWidget()));
        press(Qt::Key_Return); // "CONTINUAR", the first button
        QTRY_COMPARE(client->nav()->top(), static_cast<QWidget *>(modal));
        QCOMPARE(modal->ledger().payments().size(), 1);
    }

    // The pickers' tiles and entries take the focus by Tab and Enter chooses; assistive
    // technology sees them as buttons of their names, with a press.
    void pickersByKeyboard()
    {
        SalesPage *page = openSaleScreen();
        QVERIFY(page);
        QTRY_VERIFY(page->isAncestorOf(QApplication::focusWidget()));
        // The lists may be laid out again meanwhile: the target is looked up at each step.
        // Widgets added to a shown list are shown at the next turn of the event loop, and only
        // a shown widget takes the focus.
        auto tabTo = [](const std::function<QWidget *()> &target) {
            if (!QTest::qWaitFor([&] { QWidget *w = target(); return w && w->isVisible(); }, 5000))
                return false;
            for (int i = 0; i < 20 && QApplication::focusWidget() != target(); ++i)
                press(Qt::Key_Tab);
            return QApplication::focusWidget() == target();
        };

        press(Qt::Key_F4);
        ModalProfessional *professionals = nullptr;
        QTRY_VERIFY((professionals = client->top<ModalProfessional>()) && professionals->tiles().size() >= 2);
        QTRY_VERIFY(professionals->isAncestorOf(QApplication::focusWidget()));
        QVERIFY(tabTo([professionals] { return professionals->tiles().value(1); }));
        const QString professional = QApplication::focusWidget()->accessibleName();
        QVERIFY(!professional.isEmpty());
        render(client->root.window(), "professional_tile_focus");
        press(Qt::Key_Return);
        QTRY_COMPARE(client->nav()->top(), static_cast<QWidget *>(page));
        QCOMPARE(page->professionalName.value_or(QString()), professional);

        QTRY_VERIFY(page->isAncestorOf(QApplication::focusWidget()));
        press(Qt::Key_F3);
        ModalSalesType *customers = nullptr;
        QTRY_VERIFY((customers = client->top<ModalSalesType>()));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(customers->searchField()));
        // Three letters: one search, so no later answer rebuilds the list while the keys move
        // through it.
        type(QStringLiteral("Mar"));
        QTRY_VERIFY_WITH_TIMEOUT(!customers->entries().isEmpty(), 5000);
        QVERIFY(tabTo([customers] { return customers->entries().value(0); }));
        QWidget *entry = QApplication::focusWidget();
        render(client->root.window(), "customer_entry_focus");
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(entry);
        QCOMPARE(node->role(), QAccessible::Button);
        QVERIFY(node->text(QAccessible::Name).startsWith(QStringLiteral("Mariana")));
        QVERIFY(node->state().focused);
        QVERIFY(doAction(node, QAccessibleActionInterface::pressAction()));
        QTRY_COMPARE(client->nav()->top(), static_cast<QWidget *>(page));
        QCOMPARE(page->customerName.value_or(QString()), entry->accessibleName());
    }

    // The arrows, "+", "−", F6 and Delete act on the cart's selected row.
    void keysActOnTheSelectedRow()
    {
        SalesPage *page = openSaleScreen();
        QVERIFY(page);
        auto *table = qobject_cast<CartTable *>(page->cartTable());
        const Money price = *Money::fromDecimalText(*product.price);
        page->cart()->addRow(*product.name, Quantity::units(1), price, *product.id, *product.type,
                             Quantity::fromDouble(*product.available), false);
        page->cart()->addRow(QStringLiteral("Outro"), Quantity::units(1), price, *product.id + 1000, *product.type,
                             Quantity::units(5), false);
        QCOMPARE(table->selectedCartRow(), 1); // the row added last
        QTRY_VERIFY(page->isAncestorOf(QApplication::focusWidget()));
        QVERIFY(QApplication::focusWidget() == table);
        press(Qt::Key_Up);
        QCOMPARE(table->selectedCartRow(), 0);
        press(Qt::Key_Up); // stays on the first row
        QCOMPARE(table->selectedCartRow(), 0);
        // Away from the table the arrows still move the cart's row.
        page->paymentButton()->setFocus();
        press(Qt::Key_Down);
        QCOMPARE(table->selectedCartRow(), 1);
        press(Qt::Key_Up);
        press(Qt::Key_Plus);
        press(Qt::Key_Plus, Qt::KeypadModifier);
        QCOMPARE(page->cart()->row(0).quantity, Quantity::units(3));
        press(Qt::Key_Minus);
        QCOMPARE(page->cart()->row(0).quantity, Quantity::units(2));
        QCOMPARE(page->cart()->row(1).quantity, Quantity::units(1));

        press(Qt::Key_F6);
        QTRY_VERIFY(client->top<DiscountDialog>());
        client->nav()->pop();
        QTRY_COMPARE(client->nav()->top(), static_cast<QWidget *>(page));

        QTRY_VERIFY(page->isAncestorOf(QApplication::focusWidget()));
        press(Qt::Key_Delete);
        auto *question = client->top<AlertDialog>();
        QVERIFY(question);
        QCOMPARE(question->windowTitle(), QStringLiteral("Remover Item"));
        QTRY_VERIFY(question->isAncestorOf(QApplication::focusWidget()));
        press(Qt::Key_Return); // "OK"
        QTRY_COMPARE(page->cart()->count(), 1);
        QCOMPARE(page->cart()->row(0).name, QStringLiteral("Outro"));
        QCOMPARE(table->selectedCartRow(), 0);
    }

    // A key taken by the screen is no character of a code, and a key that comes while a code is
    // being typed runs no shortcut: "+" amid a scan does not change the quantity, and the
    // scanner's Enter on a settled payment screen does not finalize the sale.
    void scansAndKeysKeptApart()
    {
        SalesPage *page = openSaleScreen();
        QVERIFY(page);
        BarcodeListener *listener = page->findChild<CodeArea *>()->listener();
        qint64 now = 1000;
        listener->setClock([&now] { return now; });
        page->cart()->addRow(*product.name, Quantity::units(1), *Money::fromDecimalText(*product.price), *product.id,
                             *product.type, Quantity::fromDouble(*product.available), false);
        QTRY_VERIFY(page->isAncestorOf(QApplication::focusWidget()));

        // A key taken alone: not part of any code.
        press(Qt::Key_7);
        now += 500; // long after: the "+" is a key of its own
        press(Qt::Key_Plus);
        QCOMPARE(page->cart()->row(0).quantity, Quantity::units(2));
        QCOMPARE(listener->buffer(), QString());
        // Amid a scan, the "+" is the scanner's, and the cart is left alone.
        press(Qt::Key_7);
        now += 10;
        press(Qt::Key_Plus);
        QCOMPARE(page->cart()->row(0).quantity, Quantity::units(2));
        QCOMPARE(listener->buffer(), QStringLiteral("7") + QChar(0xBB));

        now += 500;
        press(Qt::Key_F9);
        SalesModal *modal = waitForPayment();
        QVERIFY(modal);
        QTest::qWait(10);
        type(centsText(page->cart()->totals().total()));
        press(Qt::Key_F1);
        QTRY_VERIFY(modal->finishButton()->isEnabled());
        QVERIFY(modal->amountField()->isReadOnly()); // nothing more to type: the listener hears the keys
        now += 500;
        for (Qt::Key k : {Qt::Key_7, Qt::Key_8, Qt::Key_9}) {
            press(k);
            now += 10;
        }
        press(Qt::Key_Return);
        QVERIFY(!modal->submitted());
        QCOMPARE(client->nav()->top(), static_cast<QWidget *>(modal));
        // The operator's own Enter, long after the code, finalizes.
        now += 500;
        press(Qt::Key_Return);
        QVERIFY(modal->submitted());
    }
};

QTEST_MAIN(KeyboardEndToEndTest)
#include "test_keyboard_e2e.moc"
