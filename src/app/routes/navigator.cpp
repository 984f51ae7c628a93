#include "routes/navigator.h"

#include "shell/theme.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace brisqa {

namespace {

const char *navigatorProperty = "brisqa_navigator";

// The first child of a route that takes the focus by Tab (the route itself when none does).
void focusFirstChild(QWidget *route)
{
    QWidget *next = route->nextInFocusChain();
    while (next && next != route
        && !(route->isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus) && next->isVisible()
            && next->isEnabled()))
        next = next->nextInFocusChain();
    (next && next != route ? next : route)->setFocus(Qt::TabFocusReason);
}

// The dark layer between a dialog and the routes it covers; a press on it reports.
class Barrier : public QWidget
{
public:
    explicit Barrier(QWidget *parent, std::function<void()> onPress)
        : QWidget(parent)
        , m_onPress(std::move(onPress))
    {
        setAttribute(Qt::WA_NoSystemBackground);
        setObjectName(QStringLiteral("routeBarrier"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, 138));
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        e->accept();
        if (m_onPress)
            QTimer::singleShot(0, this, m_onPress);
    }

private:
    std::function<void()> m_onPress;
};

// What a widget asks for, and the least it can do with.
QSize wanted(const QWidget *w)
{
    return w->sizeHint().expandedTo(w->minimumSizeHint()).expandedTo(w->minimumSize());
}

QSize least(const QWidget *w)
{
    return w->minimumSizeHint().expandedTo(w->minimumSize());
}

const QString dialogScrollName = QStringLiteral("routeScroll");

// Moves the dialog's content, its layout and the size limits set on it, into a scroll area
// that becomes the dialog's only content; what the layout holds keeps its order and its
// focus chain.
void wrapInScrollArea(QDialog *dialog)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("routeContent"));
    content->setMinimumSize(dialog->minimumSize());
    content->setMaximumSize(dialog->maximumSize());
    dialog->setMinimumSize(0, 0);
    dialog->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    content->setLayout(dialog->layout()); // takes the layout off the dialog, with its widgets
    auto *scroll = new QScrollArea(dialog);
    scroll->setObjectName(dialogScrollName);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    // The dialog's own background shows through.
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}

// The size of a dialog in a window that leaves it `room`. A dialog that cannot be laid out in
// that room (its content would be cut) scrolls its content from then on, and takes no more
// than the room; the scroll bars it needs come on top of its content's size.
QSize fitDialog(QDialog *dialog, const QSize &room)
{
    auto *scroll = dialog->findChild<QScrollArea *>(dialogScrollName, Qt::FindDirectChildrenOnly);
    if (!scroll) {
        const QSize need = least(dialog);
        if ((need.width() <= room.width() && need.height() <= room.height()) || !dialog->layout())
            return wanted(dialog).boundedTo(room).boundedTo(dialog->maximumSize());
        wrapInScrollArea(dialog);
        scroll = dialog->findChild<QScrollArea *>(dialogScrollName, Qt::FindDirectChildrenOnly);
    }
    const QWidget *content = scroll->widget();
    const QSize want = wanted(content).boundedTo(content->maximumSize());
    QSize size = want.boundedTo(room);
    const int bar = scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll);
    if (want.height() > room.height())
        size.setWidth(qMin(room.width(), size.width() + bar));
    if (want.width() > room.width())
        size.setHeight(qMin(room.height(), size.height() + bar));
    return size;
}

} // namespace

