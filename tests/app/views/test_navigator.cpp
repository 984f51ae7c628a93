/*
 * Runs a stack of pages and dialogs inside one real window and checks what it does through
 * synthesized clicks and keys. Each test starts from a freshly shown window whose stack holds one
 * page named "first", and the window is destroyed afterwards. Tests open routes, then read the
 * depth, the top route, visibility, geometry or keyboard focus. Effects that need the event loop,
 * such as deletion, timers and focus moves, are awaited with the QTRY macros, while plain
 * comparisons demand that the effect is already there. The colour checks at the end need only the
 * theme functions.
 */
#include "routes/navigator.h"
#include "shell/theme.h"
#include "widgets/alert_dialog.h"
#include "widgets/message_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QTest>

using namespace brisqa;

class NavigatorTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> window;
    // Replaced by init() before each test function and each data row, so a pointer kept from an
    // earlier test would refer to a navigator on a destroyed window.
    Navigator *nav = nullptr;

    // Returned without a parent, and each caller passes it straight to replaceAll() or pushPage().
    // The object name is how tests recognise the page when it is on top.
    QWidget *page(const QString &name)
    {
        auto *w = new QWidget;
        w->setObjectName(name);
        auto *edit = new QLineEdit(w);
        edit->setObjectName(name + QStringLiteral("Edit"));
        return w;
    }

    // Returns the first visible "routeBarrier" that covers the whole window, or null. The tests
    // call it with a single dialog open, so there is one candidate to find.
    QWidget *barrierOf(QWidget *dialog)
    {
        // The barrier is the window child just below the dialog: find it by geometry.
        const auto barriers = window->findChildren<QWidget *>(QStringLiteral("routeBarrier"));
        for (QWidget *b : barriers)
            if (b->isVisible() && b->geometry() == window->rect())
                return b;
        Q_UNUSED(dialog);
        return nullptr;
    }

