/*
 * Builds the byte stream for an ESC/POS printer and, when given a list, a matching description of
 * the laid-out lines. Text goes through position, applyStyle and lay, and lineFeed closes the line
 * in both outputs. m_style mirrors the style last sent, so that only differences are sent again,
 * and m_dot tracks where the next character lands.
 */
#include "printing/escpos/escpos_document.h"

#include "printing/escpos/escpos_encoding.h"
#include "printing/escpos/paper.h"
#include "printing/escpos/print_error.h"

#include <cmath>
#include <utility>

namespace brisqa::escpos {

namespace {

constexpr char ESC = 0x1B;
constexpr char GS = 0x1D;
constexpr char FS = 0x1C;
constexpr char LF = 0x0A;

// Left edge, in dots, of grid index c (0..12).
int gridDot(int c)
{
    // Inner edges sit one dot left of the exact twelfth. Multiplying before dividing keeps the
    // rounding to the last step.
    return c == 0 ? 0 : lineDots * c / gridColumns - 1;
}

// Low byte first: 300 goes out as 0x2C 0x01.
void appendShort(QByteArray &out, int value)
{
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>((value >> 8) & 0xFF));
}

// The length covers the parameters plus the '1' and fn bytes, so a single parameter byte gives 3.
void appendQrFunction(QByteArray &out, char fn, const QByteArray &parameters)
{
    out.append(GS).append('(').append('k');
    appendShort(out, static_cast<int>(parameters.size()) + 2);
    out.append('1').append(fn).append(parameters);
}

} // namespace

// The list stays the caller's and must outlive the document. m_line exists only when there is a
// list, so testing m_line is enough elsewhere.
Document::Document(QList<PaperLine> *laidOut)
    : m_laidOut(laidOut), m_line(laidOut ? std::make_unique<PaperLine>() : nullptr)
{
}

Document::~Document() = default;

void Document::lay(const QByteArray &printed)
{
    m_bytes.append(printed);
    if (!m_line)
        return;
    const int advance = charDots * m_style.width;
    // Latin-1 maps each encoded byte to one character, so the size counts printed cells.
    QString rest = QString::fromLatin1(printed);
    while (!rest.isEmpty()) {
        // A text past the right edge goes on at the start of the next line, as the printer
        // wraps it.
        const int room = (lineDots - m_dot) / advance;
        if (room <= 0 && m_dot > 0) {
            m_laidOut->append(std::exchange(*m_line, PaperLine{}));
            m_dot = 0;
            continue;
        }
        // Taking at least one character guarantees that the loop ends, even if one character were
        // wider than the line.
        const QString part = rest.left(std::max(room, 1));
        rest.remove(0, part.size());
        if (m_line->runs.isEmpty())
            m_line->justify = m_style.justify;
        // Text that begins exactly where a run of the same look ends joins that run; a gap or a
        // style change starts a new one.
        TextRun *last = m_line->runs.isEmpty() ? nullptr : &m_line->runs.last();
        if (last && last->right() == m_dot && last->bold == m_style.bold && last->width == m_style.width)
            last->text += part;
        else
            m_line->runs.append(TextRun{m_dot, part, m_style.bold, m_style.width, 1, false});
        m_dot += static_cast<int>(part.size()) * advance;
    }
}

void Document::lineFeed()
{
    m_bytes.append(LF);
    if (!m_line)
        return;
    m_laidOut->append(*m_line);
    *m_line = PaperLine{};
    m_dot = 0;
}

// Counts the whole characters that fit between the two grid edges once columnGap is kept free on
// the right.
int Document::capacity(int index, int width, int multiplier)
{
    const int from = gridDot(index);
    const int to = gridDot(index + width);
    return (to - columnGap - from) / (charDots * multiplier);
}

void Document::applyStyle(const Style &wanted)
{
    if (wanted.justify != m_style.justify) {
        const char n = wanted.justify == Justify::Left ? '0' : wanted.justify == Justify::Centre ? '1' : '2';
        m_bytes.append(ESC).append('a').append(n);
        m_style.justify = wanted.justify;
    }
    if (wanted.bold != m_style.bold) {
        m_bytes.append(ESC).append('E').append(wanted.bold ? '\x01' : '\x00');
        m_style.bold = wanted.bold;
    }
    if (wanted.width != m_style.width) {
        // The width sits in the upper four bits, less one: 1 gives 0x00 and 2 gives 0x10.
        m_bytes.append(GS).append('!').append(static_cast<char>((wanted.width - 1) * 16));
        m_style.width = wanted.width;
    }
    // Sent even when no style changed; it cancels Kanji mode, in which the printer would read
    // bytes in pairs.
    m_bytes.append(FS).append('.');
}

void Document::position(double x)
{
    // Nearest whole dot, halves away from zero; never left of the paper.
    const int dot = std::max(0, static_cast<int>(std::round(x)));
    m_bytes.append(ESC).append('$');
    appendShort(m_bytes, dot);
    if (dot < lineDots)
        m_dot = dot;
}

