#include "app/widgets/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace brisqa::icons {

namespace {

void draw(QPainter &p, Kind kind, const QColor &c)
{
    // Drawn on a 24 x 24 grid.
    QPen pen(c, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (kind) {
    case Kind::Eye:
    case Kind::EyeOff: {
        QPainterPath eye;
        eye.moveTo(2, 12);
        eye.quadTo(12, 2, 22, 12);
        eye.quadTo(12, 22, 2, 12);
        p.drawPath(eye);
        p.setBrush(c);
        p.drawEllipse(QPointF(12, 12), 3, 3);
        if (kind == Kind::EyeOff) {
            p.setBrush(Qt::NoBrush);
            p.drawLine(QPointF(4, 3), QPointF(20, 21));
        }
        break;
    }
    case Kind::Calendar:
        p.drawRoundedRect(QRectF(3, 5, 18, 16), 2, 2);
        p.drawLine(QPointF(3, 10), QPointF(21, 10));
        p.drawLine(QPointF(8, 3), QPointF(8, 7));
        p.drawLine(QPointF(16, 3), QPointF(16, 7));
        break;
    case Kind::Clock:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(12, 12), QPointF(12, 7));
        p.drawLine(QPointF(12, 12), QPointF(16, 14));
        break;
    case Kind::Menu:
        for (int y : {6, 12, 18})
            p.drawLine(QPointF(4, y), QPointF(20, y));
        break;
    case Kind::Add:
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case Kind::Cart:
        p.drawPolyline(QPolygonF{QPointF(2, 4), QPointF(5, 4), QPointF(8, 16), QPointF(19, 16), QPointF(21, 7), QPointF(6, 7)});
        p.drawEllipse(QPointF(9, 20), 1.5, 1.5);
        p.drawEllipse(QPointF(18, 20), 1.5, 1.5);
        break;
    case Kind::People:
        p.drawEllipse(QPointF(8, 8), 3, 3);
        p.drawEllipse(QPointF(16, 8), 3, 3);
        p.drawArc(QRectF(2, 13, 12, 10), 0, 180 * 16);
        p.drawArc(QRectF(10, 13, 12, 10), 0, 180 * 16);
        break;
    case Kind::Money:
        p.drawRect(QRectF(2, 6, 20, 12));
        p.drawEllipse(QPointF(12, 12), 3, 3);
        break;
    case Kind::Storage:
        for (int y : {4, 10, 16})
            p.drawRect(QRectF(3, y, 18, 4));
        break;
    case Kind::Person:
        p.drawEllipse(QPointF(12, 8), 4, 4);
        p.drawArc(QRectF(4, 14, 16, 14), 0, 180 * 16);
        break;
    case Kind::Lock:
        p.drawRoundedRect(QRectF(5, 11, 14, 10), 2, 2);
        p.drawArc(QRectF(8, 4, 8, 12), 0, 180 * 16);
        break;
    case Kind::Exit:
        p.drawPolyline(QPolygonF{QPointF(10, 4), QPointF(4, 4), QPointF(4, 20), QPointF(10, 20)});
        p.drawLine(QPointF(9, 12), QPointF(21, 12));
        p.drawPolyline(QPolygonF{QPointF(17, 8), QPointF(21, 12), QPointF(17, 16)});
        break;
    case Kind::Wifi:
    case Kind::WifiOff:
        p.drawArc(QRectF(2, 5, 20, 20), 45 * 16, 90 * 16);
        p.drawArc(QRectF(6, 9, 12, 12), 45 * 16, 90 * 16);
        p.setBrush(c);
        p.drawEllipse(QPointF(12, 18), 1.5, 1.5);
        if (kind == Kind::WifiOff)
            p.drawLine(QPointF(4, 3), QPointF(20, 21));
        break;
    case Kind::ArrowBack:
        p.drawLine(QPointF(5, 12), QPointF(20, 12));
        p.drawPolyline(QPolygonF{QPointF(11, 6), QPointF(5, 12), QPointF(11, 18)});
        break;
    case Kind::ChevronLeft:
        p.drawPolyline(QPolygonF{QPointF(15, 6), QPointF(9, 12), QPointF(15, 18)});
        break;
    case Kind::ChevronRight:
        p.drawPolyline(QPolygonF{QPointF(9, 6), QPointF(15, 12), QPointF(9, 18)});
        break;
    case Kind::ExpandMore:
        p.drawPolyline(QPolygonF{QPointF(6, 9), QPointF(12, 15), QPointF(18, 9)});
        break;
    case Kind::ExpandLess:
        p.drawPolyline(QPolygonF{QPointF(6, 15), QPointF(12, 9), QPointF(18, 15)});
        break;
    }
}

} // namespace

QIcon icon(Kind kind, const QColor &color, int size)
{
    QIcon result;
    for (qreal dpr : {1.0, 2.0}) {
        QPixmap pm(int(size * dpr), int(size * dpr));
        pm.setDevicePixelRatio(dpr);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 24.0, size / 24.0);
        draw(p, kind, color);
        p.end();
        result.addPixmap(pm);
    }
    return result;
}

} // namespace brisqa::icons
