/*
 * Paints the held image straight from its own pixels at whatever size the widget has when it is
 * drawn, so no scaled copy is kept.
 */
#include "widgets/image_view.h"

#include <QPainter>

namespace brisqa {

ImageView::ImageView(QImage image, QWidget *parent) : QWidget(parent), m_image(std::move(image)) {}

QSize ImageView::sizeHint() const
{
    return m_image.size();
}

void ImageView::paintEvent(QPaintEvent *)
{
    if (m_image.isNull() || height() <= 0)
        return;
    // A 200 x 100 image in a widget 50 high gets w = 100.
    const int w = qRound(qreal(m_image.width()) * height() / m_image.height());
    const QRect target((width() - w) / 2, 0, w, height());
    QPainter p(this);
    if (target.size() != m_image.size())
        p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, m_image);
}

} // namespace brisqa
