#pragma once

#include <QFrame>
#include <QMouseEvent>

class QKeyEvent;

namespace brisqa {

// A frame that reports a tap: a left-button press released inside it. Buttons placed on it
// take their own clicks, so a tap on them does not reach the frame.
//
// One that is also tapped from the keyboard (setKeyboardTap) takes the focus by Tab and
// reports a tap on Enter or Space; assistive technology sees it as a button of that name,
// with a press action.
class TapFrame : public QFrame
{
    Q_OBJECT
public:
    explicit TapFrame(QWidget *parent = nullptr);

    void setKeyboardTap(const QString &accessibleName);
    bool keyboardTap() const { return m_keyboardTap; }

signals:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            emit tapped();
        QFrame::mouseReleaseEvent(e);
    }
    void keyPressEvent(QKeyEvent *e) override;

private:
    bool m_keyboardTap = false;
};

} // namespace brisqa
