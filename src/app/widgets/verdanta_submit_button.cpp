#include "app/widgets/verdanta_submit_button.h"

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
    setStyleSheet(QStringLiteral(
        "QPushButton { background: %1; color: %3; border: none; border-bottom: 2px solid rgba(0,0,0,70);"
        " border-radius: 4px; font-weight: 600; }"
        "QPushButton:disabled { background: %2; color: %3; }"
        "QPushButton:focus { border: 2px solid #FFB300; }")
                      .arg(primaryColor.name(), disabledColor.name(), textColor.name()));
    m_spin = new QTimer(this);
    m_spin->setInterval(50);
    connect(m_spin, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 30) % 360;
        update();
    });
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
    setText(busy ? QString() : m_text);
    setAccessibleName(m_text);
    if (busy)
        m_spin->start();
    else
        m_spin->stop();
    update();
}

void VerdantaSubmitButton::paintEvent(QPaintEvent *e)
{
    QPushButton::paintEvent(e);
    if (!m_busy)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int side = qMin(height() - 10, 22);
    const QRectF r(width() / 2.0 - side / 2.0, height() / 2.0 - side / 2.0, side, side);
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(r, -m_angle * 16, 270 * 16);
}

} // namespace brisqa
