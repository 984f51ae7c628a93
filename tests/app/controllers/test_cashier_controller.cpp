#include "../views/shell_rig.h"

#include "controllers/cashier_controller.h"
#include "views/home/home_page.h"
#include "views/sales/open_cash_modal.h"
#include "widgets/money_field.h"

#include <QApplication>
#include <QLineEdit>

using namespace brisqa;
using namespace brisqa::test;

// Each cashier request over a plain page: the success card then a new home page on the
// request's screen, or the error dialog and nothing else.
class CashierControllerTest : public QObject
{
    Q_OBJECT

private slots:
    void outcomes_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("homeScreen"); // -1: the page stays
        QTest::newRow("open") << "create" << 201 << "Caixa aberto com sucesso!" << 0;
        QTest::newRow("open refused") << "create" << 422 << "Erro|Não foi possivel abrir o caixa! Tente novamente!|Fechar" << -1;
        QTest::newRow("close") << "close" << 200 << "Caixa fechado com sucesso!" << 1;
        QTest::newRow("close refused") << "close" << 500 << "Erro|Não foi possivel fechar o caixa! Tente novamente!|Fechar" << -1;
        QTest::newRow("start amount") << "start" << 200 << "Valor de abertura alterado com sucesso!" << 0;
        QTest::newRow("start amount refused")
            << "start" << 404 << "Erro|Não foi possivel alterar o valor de abertura! Tente novamente!|Fechar" << -1;
    }
    void outcomes()
    {
        QFETCH(QString, operation);
        QFETCH(int, status);
        QFETCH(QString, shown);
        QFETCH(int, homeScreen);
        ShellRig rig;
        rig.start();
        auto *page = new QLabel(QStringLiteral("posição"));
        rig.nav()->replaceAll(page);
        // The home page that may follow loads its sale screen against this server too.
        rig.server.setFallback(ScriptedAnswer::json(status, R"({"messages": "recusado"})"));
        CashierController controller(*rig.context);
        QList<bool> busy;
        connect(&controller, &CashierController::busyChanged, this, [&](bool b) { busy << b; });
        if (operation == QLatin1String("create"))
            controller.create(Money::fromCents(15000));
        else if (operation == QLatin1String("close"))
            controller.closeCashier(Money::fromCents(5000), Money::fromCents(32050));
        else
            controller.newStartAmount(7, Money::fromCents(8000));
        QVERIFY(rig.server.waitForRequests(1));
        const RecordedRequest request = rig.server.requests().first();
        if (operation == QLatin1String("close")) {
            QCOMPARE(request.method, QByteArray("DELETE"));
            QCOMPARE(request.query, QByteArray("end_amount=320.5&deposit=50.0"));
        } else if (operation == QLatin1String("start")) {
            QCOMPARE(request.target, QByteArray("/private/v1/cashiers/7"));
        }
        if (homeScreen < 0) {
            QTRY_COMPARE(rig.topMessage(), shown);
            QTest::qWait(2200);
            QCOMPARE(rig.nav()->routes().first(), page);
        } else {
            QTRY_VERIFY(rig.top<SuccessCard>());
            QCOMPARE(rig.top<SuccessCard>()->accessibleName(), shown);
            QCOMPARE(rig.nav()->routes().first(), page); // not before the 2 seconds
            // The home page's sale screen checks the cashier at once and may offer to open one
            // above it: the home page is the bottom route, and the card is gone.
            QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<HomePage *>(rig.nav()->routes().first()), 5000);
            QVERIFY(!rig.top<SuccessCard>());
            QCOMPARE(qobject_cast<HomePage *>(rig.nav()->routes().first())->selectedIndex(), homeScreen);
        }
        QCOMPARE(busy, QList<bool>({true, false}));
    }

    // The opening outlives its dialog on a controller the navigator owns. When the navigator
    // goes while the request is out, the answer that comes afterwards finds the controller gone
    // and shows nothing.
    void openingOutlivedByTheNavigator()
    {
        ShellRig rig;
        rig.start();
        rig.nav()->replaceAll(new QLabel(QStringLiteral("vendas")));
        ScriptedAnswer held = ScriptedAnswer::json(201, R"({"content": {"id": 8}})");
        held.delayMs = 600;
        rig.server.setHandler("/private/v1/cashiers", [held](const RecordedRequest &) { return held; });
        OpenCashModal *modal = OpenCashModal::open(*rig.context);
        QTest::keyClicks(modal->amountField()->lineEdit(), QStringLiteral("5000"));
        modal->confirm();
        QVERIFY(rig.server.waitForRequests(1));
        QPointer<CashierController> controller = rig.nav()->findChild<CashierController *>();
        QVERIFY(controller);

        rig.root.reset(); // the window, its navigator and every route
        QVERIFY(!controller);
        QTest::qWait(held.delayMs + 800); // the answer arrives and is read
        for (QWidget *w : QApplication::allWidgets())
            QVERIFY2(!qobject_cast<SuccessCard *>(w) && !qobject_cast<MessageDialog *>(w), w->metaObject()->className());
    }
};

QTEST_MAIN(CashierControllerTest)
#include "test_cashier_controller.moc"
