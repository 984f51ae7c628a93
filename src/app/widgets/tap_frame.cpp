/*
 * Turns Enter, keypad Enter and Space into the same tapped() signal that a mouse release emits,
 * and offers that tap to assistive technology as a press action. Both depend on setKeyboardTap:
 * until it is called, keys go on to QFrame and the accessibility factory declines the frame.
 */
#include "widgets/tap_frame.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>

namespace brisqa {

namespace {

// A frame tapped from the keyboard, as assistive technology sees it: a button with a press.
class TapFrameAccessible : public QAccessibleWidget
{
public:
    explicit TapFrameAccessible(TapFrame *frame) : QAccessibleWidget(frame, QAccessible::Button) {}

    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &name) override
    {
        if (name == pressAction())
            emit static_cast<TapFrame *>(widget())->tapped();
        else
            QAccessibleWidget::doAction(name);
    }
};

QAccessibleInterface *tapFrameFactory(const QString &, QObject *object)
{
    auto *frame = qobject_cast<TapFrame *>(object);
    // On nullptr Qt goes on to its other factories and ends with the plain widget interface.
    return frame && frame->keyboardTap() ? new TapFrameAccessible(frame) : nullptr;
}

} // namespace

TapFrame::TapFrame(QWidget *parent) : QFrame(parent)
{
    // A static local is initialised once, so the first frame registers the factory for all later
    // ones.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(tapFrameFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
}

void TapFrame::setKeyboardTap(const QString &accessibleName)
{
    m_keyboardTap = true;
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(accessibleName);
}

void TapFrame::keyPressEvent(QKeyEvent *e)
{
    const int key = e->key();
    if (m_keyboardTap && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        emit tapped();
        // Skipping the base class leaves the event accepted, so the key does not travel on to the
        // parent.
        return;
    }
    QFrame::keyPressEvent(e);
}

} // namespace brisqa
