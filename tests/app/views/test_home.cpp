/*
 * Drives a HomePage inside a ShellRig, which supplies the store, a scripted server, a simulated
 * network and the navigator. Most tests follow one path: fill the store, let openHome start the
 * rig and show the page as the sole route, then click, type or publish a network medium and read
 * back the page, drawer, footer or navigator. The back-end checks script an answer per path and
 * judge by the label shown or the request recorded. Each test builds its own rig, so nothing
 * carries over, and what the page should show from the start must be stored before openHome runs.
 */
#include "shell_rig.h"

#include "views/home/footer.h"
#include "views/home/home_page.h"
#include "views/login/login_page.h"
#include "views/sales/sales_page.h"
#include "views/users/change_password_modal.h"
#include "widgets/shortcuts.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

using namespace brisqa;
using namespace brisqa::test;
using Medium = QNetworkInformation::TransportMedium;

// Whether a request of the catalogue went without an answer.
QCoro::Task<bool> unanswered(ApiService &api)
{
    // Only a TransportError counts as no answer. A ServiceError means the server did reply, if
    // with a refusal, so it falls through to false just as a normal result does.
    try {
        co_await api.getItens();
    } catch (const TransportError &) {
        co_return true;
    } catch (const ServiceError &) {
    }
    co_return false;
}

// Holds only static helpers and test slots, no fields. A test needing other start-up data prepares
// its local rig before calling openHome.
class HomeTest : public QObject
{
    Q_OBJECT

    static void storeCompany(SessionStore &store, const QString &json)
    {
        // setCompanies gets an array, so the single object is wrapped in brackets. The next line
        // parses the same text again for its "id", which keeps the selected company and the stored
        // one in step.
        store.setCompanies(QJsonDocument::fromJson(QByteArray("[") + json.toUtf8() + "]").array());
        store.setCompanyIdAndSelect(QJsonDocument::fromJson(json.toUtf8()).object().value(QStringLiteral("id")).toInteger());
    }

    static HomePage *openHome(ShellRig &rig, HomeScreen screen = HomeScreen::Sale)
    {
        // The rig is started before the page is built on its context. replaceAll leaves the page
        // as the only route, so the depth is 1 afterwards. The returned pointer is borrowed: a
        // later replaceAll, as in footer(), ends the page.
        rig.start();
        auto *home = new HomePage(*rig.context, screen);
        rig.nav()->replaceAll(home);
        return home;
    }

private slots:
    void appBarColours_data()
    {
        QTest::addColumn<QString>("color");
        QTest::addColumn<QRgb>("bar");
        QTest::addColumn<QRgb>("icon");
        // The icon colour contrasts with the bar: white on the dark brand colour, black on white.
        // Text that is not a colour falls back to the brand row's pair, so "azul" gives the same
        // result as "#00374B".
        QTest::newRow("brand") << "#00374B" << QRgb(0xFF00374B) << QRgb(0xFFFFFFFF);
        QTest::newRow("white") << "#FFFFFF" << QRgb(0xFFFFFFFF) << QRgb(0xFF000000);
        QTest::newRow("malformed") << "azul" << QRgb(0xFF00374B) << QRgb(0xFFFFFFFF);
    }
    void appBarColours()
    {
        QFETCH(QString, color);
        QFETCH(QRgb, bar);
        QFETCH(QRgb, icon);
        ShellRig rig;
        // The colour under test takes the place of %1 in the company's JSON. The company is stored
        // and selected before the page is built.
        storeCompany(rig.store, QStringLiteral(R"({"id": 4, "name": "Centro", "primary_color": "%1", "logo_url": ""})").arg(color));
        HomePage *home = openHome(rig);
        QCOMPARE(home->appBar()->palette().color(QPalette::Window).rgba(), bar);
        QCOMPARE(home->appBar()->property("iconColor").value<QColor>().rgba(), icon);
        // The drawer button is drawn in the icon colour.
        const QImage img = home->drawerButton()->icon().pixmap(24, 24).toImage();
        // One fully opaque pixel in the icon colour is enough. Partly transparent pixels are
        // passed over because smoothed edges do not hold the pure colour, and both loops stop at
        // the first match.
        bool found = false;
        for (int y = 0; y < img.height() && !found; ++y)
            for (int x = 0; x < img.width() && !found; ++x)
                found = qAlpha(img.pixel(x, y)) == 255 && (img.pixel(x, y) | 0xFF000000) == icon;
        QVERIFY(found);
        // An empty "logo_url" shows the white asset logo.
        QCOMPARE(home->appBar()->findChild<QLabel *>(QStringLiteral("logo"))->property("asset").toString(),
                 QStringLiteral(":/assets/images/logo_white.png"));
        // The property only names the asset. A pixmap that is not null shows that an image was
        // really loaded.
        QVERIFY(!home->appBar()->findChild<QLabel *>(QStringLiteral("logo"))->pixmap().isNull());
    }

