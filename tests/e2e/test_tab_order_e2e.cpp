// Tab through every screen of the home page over the sandbox's data: the focus reaches each
// control that takes it, once, and never goes back up its column or left along its line.
#include "served_client.h"

#include "views/home/home_page.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QTest>

using namespace brisqa;
using namespace brisqa::test;

namespace {

// Widgets under `root` that Tab stops at now.
QList<QWidget *> tabStops(QWidget *root)
{
    QList<QWidget *> stops;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (w->isVisibleTo(root->window()) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)
            && !w->focusProxy() && w->window() == root->window())
            stops << w;
    }
    return stops;
}

QRect placeOf(QWidget *w)
{
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

QString describe(QWidget *w)
{
    const QRect r = placeOf(w);
    return QStringLiteral("%1 \"%2\" at %3,%4 %5x%6")
        .arg(QString::fromLatin1(w->metaObject()->className()),
            w->accessibleName().isEmpty() ? w->objectName() : w->accessibleName())
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height());
}

// Going from `from` to `to` goes backwards when `to` lies wholly above `from` in the same column
// (their spans across overlap), or wholly to its left on the same line (their spans down
// overlap by half the smaller one). A move up into another column (the next column of a
// two-column screen) reads on.
bool backwards(const QRect &from, const QRect &to)
{
    const int across = std::min(from.right(), to.right()) - std::max(from.left(), to.left());
    const int down = std::min(from.bottom(), to.bottom()) - std::max(from.top(), to.top());
    if (to.bottom() <= from.top() && across > 0)
        return true;
    return down > std::min(from.height(), to.height()) / 2 && to.right() <= from.left();
}

// The screen's stops once its answers have come: the same for half a second.
QList<QWidget *> settledStops(QWidget *body)
{
    QList<QWidget *> last;
    int same = 0;
    for (int i = 0; i < 100 && same < 5; ++i) {
        QTest::qWait(100);
        const QList<QWidget *> now = tabStops(body);
        same = now == last && !now.isEmpty() ? same + 1 : 0;
        last = now;
    }
    return last;
}

} // namespace

class TabOrderEndToEndTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServedClient> client;

private slots:
    void initTestCase()
    {
        client = std::make_unique<ServedClient>(QSize(1280, 800));
        const QString signedIn = client->signIn();
        QVERIFY2(signedIn == QStringLiteral("success"), qPrintable(signedIn));
        auto check = outcomeOf(client->api.checkCashier());
        QVERIFY2(check.ok() && !check.value->isEmpty(), qPrintable(check.describe()));
        if (check.value->first().id == -1)
            QVERIFY(outcomeOf(client->api.postNewCashier(Money::fromCents(10000))).ok());
    }
    void cleanupTestCase() { client.reset(); }

    void readingOrder_data()
    {
        QTest::addColumn<int>("screen");
        QTest::newRow("sale") << int(HomeScreen::Sale);
        QTest::newRow("sales history") << int(HomeScreen::SalesHistory);
        QTest::newRow("customers") << int(HomeScreen::Customers);
        QTest::newRow("appointments") << int(HomeScreen::Appointments);
        QTest::newRow("entries") << int(HomeScreen::Entries);
        QTest::newRow("cashiers") << int(HomeScreen::Cashiers);
        QTest::newRow("supplies") << int(HomeScreen::Supplies);
        QTest::newRow("products") << int(HomeScreen::Products);
        QTest::newRow("report") << int(HomeScreen::Report);
    }
    void readingOrder()
    {
        QFETCH(int, screen);
        auto *home = new HomePage(client->context, HomeScreen(screen));
        client->nav()->replaceAll(home);
        QWidget *window = client->root.window();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QWidget *body = home->body();
        QVERIFY(body);
        const QList<QWidget *> stops = settledStops(body);
        QVERIFY2(!stops.isEmpty(), "nothing on the screen takes the focus");

        // From the first stop of the focus chain, Tab until the focus leaves the screen or
        // comes back to where it started.
        QWidget *first = nullptr;
        for (QWidget *w = body->nextInFocusChain(); w != body && !first; w = w->nextInFocusChain())
            if (stops.contains(w))
                first = w;
        QVERIFY(first);
        first->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), first);
        QList<QWidget *> visited { first };
        for (int i = 0; i < 3 * stops.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *now = QApplication::focusWidget();
            if (!now || !body->isAncestorOf(now) || now == first)
                break;
            if (now != visited.last())
                visited << now;
        }
        QString path;
        for (QWidget *w : visited)
            path += u'\n' + describe(w);
        for (qsizetype i = 1; i < visited.size(); ++i) {
            QVERIFY2(visited.count(visited.at(i)) == 1,
                qPrintable(QStringLiteral("visited twice: ") + describe(visited.at(i)) + path));
            QVERIFY2(!backwards(placeOf(visited.at(i - 1)), placeOf(visited.at(i))),
                qPrintable(QStringLiteral("Tab goes back from ") + describe(visited.at(i - 1))
                    + QStringLiteral(" to ") + describe(visited.at(i)) + path));
        }
        for (QWidget *w : stops)
            QVERIFY2(
                visited.contains(w), qPrintable(QStringLiteral("Tab never reaches ") + describe(w) + path));
    }
};

QTEST_MAIN(TabOrderEndToEndTest)
#include "test_tab_order_e2e.moc"
