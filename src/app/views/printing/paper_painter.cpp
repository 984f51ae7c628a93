#include "views/printing/paper_painter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>

#include <algorithm>
#include <array>
#include <unordered_map>

namespace brisqa {

namespace {

using escpos::PaperLine;
using escpos::TextRun;

const QColor markerColour(0xC6, 0x28, 0x28);

// Font A: a monospaced face whose advance is stretched to the printer's 12 dots, and where its
// base line sits in the 24-dot cell. Made once: fonts and their metrics are costly to make.
// The printer puts each character in its own 12-dot cell and knows no shaping, so a run is drawn
// as glyphs placed on that grid, each character's glyph looked up once.
struct FontA {
    QFont font;
    qreal baseline = 0;
    QRawFont raw;
    std::array<quint32, 256> latin1 {};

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
        raw = QRawFont::fromFont(font);
        QString all(256, QChar());
        for (int c = 0; c < 256; ++c)
            all[c] = QChar(c);
        const QList<quint32> indexes = raw.glyphIndexesForString(all);
        std::copy_n(indexes.cbegin(), std::min<qsizetype>(indexes.size(), 256), latin1.begin());
    }

    QGlyphRun glyphs(const QString &text) const
    {
        QList<quint32> indexes(text.size());
        QList<QPointF> positions(text.size());
        bool beyondLatin1 = false;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text.at(i).unicode();
            beyondLatin1 = beyondLatin1 || c > 0xFF;
            indexes[i] = c <= 0xFF ? latin1[c] : 0;
            positions[i] = QPointF(qreal(i * escpos::charDots), 0);
        }
        if (beyondLatin1) // the reader gives one byte a character; anything else is looked up whole
            indexes = raw.glyphIndexesForString(text);
        QGlyphRun run;
        run.setRawFont(raw);
        run.setGlyphIndexes(indexes);
        run.setPositions(positions);
        return run;
    }
};

const FontA &fontA(bool bold)
{
    static const FontA regular(false);
    static const FontA emphasised(true);
    return bold ? emphasised : regular;
}

// The top of a run's character cells: characters sit on the line's base, so a taller run rises
// above its neighbours.
int cellTop(const TextRun &run, int top, int lineHeight)
{
    return top + lineHeight - (escpos::lineFeedDots - escpos::charHeightDots)
        - escpos::charHeightDots * run.height;
}

// Draws a run's characters with their top left corner at `at` (the box of a marker aside).
void drawGlyphs(QPainter &p, const TextRun &run, QPoint at)
{
    const FontA &font = fontA(run.bold && !run.marker);
    p.setPen(run.marker ? markerColour : QColor(Qt::black));
    const QGlyphRun glyphs = font.glyphs(run.text);
    if (run.width == 1 && run.height == 1) {
        p.drawGlyphRun(QPointF(at.x(), at.y() + font.baseline), glyphs);
        return;
    }
    // Double width and height: the printer's characters scaled up.
    p.save();
    p.translate(at);
    p.scale(run.width, run.height);
    p.drawGlyphRun(QPointF(0, font.baseline), glyphs);
    p.restore();
}

void drawMarkerBox(QPainter &p, const TextRun &run, QPoint at)
{
    const int width = static_cast<int>(run.text.size()) * escpos::charDots * run.width;
    p.setPen(markerColour);
    p.drawRect(QRect(at.x(), at.y(), width - 1, escpos::charHeightDots * run.height - 1));
}

// The characters of font A drawn once each, as a printer keeps its font: a cell is one
// character in one style, with room around it for ink that leaves the 12-dot cell, and the box
// of its ink (empty for a space). Drawing a paper onto an image puts cells side by side, which
// gives the pixels drawing the glyphs would (each glyph sits at a whole dot) at a small part of
// the cost.
struct FontCell {
    static constexpr int margin = 4;
    QImage image;
    QRect ink;
};

