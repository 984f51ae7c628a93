#include "views/sales/barcode_listener.h"

#include "widgets/shortcuts.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace brisqa {

BarcodeListener::BarcodeListener(QObject *parent) : QObject(parent)
{
    m_monotonic.start();
    QCoreApplication::instance()->installEventFilter(this);
    // While a code is being typed, no key of a screen runs and its Enter presses nothing.
    ShortcutTable::addScanGate(this, [this](const QKeyEvent *e) { return readingCode(e); });
}

BarcodeListener::~BarcodeListener()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

std::optional<QChar> BarcodeListener::virtualKeyChar(int key, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & Qt::KeypadModifier)
        return std::nullopt;
    // A Control chord (Ctrl+R, Ctrl+C…) is the operator's, never a scanner's character; Control
    // with Alt is AltGr on Windows, which a scanner on a Brazilian layout may use.
    if ((modifiers & Qt::ControlModifier) && !(modifiers & Qt::AltModifier))
        return std::nullopt;
    // Digits and letters: Qt's key codes are the virtual-key codes.
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return QChar(key);
    // The other keys of the main block, by the virtual-key code of the key that carries the
    // symbol on the US layout (shifted symbols share their key's code).
    switch (key) {
    case Qt::Key_Space: return QChar(0x20);
    case Qt::Key_Exclam: return QChar(u'1');
    case Qt::Key_At: return QChar(u'2');
    case Qt::Key_NumberSign: return QChar(u'3');
    case Qt::Key_Dollar: return QChar(u'4');
    case Qt::Key_Percent: return QChar(u'5');
    case Qt::Key_AsciiCircum: return QChar(u'6');
    case Qt::Key_Ampersand: return QChar(u'7');
    case Qt::Key_Asterisk: return QChar(u'8');
    case Qt::Key_ParenLeft: return QChar(u'9');
    case Qt::Key_ParenRight: return QChar(u'0');
    case Qt::Key_Semicolon: case Qt::Key_Colon: return QChar(0xBA);
    case Qt::Key_Equal: case Qt::Key_Plus: return QChar(0xBB);
    case Qt::Key_Comma: case Qt::Key_Less: return QChar(0xBC);
    case Qt::Key_Minus: case Qt::Key_Underscore: return QChar(0xBD);
    case Qt::Key_Period: case Qt::Key_Greater: return QChar(0xBE);
    case Qt::Key_Slash: case Qt::Key_Question: return QChar(0xBF);
    case Qt::Key_QuoteLeft: case Qt::Key_AsciiTilde: return QChar(0xC0);
    case Qt::Key_BracketLeft: case Qt::Key_BraceLeft: return QChar(0xDB);
    case Qt::Key_Backslash: case Qt::Key_Bar: return QChar(0xDC);
    case Qt::Key_BracketRight: case Qt::Key_BraceRight: return QChar(0xDD);
    case Qt::Key_Apostrophe: case Qt::Key_QuoteDbl: return QChar(0xDE);
    default: return std::nullopt;
    }
}

bool BarcodeListener::isMainEnter(int key, Qt::KeyboardModifiers modifiers)
{
    return key == Qt::Key_Return && !(modifiers & Qt::KeypadModifier);
}

bool BarcodeListener::ownsItsKeys(const QObject *receiver)
{
    return receiver->property(takesCodesItself).toBool() || isEditableTextInput(receiver);
}

bool BarcodeListener::readingCode(const QKeyEvent *e) const
{
    return !m_buffer.isEmpty() && m_lastKeyAt && timeOf(e) - *m_lastKeyAt <= maxGapMs;
}

bool BarcodeListener::eventFilter(QObject *watched, QEvent *event)
{
    // A key reaches the application's filters once for its window and once for the widget
    // (and again for each parent it propagates to): count only the widget's first delivery.
    if (event->type() != QEvent::KeyRelease || !watched->isWidgetType() || !event->spontaneous())
        return false;
    // Typing into a field also breaks off any code being read, so that keys before and after
    // it are not joined into one.
    // A key taken as a shortcut of the screen is not a character of a code either.
    if (ownsItsKeys(watched) || ShortcutTable::pressTaken(static_cast<const QKeyEvent *>(event))) {
        m_buffer.clear();
        return false;
    }
    keyReleased(static_cast<const QKeyEvent *>(event));
    return false;
}

qint64 BarcodeListener::timeOf(const QKeyEvent *e) const
{
    if (m_clock)
        return m_clock();
    if (e->timestamp() != 0)
        return qint64(e->timestamp());
    return m_monotonic.elapsed();
}

void BarcodeListener::keyReleased(const QKeyEvent *e)
{
    if (e->isAutoRepeat())
        return;
    const int key = e->key();
    const Qt::KeyboardModifiers modifiers = e->modifiers();
    const bool enter = isMainEnter(key, modifiers);
    const std::optional<QChar> c = enter ? std::nullopt : virtualKeyChar(key, modifiers);
    if (!enter && !c)
        return;
    const qint64 now = timeOf(e);
    if (m_lastKeyAt && now - *m_lastKeyAt > maxGapMs)
        m_buffer.clear();
    m_lastKeyAt = now;
    if (c) {
        m_buffer.append(*c);
        return;
    }
    const QString code = m_buffer;
    m_buffer.clear();
    emit codeRead(code);
}

} // namespace brisqa
