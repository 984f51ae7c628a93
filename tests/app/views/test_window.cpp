// The window the client opens, where it comes back at the next start, and the screens in the
// smallest window they are laid out for.
//
// Screens of given sizes come from the offscreen platform's configuration file, read once when
// a process starts: the first-window cases run the client in processes of this executable
// (`--child`), one per start, as the program would run on that machine.
#include "shell_rig.h"

#include "support/json_fixture.h"

#include "models/company.h"
#include "models/sale_cart.h"
#include "shell/window_geometry.h"
#include "views/home/home_page.h"
#include "views/login/login_page.h"
#include "views/login/set_company.h"
#include "views/sales/modal_products.h"
#include "views/sales/open_cash_modal.h"
#include "views/sales/sales_modal.h"
#include "views/sales/sales_page.h"
#include "widgets/verdanta_submit_button.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace brisqa;
using namespace brisqa::test;

namespace {

QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QRect rectFrom(const QString &text)
{
    const QStringList p = text.split(QLatin1Char(','));
    return p.size() == 4 ? QRect(p[0].toInt(), p[1].toInt(), p[2].toInt(), p[3].toInt()) : QRect();
}

// With BRISQA_SHOTS set, saves a picture of the window in that folder.
void shoot(QWidget *window, const QString &name)
{
    const QString dir = qEnvironmentVariable("BRISQA_SHOTS");
    if (!dir.isEmpty())
        window->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// One start of the client as the program makes it (its settings under the program's names),
// on the screens the platform was given: prints "<geometry> <frame> <maximised> <Entrar>",
// the last in window coordinates. Then, as asked, moves the window to `--place x,y,w,h` and
// ends: `--end close` closes the window, `--end crash` leaves without closing anything once
// the move has had time to be written.
int childRun(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Brisqa"));
    QCoreApplication::setApplicationName(QStringLiteral("BrisqaPDV"));
    SessionStore store;
    const Settings settings = Settings::defaults();
    ApiService api(store, settings);
    NetworkService network(false);
    AppContext context{settings, store, api, network};
    BrisqaPDV root(context);
    root.start();
    QWidget *window = root.window();
    if (!QTest::qWaitForWindowExposed(window))
        return 2;
    QTest::qWait(50); // the page laid out in the final size
    auto *page = qobject_cast<LoginPage *>(root.navigator()->top());
    if (!page)
        return 3;
    const QWidget *submit = page->submitButton();
    std::printf("%s %s %d %s\n", qPrintable(rectText(window->geometry())), qPrintable(rectText(window->frameGeometry())),
                int(window->isMaximized()), qPrintable(rectText(QRect(submit->mapTo(window, QPoint()), submit->size()))));
    std::fflush(stdout);
    shoot(window, QStringLiteral("first-window-%1x%2").arg(window->screen()->size().width()).arg(window->screen()->size().height()));
    const QStringList args = QCoreApplication::arguments();
    const int place = int(args.indexOf(QStringLiteral("--place")));
    if (place > 0)
        window->setGeometry(rectFrom(args.value(place + 1)));
    const QString end = args.value(int(args.indexOf(QStringLiteral("--end"))) + 1);
    if (end == QLatin1String("close")) {
        window->close();
    } else if (end == QLatin1String("crash")) {
        QTest::qWait(WindowGeometry::saveDelayMs + 300);
        std::_Exit(0);
    }
    return 0;
}

struct Start {
    QRect geometry;
    QRect frame;
    bool maximized = false;
    QRect submit;
};

// Starts the client in a process of its own on `screens`, with the user's settings in
// `configHome`; empty when it did not start.
std::optional<Start> startOn(const QList<QRect> &screens, const QString &configHome, const QStringList &args = {})
{
    QTemporaryDir dir;
    QJsonArray list;
    for (int i = 0; i < screens.size(); ++i)
        list.append(QJsonObject{{"name", QStringLiteral("screen%1").arg(i)}, {"x", screens[i].x()}, {"y", screens[i].y()},
                                {"width", screens[i].width()}, {"height", screens[i].height()}});
    QFile config(dir.filePath(QStringLiteral("screens.json")));
    if (!config.open(QIODevice::WriteOnly))
        return std::nullopt;
    config.write(QJsonDocument(QJsonObject{{"screens", list}}).toJson());
    config.close();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config.fileName());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--child")} + args);
    if (!child.waitForFinished(30000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return std::nullopt;
    const QStringList parts = QString::fromLatin1(child.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    if (parts.size() != 4)
        return std::nullopt;
    return Start{rectFrom(parts[0]), rectFrom(parts[1]), parts[2] == QLatin1String("1"), rectFrom(parts[3])};
}

// Whether all of `w` is in view inside its window, cut by none of the widgets around it.
bool fullyShown(const QWidget *w)
{
    QRect shown = w->rect();
    for (const QWidget *p = w; !p->isWindow(); p = p->parentWidget()) {
        shown.translate(p->pos());
        shown &= p->parentWidget()->rect();
    }
    return shown.size() == w->size();
}

// Whether all of `w` can be brought into view inside its window: scrolled to by the scroll
// areas around it (in the directions they let a person scroll), and then cut by nothing.
bool reachable(QWidget *w)
{
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(p);
        if (!area || !area->widget())
            continue;
        const QRect r(w->mapTo(area->widget(), QPoint()), w->size());
        const QSize view = area->viewport()->size();
        auto scroll = [](QScrollBar *bar, Qt::ScrollBarPolicy policy, int from, int to, int length) {
            if (policy == Qt::ScrollBarAlwaysOff)
                return;
            if (to >= bar->value() + length)
                bar->setValue(to - length + 1);
            if (from < bar->value())
                bar->setValue(from);
        };
        scroll(area->horizontalScrollBar(), area->horizontalScrollBarPolicy(), r.left(), r.right(), view.width());
        scroll(area->verticalScrollBar(), area->verticalScrollBarPolicy(), r.top(), r.bottom(), view.height());
    }
    return fullyShown(w);
}

// `n` products named "Produto i", R$ 5,00 each, 8 in stock.
QByteArray products(int n)
{
    QJsonArray items;
    for (int i = 0; i < n; ++i)
        items.append(QJsonObject{{"id", 100 + i}, {"name", QStringLiteral("Produto %1").arg(i)}, {"price", "5.0"},
                                 {"available", 8}, {"type", "Product"}});
    return QJsonDocument(QJsonObject{{"content", items}}).toJson();
}

// A signed-in operator of a company with seven payment methods and a catalogue of twelve
// products; the cashier is open unless told otherwise.
struct CounterRig : ShellRig {
    explicit CounterRig(bool cashierOpen = true)
    {
        server.setHandler("/private/v1/items/list", [](const RecordedRequest &) { return ScriptedAnswer::json(200, products(12)); });
        server.setHandler("/private/v1/cashiers/check_cashier", [cashierOpen](const RecordedRequest &) {
            return cashierOpen ? ScriptedAnswer::json(200, jsonText("{'content': {'id': 5, 'start_amount': '100.0'}}"))
                               : ScriptedAnswer::json(404, "{}");
        });
        server.setHandler("/private/v1/company_payment_methods/list", [](const RecordedRequest &) {
            return ScriptedAnswer::json(
                200, jsonText("{'content': [{'id': 11, 'name': 'Dinheiro'}, {'id': 12, 'name': 'Cartão de Crédito'},"
                              " {'id': 13, 'name': 'Pix'}, {'id': 14, 'name': 'Cartão de Débito'}, {'id': 15, 'name': 'Boleto'},"
                              " {'id': 16, 'name': 'Vale'}, {'id': 17, 'name': 'Cheque'}]}"));
        });
        QJsonArray companies;
        for (int i = 1; i <= 7; ++i)
            companies.append(QJsonObject{{"id", i}, {"name", QStringLiteral("Unidade %1").arg(i)}, {"primary_color", "#00374B"},
                                         {"state", "RJ"}});
        store.setCompanies(companies);
        store.setCompanyIdAndSelect(1);
        store.setOperatorId(9);
        store.setOperatorName(QStringLiteral("Ana Operadora"));
    }

    // The home page on the sale screen, once its catalogue and cashier check are in.
    SalesPage *openSale()
    {
        start();
        nav()->replaceAll(new HomePage(*context, HomeScreen::Sale));
        SalesPage *page = SalesPage::current();
        if (!page || !QTest::qWaitFor([page] { return page->cardProducts().size() == 12 && page->cashierCheckId(); }))
            return nullptr;
        return page;
    }
};

} // namespace

class WindowTest : public QObject
{
    Q_OBJECT

private slots:
    // The first window shows the whole login page: 1280 x 800 centred where the screen has
    // room for it, maximised where it has not.
    void firstWindow_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<bool>("maximized");
        QTest::newRow("1920 x 1080") << QRect(0, 0, 1920, 1080) << false;
        QTest::newRow("1366 x 768") << QRect(0, 0, 1366, 768) << true;
        QTest::newRow("1024 x 600") << QRect(0, 0, 1024, 600) << true;
    }
    void firstWindow()
    {
        QFETCH(QRect, screen);
        QFETCH(bool, maximized);
        QTemporaryDir home;
        const std::optional<Start> start = startOn({screen}, home.path());
        QVERIFY(start);
        QCOMPARE(start->maximized, maximized);
        if (!maximized)
            QCOMPARE(start->geometry, QRect(320, 140, 1280, 800));
        QVERIFY2(screen.contains(start->frame), qPrintable(rectText(start->frame)));
        QVERIFY2(QRect(QPoint(), start->geometry.size()).contains(start->submit), qPrintable(rectText(start->submit)));
    }

    // The window comes back where it was, whether it was closed or the program ended without
    // closing it, as long as it still lies on a connected screen.
    void keptAcrossStarts()
    {
        QTemporaryDir home;
        const QList<QRect> two = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
        const QList<QRect> first = {two.first()};
        const QRect onSecond(2000, 100, 1100, 760);
        const QRect onFirst(200, 150, 1300, 820);
        const QRect firstRun(320, 140, 1280, 800);

        std::optional<Start> s = startOn(two, home.path(), {"--place", rectText(onSecond), "--end", "close"});
        QVERIFY(s);
        QCOMPARE(s->geometry, firstRun);
        s = startOn(two, home.path());
        QVERIFY(s);
        QCOMPARE(s->geometry, onSecond);
        // The second screen is gone: the window opens where a first run would.
        s = startOn(first, home.path(), {"--place", rectText(onFirst), "--end", "crash"});
        QVERIFY(s);
        QCOMPARE(s->geometry, firstRun);
        s = startOn(first, home.path());
        QVERIFY(s);
        QCOMPARE(s->geometry, onFirst);
        QVERIFY(!s->maximized);
        // A smaller screen cannot hold it.
        s = startOn({QRect(0, 0, 1024, 600)}, home.path());
        QVERIFY(s);
        QVERIFY(s->maximized);
    }

    // In the smallest window, every button of each screen is inside the window or can be
    // scrolled to inside it, and so is what each screen exists to show. The screens are laid
    // out for that window: none needs the navigator's fallback of scrolling a whole dialog.
    void screensInTheSmallestWindow_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QStringList>("shown"); // widgets besides the buttons, by object name
        const QSize least = WindowGeometry::workingMinimum;
        QTest::newRow("company") << "company" << least << QStringList();
        QTest::newRow("company after sign-out") << "company" << QSize(800, 800) << QStringList();
        QTest::newRow("sale") << "sale" << least << QStringList{"TOTAL A PAGAR"};
        QTest::newRow("payment") << "payment" << least << QStringList{"amount", "TOTAL", "PAGO", "A PAGAR", "TROCO"};
        QTest::newRow("product search") << "products" << least << QStringList{"search"};
        QTest::newRow("open cashier") << "openCashier" << least << QStringList{"label"};
    }
    void screensInTheSmallestWindow()
    {
        QFETCH(QString, screen);
        QFETCH(QSize, window);
        QFETCH(QStringList, shown);
        CounterRig rig(screen != QLatin1String("openCashier"));
        rig.root->window()->resize(window);
        if (screen == QLatin1String("company")) {
            rig.start();
            CompanySelectionDialog::open(*rig.context, Company::listFromJson(rig.store.companies()));
        } else {
            SalesPage *page = rig.openSale();
            QVERIFY(page);
            if (screen == QLatin1String("sale")) {
                for (int i = 0; i < 10; ++i)
                    SalesPage::addRow(QStringLiteral("Produto %1").arg(i), Quantity::units(1), Money::fromCents(500), 100 + i, QStringLiteral("Product"), Quantity::units(8), false);
            } else if (screen == QLatin1String("payment")) {
                page->cart()->addRow(QStringLiteral("Corte"), Quantity::units(1), Money::fromCents(10000), 8, QStringLiteral("Service"), Quantity::units(10), false);
                page->openPayment();
                auto *modal = rig.top<SalesModal>();
                QVERIFY(modal);
                QVERIFY(QTest::qWaitFor([modal] { return modal->methodButtons().size() == 7; }));
                const QList<QPair<const char *, const char *>> payments = {
                    {"Pix", "1000"}, {"Cartão de Débito", "1000"}, {"Boleto", "1000"}, {"Vale", "1000"}, {"Dinheiro", "10000"}};
                for (const auto &[method, digits] : payments) {
                    modal->amountField()->selectAll();
                    QTest::keyClicks(modal->amountField(), QString::fromLatin1(digits));
                    modal->methodButton(QString::fromUtf8(method))->click();
                }
                QCOMPARE(modal->paymentLines().size(), 5);
                QVERIFY(modal->finishButton()->isEnabled()); // paid, with change
            } else if (screen == QLatin1String("products")) {
                auto *search = ModalProducts::open(*rig.context);
                QTest::keyClicks(search->searchField(), QStringLiteral("Produto"));
                QVERIFY(QTest::qWaitFor([search] { return search->list()->lines().size() == 12; }, 5000));
            } else {
                QTRY_VERIFY(rig.top<OpenCashModal>());
            }
        }
        QTest::qWait(50); // what was added laid out
        QWidget *root = rig.root->window();
        QCOMPARE(root->size(), window);
        QWidget *route = rig.nav()->top();
        shoot(root, QStringLiteral("window-%1-%2x%3").arg(screen).arg(window.width()).arg(window.height()));
        QVERIFY(!route->findChild<QScrollArea *>(QStringLiteral("routeScroll")));

        if (screen == QLatin1String("sale")) {
            // The cart is in view under the cards, shows rows, and scrolls to the last one.
            QTableWidget *table = SalesPage::current()->cartTable();
            QCOMPARE(table->rowCount(), 10);
            QVERIFY(fullyShown(table->viewport()));
            QVERIFY2(table->viewport()->height() >= 6 * table->rowHeight(0), qPrintable(QString::number(table->viewport()->height())));
            table->scrollToItem(table->item(9, 0));
            QVERIFY(table->viewport()->rect().contains(table->visualItemRect(table->item(9, 0))));
        }

        QList<QWidget *> widgets;
        for (QAbstractButton *b : route->findChildren<QAbstractButton *>())
            if (b->isVisibleTo(root))
                widgets << b;
        QVERIFY(!widgets.isEmpty());
        // None squeezed onto its neighbour.
        for (QWidget *a : std::as_const(widgets))
            for (QWidget *b : std::as_const(widgets))
                QVERIFY2(a == b || a->parentWidget() != b->parentWidget() || !a->geometry().intersects(b->geometry()),
                         qPrintable(a->objectName() + QLatin1Char('/') + b->objectName()));
        for (const QString &name : std::as_const(shown)) {
            auto *w = route->findChild<QWidget *>(name);
            QVERIFY2(w && w->isVisibleTo(root), qPrintable(name));
            widgets << w;
        }
        for (QWidget *w : std::as_const(widgets)) {
            auto *b = qobject_cast<QAbstractButton *>(w);
            QVERIFY2(reachable(w), qPrintable(w->objectName() + QLatin1Char(' ') + (b ? b->text() : QString())));
        }
    }
};

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0)
        return childRun(argc, argv);
    QApplication app(argc, argv);
    WindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_window.moc"