class FontCells
{
public:
    const FontCell &cell(const TextRun &run, QChar c)
    {
        // Most of a paper is plain characters: those are found without hashing.
        const bool plain = run.width == 1 && run.height == 1 && !run.marker && c.unicode() <= 0xFF;
        const std::size_t slot = c.unicode() | (run.bold ? 0x100u : 0u);
        if (plain && m_plain[slot])
            return *m_plain[slot];
        const quint64 key = quint64(c.unicode()) | quint64(run.bold) << 16 | quint64(run.marker) << 17
            | quint64(run.width) << 18 | quint64(run.height) << 26;
        auto it = m_cells.find(key);
        if (it != m_cells.end())
            return it->second;
        FontCell cell;
        cell.image = QImage(escpos::charDots * run.width + 2 * FontCell::margin,
            escpos::charHeightDots * run.height + 2 * FontCell::margin, QImage::Format_RGB32);
        cell.image.fill(Qt::white);
        {
            QPainter p(&cell.image);
            TextRun one = run;
            one.text = QString(c);
            drawGlyphs(p, one, QPoint(FontCell::margin, FontCell::margin));
        }
        for (int y = 0; y < cell.image.height(); ++y) {
            const auto *row = reinterpret_cast<const QRgb *>(cell.image.constScanLine(y));
            for (int x = 0; x < cell.image.width(); ++x)
                if (row[x] != 0xFFFFFFFFu)
                    cell.ink |= QRect(x, y, 1, 1);
        }
        const FontCell *kept = &m_cells.emplace(key, std::move(cell)).first->second;
        if (plain)
            m_plain[slot] = kept;
        return *kept;
    }

private:
    // Node-based: a cell stays where it is while others are added.
    std::unordered_map<quint64, FontCell> m_cells;
    std::array<const FontCell *, 512> m_plain {};
};

FontCells &fontCells()
{
    static FontCells cells; // drawing happens on the user-interface thread only
    return cells;
}

// Puts a cell's ink on the paper at `at` (the cell's top left corner): each dot keeps the darker
// of the ink and the paper, so the white around a glyph leaves the paper as it is. Cells are grey
// (markers, in colour, go through the painter), so one channel tells which is darker. No branch
// on the dots: a glyph's edge would mispredict most of them. `paper` is the image's first pixel,
// `stride` its pixels a row.
void darken(QRgb *paper, QSize size, qsizetype stride, const FontCell &cell, QPoint at)
{
    const QRect box = cell.ink.translated(at).intersected(QRect(QPoint(0, 0), size));
    if (box.isEmpty())
        return;
    const qsizetype cellStride = cell.image.bytesPerLine() / qsizetype(sizeof(QRgb));
    const auto *ink = reinterpret_cast<const QRgb *>(cell.image.constBits())
        + (box.top() - at.y()) * cellStride + (box.left() - at.x());
    QRgb *to = paper + box.top() * stride + box.left();
    const int width = box.width();
    for (int y = 0; y < box.height(); ++y, ink += cellStride, to += stride) {
        for (int x = 0; x < width; ++x) {
            const QRgb dot = ink[x];
            const QRgb under = to[x];
            to[x] = (dot & 0xFFu) < (under & 0xFFu) ? dot : under;
        }
    }
}

// A QR symbol through the painter: one pixel a module, scaled up without smoothing (square
// modules, one draw).
void drawQr(QPainter &p, const escpos::QrSymbol &qr, QPoint at)
{
    QImage modules(qr.size, qr.size, QImage::Format_Grayscale8);
    for (int r = 0; r < qr.size; ++r) {
        uchar *row = modules.scanLine(r);
        for (int c = 0; c < qr.size; ++c)
            row[c] = qr.dark(r, c) ? 0 : 255;
    }
    const int side = qr.size * qr.moduleDots;
    p.drawImage(QRect(at, QSize(side, side)), modules);
}

