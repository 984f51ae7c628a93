// The counter with the back end gone in the middle of a day: the sale screen loaded once while
// the sandbox was up keeps selling from what it kept, and says that the back end is away.
#include "served_client.h"

#include "app/views/shell_rig.h"

#include "models/sale_cart.h"
#include "views/home/footer.h"
#include "views/home/home_page.h"
#include "views/sales/modal_customers.h"
#include "views/sales/modal_professional.h"
#include "views/sales/sales_modal.h"
#include "views/sales/sales_page.h"
#include "widgets/warning_dialog.h"
#include "services/kept_lists.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace brisqa;
using namespace brisqa::test;

namespace {

// A product of the signed-in company with a barcode, not weighed and in stock: its barcode and name.
std::pair<qint64, QString> scannableProduct(sandbox::testing::Served &served)
{
    sandbox::testing::Session s = served.operatorSession();
    const sandbox::testing::Answer all = s.get("/private/v1/products/list");
    for (const auto &p : all.body["content"]) {
        if (p["barcode"].is_string() && !p["capture_weight_on_scale"].get<bool>() && p["available"].is_number()
            && p["available"].get<double>() >= 1)
            return {std::stoll(p["barcode"].get<std::string>()), QString::fromStdString(p["name"].get<std::string>())};
    }
    return {0, {}};
}

} // namespace

class OfflineEndToEndTest : public QObject
{
    Q_OBJECT

private slots:
    void counterKeepsSellingFromWhatItKept()
    {
        QTemporaryDir keptDir;
        KeptLists kept(keptDir.path());
        ServedClient client;
        client.api.setKeptLists(&kept);
        const QString signedIn = client.signIn();
        QVERIFY2(signedIn == QStringLiteral("success"), qPrintable(signedIn));
        const qint64 companyId = client.store.companyId().value_or(0);
        sandbox::testing::Session session = client.served.operatorSession();
        QVERIFY(sandbox::testing::openCashier(session) > 0);
        const auto [barcode, productName] = scannableProduct(client.served);
        QVERIFY(barcode > 0);

        // Online: the sale screen loads its catalogue (and the products with their barcodes),
        // the payment screen its methods, once.
        Navigator *nav = client.nav();
        nav->replaceAll(new HomePage(client.context, HomeScreen::Sale));
        QTRY_VERIFY_WITH_TIMEOUT(SalesPage::current() && !SalesPage::current()->cardProducts().isEmpty(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(kept.read(companyId, KeptLists::List::Products).has_value(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(SalesPage::current()->cashierCheckId().value_or(-1) > 0, 10000);
        const int cards = SalesPage::current()->cardProducts().size();
        QVERIFY(!SalesPage::current()->catalogueKeptAt());
        auto *footer = qobject_cast<HomePage *>(nav->top())->footer();
        QCOMPARE(footer->findChild<QLabel *>(QStringLiteral("online"))->text(), QStringLiteral("Online"));
        const qint64 operatorId = client.store.operatorId().value_or(0);
        auto *online = SalesModal::open(client.context, {}, SalesPage::current()->cart(), operatorId, operatorId,
                                        *SalesPage::current()->cashierCheckId(), std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(online->methodButton(QStringLiteral("Dinheiro")), 10000);
        nav->pop();
        // A customer search made online: the customers it met are kept.
        const auto customers = outcomeOf(client.api.getCustomers(QString()));
        QVERIFY2(customers.ok() && !customers.value->isEmpty(), qPrintable(customers.describe()));
        const QString customerName = customers.value->first().shortName.value_or(QString());
        QVERIFY(customerName.size() > 3);

        client.served.stop();

        // A new sale screen opens with the kept catalogue and says its stock is the last known.
        nav->replaceAll(new HomePage(client.context, HomeScreen::Sale));
        QTRY_VERIFY_WITH_TIMEOUT(SalesPage::current() && SalesPage::current()->catalogueKeptAt(), 10000);
        SalesPage *page = SalesPage::current();
        QCOMPARE(page->cardProducts().size(), cards);
        QVERIFY(page->keptStockMessage().startsWith(QStringLiteral("Sem conexão com o servidor")));
        // The operating system still reports a network; the footer says the back end is away.
        footer = qobject_cast<HomePage *>(nav->top())->footer();
        QTRY_COMPARE_WITH_TIMEOUT(footer->findChild<QLabel *>(QStringLiteral("online"))->text(), QStringLiteral("Ofline"), 2000);

        // A scan of a kept barcode adds its row from the kept catalogue.
        page->fetchProductBarCode(barcode);
        QTRY_COMPARE_WITH_TIMEOUT(page->cart()->count(), 1, 10000);
        QCOMPARE(page->cart()->row(0).name, productName);
        nav->showMessageBar(page->keptStockMessage());
        render(client.root.window(), "offline_sale_screen");
        // A code the kept catalogue does not hold is not called invalid: nobody could say.
        page->fetchProductBarCode(barcode + 1);
        QTRY_VERIFY_WITH_TIMEOUT(client.top<WarningDialog>(), 10000);
        QCOMPARE(client.top<WarningDialog>()->text(),
                 QStringLiteral("Sem conexão com o servidor: o código não pôde ser consultado. Tente novamente."));
        nav->pop();
        QCOMPARE(page->cart()->count(), 1);

        // The pickers show the lists last loaded: the professionals of the sign-in, the
        // customers a search met.
        auto *professionals = ModalProfessional::open(client.context, {});
        QTRY_VERIFY_WITH_TIMEOUT(!professionals->tiles().isEmpty(), 10000);
        nav->pop();
        auto *customerPicker = ModalSalesType::open(client.context, {});
        QTest::keyClicks(customerPicker->findChild<QLineEdit *>(QStringLiteral("search")), customerName.left(4).toUpper());
        QTRY_VERIFY_WITH_TIMEOUT(!customerPicker->entries().isEmpty(), 10000);
        QCOMPARE(customerPicker->entries().first()->findChild<QLabel *>(QStringLiteral("name"))->text(), customerName);
        nav->pop();

        // Paying: the cashier last known open stands, and the payment screen offers the kept
        // methods, cash among them.
        page->requestPayment();
        QTRY_VERIFY_WITH_TIMEOUT(client.top<SalesModal>(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(client.top<SalesModal>()->methodButton(QStringLiteral("Dinheiro")), 10000);
        render(client.top<SalesModal>(), "offline_payment");
    }
};

QTEST_MAIN(OfflineEndToEndTest)
#include "test_offline_e2e.moc"
