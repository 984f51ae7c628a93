/*
 * Keeps the window's place in two settings values: Qt's own geometry state, which puts the window
 * back, and its plain frame rectangle, which decides whether that state may be used. Events of the
 * window start a one-shot timer, and the timer, a close or the destructor leads to save().
 */
#include "shell/window_geometry.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace brisqa {

namespace {

const QString geometryKey = QStringLiteral("window/geometry");
// The frame of the window in its normal state, as it was saved: what has to fit a screen.
const QString frameKey = QStringLiteral("window/frame");

QRect centredIn(const QRect &area, QSize size)
{
    // Cut down first, so the result never sticks out: 1280x800 in a 1920x1040 area at the origin
    // gives x 320, y 120.
    size = size.boundedTo(area.size());
    return {area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2, size.width(),
            size.height()};
}

} // namespace

WindowGeometry::WindowGeometry(QWidget *window, QObject *parent)
    : QObject(parent), m_window(window), m_saveLater(new QTimer(this))
{
    m_saveLater->setSingleShot(true);
    m_saveLater->setInterval(saveDelayMs);
    connect(m_saveLater, &QTimer::timeout, this, &WindowGeometry::save);
    m_window->installEventFilter(this);
}

WindowGeometry::~WindowGeometry()
{
    // The timer is a child and dies with this object, so a write still pending would be lost.
    if (m_saveLater->isActive())
        save();
}

QRect WindowGeometry::firstGeometry(const QRect &available)
{
    // One short side is enough: 1366x728 is wide enough but too low, so the result is empty.
    if (available.width() < firstSize.width() || available.height() < firstSize.height())
        return {};
    return centredIn(available, firstSize);
}

bool WindowGeometry::fitsAScreen(const QRect &frame)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    // The frame must lie whole within one screen; a frame spread over two does not count.
    return frame.isValid()
        && std::any_of(screens.begin(), screens.end(), [&](QScreen *s) { return s->availableGeometry().contains(frame); });
}

void WindowGeometry::restore()
{
    QSettings settings;
    const QRect frame = settings.value(frameKey).toRect();
    // Checked first, because restoreGeometry() already moves the window. With nothing saved the
    // frame is invalid and the check fails.
    if (fitsAScreen(frame) && m_window->restoreGeometry(settings.value(geometryKey).toByteArray()))
        return;
    placeFirstTime();
}

void WindowGeometry::placeFirstTime()
{
    const QScreen *screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(), firstSize);
    const QRect first = firstGeometry(available);
    if (!first.isEmpty()) {
        m_window->setGeometry(first);
        return;
    }
    // Where the window goes when it leaves the maximised state.
    m_window->setGeometry(centredIn(available, firstSize));
    m_window->setWindowState(m_window->windowState() | Qt::WindowMaximized);
}

void WindowGeometry::save()
{
    m_saveLater->stop();
    const QRect inner = m_window->geometry();
    const QRect outer = m_window->frameGeometry();
    // normalGeometry() leaves out the frame, so its present margins are added: inner left 108 and
    // outer left 100 give 8.
    const QMargins frameMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                                outer.bottom() - inner.bottom());
    QSettings settings;
    settings.setValue(geometryKey, m_window->saveGeometry());
    settings.setValue(frameKey, m_window->normalGeometry().marginsAdded(frameMargins));
}

bool WindowGeometry::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Close:
            save();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            // Each event restarts the delay, so a drag is written once, after it ends. Placement
            // before the first show is ignored.
            if (m_window->isVisible())
                m_saveLater->start();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace brisqa
