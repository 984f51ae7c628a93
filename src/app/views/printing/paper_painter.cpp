#include "views/printing/paper_painter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

namespace brisqa {

namespace {

using escpos::PaperLine;
using escpos::TextRun;

// Font A: a monospaced face whose advance is stretched to the printer's 12 dots in a 24-dot cell.
QFont fontA(bool bold)
{
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(20);
    font.setBold(bold);
    const qreal advance = QFontMetricsF(font).horizontalAdvance(u'M');
    if (advance > 0)
        font.setStretch(qBound(1, qRound(100.0 * escpos::charDots / advance), 4000));
    return font;
}

void paintRun(QPainter &p, const TextRun &run, int left, int top, int lineHeight, const QFont &font)
{
    const int cellHeight = escpos::charHeightDots * run.height;
    const int width = static_cast<int>(run.text.size()) * escpos::charDots * run.width;
    // Characters sit on the line's base: a taller run rises above its neighbours.
    const int y = top + lineHeight - (escpos::lineFeedDots - escpos::charHeightDots) - cellHeight;
    if (run.marker) {
        p.setPen(QColor(0xC6, 0x28, 0x28));
        p.drawRect(QRect(left + run.x, y, width - 1, cellHeight - 1));
    } else {
        p.setPen(Qt::black);
    }
    p.save();
    p.translate(left + run.x, y);
    p.scale(run.width, run.height);
    p.setFont(font);
    p.drawText(QRectF(0, 0, run.text.size() * escpos::charDots, escpos::charHeightDots),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, run.text);
    p.restore();
}

} // namespace

void paintPaper(QPainter &p, const escpos::Paper &paper)
{
    const QFont regular = fontA(false);
    const QFont bold = fontA(true);
    int top = 0;
    for (const PaperLine &line : paper.lines) {
        const int height = line.heightDots();
        const int left = line.shift();
        switch (line.kind) {
        case PaperLine::Kind::Text:
            for (const TextRun &run : line.runs)
                paintRun(p, run, left, top, height, run.bold && !run.marker ? bold : regular);
            break;
        case PaperLine::Kind::Qr: {
            const int m = line.qr.moduleDots;
            for (int r = 0; r < line.qr.size; ++r)
                for (int c = 0; c < line.qr.size; ++c)
                    if (line.qr.dark(r, c))
                        p.fillRect(QRect(left + c * m, top + r * m, m, m), Qt::black);
            break;
        }
        case PaperLine::Kind::Cut: {
            QPen pen(QColor(0x90, 0x90, 0x90));
            pen.setStyle(Qt::DashLine);
            p.setPen(pen);
            p.drawLine(0, top + height / 2, escpos::lineDots, top + height / 2);
            break;
        }
        }
        top += height;
    }
}

QImage paperImage(const escpos::Paper &paper)
{
    QImage image(escpos::lineDots, std::max(1, paper.heightDots()), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    paintPaper(p, paper);
    return image;
}

} // namespace brisqa
