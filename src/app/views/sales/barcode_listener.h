#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QKeyEvent;

namespace brisqa {

// Hears the keys released anywhere in the application, whatever has the focus, and puts
// together what a keyboard-wedge scanner types: each key adds the character whose code is the
// key's Windows virtual-key code, a gap of more than 200 ms since the previous key starts over,
// and the main Enter key reports the code read so far. Keys with no printable character of the
// main keyboard (function, arrow, modifier and keypad keys) are ignored. Keys typed into an
// editable text input (a weight, an amount, a search) belong to that input and are not heard,
// however fast they come, and so are keys a screen took as its shortcuts. While it reads a
// code, no shortcut runs (see ShortcutTable). It listens for as long as it exists.
class BarcodeListener : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 maxGapMs = 200;
    // A widget carrying this property (true) takes codes typed into it itself, like the code
    // dialog's field: its keys are not heard, or a code read into it would be taken twice.
    static constexpr const char *takesCodesItself = "takesCodesItself";

    explicit BarcodeListener(QObject *parent = nullptr);
    ~BarcodeListener() override;

    // The time of a key in milliseconds. By default the key event's own time stamp (the
    // moment the key was released, however late the event is handled), or a monotonic clock
    // for events that carry none.
    using Clock = std::function<qint64()>;
    void setClock(Clock clock) { m_clock = std::move(clock); }

    QString buffer() const { return m_buffer; }

    // What a released key adds to the code: the character of its Windows virtual-key code, or
    // nothing for a key that stands for no printable character. Enter is not a character.
    static std::optional<QChar> virtualKeyChar(int key, Qt::KeyboardModifiers modifiers);
    static bool isMainEnter(int key, Qt::KeyboardModifiers modifiers);
    // Whether keys received by this object are its own and never part of a scanned code: an
    // editable text input, or a widget that takes codes itself.
    static bool ownsItsKeys(const QObject *receiver);
    // Whether this key comes while a code is being read: keys were heard, the last of them
    // within the gap.
    bool readingCode(const QKeyEvent *e) const;

signals:
    void codeRead(const QString &code);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void keyReleased(const QKeyEvent *e);
    qint64 timeOf(const QKeyEvent *e) const;

    QString m_buffer;
    std::optional<qint64> m_lastKeyAt;
    Clock m_clock;
    QElapsedTimer m_monotonic;
};

} // namespace brisqa
