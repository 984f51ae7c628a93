/*
 * Draws the application's line icons with QPainter and hands them out as QIcons. icon() looks in a
 * cache first; on a miss it prepares pixmaps for normal and double pixel density, lets draw()
 * paint the shape on each, and stores the result. The cache has no lock and pixmaps belong to the
 * GUI thread, so calls must come from there while the application exists.
 */
#include "widgets/icons.h"

#include <QCoreApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace brisqa::icons {

namespace {

// Relies on the caller having scaled the painter so that 24 units span the icon; the pen is 2 of
// those units wide. Shapes start unfilled, and cases with solid dots set the brush just before
// them. The brush is not restored at the end, so each icon needs a fresh painter.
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
        // A quadratic curve goes only halfway to its control point, so the lids reach y = 7 and y
        // = 17, not 2 and 22.
        eye.quadTo(12, 2, 22, 12);
        eye.quadTo(12, 22, 2, 12);
        p.drawPath(eye);
        // The brush is set only now, for the pupil; set earlier, it would also fill the outline of
        // the eye.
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
        // Qt measures arc angles in sixteenths of a degree, counter-clockwise from three o'clock,
        // so 0 to 180 * 16 is the upper half: shoulders that peak at y = 13 and end at y = 18.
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
        // The rectangle reaches y = 28, beyond the grid, but only its upper half is drawn, from 14
        // to 21.
        p.drawArc(QRectF(4, 14, 16, 14), 0, 180 * 16);
        break;
    case Kind::Lock:
        p.drawRoundedRect(QRectF(5, 11, 14, 10), 2, 2);
        // The shackle ends at y = 10 and the body starts at 11; the width of the pen closes the
        // gap.
        p.drawArc(QRectF(8, 4, 8, 12), 0, 180 * 16);
        break;
    case Kind::Exit:
        p.drawPolyline(QPolygonF{QPointF(10, 4), QPointF(4, 4), QPointF(4, 20), QPointF(10, 20)});
        p.drawLine(QPointF(9, 12), QPointF(21, 12));
        p.drawPolyline(QPolygonF{QPointF(17, 8), QPointF(21, 12), QPointF(17, 16)});
        break;
    case Kind::Wifi:
    case Kind::WifiOff:
        // Both arcs span 45 to 135 degrees around the same centre (12, 15), with radii 10 and 6,
        // so they stay parallel.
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
    case Kind::Search:
        p.drawEllipse(QPointF(10, 10), 6, 6);
        p.drawLine(QPointF(14.5, 14.5), QPointF(20, 20));
        break;
    case Kind::Close:
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    case Kind::CloseCircle:
        p.drawEllipse(QPointF(12, 12), 10, 10);
        p.drawLine(QPointF(8.5, 8.5), QPointF(15.5, 15.5));
        p.drawLine(QPointF(15.5, 8.5), QPointF(8.5, 15.5));
        break;
    case Kind::Help: {
        p.drawEllipse(QPointF(12, 12), 10, 10);
        QPainterPath q;
        q.moveTo(9, 9.5);
        q.cubicTo(9, 5.5, 15, 5.5, 15, 9.5);
        q.cubicTo(15, 12, 12, 12, 12, 14.5);
        p.drawPath(q);
        // Filling starts after the curve is drawn, because drawPath() would otherwise fill the
        // open hook of the question mark as well.
        p.setBrush(c);
        p.drawEllipse(QPointF(12, 18), 0.8, 0.8);
        break;
    }
    case Kind::CheckCircle:
        p.drawEllipse(QPointF(12, 12), 10, 10);
        p.drawPolyline(QPolygonF{QPointF(7, 12.5), QPointF(10.5, 16), QPointF(17, 9)});
        break;
    case Kind::Delete:
        p.drawLine(QPointF(4, 6), QPointF(20, 6));
        p.drawLine(QPointF(9, 6), QPointF(10, 3));
        p.drawLine(QPointF(10, 3), QPointF(14, 3));
        p.drawLine(QPointF(14, 3), QPointF(15, 6));
        p.drawPolyline(QPolygonF{QPointF(6, 6), QPointF(7, 21), QPointF(17, 21), QPointF(18, 6)});
        p.drawLine(QPointF(10, 10), QPointF(10, 17));
        p.drawLine(QPointF(14, 10), QPointF(14, 17));
        break;
    case Kind::List:
        for (int y : {6, 12, 18}) {
            // A point takes the shape of the pen, and the round cap makes it a dot 2 units across.
            p.drawPoint(QPointF(4, y));
            p.drawLine(QPointF(8, y), QPointF(20, y));
        }
        break;
    case Kind::Computer:
        p.drawRoundedRect(QRectF(3, 4, 18, 12), 1.5, 1.5);
        p.drawLine(QPointF(12, 16), QPointF(12, 20));
        p.drawLine(QPointF(7, 20), QPointF(17, 20));
        break;
    case Kind::Badge:
        p.drawRoundedRect(QRectF(2, 5, 20, 14), 2, 2);
        p.drawEllipse(QPointF(8, 11), 2, 2);
        p.drawLine(QPointF(5, 16), QPointF(11, 16));
        p.drawLine(QPointF(14, 10), QPointF(19, 10));
        p.drawLine(QPointF(14, 14), QPointF(19, 14));
        break;
    case Kind::Mail:
        p.drawRoundedRect(QRectF(3, 5, 18, 14), 1.5, 1.5);
        p.drawPolyline(QPolygonF{QPointF(3, 6), QPointF(12, 13), QPointF(21, 6)});
        break;
    case Kind::Phone: {
        QPainterPath h;
        h.moveTo(6, 3);
        h.lineTo(9, 3);
        h.lineTo(10.5, 8);
        h.lineTo(8.5, 9.5);
        h.cubicTo(9.5, 12, 12, 14.5, 14.5, 15.5);
        h.lineTo(16, 13.5);
        h.lineTo(21, 15);
        h.lineTo(21, 18);
        h.cubicTo(21, 20, 19, 21, 17, 21);
        h.cubicTo(9, 20, 4, 15, 3, 7);
        h.cubicTo(3, 5, 4, 3, 6, 3);
        p.drawPath(h);
        break;
    }
    case Kind::Edit:
        // drawPolygon() joins the last point to the first by itself, unlike the drawPolyline()
        // calls used for open shapes.
        p.drawPolygon(QPolygonF{QPointF(4, 20), QPointF(5, 15), QPointF(16, 4), QPointF(20, 8), QPointF(9, 19)});
        p.drawLine(QPointF(14, 6), QPointF(18, 10));
        break;
    case Kind::ArrowUp:
        p.drawLine(QPointF(12, 20), QPointF(12, 4));
        p.drawPolyline(QPolygonF{QPointF(6, 10), QPointF(12, 4), QPointF(18, 10)});
        break;
    case Kind::ArrowDown:
        p.drawLine(QPointF(12, 4), QPointF(12, 20));
        p.drawPolyline(QPolygonF{QPointF(6, 14), QPointF(12, 20), QPointF(18, 14)});
        break;
    case Kind::Remove:
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case Kind::Reopen: // a circular arrow
        // Starting at 60 degrees and running 300 counter-clockwise, the arc ends at three o'clock.
        // The gap is therefore at the upper right, where the arrowhead sits beside the arc's start
        // at about (16, 5).
        p.drawArc(QRectF(4, 4, 16, 16), 60 * 16, 300 * 16);
        p.drawPolyline(QPolygonF{QPointF(17, 2.5), QPointF(16.5, 6.5), QPointF(20.5, 7.5)});
        break;
    case Kind::Error:
        p.drawEllipse(QPointF(12, 12), 10, 10);
        p.drawLine(QPointF(12, 7), QPointF(12, 13));
        p.setBrush(c);
        p.drawEllipse(QPointF(12, 16.5), 0.8, 0.8);
        break;
    }
}

} // namespace

