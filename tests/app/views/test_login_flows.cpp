/*
 * Drives the login, company choice and password recovery screens with simulated key presses and
 * clicks, and checks the page left on top, the stored session values and the exact bodies sent.
 * Each test builds its own ShellRig, which supplies the navigator, the store and a scripted HTTP
 * server. Handlers are set before the action that triggers the request, and the answers arrive
 * through the event loop, so results that depend on them are polled with QTRY macros. Scenarios
 * that differ only in status codes or company counts share one body, fed by the _data slot of the
 * same name.
 */
#include "shell_rig.h"

#include "controllers/login_controller.h"
#include "views/home/home_page.h"
#include "views/login/forget_password_page.h"
#include "views/login/login_page.h"
#include "views/login/set_company.h"
#include "widgets/verdanta_submit_button.h"
#include "widgets/verdanta_text_form_field.h"

#include <QApplication>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>

using namespace brisqa;
using namespace brisqa::test;

class LoginFlowsTest : public QObject
{
    Q_OBJECT

    static void type(LoginPage *page, const QString &user, const QString &password)
    {
        // Real key events run the line edit's own input handling, which setText() would bypass.
        // They insert at the cursor, so the fields must be empty beforehand for the text to match.
        QTest::keyClicks(page->userField()->lineEdit(), user);
        QTest::keyClicks(page->passwordField()->lineEdit(), password);
    }

private slots:
    // The theme is the client's style and palette from the start: no stylesheet is set on the
    // application, whatever route opens, so screens that name no variant are drawn by the style
    // alone; the start-up line still names the first page painted.
    void noApplicationStyleSheet()
    {
        ShellRig rig;
        rig.root->start();
        QVERIFY(QTest::qWaitForWindowExposed(rig.root->window()));
        QTRY_VERIFY(rig.top<LoginPage>());
        // A bare widget is a route without any styling of its own; the checks below therefore run
        // after a second route has opened, not just after start-up.
        rig.nav()->pushPage(new QWidget);
        QVERIFY(qApp->styleSheet().isEmpty());
        QCOMPARE(qApp->palette().color(QPalette::Window), QColor(Qt::white));
        QVERIFY(qobject_cast<QProxyStyle *>(qApp->style()));
    }

