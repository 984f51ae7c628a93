#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QDialog;
class QLabel;
class QStackedWidget;
class QTimer;
class QWidget;

namespace brisqa {

// The main window's routes: one or more full pages and, above them, dialogs.
//
// Pages live in the window's stack; a dialog is shown inside the window, centred over a dark
// barrier that covers everything below it. A dialog opens with QDialog::open() and never runs
// a nested event loop; when it finishes (accept, reject, Escape or a tap on the barrier, each
// where the dialog's flag allows) it leaves the stack and is deleted later. Covered routes
// cannot take the keyboard focus. The transient message bar sits above every route.
//
// A dialog is never larger than the window: one that cannot be laid out in it has its content
// moved into a scroll area (once, when that first happens), so that all of it, its buttons
// included, can still be reached.
class Navigator : public QObject
{
    Q_OBJECT
public:
    enum class Outside { Closes, Stays };

    // `window` is the top-level widget the routes live in; the navigator becomes its child.
    explicit Navigator(QWidget *window);
    ~Navigator() override;

    // The navigator of the window a widget belongs to (nullptr when none).
    static Navigator *of(const QWidget *w);

    QWidget *window() const { return m_window; }

    // Every open route closes; `page` becomes the only one.
    void replaceAll(QWidget *page);
    // A dialog over the current route. `outside` says whether a tap on the barrier closes it;
    // Escape closes it exactly when a tap outside would.
    void push(QDialog *dialog, Outside outside = Outside::Closes);
    // A full page over the current routes.
    void pushPage(QWidget *page);
    // Closes whatever is on top (the first route is never closed).
    void pop();
    // Closes every route down to the first one.
    void popUntilFirst();
    // pop() unless only the first route is left; true when something closed.
    bool maybePop();

    // Bottom first.
    QList<QWidget *> routes() const;
    QWidget *top() const;
    int depth() const { return int(m_routes.size()); }

    // The transient message bar at the bottom of the window.
    void showMessageBar(const QString &text, int msec = 4000);
    QString messageBarText() const; // empty when no bar is shown

signals:
    void routeOpened(QWidget *route);
    void routeClosed(QWidget *route);
    // A transient message went up.
    void messageShown(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Route {
        QPointer<QWidget> widget;
        QPointer<QWidget> barrier; // dialogs only
        bool isDialog = false;
        Outside outside = Outside::Closes;
        QPointer<QWidget> focusBelow; // dialogs only: where the keyboard was when it opened
    };

    void closeRoute(int index);
    void dialogFinished(QDialog *dialog);
    void layoutOverlays();
    void raiseMessageBar();
    bool insideTop(const QWidget *w) const;

    QWidget *m_window;
    QStackedWidget *m_pages;
    QList<Route> m_routes;
    QLabel *m_bar = nullptr;
    QTimer *m_barTimer = nullptr;
};

} // namespace brisqa
