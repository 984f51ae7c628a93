#pragma once

#include <QFrame>
#include <QMouseEvent>

namespace brisqa {

// A frame that reports a tap: a left-button press released inside it. Buttons placed on it
// take their own clicks, so a tap on them does not reach the frame.
class TapFrame : public QFrame
{
    Q_OBJECT
public:
    using QFrame::QFrame;

signals:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            emit tapped();
        QFrame::mouseReleaseEvent(e);
    }
};

} // namespace brisqa
