#include "views/printing/paper_painter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

namespace brisqa {

namespace {

using escpos::PaperLine;
using escpos::TextRun;

// Font A: a monospaced face whose advance is stretched to the printer's 12 dots, and where its
// base line sits in the 24-dot cell. Made once: fonts and their metrics are costly to make.
struct FontA
{
    QFont font;
    qreal baseline = 0;

    explicit FontA(bool bold)
        : font(QStringLiteral("DejaVu Sans Mono"))
    {
        font.setStyleHint(QFont::Monospace);
        font.setPixelSize(20);
        font.setBold(bold);
        const qreal advance = QFontMetricsF(font).horizontalAdvance(u'M');
        if (advance > 0)
            font.setStretch(qBound(1, qRound(100.0 * escpos::charDots / advance), 4000));
        const QFontMetricsF metrics(font);
        baseline = (escpos::charHeightDots - metrics.height()) / 2 + metrics.ascent();
    }
};

const FontA &fontA(bool bold)
{
    static const FontA regular(false);
    static const FontA emphasised(true);
    return bold ? emphasised : regular;
}

void paintRun(QPainter &p, const TextRun &run, int left, int top, int lineHeight)
{
    const FontA &font = fontA(run.bold && !run.marker);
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
    p.setFont(font.font);
    if (run.width == 1 && run.height == 1) {
        p.drawText(QPointF(left + run.x, y + font.baseline), run.text);
        return;
    }
    // Double width and height: the printer's characters scaled up.
    p.save();
    p.translate(left + run.x, y);
    p.scale(run.width, run.height);
    p.drawText(QPointF(0, font.baseline), run.text);
    p.restore();
}

} // namespace

void paintPaper(QPainter &p, const escpos::Paper &paper)
{
    int top = 0;
    for (const PaperLine &line : paper.lines) {
        const int height = line.heightDots();
        const int left = line.shift();
        switch (line.kind) {
        case PaperLine::Kind::Text:
            for (const TextRun &run : line.runs)
                paintRun(p, run, left, top, height);
            break;
        case PaperLine::Kind::Qr: {
            // One pixel a module, scaled up without smoothing: square modules, one draw.
            const int size = line.qr.size;
            QImage modules(size, size, QImage::Format_Grayscale8);
            for (int r = 0; r < size; ++r) {
                uchar *row = modules.scanLine(r);
                for (int c = 0; c < size; ++c)
                    row[c] = line.qr.dark(r, c) ? 0 : 255;
            }
            const int side = size * line.qr.moduleDots;
            p.drawImage(QRect(left, top, side, side), modules);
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