QIcon icon(Kind kind, const QColor &color, int size)
{
    // Drawn once per kind, colour and size: lists show the same few icons on every row.
    static QHash<quint64, QIcon> drawn;
    // Pixmaps go with the application, not after it.
    static const bool releasedAtExit = [] {
        // This initialiser runs once, on the first call to icon(), so there is one connection
        // however many icons are drawn. If no application exists at that moment, none is made
        // later either.
        if (QCoreApplication *app = QCoreApplication::instance())
            QObject::connect(app, &QObject::destroyed, [] { drawn.clear(); });
        return true;
    }();
    Q_UNUSED(releasedAtExit)
    const quint64 key = (quint64(kind) << 48) | (quint64(quint16(size)) << 32) | color.rgba();
    // The key packs the kind from bit 48 up, the size in bits 32 to 47 and the colour with its
    // alpha in the low 32. Kind 3 at size 22 in 0xFF616161 gives 0x00030016FF616161. Sizes must
    // fit in 16 bits, or two of them could share a key.
    if (const auto it = drawn.constFind(key); it != drawn.constEnd())
        return *it;
    QIcon result;
    for (qreal dpr : {1.0, 2.0}) {
        // Size 22 gives pixmaps of 22 and 44 pixels. With the ratio set, the painter works in
        // logical units on both, so the scale below is 22 / 24 each time and does not include dpr.
        QPixmap pm(int(size * dpr), int(size * dpr));
        pm.setDevicePixelRatio(dpr);
        // A new pixmap has undefined contents, so it has to be cleared before painting.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 24.0, size / 24.0);
        draw(p, kind, color);
        // The painter must let go of the pixmap before the icon takes its copy.
        p.end();
        result.addPixmap(pm);
    }
    // Entries stay until the application goes, so the cache grows with each new combination of
    // kind, colour and size; a continuously changing colour would fill it.
    drawn.insert(key, result);
    return result;
}

} // namespace brisqa::icons