    void drawerOfflineRules()
    {
        ShellRig rig;
        HomePage *home = openHome(rig, HomeScreen::Sale);
        rig.network.publish(Medium::Cellular); // mobile broadband counts as offline
        QVERIFY(!home->isConnectedToWifi());
        home->openDrawer();
        QVERIFY(home->drawerEntry(QStringLiteral("Vendas"))->property("dimmed").toBool());
        QVERIFY(home->drawerEntry(QStringLiteral("Meu Perfil"))->property("dimmed").toBool());
        QVERIFY(!home->drawerEntry(QStringLiteral("Estoque"))->property("dimmed").toBool());
        // Offline, a click on any of these leaves the sale screen, index 0, in place. "Produtos"
        // below does switch, to index 7, so the refusal belongs to the entry and not to the whole
        // drawer.
        for (const char *entry : {"Vendas", "Clientes", "Lançamentos", "Caixas", "Insumos", "Vendas por Profissional"}) {
            home->drawerEntry(QString::fromUtf8(entry))->click();
            QCOMPARE(home->selectedIndex(), 0);
        }
        home->drawerEntry(QStringLiteral("Produtos"))->click();
        QCOMPARE(home->selectedIndex(), 7);
        QVERIFY(!home->isDrawerOpen());
        home->openDrawer();
        // "Nova Venda" also works offline. Starting from index 7 matters here: a refused click
        // would leave 7, not 0.
        home->drawerEntry(QStringLiteral("Nova Venda"))->click();
        QCOMPARE(home->selectedIndex(), 0);
        home->openDrawer();
        home->drawerEntry(QStringLiteral("Alterar Senha"))->click();
        QVERIFY(!home->isDrawerOpen());
        QCOMPARE(rig.nav()->depth(), 1); // no dialog offline

        // Ethernet lifts the limits. The entries refused above now act: "Caixas" goes to index 5
        // and "Alterar Senha" opens its dialog.
        rig.network.publish(Medium::Ethernet);
        home->openDrawer();
        QVERIFY(!home->drawerEntry(QStringLiteral("Vendas"))->property("dimmed").toBool());
        home->drawerEntry(QStringLiteral("Caixas"))->click();
        QCOMPARE(home->selectedIndex(), 5);
        home->openDrawer();
        home->drawerEntry(QStringLiteral("Alterar Senha"))->click();
        QVERIFY(rig.top<ChangePasswordModal>());
    }

