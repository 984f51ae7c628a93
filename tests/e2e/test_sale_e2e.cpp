// A whole counter sale from the client to the sandbox: sign in, an open cashier, a cart paid
// by card and cash on the payment screen, and the recorded sale read back from the cashier.
#include "served_client.h"

#include "models/sale_cart.h"
#include "shell/app_context.h"
#include "shell/brisqa_pdv.h"
#include "routes/navigator.h"
#include "views/home/home_page.h"
#include "views/sales/credit.h"
#include "views/sales/sales_modal.h"
#include "views/sales/sales_page.h"
#include "widgets/message_dialog.h"
#include "services/api_service.h"
#include "services/network_service.h"
#include "services/session_store.h"
#include "support/scratch_settings.h"
#include "support/task_outcome.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTest>

using namespace brisqa;
using namespace brisqa::test;

// One sale goes through two routes to the same back end: direct ApiService calls prepare the
// cashier, choose the items and read the sale back, while key presses and clicks on SalesModal and
// CreditDialog pay for it. The cart of the SalesPage joins the two, since the payment screen is
// opened on it and its totals are the values expected of the stored sale. Each step needs the one
// before it, so widgets that arrive late are waited for and results are checked before they are
// used.
class SaleEndToEndTest : public QObject {
    Q_OBJECT

private slots:
    void saleIsRecordedInTheCashier()
    {
        ServedClient client;
        SessionStore &store = client.store;
        ApiService &api = client.api;
        AppContext &context = client.context;
        Navigator *nav = client.nav();
        const QString signedIn = client.signIn();
        QVERIFY2(signedIn == QStringLiteral("success"), qPrintable(signedIn));
        // Dereferenced later, when the payment screen opens.
        QVERIFY(store.operatorId());
        auto check = outcomeOf(api.checkCashier());
        QVERIFY2(check.ok() && !check.value->isEmpty(), qPrintable(check.describe()));
        // An id of -1 means that no cashier is open. One is then opened with R$ 100,00 and the
        // check repeated, because the id used below is read from the check.
        if (check.value->first().id == -1) {
            QVERIFY(outcomeOf(api.postNewCashier(Money::fromCents(10000))).ok());
            check = outcomeOf(api.checkCashier());
        }
        const qint64 cashierId = check.value->first().id.value_or(-1);
        QVERIFY(cashierId > 0);

        const auto items = outcomeOf(api.getItens());
        QVERIFY2(items.ok(), qPrintable(items.describe()));
        std::optional<Item> service, product;
        for (const Item &i : *items.value) {
            // The first match of each type wins. The product needs a stock of 2 because the cart
            // takes two units; a missing stock counts as 0 and a missing scale flag as not
            // weighed.
            if (!service && i.type == QLatin1String("Service"))
                service = i;
            if (!product && i.type == QLatin1String("Product") && i.available.value_or(0) >= 2 && !i.captureWeightOnScale.value_or(false))
                product = i;
        }
        QVERIFY(service && product);

        auto *page = new SalesPage(context);
        nav->replaceAll(page);
        SaleCart *cart = page->cart();
        cart->addRow(*service->name, Quantity::units(1), *Money::fromDecimalText(*service->price), *service->id, *service->type, Quantity::units(10), false);
        // Row 0 is the service, so it must be added before this call.
        cart->setDiscount(0, Money::fromCents(500), QStringLiteral("cliente da casa"));
        cart->addRow(*product->name, Quantity::units(2), *Money::fromDecimalText(*product->price), *product->id, *product->type, Quantity::fromDouble(*product->available), false);
        const Money total = cart->totals().total();

        auto *modal = SalesModal::open(context, {}, cart, *store.operatorId(), *store.operatorId(), cashierId, std::nullopt);
        // The method buttons appear some time after the modal opens, and the clicks below need
        // them.
        QVERIFY(QTest::qWaitFor([modal] { return modal->methodButton(QStringLiteral("Dinheiro")); }));
        // R$ 10,00 by card in two parcels, the rest and R$ 5,00 more in cash.
        modal->amountField()->selectAll();
        // The field takes cents: 1000 is R$ 10,00. Selecting first makes the typing replace the
        // amount already there.
        QTest::keyClicks(modal->amountField(), QStringLiteral("1000"));
        QTest::mouseClick(modal->methodButton(QStringLiteral("Cartão de Crédito")), Qt::LeftButton);
        auto *card = qobject_cast<CreditDialog *>(nav->top());
        QVERIFY(card);
        QVERIFY(QTest::qWaitFor([card] { return !card->flagTiles().isEmpty(); }));
        // One press of this button gives the two parcels checked at the end.
        QTest::mouseClick(card->findChild<QToolButton *>(QStringLiteral("up")), Qt::LeftButton);
        QTest::mouseClick(card->flagTiles().first(), Qt::LeftButton);
        QTest::keyClicks(card->nsuField(), QStringLiteral("778899"));
        QTest::mouseClick(card->findChild<QPushButton *>(QStringLiteral("confirm")), Qt::LeftButton);
        // The card dialog must have closed, or the cash steps would act on a covered screen.
        QCOMPARE(nav->top(), static_cast<QWidget *>(modal));
        modal->amountField()->selectAll();
        // With a total of R$ 85,00 this types 8500 - 1000 + 500 = 8000, so R$ 80,00 in cash for
        // the R$ 75,00 still due, and R$ 5,00 of change.
        QTest::keyClicks(modal->amountField(), QString::number((total - Money::fromCents(1000) + Money::fromCents(500)).cents()));
        QTest::mouseClick(modal->methodButton(QStringLiteral("Dinheiro")), Qt::LeftButton);
        QVERIFY(modal->summaryValue(QStringLiteral("TROCO"))->isVisibleTo(modal));
        QTest::mouseClick(modal->finishButton(), Qt::LeftButton);

        QVERIFY(QTest::qWaitFor([nav] { return qobject_cast<SuccessCard *>(nav->top()) != nullptr; }, 15000));
        // Read only once the success card is up; it picks this sale out of the cashier's list.
        const std::optional<qint64> saleId = store.idXml();
        QVERIFY(saleId);

        const auto sales = outcomeOf(api.getSaleByCashier(cashierId));
        QVERIFY2(sales.ok(), qPrintable(sales.describe()));
        std::optional<Sale> sale;
        for (const Sale &s : *sales.value)
            if (s.id == saleId)
                sale = s;
        QVERIFY(sale);
        // Compared as Money, so that rounding in the double does not matter.
        QCOMPARE(Money::fromDouble(sale->total), total);
        QCOMPARE(Money::fromDouble(sale->subtotal), cart->totals().gross);
        QCOMPARE(sale->discount, 5.0);
        QCOMPARE(sale->salePayments.size(), 2);
        // Payments come back in the order they were made: card first, then cash.
        QCOMPARE(sale->salePayments.at(0).parcels, 2);
        QCOMPARE(sale->salePayments.at(0).amount, 10.0);
        QCOMPARE(sale->salePayments.at(0).nsu, QStringLiteral("778899"));
        // The change stays in the drawer.
        QCOMPARE(Money::fromDouble(sale->salePayments.at(1).amount), total - Money::fromCents(1000));

        // The company issues by itself: a new sale screen follows.
        QVERIFY(QTest::qWaitFor([nav, page = QPointer<SalesPage>(page)] {
            // The QPointer turns null when the sale page is destroyed, where a raw pointer would
            // dangle.
            return !page && nav->depth() == 1 && qobject_cast<HomePage *>(nav->top());
        }, 10000));
    }
};

QTEST_MAIN(SaleEndToEndTest)
#include "test_sale_e2e.moc"