// The bytes leave no trace in the laid-out lines, m_style or m_dot.
void Document::raw(const QByteArray &bytes)
{
    m_bytes.append(FS).append('.').append(bytes);
}

void Document::textLine(const QString &text, Style style)
{
    const QByteArray encoded = encodeText(text);
    position(0);
    applyStyle(style);
    lay(encoded);
    lineFeed();
}

void Document::ruleLine()
{
    textLine(QString(lineChars, u'-'));
}

// Prints the columns side by side, wrapping each text within its own column over as many lines as
// the longest needs. The checks and the encoding come before the first output, so a refused row
// adds nothing to the document.
void Document::row(const QList<Column> &columns)
{
    int total = 0;
    for (const Column &c : columns)
        total += c.width;
    if (total != gridColumns)
        throw PrintError(QStringLiteral("Total columns width must be equal to 12"));
    for (const Column &c : columns) {
        if (c.width < 1 || c.width > gridColumns)
            throw PrintError(QStringLiteral("Column width must be between 1..12"));
        if (c.style.width != 1 && c.style.width != 2)
            throw PrintError(QStringLiteral("Character width must be 1 or 2"));
    }

    QList<QByteArray> pending;
    pending.reserve(columns.size());
    for (const Column &c : columns)
        pending.append(encodeText(c.text));

    // The first pass always runs, so a row of empty texts still feeds one line.
    bool more = true;
    while (more) {
        more = false;
        int index = 0;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const Column &c = columns.at(i);
            const int cw = charDots * c.style.width;
            const int from = gridDot(index);
            const int to = gridDot(index + c.width);
            const int cap = capacity(index, c.width, c.style.width);

            QByteArray &text = pending[i];
            const QByteArray printed = text.left(cap);
            text.remove(0, printed.size());
            if (!text.isEmpty())
                more = true;

            const double n = static_cast<double>(printed.size());
            double x = from;
            // A column across the whole grid starts at the left edge and leaves alignment to the
            // printer's justification. Narrower ones are placed by dots: with edges 99 and 199, a
            // gap of 9 and three 10-dot characters, right gives 160 and centre gives 129.5, which
            // position rounds to 130.
            if (c.width != gridColumns) {
                if (c.style.justify == Justify::Right)
                    x = to - columnGap - n * cw;
                else if (c.style.justify == Justify::Centre)
                    x = from + (to - columnGap - from) / 2.0 - n * cw / 2.0;
            }
            position(x);
            applyStyle(c.style);
            lay(printed);
            index += c.width;
        }
        lineFeed();
    }
}

void Document::qrCode(const QString &data)
{
    const QByteArray encoded = encodeText(data);
    // The two-byte length also counts '1', 'P' and the '0' before the data, so 65532 encoded bytes
    // are the most accepted.
    if (encoded.size() + 3 > 0xFFFF)
        throw PrintError(QStringLiteral("QR code data too long"));
    applyStyle(Style{Justify::Centre, false, 1});
    // Module size and error correction are set before the data is stored with 'P'; 'Q' then prints
    // the stored symbol.
    appendQrFunction(m_bytes, 'C', QByteArray(1, '\x04'));
    appendQrFunction(m_bytes, 'E', QByteArray(1, '0'));
    appendQrFunction(m_bytes, 'P', QByteArray(1, '0') + encoded);
    appendQrFunction(m_bytes, 'R', QByteArray(1, '0'));
    appendQrFunction(m_bytes, 'Q', QByteArray(1, '0'));
    if (m_line) {
        PaperLine line;
        line.kind = PaperLine::Kind::Qr;
        line.justify = Justify::Centre;
        line.qr.data = QString::fromLatin1(encoded);
        // Has to match the module size sent with function 'C' above.
        line.qr.moduleDots = 4;
        m_laidOut->append(line);
    }
}

void Document::cut()
{
    // The first feed also ends a line still being laid; the blank ones move the paper on before
    // the cut.
    for (int i = 0; i < 5; ++i)
        lineFeed();
    m_bytes.append(GS).append('V').append('0');
    if (m_line) {
        PaperLine line;
        line.kind = PaperLine::Kind::Cut;
        m_laidOut->append(line);
    }
}

void Document::reset()
{
    m_bytes.append(ESC).append('@');
    // The printer returns to its defaults, so the mirror must too, or applyStyle would skip
    // changes that are needed.
    m_style = Style{};
}

QByteArray drawerPulse()
{
    // Pulse times count in units of 2 ms: 0x0D is 26 ms on and 0x7D is 250 ms off. The literal
    // keeps its full length despite the zero byte inside.
    return QByteArrayLiteral("\x1B\x70\x00\x0D\x7D");
}

} // namespace brisqa::escpos