    // F10 or Alt opens the drawer; its entries take their first letters, a shared letter moves
    // among its entries, Enter presses the one in focus and Escape closes the drawer.
    void drawerByKeyboard()
    {
        ShellRig rig;
        HomePage *home = openHome(rig, HomeScreen::Sale);
        QWidget *window = rig.root->window();
        // Keyboard focus exists only in an active window, so the focus checks below would fail
        // without this wait.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        // The focused widget is looked up again for each key, because opening the drawer and
        // moving among its entries shift the focus. With nothing focused the key goes to the page.
        auto key = [home](Qt::Key k) {
            QWidget *focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : home, k);
        };
        // The screen in the body lists the home page's keys after its own.
        const QStringList saleRows = ShortcutTable::sheetRowsFor(home->body());
        QCOMPARE(saleRows.mid(saleRows.size() - 2),
                 QStringList({QStringLiteral("F10\tAbrir o menu"), QStringLiteral("Alt\tAbrir o menu")}));
        // Entries sharing a letter are listed in one row, the letter first and both names after
        // it.
        QVERIFY(ShortcutTable::sheetRowsFor(home->drawer()).contains(QStringLiteral("V\tVendas, Vendas por Profissional")));

        // The screen in the body has the keyboard from the start.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(static_cast<SalesPage *>(home->body())->cartTable()));
        key(Qt::Key_F10);
        QVERIFY(home->isDrawerOpen());
        QCOMPARE(QApplication::focusWidget(), home->drawerEntry(QStringLiteral("Nova Venda")));
        key(Qt::Key_E); // the group opens
        QVERIFY(home->drawerEntry(QStringLiteral("Produtos"))->isVisible());
        // "P" reaches a single entry, so the key presses it at once: the screen changes and the
        // drawer closes. A shared letter, as with "V" below, only moves the focus.
        key(Qt::Key_P);
        QCOMPARE(home->selectedIndex(), int(HomeScreen::Products));
        QVERIFY(!home->isDrawerOpen());

