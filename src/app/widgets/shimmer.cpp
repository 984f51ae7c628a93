/*
 * Paints a rounded grey block with a moving light band, driven by a timer that runs only while the
 * widget is shown.
 */
#include "widgets/shimmer.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTimerEvent>

namespace brisqa {

Shimmer::Shimmer(QWidget *parent, int radius) : QWidget(parent), m_radius(radius)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QStringLiteral("Carregando"));
}

void Shimmer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = width();
    // The band's middle lies at m_phase * 2 * w - w / 2: for a width of 200 it goes from -100 to
    // 300. At both ends the gradient is outside the block, so the jump back to phase 0 is not
    // seen.
    QLinearGradient g(QPointF(-w + m_phase * 2 * w, 0), QPointF(m_phase * 2 * w, 0));
    g.setColorAt(0.0, QColor(0xE0, 0xE0, 0xE0));
    g.setColorAt(0.5, QColor(0xF5, 0xF5, 0xF5));
    g.setColorAt(1.0, QColor(0xE0, 0xE0, 0xE0));
    QPainterPath path;
    path.addRoundedRect(rect(), m_radius, m_radius);
    p.fillPath(path, g);
}

void Shimmer::showEvent(QShowEvent *)
{
    if (!m_timerId)
        m_timerId = startTimer(40);
}

void Shimmer::hideEvent(QHideEvent *)
{
    if (m_timerId)
        killTimer(m_timerId);
    m_timerId = 0;
}

void Shimmer::timerEvent(QTimerEvent *e)
{
    if (e->timerId() != m_timerId)
        return;
    m_phase += 0.03;
    if (m_phase > 1.0)
        m_phase = 0;
    update();
}

} // namespace brisqa