// Draws the paper line by line through a canvas: `canvas.text(run, at)` a run's characters with their cells'
// top left corner at `at`, `canvas.qr(symbol, at)` a symbol with its top left corner there. The cuts and the
// markers' boxes go through the painter.
template <typename Canvas> void paintLines(QPainter &p, const escpos::Paper &paper, Canvas &canvas)
{
    int top = 0;
    for (const PaperLine &line : paper.lines) {
        const int height = line.heightDots();
        const int left = line.shift();
        switch (line.kind) {
        case PaperLine::Kind::Text:
            for (const TextRun &run : line.runs) {
                const QPoint at(left + run.x, cellTop(run, top, height));
                if (run.marker)
                    drawMarkerBox(p, run, at);
                canvas.text(run, at);
            }
            break;
        case PaperLine::Kind::Qr:
            canvas.qr(line.qr, QPoint(left, top));
            break;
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

// Any paint device: the glyphs and the QR code's image through the painter (a PDF keeps the
// text as text).
struct PainterCanvas {
    QPainter &p;
    void text(const TextRun &run, QPoint at) { drawGlyphs(p, run, at); }
    void qr(const escpos::QrSymbol &symbol, QPoint at) { drawQr(p, symbol, at); }
};

// An image of the paper, its characters and QR modules written straight into its pixels (the
// rare runs of colour or of large sizes through the painter).
class ImageCanvas
{
public:
    ImageCanvas(QRgb *pixels, qsizetype stride, QSize size, QPainter &painter)
        : m_pixels(pixels)
        , m_stride(stride)
        , m_size(size)
        , m_painter(painter)
    { }

    void text(const TextRun &run, QPoint at)
    {
        // Cells are kept for the sizes documents use; larger ones (up to 8 x 8, from bytes no
        // layout sends) would keep megabytes of cells, and go through the painter as markers do.
        if (run.marker || run.width > 2 || run.height > 2) {
            drawGlyphs(m_painter, run, at);
            return;
        }
        const int advance = escpos::charDots * run.width;
        for (qsizetype i = 0; i < run.text.size(); ++i)
            darken(m_pixels, m_size, m_stride, m_cells.cell(run, run.text.at(i)),
                at + QPoint(int(i) * advance - FontCell::margin, -FontCell::margin));
    }

    void qr(const escpos::QrSymbol &symbol, QPoint at)
    {
        // Each dark module a square of dots.
        const QRect bounds(QPoint(0, 0), m_size);
        for (int r = 0; r < symbol.size; ++r)
            for (int c = 0; c < symbol.size; ++c) {
                if (!symbol.dark(r, c))
                    continue;
                const QRect module = QRect(at.x() + c * symbol.moduleDots, at.y() + r * symbol.moduleDots,
                    symbol.moduleDots, symbol.moduleDots)
                                         .intersected(bounds);
                for (int y = module.top(); y <= module.bottom(); ++y)
                    std::fill_n(m_pixels + y * m_stride + module.left(), module.width(), qRgb(0, 0, 0));
            }
    }

private:
    QRgb *m_pixels;
    qsizetype m_stride;
    QSize m_size;
    QPainter &m_painter;
    FontCells &m_cells = fontCells();
};

} // namespace

void paintPaper(QPainter &p, const escpos::Paper &paper)
{
    PainterCanvas canvas { p };
    paintLines(p, paper, canvas);
}

QImage paperImage(const escpos::Paper &paper)
{
    QImage image(escpos::lineDots, std::max(1, paper.heightDots()), QImage::Format_RGB32);
    image.fill(Qt::white);
    // The pixels are taken before the painter starts; the image is not shared, so the painter
    // draws into the same pixels and nothing copies them.
    auto *pixels = reinterpret_cast<QRgb *>(image.bits());
    QPainter p(&image);
    Q_ASSERT(image.constBits() == reinterpret_cast<const uchar *>(pixels));
    ImageCanvas canvas(pixels, image.bytesPerLine() / qsizetype(sizeof(QRgb)), image.size(), p);
    paintLines(p, paper, canvas);
    return image;
}

} // namespace brisqa