private slots:
    void init()
    {
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        nav = new Navigator(window.get());
        // The first route is in place before the window is shown and before a test attaches its
        // signal spies, so depths start at 1.
        nav->replaceAll(page(QStringLiteral("first")));
        window->show();
        // Clicks and focus need a window that is really on screen. A failure here makes Qt Test
        // skip the test body.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    // Qt Test calls this after failed tests too, so routes left open never reach the next test.
    void cleanup() { window.reset(); }

    void stackOperations()
    {
        // Attached after init() placed the first page, so the counts below cover just what this
        // test opens: d1, "second" and d2.
        QSignalSpy opened(nav, &Navigator::routeOpened);
        QSignalSpy closed(nav, &Navigator::routeClosed);
        QVERIFY(!nav->maybePop()); // only the first route: nothing closes
        QCOMPARE(nav->depth(), 1);

        auto *d1 = new QDialog;
        nav->push(d1);
        nav->pushPage(page(QStringLiteral("second")));
        auto *d2 = new QDialog;
        nav->push(d2);
        QCOMPARE(nav->depth(), 4);
        QCOMPARE(opened.count(), 3);
        QVERIFY(!d1->isVisible()); // covered by the second page
        QVERIFY(d2->isVisible());

        nav->pop();
        QCOMPARE(nav->top()->objectName(), QStringLiteral("second"));
        nav->pop();
        QVERIFY(d1->isVisible()); // uncovered again
        QCOMPARE(nav->top(), d1);
        // maybePop() returns true when it closed something. It takes d1 here, which makes three
        // closings with the two pops; the refused call at the start added none.
        QVERIFY(nav->maybePop());
        QCOMPARE(nav->depth(), 1);
        QCOMPARE(closed.count(), 3);

        nav->push(new QDialog);
        nav->push(new QDialog);
        nav->popUntilFirst();
        QCOMPARE(nav->depth(), 1);
        QCOMPARE(nav->top()->objectName(), QStringLiteral("first"));

        nav->push(new QDialog);
        // Unlike popUntilFirst(), this drops the first page as well, so the new page is the only
        // route left.
        nav->replaceAll(page(QStringLiteral("home")));
        QCOMPARE(nav->depth(), 1);
        QCOMPARE(nav->top()->objectName(), QStringLiteral("home"));
        QCOMPARE(Navigator::of(nav->top()), nav);
    }

    void dialogClosingItselfLeavesTheStack()
    {
        auto *d = new QDialog;
        auto *ok = new QPushButton(QStringLiteral("Ok"), d);
        connect(ok, &QPushButton::clicked, d, &QDialog::accept);
        // The QPointer turns null when the dialog is deleted, which makes the deletion observable
        // without touching freed memory.
        QPointer<QDialog> guard(d);
        nav->push(d);
        QTest::mouseClick(ok, Qt::LeftButton);
        // Checked without waiting: the dialog leaves the stack during the click, although its
        // deletion comes later.
        QCOMPARE(nav->depth(), 1);
        QTRY_VERIFY(guard.isNull()); // deleted after closing
    }

    void tapOutsideFollowsTheDialogFlag()
    {
        // A minute is far longer than the test runs, so the card's own timer cannot be what
        // removes it.
        auto *card = SuccessCard::show(nav, QStringLiteral("Caixa aberto com sucesso!"), 60000);
        QTest::mouseClick(barrierOf(card), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::keyClick(card, Qt::Key_Escape);
        // Turns the event loop for a moment, so that a close that was merely postponed would show
        // before the check.
        QTest::qWait(20);
        QCOMPARE(nav->top(), card);

        nav->pop();
        auto *msg = MessageDialog::show(nav, QStringLiteral("Erro"), QStringLiteral("Falhou"), QStringLiteral("Fechar"));
        QCOMPARE(nav->top(), msg);
        QTest::mouseClick(barrierOf(msg), Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_COMPARE(nav->depth(), 1);
    }

    // Escape closes a dialog exactly where a tap outside would; Enter is a question's first button.
    void escapeAndEnterFollowTheDialog_data()
    {
        QTest::addColumn<bool>("closesOutside");
        QTest::newRow("closes when tapped outside") << true;
        QTest::newRow("stays when tapped outside") << false;
    }
    void escapeAndEnterFollowTheDialog()
    {
        QFETCH(bool, closesOutside);
        auto *d = new QDialog(window.get());
        auto *field = new QLineEdit(d);
        (new QVBoxLayout(d))->addWidget(field);
        nav->push(d, closesOutside ? Navigator::Outside::Closes : Navigator::Outside::Stays);
        // Focus moves into the dialog asynchronously. Escape has to be sent once the field really
        // has it.
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClick(field, Qt::Key_Escape);
        // In the "stays" row the depth is already 2, so this passes at once; the wait and the
        // check of the top route below also catch a late close.
        QTRY_COMPARE(nav->depth(), closesOutside ? 1 : 2);
        if (!closesOutside) {
            QTest::mouseClick(barrierOf(d), Qt::LeftButton, {}, QPoint(5, 5));
            QTest::qWait(20);
            QCOMPARE(nav->top(), d);
            nav->pop();
        }

        // A value no button has, so a callback that never ran is told apart from a wrong answer.
        QString choice = QStringLiteral("<open>");
        auto *question = AlertDialog::show(nav, icons::Kind::Help, Qt::blue, QStringLiteral("Remover Item"), QString(),
                                           {QStringLiteral("OK"), QStringLiteral("CANCELAR")},
                                           [&choice](const QString &c) { choice = c; });
        // The key goes to whichever widget has the focus, so the question must hold it first;
        // otherwise Return would reach the page below.
        QTRY_VERIFY(question->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(choice, QStringLiteral("OK"));
        // Tab moves to the second button, and Enter then presses that one.
        question = AlertDialog::show(nav, icons::Kind::Help, Qt::blue, QStringLiteral("Remover Item"), QString(),
                                     {QStringLiteral("OK"), QStringLiteral("CANCELAR")},
                                     [&choice](const QString &c) { choice = c; });
        QTRY_VERIFY(question->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(choice, QStringLiteral("CANCELAR"));
        QTRY_COMPARE(nav->depth(), 1);
    }

    void messageDialogShape()
    {
        bool closed = false;
        auto *msg = MessageDialog::show(nav, QStringLiteral("Login inválido"), QStringLiteral("Email e/ou senha inválido"),
                                        QStringLiteral("Fechar"), [&] { closed = true; });
        QCOMPARE(msg->accessibleName(), QStringLiteral("Login inválido"));
        auto *title = msg->findChild<QLabel *>(QStringLiteral("title"));
        // Alignment is a set of flags, so one bit is tested and the vertical part is left free.
        QVERIFY(title->alignment() & Qt::AlignHCenter);
        QCOMPARE(msg->findChild<QLabel *>(QStringLiteral("text"))->text(), QStringLiteral("Email e/ou senha inválido"));
        auto *button = msg->findChild<QPushButton *>(QStringLiteral("button"));
        QCOMPARE(button->text(), QStringLiteral("Fechar"));
        QCOMPARE(button->property("variant").toString(), QStringLiteral("outlined"));
        // The dialog sits centred inside the window, above the page.
        QVERIFY((msg->geometry().center() - window->rect().center()).manhattanLength() <= 2);
        QTest::keyClick(button, Qt::Key_Return);
        QVERIFY(closed);
        QCOMPARE(nav->depth(), 1);
    }

    void successCardTimedClose()
    {
        bool movedOn = false;
        SuccessCard::show(nav, QStringLiteral("Venda concluída com sucesso!"), 50);
        QCOMPARE(nav->depth(), 2);
        QTRY_COMPARE(nav->depth(), 1);
        // The callback replaces the whole stack, so a card must cope with its route being removed
        // from inside its own closing. Both statements run in one call, so once movedOn is seen
        // the new page is in place.
        SuccessCard::show(nav, QStringLiteral("ok"), 50, [&] { movedOn = true; nav->replaceAll(page(QStringLiteral("next"))); });
        QTRY_VERIFY(movedOn);
        QCOMPARE(nav->top()->objectName(), QStringLiteral("next"));
    }

    void coveredRoutesCannotTakeTheFocus()
    {
        auto *d = new QDialog;
        auto *inside = new QLineEdit(d);
        nav->push(d);
        // The bottom route is the "first" page, and its only line edit is the one page() made.
        auto *below = nav->routes().first()->findChild<QLineEdit *>();
        below->setFocus();
        QTRY_VERIFY(inside->hasFocus());
    }

    // A dialog that closes gives the keyboard back to the control that had it, not to the next
    // one of the window's focus chain (a toolbar's button before the screen's fields), and its
    // pending focus move does not pull the keyboard into it once it is gone.
    void closingDialogGivesTheFocusBack()
    {
        auto *screen = new QWidget;
        auto *layout = new QVBoxLayout(screen);
        // Placed before the field, so returning the focus along the chain would land on this
        // button and fail the last comparison.
        layout->addWidget(new QPushButton(QStringLiteral("Menu"), screen));
        auto *field = new QLineEdit(screen);
        layout->addWidget(field);
        nav->replaceAll(screen);
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());

        auto *d = new QDialog;
        auto *inside = new QLineEdit(d);
        QPointer<QDialog> guard(d);
        nav->push(d);
        QTRY_VERIFY(inside->hasFocus());
        d->accept();
        QTRY_VERIFY(guard.isNull());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(field));
    }

    // A dialog that cannot be laid out in the window stays inside it and scrolls, its button
    // within reach; once the window has room, all of it shows without scrolling.
    void dialogLargerThanTheWindowScrolls()
    {
        auto *d = new QDialog;
        // The width comes from the dialog and the height from its content. Both exceed the 800 by
        // 600 window, so both scroll bars are needed.
        d->setMinimumWidth(900);
        auto *layout = new QVBoxLayout(d);
        auto *tall = new QWidget(d);
        tall->setMinimumHeight(900);
        layout->addWidget(tall);
        auto *ok = new QPushButton(QStringLiteral("Ok"), d);
        connect(ok, &QPushButton::clicked, d, &QDialog::accept);
        layout->addWidget(ok, 0, Qt::AlignRight);
        nav->push(d);
        QVERIFY(window->rect().contains(d->geometry()));
        // The test adds no scroll area itself; finding one around the button shows that pushing
        // the dialog moved its content into it.
        auto *scroll = d->findChild<QScrollArea *>();
        QVERIFY(scroll && scroll->widget()->isAncestorOf(ok));
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0 && scroll->horizontalScrollBar()->maximum() > 0);
        scroll->ensureWidgetVisible(ok, 0, 0);
        // Maps the button's origin into viewport coordinates and requires the full rectangle, not
        // just a corner, to be visible.
        QVERIFY(scroll->viewport()->rect().contains(QRect(ok->mapTo(scroll->viewport(), QPoint()), ok->size())));

        // Leaves room for the 900 by 900 minimum plus the button row and margins.
        window->resize(1000, 1100);
        QVERIFY(window->rect().contains(d->geometry()));
        QVERIFY(d->width() >= 900 && d->height() >= 900);
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() == 0 && scroll->horizontalScrollBar()->maximum() == 0);
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(nav->depth(), 1);
    }

    void messageBarAboveEverything()
    {
        nav->push(new QDialog);
        nav->showMessageBar(QStringLiteral("Cupom emitido"), 80);
        auto *bar = window->findChild<QLabel *>(QStringLiteral("messageBar"));
        QVERIFY(bar->isVisible());
        // The bar is the topmost child of the window and sits at its bottom edge.
        QCOMPARE(window->children().constLast(), bar);
        // In the 600 pixel window the bar's bottom edge must lie below 560.
        QVERIFY(bar->geometry().bottom() > window->height() - 40);
        QCOMPARE(nav->messageBarText(), QStringLiteral("Cupom emitido"));
        QTRY_VERIFY(nav->messageBarText().isEmpty());
    }

    void companyColours_data()
    {
        QTest::addColumn<QString>("primaryColor");
        QTest::addColumn<QRgb>("bar");
        QTest::addColumn<QRgb>("icon");
        // QRgb values are written as alpha, red, green, blue, so FF in front means opaque. The
        // missing, malformed and three-digit rows all expect the same colour as this one, and only
        // white expects a black icon.
        QTest::newRow("brand") << "#00374B" << QRgb(0xFF00374B) << QRgb(0xFFFFFFFF);
        QTest::newRow("white") << "#FFFFFF" << QRgb(0xFFFFFFFF) << QRgb(0xFF000000);
        QTest::newRow("missing") << "" << QRgb(0xFF00374B) << QRgb(0xFFFFFFFF);
        QTest::newRow("malformed") << "#12G456" << QRgb(0xFF00374B) << QRgb(0xFFFFFFFF);
        QTest::newRow("short") << "#FFF" << QRgb(0xFF00374B) << QRgb(0xFFFFFFFF);
    }
    void companyColours()
    {
        QFETCH(QString, primaryColor);
        QFETCH(QRgb, bar);
        QFETCH(QRgb, icon);
        const QColor c = theme::companyColor(primaryColor);
        QCOMPARE(c.rgba(), bar);
        QCOMPARE(theme::iconColorOver(c).rgba(), icon);
    }
};

QTEST_MAIN(NavigatorTest)
#include "test_navigator.moc"
