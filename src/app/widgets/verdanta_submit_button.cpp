/*
 * Paints a push button by hand and runs a stored action on each click. Whether an action is stored
 * decides the enabled state, which in turn picks the fill colour. The busy state is separate: it
 * swaps the text for an arc that a timer turns.
 */
#include "widgets/verdanta_submit_button.h"

#include <QPainter>
#include <QTimer>

namespace brisqa {

VerdantaSubmitButton::VerdantaSubmitButton(std::function<void()> action, const QString &text, const QColor &primaryColor,
                                           const QColor &disabledColor, const QColor &textColor, QWidget *parent)
    : QPushButton(text, parent), m_text(text)
{
    setMaximumWidth(600);
    setFixedHeight(35);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // Drawn here rather than by a style sheet of its own: a widget style sheet costs a style
    // of its own and a re-polish, which shows in the start-up time of the login page.
    m_primary = primaryColor;
    m_disabled = disabledColor;
    m_textColor = textColor;
    m_spin = new QTimer(this);
    m_spin->setInterval(50);
    connect(m_spin, &QTimer::timeout, this, [this] {
        // 30 degrees every 50 ms makes a full turn in 12 ticks, 600 ms; the modulo takes 330 back
        // to 0.
        m_angle = (m_angle + 30) % 360;
        update();
    });
    // The action is looked up at click time, so setAction can replace it without a new connection.
    connect(this, &QPushButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
    setAction(std::move(action));
}

void VerdantaSubmitButton::setAction(std::function<void()> action)
{
    m_action = std::move(action);
    setEnabled(bool(m_action));
}

void VerdantaSubmitButton::setBusy(bool busy)
{
    m_busy = busy;
    // The caption survives in m_text while text() is empty, and the accessible name keeps the
    // button named meanwhile.
    setText(busy ? QString() : m_text);
    setAccessibleName(m_text);
    if (busy)
        m_spin->start();
    else
        m_spin->stop();
    update();
}

void VerdantaSubmitButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(Qt::NoPen);
    // The shade under the button, then its face.
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawRoundedRect(box, 4, 4);
    p.setBrush(isEnabled() ? m_primary : m_disabled);
    // The face ends 2 pixels higher than the shade, which leaves a dark strip visible along the
    // bottom.
    p.drawRoundedRect(box.adjusted(0, 0, 0, -2), 4, 4);
    if (hasFocus()) {
        p.setPen(QPen(QColor(0xFF, 0xB3, 0x00), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }
    if (!m_busy) {
        p.setPen(m_textColor);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
        return;
    }
    const int side = qMin(height() - 10, 22);
    const QRectF r(width() / 2.0 - side / 2.0, height() / 2.0 - side / 2.0, side, side);
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the negated angle
    // turns clockwise; a span of 270 * 16 leaves a quarter of the circle open.
    p.drawArc(r, -m_angle * 16, 270 * 16);
}

} // namespace brisqa