Navigator::Navigator(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    qRegisterMetaType<QWidget *>();
    m_window->setProperty(navigatorProperty, QVariant::fromValue<QObject *>(this));
    m_pages = new QStackedWidget(m_window);
    m_pages->setObjectName(QStringLiteral("routePages"));
    auto *layout = m_window->layout();
    if (!layout) {
        layout = new QVBoxLayout(m_window);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(m_pages);
    m_window->installEventFilter(this);
    qApp->installEventFilter(this);
}

Navigator::~Navigator()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

Navigator *Navigator::of(const QWidget *w)
{
    if (!w)
        return nullptr;
    return qobject_cast<Navigator *>(w->window()->property(navigatorProperty).value<QObject *>());
}

void Navigator::replaceAll(QWidget *page)
{
    while (!m_routes.isEmpty())
        closeRoute(int(m_routes.size()) - 1);
    pushPage(page);
}

void Navigator::pushPage(QWidget *page)
{
    // A page covers the dialogs below it: they stay open but hidden until it closes.
    for (const Route &r : std::as_const(m_routes)) {
        if (r.barrier)
            r.barrier->hide();
        if (r.isDialog && r.widget)
            r.widget->hide();
    }
    // Taking the page into the stack clears the focus it chose: remember it first.
    const QPointer<QWidget> chosen = page->focusWidget();
    m_pages->addWidget(page);
    m_pages->setCurrentWidget(page);
    m_routes.append(Route { page, nullptr, false, Outside::Stays, {} });
    page->show();
    // The keyboard goes to the page: to the control it chose, else to the page itself when the
    // focus was left on a route that is gone (or nowhere), so that the page's keys work.
    const QWidget *focused = QApplication::focusWidget();
    if (chosen && page->isAncestorOf(chosen))
        chosen->setFocus();
    else if (QWidget *focus = page->focusWidget())
        focus->setFocus();
    else if (!focused || !focused->isVisible())
        page->setFocus();
    raiseMessageBar();
    emit routeOpened(page);
}

void Navigator::push(QDialog *dialog, Outside outside)
{
    auto *barrier = new Barrier(m_window, [this, d = QPointer<QDialog>(dialog)] {
        for (const Route &r : std::as_const(m_routes))
            if (r.widget == d && r.outside == Outside::Closes && d && top() == d)
                d->reject();
    });
    dialog->setParent(m_window, Qt::Widget);
    theme::setVariant(dialog, "route");
    dialog->setAttribute(Qt::WA_StyledBackground);
    if (dialog->accessibleName().isEmpty())
        dialog->setAccessibleName(dialog->windowTitle());
    m_routes.append(Route { dialog, barrier, true, outside, QApplication::focusWidget() });
    connect(dialog, &QDialog::finished, this, [this, dialog] { dialogFinished(dialog); });
    barrier->show();
    barrier->raise();
    dialog->open();
    dialog->raise();
    layoutOverlays();
    raiseMessageBar();
    // The first focusable child of the dialog takes the focus unless the dialog chose one.
    QTimer::singleShot(0, dialog, [dialog] {
        if (!dialog->isVisible())
            return;
        QWidget *f = QApplication::focusWidget();
        if (f && dialog->isAncestorOf(f))
            return;
        if (dialog->focusProxy()) {
            dialog->setFocus(Qt::OtherFocusReason);
            return;
        }
        focusFirstChild(dialog);
    });
    emit routeOpened(dialog);
}

void Navigator::pop()
{
    if (m_routes.size() > 1)
        closeRoute(int(m_routes.size()) - 1);
}

void Navigator::popUntilFirst()
{
    while (m_routes.size() > 1)
        closeRoute(int(m_routes.size()) - 1);
}

bool Navigator::maybePop()
{
    if (m_routes.size() <= 1)
        return false;
    pop();
    return true;
}

QList<QWidget *> Navigator::routes() const
{
    QList<QWidget *> out;
    for (const Route &r : m_routes)
        out << r.widget.data();
    return out;
}

QWidget *Navigator::top() const
{
    return m_routes.isEmpty() ? nullptr : m_routes.constLast().widget.data();
}

void Navigator::closeRoute(int index)
{
    Route r = m_routes.takeAt(index);
    QWidget *w = r.widget.data();
    // The uncovered route's own choice, read before the dialog is hidden (which moves the focus
    // along the chain and makes that the route's choice): where the keyboard goes back when
    // nothing had the focus as the dialog opened.
    const QPointer<QWidget> choice = top() ? top()->focusWidget() : nullptr;
    if (r.barrier) {
        r.barrier->hide();
        r.barrier->deleteLater();
    }
    if (w) {
        if (r.isDialog) {
            auto *d = static_cast<QDialog *>(w);
            disconnect(d, &QDialog::finished, this, nullptr);
            if (d->isVisible())
                d->reject(); // lets the dialog's own finished handlers run
            d->hide();
        } else {
            m_pages->removeWidget(w);
            w->hide();
        }
        w->deleteLater();
    }
    // A page that closed may uncover dialogs that sat below it.
    for (int i = int(m_routes.size()) - 1; i >= 0; --i) {
        const Route &below = m_routes.at(i);
        if (!below.isDialog) {
            if (below.widget)
                m_pages->setCurrentWidget(below.widget);
            for (int j = i + 1; j < m_routes.size(); ++j) {
                if (m_routes.at(j).barrier)
                    m_routes.at(j).barrier->show();
                if (m_routes.at(j).widget)
                    m_routes.at(j).widget->show();
            }
            break;
        }
    }
    layoutOverlays();
    // The keyboard goes back where it was when the dialog opened: hiding the dialog moved it to
    // the next control of the window's focus chain (a toolbar's button), where the screen's
    // keys do not work.
    if (QWidget *t = top()) {
        const auto usable
            = [t](const QWidget *f) { return f && f->isVisible() && (f == t || t->isAncestorOf(f)); };
        if (usable(r.focusBelow))
            r.focusBelow->setFocus();
        else if (usable(choice))
            choice->setFocus();
        else if (QWidget *f = t->focusWidget())
            f->setFocus();
    }
    emit routeClosed(w);
}

void Navigator::dialogFinished(QDialog *dialog)
{
    for (int i = 0; i < m_routes.size(); ++i) {
        if (m_routes.at(i).widget == dialog) {
            closeRoute(i);
            return;
        }
    }
}

void Navigator::layoutOverlays()
{
    const QRect area = m_window->rect();
    for (const Route &r : std::as_const(m_routes)) {
        if (!r.isDialog || !r.widget)
            continue;
        if (r.barrier) {
            r.barrier->setGeometry(area);
            r.barrier->raise();
        }
        auto *d = static_cast<QDialog *>(r.widget.data());
        const QSize size = fitDialog(d, area.size() - QSize(16, 16));
        d->resize(size);
        d->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
        d->raise();
    }
    if (m_bar && m_bar->isVisible()) {
        m_bar->adjustSize();
        const int w = qMin(area.width() - 32, qMax(m_bar->sizeHint().width(), 344));
        m_bar->setFixedWidth(w);
        m_bar->adjustSize();
        m_bar->move((area.width() - w) / 2, area.height() - m_bar->height() - 16);
    }
}

void Navigator::showMessageBar(const QString &text, int msec)
{
    if (!m_bar) {
        m_bar = new QLabel(m_window);
        m_bar->setObjectName(QStringLiteral("messageBar"));
        theme::setVariant(m_bar, "messageBar");
        m_bar->setWordWrap(true);
        m_bar->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_bar->setAccessibleDescription(QStringLiteral("status"));
        m_barTimer = new QTimer(this);
        m_barTimer->setSingleShot(true);
        connect(m_barTimer, &QTimer::timeout, m_bar, &QWidget::hide);
    }
    m_bar->setText(text);
    m_bar->setAccessibleName(text);
    m_bar->setMinimumWidth(0);
    m_bar->setMaximumWidth(QWIDGETSIZE_MAX);
    m_bar->show();
    layoutOverlays();
    m_bar->raise();
    m_barTimer->start(msec);
    emit messageShown(text);
}

QString Navigator::messageBarText() const
{
    return m_bar && m_bar->isVisible() ? m_bar->text() : QString();
}

void Navigator::raiseMessageBar()
{
    if (m_bar && m_bar->isVisible())
        m_bar->raise();
}

bool Navigator::insideTop(const QWidget *w) const
{
    const QWidget *t = top();
    return t && (t == w || t->isAncestorOf(w));
}

bool Navigator::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        layoutOverlays();
        return false;
    }
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() && event->spontaneous()
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && !m_routes.isEmpty()) {
        // Escape closes the top dialog where a tap outside would, and only there.
        const Route &t = m_routes.constLast();
        if (t.isDialog && t.outside == Outside::Stays && insideTop(static_cast<QWidget *>(watched)))
            return true;
    }
    if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
        // Keep the keyboard inside the top dialog: a covered route never takes the focus.
        auto *w = static_cast<QWidget *>(watched);
        const QWidget *t = top();
        if (t && m_routes.constLast().isDialog && w->window() == m_window && !insideTop(w) && w != m_window) {
            auto *dialog = const_cast<QWidget *>(t);
            // Not once the dialog is gone: the focus left it because it closed.
            QTimer::singleShot(0, dialog, [self = QPointer<Navigator>(this), dialog] {
                if (self && dialog->isVisible() && self->top() == dialog)
                    focusFirstChild(dialog);
            });
        }
    }
    return false;
}

} // namespace brisqa