    void startsOnTheLoginPage()
    {
        ShellRig rig;
        // Environment and version are set before start(), so both are already in place when the
        // login page is built.
        rig.store.setEnvironment(QStringLiteral("AMBIENTE DE TESTE"));
        QCoreApplication::setApplicationVersion(QStringLiteral("1.4.2+17"));
        rig.start();
        QCOMPARE(rig.root->window()->windowTitle(), QStringLiteral("Brisqa"));
        QCOMPARE(QLocale().name(), QStringLiteral("pt_BR"));
        auto *page = rig.top<LoginPage>();
        QVERIFY(page);
        QCOMPARE(rig.nav()->depth(), 1);
        // Focus is granted only once the window is active, which happens through the event loop,
        // so it has to be polled.
        QTRY_VERIFY(page->userField()->lineEdit()->hasFocus());
        // The build suffix is not displayed: "1.4.2+17" must appear as "1.4.2".
        QTRY_COMPARE(page->findChild<QLabel *>(QStringLiteral("version"))->text(), QStringLiteral("Versão: 1.4.2"));
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("environment"))->text(), QStringLiteral("AMBIENTE DE TESTE"));
        // Qt's own texts of standard controls come in Portuguese.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
    }

    void signInLeadsOn_data()
    {
        QTest::addColumn<int>("companies");
        QTest::addColumn<bool>("dialog");
        // Only a real choice opens the dialog: one company and none at all both go straight to the
        // home page, while three ask the user.
        QTest::newRow("one company") << 1 << false;
        QTest::newRow("no company") << 0 << false;
        QTest::newRow("three companies") << 3 << true;
    }
    void signInLeadsOn()
    {
        QFETCH(int, companies);
        QFETCH(bool, dialog);
        ShellRig rig;
        rig.store.setCompanyId(3); // left by an earlier session
        rig.start();
        rig.server.setHandler("/auth/v1/signin", [&](const RecordedRequest &) { return ScriptedAnswer::json(201, signinAnswer(companies, 3)); });
        rig.server.setHandler("/private/v1/users/list", [](const RecordedRequest &) { return ScriptedAnswer::json(200, professionalsAnswer()); });
        auto *page = rig.top<LoginPage>();
        // The leading blank in the address and the trailing one in the password are deliberate:
        // the body compared below must carry both, so trimming either field would fail the test.
        type(page, QStringLiteral(" ana@x.com"), QStringLiteral("segredo "));
        QTest::mouseClick(page->submitButton(), Qt::LeftButton);
        // A successful sign-in is followed by the request for the professionals list, hence two
        // requests; the sign-in is the first one recorded.
        QVERIFY(rig.server.waitForRequests(2));
        QCOMPARE(rig.server.requests().first().body, QByteArray(R"({"email":" ana@x.com","password":"segredo "})"));
        if (dialog) {
            QTRY_VERIFY(rig.top<CompanySelectionDialog>());
            QCOMPARE(rig.nav()->routes().first(), page); // over the login page
            // The dialog opens with a company already selected, here id 3, the one held from the
            // earlier session.
            QCOMPARE(rig.top<CompanySelectionDialog>()->selectedCompanyId(), std::optional<qint64>(3));
        } else {
            QTRY_VERIFY(rig.top<HomePage>());
            // A depth of 1 shows that the home page replaced the login page instead of being
            // stacked on it.
            QCOMPARE(rig.nav()->depth(), 1);
            QCOMPARE(rig.top<HomePage>()->selectedIndex(), 0);
        }
    }

    void signInFailures_data()
    {
        QTest::addColumn<int>("signinStatus");
        QTest::addColumn<int>("professionalsStatus");
        // Each row must end in the same message. In the first, the body is a valid sign-in answer
        // and only the status differs from 201, so the status alone makes it fail; in the last,
        // sign-in succeeds and the second request fails.
        QTest::newRow("200 instead of 201") << 200 << 200;
        QTest::newRow("wrong credentials") << 401 << 200;
        QTest::newRow("professionals fail") << 201 << 500;
    }
    void signInFailures()
    {
        QFETCH(int, signinStatus);
        QFETCH(int, professionalsStatus);
        ShellRig rig;
        rig.start();
        rig.server.setHandler("/auth/v1/signin", [&](const RecordedRequest &) {
            return ScriptedAnswer::json(signinStatus, signinStatus == 401 ? QByteArray(R"({"messages": ["bad"]})") : signinAnswer(1));
        });
        rig.server.setHandler("/private/v1/users/list",
                              [&](const RecordedRequest &) { return ScriptedAnswer::json(professionalsStatus, professionalsAnswer()); });
        auto *page = rig.top<LoginPage>();
        type(page, QString(), QString()); // empty fields are sent as they are
        // Return in the password field submits just as the button does.
        QTest::keyClick(page->passwordField()->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(rig.topMessage(), QStringLiteral("Login inválido|Email e/ou senha inválido|Fechar"));
        QCOMPARE(rig.nav()->routes().first(), page);
        QTRY_VERIFY(page->submitButton()->isEnabled()); // busy cleared
        QTest::mouseClick(rig.top<MessageDialog>()->findChild<QPushButton *>(QStringLiteral("button")), Qt::LeftButton);
        QCOMPARE(rig.nav()->top(), page);
    }

    void busyOnlyDisablesTheButton()
    {
        ShellRig rig;
        rig.start();
        rig.server.setHandler("/auth/v1/signin", [](const RecordedRequest &) {
            ScriptedAnswer a = ScriptedAnswer::json(401, R"({"messages": []})");
            // The delay keeps the first sign-in unanswered while the checks and the further
            // attempts below run.
            a.delayMs = 400;
            return a;
        });
        auto *page = rig.top<LoginPage>();
        type(page, QStringLiteral("a"), QStringLiteral("b"));
        QTest::mouseClick(page->submitButton(), Qt::LeftButton);
        // Checked without polling: the click itself must set the busy state, before any answer.
        QVERIFY(page->controller()->isBusy());
        QVERIFY(!page->submitButton()->isEnabled());
        QVERIFY(page->submitButton()->isBusy());
        QTest::mouseClick(page->submitButton(), Qt::LeftButton); // ignored
        // Return does not go through the disabled button, so it produces the second request. With
        // the ignored click the total is 2; a click that got through would make it 3.
        QTest::keyClick(page->passwordField()->lineEdit(), Qt::Key_Return); // still signs in
        QVERIFY(rig.server.waitForRequests(2));
        // Gives a surplus third request time to arrive before the count is compared.
        QTest::qWait(100);
        QCOMPARE(rig.server.requests().size(), 2);
    }

    void companyDialogAppliesThePressedCompany_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("service refuses") << 500;
        QTest::newRow("service agrees") << 201;
    }
    void companyDialogAppliesThePressedCompany()
    {
        QFETCH(int, status);
        ShellRig rig;
        rig.start();
        rig.store.setCompanies(QJsonDocument::fromJson(QStringLiteral(R"([{"id": 1, "name": "Um"}, {"id": 2, "name": "Dois"}, {"id": 3, "name": "Três"}])").toUtf8()).array());
        rig.store.setCompanyId(3);
        rig.store.setAuthToken(QStringLiteral("old"));
        // Stays empty until the handler runs, then holds the company id stored at that moment.
        // Comparing it with 2 proves that the choice is saved before the service answers.
        std::optional<qint64> storedAtRequest;
        rig.server.setHandler("/private/v1/users/change_company", [&](const RecordedRequest &) {
            storedAtRequest = rig.store.companyId();
            ScriptedAnswer a = ScriptedAnswer::json(status, status == 201 ? QByteArray(R"({"content": "t-new"})") : QByteArray(R"({"messages": []})"));
            // Holds the answer back so that the checks right after the click see the state before
            // the service has replied.
            a.delayMs = 200;
            return a;
        });
        auto *dialog = CompanySelectionDialog::open(*rig.context, Company::listFromJson(rig.store.companies()));
        QCOMPARE(dialog->selectedCompanyId(), std::optional<qint64>(3));
        // The number in the object name is a zero-based position, not an id: "company1" is the
        // second entry, id 2, "Dois".
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("company1")), Qt::LeftButton);
        QCOMPARE(rig.nav()->depth(), 1); // closed at once
        QCOMPARE(rig.store.companyId(), std::optional<qint64>(2));
        QCOMPARE(rig.store.company()->name, std::optional<QString>(QStringLiteral("Dois")));
        QVERIFY(rig.server.waitForRequests(1));
        QCOMPARE(storedAtRequest, std::optional<qint64>(2));
        QCOMPARE(rig.server.last().body, QByteArray(R"({"company_id":2})"));
        if (status == 201) {
            QTRY_VERIFY(rig.top<HomePage>());
            QCOMPARE(rig.store.authToken(), std::optional<QString>(QStringLiteral("t-new")));
        } else {
            QTRY_COMPARE(rig.topMessage(), QStringLiteral("Erro|Não foi selecionar a unidade! Tente novamente!|Fechar"));
            QVERIFY(qobject_cast<LoginPage *>(rig.nav()->routes().first()));
            // The token changes only when the service agrees; after a refusal the one set at the
            // beginning must still be there.
            QCOMPARE(rig.store.authToken(), std::optional<QString>(QStringLiteral("old")));
        }
    }

    void tapOutsideTheCompanyDialogChangesNothing()
    {
        ShellRig rig;
        rig.start();
        rig.store.setCompanies(QJsonDocument::fromJson(R"([{"id": 1, "name": "Um"}, {"id": 2, "name": "Dois"}])").array());
        rig.store.setCompanyId(1);
        CompanySelectionDialog::open(*rig.context, Company::listFromJson(rig.store.companies()));
        auto *barrier = rig.root->window()->findChild<QWidget *>(QStringLiteral("routeBarrier"));
        // A point near the corner of the barrier, away from the dialog, stands for a tap outside
        // it.
        QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(3, 3));
        QTRY_COMPARE(rig.nav()->depth(), 1);
        QCOMPARE(rig.store.companyId(), std::optional<qint64>(1));
        // A request sent by mistake would arrive late, so the count of zero means something only
        // after a short wait.
        QTest::qWait(50);
        QCOMPARE(rig.server.requests().size(), 0);
    }

    void passwordRecovery_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // Only 201 counts as sent. The handler returns the same body for each status, so the
        // message shown depends on the status alone.
        QTest::newRow("sent") << 201 << "Email enviado|Você receberá no seu email as instruções para gerar uma nova senha|Ok";
        QTest::newRow("200 is a failure") << 200 << "Email inválido|Email não encontrado na nossa base de dados|Fechar";
        QTest::newRow("unknown address") << 404 << "Email inválido|Email não encontrado na nossa base de dados|Fechar";
    }
    void passwordRecovery()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        ShellRig rig;
        rig.start();
        rig.server.setHandler("/auth/v1/authentications/forgot_password",
                              [&](const RecordedRequest &) { return ScriptedAnswer::json(status, R"({"error": "x"})"); });
        QTest::mouseClick(rig.top<LoginPage>()->findChild<QAbstractButton *>(QStringLiteral("forgot")), Qt::LeftButton);
        auto *page = rig.top<ForgetPasswordPage>();
        QVERIFY(page);
        QTest::keyClicks(page->emailField()->lineEdit(), QStringLiteral("ana@x.com"));
        QTest::keyClick(page->emailField()->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(rig.topMessage(), message);
        QCOMPARE(rig.server.last().body, QByteArray(R"({"email":"ana@x.com"})"));
        QTest::mouseClick(rig.top<MessageDialog>()->findChild<QPushButton *>(QStringLiteral("button")), Qt::LeftButton);
        if (status == 201) {
            // Back on a login page, the e-mail filled in.
            QTRY_VERIFY(rig.top<LoginPage>());
            // The address typed on the recovery page must be carried over to the login page's user
            // field.
            QCOMPARE(rig.top<LoginPage>()->userField()->text(), QStringLiteral("ana@x.com"));
        } else {
            // After a failure the same page object is on top again, with its button enabled for
            // another try.
            QCOMPARE(rig.nav()->top(), page);
            QVERIFY(page->sendButton()->isEnabled());
        }
    }
};

// Supplies main() with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT class is defined in this source file rather than in a header.
QTEST_MAIN(LoginFlowsTest)
#include "test_login_flows.moc"