        key(Qt::Key_Alt);
        QVERIFY(home->isDrawerOpen());
        key(Qt::Key_R); // "Relatórios" opens its group: "V" now reaches two entries
        key(Qt::Key_V);
        QCOMPARE(QApplication::focusWidget(), home->drawerEntry(QStringLiteral("Vendas")));
        key(Qt::Key_V);
        QCOMPARE(QApplication::focusWidget(), home->drawerEntry(QStringLiteral("Vendas por Profissional")));
        // Up steps from the entry to the heading of its group. Down returns to "Vendas por
        // Profissional", which is the entry Return then presses.
        key(Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), home->drawerEntry(QStringLiteral("Relatórios")));
        key(Qt::Key_Down);
        key(Qt::Key_Return);
        QCOMPARE(home->selectedIndex(), int(HomeScreen::Report));
        QVERIFY(!home->isDrawerOpen());

        key(Qt::Key_F10);
        QVERIFY(home->isDrawerOpen());
        key(Qt::Key_Escape);
        QVERIFY(!home->isDrawerOpen());
    }

    void bodyByScreen()
    {
        ShellRig rig;
        HomePage *home = openHome(rig, HomeScreen::SalesHistory);
        QCOMPARE(home->selectedIndex(), 1);
        QVERIFY(home->body());
        home->onItemTapped(HomeScreen::ChangePassword); // not a screen: the password change in the body
        QVERIFY(qobject_cast<ChangePasswordModal *>(home->body()));
        // The type alone does not show that the modal can be seen when it is placed in the body,
        // so its visibility is checked too.
        QVERIFY(home->body()->isVisible());
    }

    void footer()
    {
        ShellRig rig;
        // The clock: 20:59:59.4 when the page opens, running at the real pace.
        QElapsedTimer elapsed;
        elapsed.start();
        const QDateTime base(QDate(2024, 3, 9), QTime(20, 59, 59, 400));
        // The clock is the base time plus the real time since the start. From 20:59:59.400 it
        // reaches 21:00:00.000 after 600 ms, so the test sees a minute change without a long wait.
        rig.context->now = [&] { return base.addMSecs(elapsed.elapsed()); };
        rig.store.setOperatorName(QStringLiteral("Ana"));
        rig.store.setCompanies(QJsonDocument::fromJson(R"([{"id": 1, "name": "Centro"}])").array());
        rig.store.setCompanyId(1);
        // The footer drops the part from the plus sign on: "2.0.1+3" is shown as "Versão: 2.0.1".
        QCoreApplication::setApplicationVersion(QStringLiteral("2.0.1+3"));
        HomePage *home = openHome(rig);
        CustomFooter *f = home->footer();
        QCOMPARE(f->formattedDate(), QStringLiteral("09/03/2024 20:59"));
        QCOMPARE(f->findChild<QLabel *>(QStringLiteral("user"))->text(), QStringLiteral("Usuário: Ana"));
        QCOMPARE(f->findChild<QLabel *>(QStringLiteral("unit"))->text(), QStringLiteral("Unidade: Centro"));
        QCOMPARE(f->findChild<QLabel *>(QStringLiteral("version"))->text(), QStringLiteral("Versão: 2.0.1"));
        QCOMPARE(f->findChild<QLabel *>(QStringLiteral("online"))->text(), QStringLiteral("Online"));
        // The minute turns 0.6 s after opening; the text follows within a second of it.
        QTRY_COMPARE_WITH_TIMEOUT(f->formattedDate(), QStringLiteral("09/03/2024 21:00"), 1800);
        // 600 ms to the turn of the minute, 1000 ms for the text to follow and 150 ms of slack
        // give 1750 ms. The time runs from before the page was opened, so building it counts as
        // well.
        QVERIFY(elapsed.elapsed() <= 600 + 1000 + 150);

        // WiFi first, so that Bluetooth is a change from an online medium to one that counts as
        // offline.
        rig.network.publish(Medium::WiFi);
        rig.network.publish(Medium::Bluetooth);
        QTRY_COMPARE_WITH_TIMEOUT(f->findChild<QLabel *>(QStringLiteral("online"))->text(), QStringLiteral("Ofline"), 1500);

        // The timer ends with its page.
        QPointer<QTimer> timer = f->findChild<QTimer *>();
        QVERIFY(timer && timer->isActive());
        rig.nav()->replaceAll(new LoginPage(*rig.context));
        QTRY_VERIFY(timer.isNull());
    }

    // Online needs both the network the system reports and a back end that answers.
    void footerOnlineNeedsTheBackEnd()
    {
        ShellRig rig;
        auto footer = std::make_unique<CustomFooter>(*rig.context); // alone: no other request runs
        CustomFooter *f = footer.get();
        auto *label = f->findChild<QLabel *>(QStringLiteral("online"));
        BackendLink &link = rig.api->link();
        // No request has been made yet, so the label rests on the network alone.
        rig.network.publish(Medium::Ethernet);
        QCOMPARE(label->text(), QStringLiteral("Online"));
        // The back end stops answering while the system still reports the network: at once.
        rig.server.setHandler("/private/v1/items/list", [](const RecordedRequest &) { return ScriptedAnswer::dropped(); });
        // waitFor runs the event loop until the request has failed. The link and the label are
        // then compared without a further wait, so both must have changed by that time.
        QVERIFY(QCoro::waitFor(unanswered(*rig.api)));
        QVERIFY(!link.reachable());
        QCOMPARE(label->text(), QStringLiteral("Ofline"));
        QVERIFY(!f->isOnline());
        // Any answer, a refusal included, brings it back.
        rig.server.setHandler("/private/v1/items/list",
                              [](const RecordedRequest &) { return ScriptedAnswer::json(500, R"({"messages": ["falha"]})"); });
        // Status 500 arrives as a ServiceError, for which unanswered() gives false. The server was
        // reached, and that alone turns the label back.
        QVERIFY(!QCoro::waitFor(unanswered(*rig.api)));
        QCOMPARE(label->text(), QStringLiteral("Online"));
        // The system's network gone: offline whatever the back end did.
        rig.network.publish(Medium::Bluetooth);
        QTRY_COMPARE_WITH_TIMEOUT(label->text(), QStringLiteral("Ofline"), 1500);
    }

    void unitUnknown()
    {
        ShellRig rig;
        rig.store.setCompanies(QJsonDocument::fromJson(R"([{"id": 1, "name": "Centro"}])").array());
        // The selected id 8 is not among the stored companies, which hold only id 1. The unit name
        // is then empty.
        rig.store.setCompanyId(8);
        HomePage *home = openHome(rig);
        QCOMPARE(home->footer()->unitName(), QString());
    }

    void signOutResetsTheWindow()
    {
        ShellRig rig;
        rig.store.setAuthToken(QStringLiteral("kept"));
        HomePage *home = openHome(rig);
        // Maximized first, so that signing out has a window state to undo before it sets 800 by
        // 800.
        rig.root->window()->showMaximized();
        home->openDrawer();
        home->drawerEntry(QStringLiteral("Sair"))->click();
        QWidget *w = rig.root->window();
        QVERIFY(!w->isMaximized() && !w->isFullScreen() && !w->isMinimized());
        QCOMPARE(w->size(), QSize(800, 800));
        QVERIFY(w->isVisible());
        QVERIFY(rig.top<LoginPage>());
        QCOMPARE(rig.nav()->depth(), 1);
        // Signing out by this entry leaves the stored token as it was.
        QCOMPARE(rig.store.authToken(), std::optional<QString>(QStringLiteral("kept")));
    }

    void passwordChange_data()
    {
        // A message is written as title, text and button joined by "|", the form topMessage() is
        // compared with. An empty message marks the row in which no request may go out.
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("mismatch sends nothing") << "nova-2" << 201 << "";
        QTest::newRow("changed") << "nova-1" << 201 << "Senha Alterada|Você alterou sua senha com sucesso!|Ok";
        QTest::newRow("refused") << "nova-1" << 400
                                 << "Nova senha inválida|Erro ao trocar de senha. Tente novamente ou consulte os requisitos para uma nova senha.|Fechar";
    }
    void passwordChange()
    {
        QFETCH(QString, confirmation);
        QFETCH(int, status);
        QFETCH(QString, message);
        ShellRig rig;
        HomePage *home = openHome(rig);
        rig.server.setHandler("/private/v1/users/change_password",
                              [&](const RecordedRequest &) { return ScriptedAnswer::json(status, R"({"message": "x"})"); });
        auto *modal = ChangePasswordModal::open(*rig.context);
        // Typing waits for the focus the dialog gives its first field, so that a late focus change
        // cannot fall between the keys.
        QTRY_VERIFY(modal->currentField()->hasFocus());
        QTest::keyClicks(modal->currentField(), QStringLiteral("velha"));
        QTest::keyClicks(modal->newField(), QStringLiteral("nova-1"));
        QTest::keyClicks(modal->confirmField(), confirmation);
        QTest::mouseClick(modal->findChild<QPushButton *>(QStringLiteral("confirmButton")), Qt::LeftButton);
        QCOMPARE(rig.nav()->top(), home); // closed at once
        if (message.isEmpty()) {
            // Nothing signals a request that was not made, so 100 ms are left for a wrong one to
            // arrive before the list is searched.
            QTest::qWait(100);
            // Only the sale screen's own start-up loads went out.
            for (const RecordedRequest &r : rig.server.requests())
                QVERIFY(r.path != "/private/v1/users/change_password");
            QCOMPARE(rig.nav()->top(), home);
        } else {
            QTRY_COMPARE(rig.topMessage(), message);
            // The body carries the old and the new password only; the confirmation is not sent.
            // The message is already on screen, so the request has been recorded by now.
            QCOMPARE(rig.server.last().body, QByteArray(R"({"password":"velha","new_password":"nova-1"})"));
            QCOMPARE(rig.nav()->routes().first(), home);
        }
    }
};

// The moc include below is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(HomeTest)
#include "test_home.moc"
