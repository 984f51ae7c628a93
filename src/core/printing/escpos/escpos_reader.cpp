/*
 * Plays the printer's part in software: it walks through ESC/POS bytes and collects the paper
 * lines they would produce. Reader holds a cursor into the bytes, the current style and the line
 * being composed. Its step method consumes one printable byte or one command at a time, put adds
 * characters to the open line, and endLine moves that line into the result. Markers pass through
 * put as well, so they appear among the text where the problem occurred. PaperLine and Paper add
 * the geometry, and encodeQr makes the symbol a print command refers to.
 */
#include "printing/escpos/escpos_reader.h"

#include <qrencode.h>

#include <algorithm>

namespace brisqa::escpos {

// Dots to move the line right for its justification. Ten normal characters end at dot 120, which
// leaves 456 dots: 228 when centred, 456 when right-justified. A cut, or a line that fills the
// paper or overruns it, gives 0.
int PaperLine::shift() const
{
    if (kind == Kind::Cut)
        return 0;
    int left = 0;
    int right = 0;
    if (kind == Kind::Qr) {
        right = qr.size * qr.moduleDots;
    } else {
        // A line whose first run does not start at dot 0 was placed by an absolute position, so
        // justification must not move it again.
        if (runs.isEmpty() || runs.first().x != 0)
            return 0;
        for (const TextRun &r : runs)
            right = std::max(right, r.right());
        left = runs.first().x;
    }
    const int room = lineDots - (right - left);
    if (room <= 0 || justify == Justify::Left)
        return 0;
    return justify == Justify::Centre ? room / 2 : room;
}

int PaperLine::heightDots() const
{
    switch (kind) {
    case Kind::Cut:
        return lineFeedDots;
    case Kind::Qr:
        return qr.size * qr.moduleDots + lineFeedDots;
    case Kind::Text:
        break;
    }
    // The tallest run decides the height. Starting from 1 gives a line without runs a plain line
    // feed's height, and a run of height 2 adds one charHeightDots.
    int height = 1;
    for (const TextRun &r : runs)
        height = std::max(height, r.height);
    return lineFeedDots + (height - 1) * charHeightDots;
}

int Paper::heightDots() const
{
    int total = 0;
    for (const PaperLine &line : lines)
        total += line.heightDots();
    return total;
}

QrSymbol encodeQr(const QByteArray &data, int level, int moduleDots)
{
    QrSymbol symbol;
    symbol.moduleDots = moduleDots;
    symbol.data = QString::fromLatin1(data);
    // Leaves size at 0, which the caller reads as nothing to print.
    if (data.isEmpty())
        return symbol;
    const QRecLevel levels[] = {QR_ECLEVEL_L, QR_ECLEVEL_M, QR_ECLEVEL_Q, QR_ECLEVEL_H};
    // Parameters 48 to 51 become indexes 0 to 3, so 49 selects M. The clamp keeps any other value
    // inside the array.
    const QRecLevel ecc = levels[std::clamp(level - 48, 0, 3)];
    // Version 0 lets libqrencode pick the smallest symbol that holds the data. The returned code
    // is ours to release with QRcode_free.
    QRcode *code = QRcode_encodeData(static_cast<int>(data.size()),
                                     reinterpret_cast<const unsigned char *>(data.constData()), 0, ecc);
    if (!code)
        return symbol;
    symbol.size = code->width;
    symbol.modules.resize(qsizetype(code->width) * code->width);
    // Only the lowest bit of a libqrencode module says dark or light; the others describe its role
    // in the symbol. Modules are stored row by row.
    for (qsizetype i = 0; i < symbol.modules.size(); ++i)
        symbol.modules[i] = static_cast<char>(code->data[i] & 1);
    QRcode_free(code);
    return symbol;
}

namespace {

QString hexByte(unsigned char b)
{
    return QString::number(b, 16).toUpper().rightJustified(2, u'0');
}

// The printer's state and the line being composed.
class Reader
{
public:
    explicit Reader(const QByteArray &bytes) : m_bytes(bytes) {}

    Paper read()
    {
        while (m_at < m_bytes.size())
            step();
        // Control bytes still being counted, and text with no final line feed, would be lost if
        // the loop's end were the end of the work. The paper is then moved out, so read works once
        // per Reader.
        flushRepeat();
        if (!m_line.runs.isEmpty())
            endLine();
        return std::move(m_paper);
    }

private:
    // Past the end this gives -1, which matches no command code, so a lone prefix as the last byte
    // falls through to unknown and is reported as incomplete.
    int byteAt(qsizetype i) const { return i < m_bytes.size() ? static_cast<unsigned char>(m_bytes.at(i)) : -1; }
    bool available(qsizetype count) const { return m_at + count <= m_bytes.size(); }

    // Every path must move m_at forward, or the loop in read would not end. The command handlers
    // do this themselves, also when they reject a command.
    void step()
    {
        const unsigned char b = static_cast<unsigned char>(m_bytes.at(m_at));
        if (b >= 0x20 && b != 0x7F) {
            flushRepeat();
            put(QChar(b), false);
            ++m_at;
            return;
        }
        // A different byte closes the run of repeats before it acts, so the marker lands ahead of
        // whatever that byte does: 07 07 07 0A puts [07 x3] on the line that the line feed then
        // ends.
        if (b != m_repeatByte)
            flushRepeat();
        switch (b) {
        case 0x0A:
            endLine();
            ++m_at;
            return;
        case 0x0D:
            ++m_at;
            return;
        case 0x1B:
            escape();
            return;
        case 0x1D:
            groupSeparator();
            return;
        case 0x1C:
            fileSeparator();
            return;
        default:
            // A control byte of no meaning here: counted, shown once with the count.
            m_repeatByte = b;
            ++m_repeatCount;
            ++m_at;
            return;
        }
    }

    void flushRepeat()
    {
        if (m_repeatCount == 0)
            return;
        QString text = QStringLiteral("[") + hexByte(static_cast<unsigned char>(m_repeatByte));
        if (m_repeatCount > 1)
            text += QStringLiteral(" x") + QString::number(m_repeatCount);
        m_repeatCount = 0;
        m_repeatByte = -1;
        marker(text + u']');
    }

    // A command of `size` bytes (prefix and code included) whose bytes must all be there.
    bool need(qsizetype size, const char *name)
    {
        if (available(size))
            return true;
        marker(QStringLiteral("[incompleto: ") + QLatin1String(name) + u']');
        // Skips the remaining bytes so that the parameters of a truncated command are not read as
        // text.
        m_at = m_bytes.size();
        return false;
    }

    void unknown(const char *prefix)
    {
        // Only the prefix and the code are skipped, because the number of parameters is not known;
        // bytes after them are read as ordinary input. A visible code is shown as itself, [ESC Z],
        // any other in hexadecimal, [ESC 07].
        const int code = byteAt(m_at + 1);
        if (code < 0) {
            marker(QStringLiteral("[incompleto: ") + QLatin1String(prefix) + u']');
            m_at = m_bytes.size();
            return;
        }
        const QChar c(code);
        marker(QStringLiteral("[") + QLatin1String(prefix) + u' '
               + (code > 0x20 && code < 0x7F ? QString(c) : hexByte(static_cast<unsigned char>(code))) + u']');
        m_at += 2;
    }

    void escape()
    {
        switch (byteAt(m_at + 1)) {
        case '@':
            m_at += 2;
            // Text already composed is kept as a line of its own before the state goes back to the
            // defaults.
            if (!m_line.runs.isEmpty())
                endLine();
            m_justify = Justify::Left;
            m_bold = false;
            m_width = m_height = 1;
            // Still needed when no line was ended: ESC $ may have moved the position on an empty
            // line.
            m_x = 0;
            return;
        case 'a': {
            if (!need(3, "ESC a"))
                return;
            // The parameter may be a number or its ASCII digit, so 1 and '1' both centre. Any
            // other value leaves the justification alone and shows a marker.
            const int n = byteAt(m_at + 2);
            if (n == 0 || n == '0')
                m_justify = Justify::Left;
            else if (n == 1 || n == '1')
                m_justify = Justify::Centre;
            else if (n == 2 || n == '2')
                m_justify = Justify::Right;
            else
                marker(QStringLiteral("[ESC a ") + hexByte(static_cast<unsigned char>(n)) + u']');
            m_at += 3;
            return;
        }
        case 'E':
            if (!need(3, "ESC E"))
                return;
            // Only the lowest bit counts, so the digit '1' (0x31) turns bold on and '0' (0x30)
            // turns it off.
            m_bold = (byteAt(m_at + 2) & 1) != 0;
            m_at += 3;
            return;
        case '!': {
            if (!need(3, "ESC !"))
                return;
            // One byte replaces all three settings together: 0x28 gives bold and double width, and
            // puts the height back to 1.
            const int n = byteAt(m_at + 2);
            m_bold = (n & 0x08) != 0;
            m_height = (n & 0x10) ? 2 : 1;
            m_width = (n & 0x20) ? 2 : 1;
            m_at += 3;
            return;
        }
        case '$': {
            if (!need(4, "ESC $"))
                return;
            // Low byte first: 2C 01 is 44 + 256 = 300 dots.
            const int x = byteAt(m_at + 2) | (byteAt(m_at + 3) << 8);
            if (x < lineDots) // a position off the paper is ignored, as the printer does
                m_x = x;
            m_at += 4;
            return;
        }
        case 'd': {
            if (!need(3, "ESC d"))
                return;
            const int n = byteAt(m_at + 2);
            m_at += 3;
            // The first endLine closes the current line and the loop adds empty ones, so n = 5
            // appends five lines; n = 0 still appends one.
            endLine();
            for (int i = 1; i < n; ++i)
                endLine();
            return;
        }
        case 'p':
            if (!need(5, "ESC p"))
                return;
            m_at += 5; // the cash drawer's pulse: nothing on paper
            return;
        default:
            unknown("ESC");
            return;
        }
    }

    void groupSeparator()
    {
        switch (byteAt(m_at + 1)) {
        case '!': {
            if (!need(3, "GS !"))
                return;
            const int n = byteAt(m_at + 2);
            // The width is in the high half of the byte and the height in the low half, each
            // stored less one: 0x11 is double both ways, and the range is 1 to 8.
            m_width = ((n >> 4) & 7) + 1;
            m_height = (n & 7) + 1;
            m_at += 3;
            return;
        }
        case 'V': {
            if (!need(3, "GS V"))
                return;
            const int m = byteAt(m_at + 2);
            qsizetype size = 3;
            // These two forms carry one more byte, which must be consumed here or it would be read
            // as the next input.
            if (m == 65 || m == 66) {
                if (!need(4, "GS V"))
                    return;
                size = 4;
            } else if (m != 0 && m != 1 && m != '0' && m != '1') {
                unknown("GS");
                return;
            }
            m_at += size;
            // The open line goes in before the cut, to stay on the part of the paper above it.
            if (!m_line.runs.isEmpty())
                endLine();
            PaperLine cut;
            cut.kind = PaperLine::Kind::Cut;
            m_paper.lines.append(cut);
            return;
        }
        case '(':
            if (byteAt(m_at + 2) == 'k') {
                qrFunction();
                return;
            }
            unknown("GS");
            return;
        default:
            unknown("GS");
            return;
        }
    }

    void fileSeparator()
    {
        if (byteAt(m_at + 1) == '.') {
            m_at += 2;
            return;
        }
        unknown("FS");
    }

    // GS ( k pL pH cn fn ...: the QR code functions.
    void qrFunction()
    {
        if (!need(5, "GS ( k"))
            return;
        // The length counts from cn onwards, low byte first. With 03 00 the command has 5 + 3 = 8
        // bytes: cn, fn and one parameter.
        const int length = byteAt(m_at + 3) | (byteAt(m_at + 4) << 8);
        if (!need(5 + length, "GS ( k"))
            return;
        const qsizetype start = m_at + 5;
        // The cursor passes the whole command before it is interpreted, so each return below
        // leaves the reader at the next one.
        m_at = start + length;
        const int cn = length >= 1 ? byteAt(start) : -1;
        const int fn = length >= 2 ? byteAt(start + 1) : -1;
        if (cn != '1') {
            marker(QStringLiteral("[GS ( k ") + hexByte(static_cast<unsigned char>(cn & 0xFF)) + u']');
            return;
        }
        switch (fn) {
        case 'A': // model
        case 'R': // size query: the printer answers the host, nothing on paper
            return;
        case 'C':
            if (length >= 3)
                m_qrModule = std::clamp(byteAt(start + 2), 1, 16);
            return;
        case 'E':
            if (length >= 3)
                m_qrLevel = std::clamp(byteAt(start + 2), 48, 51);
            return;
        case 'P':
            // The first three counted bytes are cn, fn and one parameter; the data follows them.
            // It stays stored after printing, so a second print command repeats the symbol.
            m_qrData = length >= 3 ? m_bytes.mid(start + 3, length - 3) : QByteArray();
            return;
        case 'Q': {
            // The symbol takes a line of its own, after any text still open.
            if (!m_line.runs.isEmpty())
                endLine();
            const QrSymbol symbol = encodeQr(m_qrData, m_qrLevel, m_qrModule);
            if (symbol.size == 0) {
                marker(QStringLiteral("[QR sem dados]"));
                return;
            }
            PaperLine line;
            line.kind = PaperLine::Kind::Qr;
            line.justify = m_justify;
            line.qr = symbol;
            m_paper.lines.append(line);
            return;
        }
        default:
            marker(QStringLiteral("[GS ( k 1 ") + hexByte(static_cast<unsigned char>(fn & 0xFF)) + u']');
            return;
        }
    }

    void put(QChar c, bool isMarker)
    {
        const int advance = charDots * m_width;
        // At normal width 48 characters end exactly at dot 576 and still fit; the 49th starts a
        // new line.
        if (m_x + advance > lineDots && m_x > 0) {
            endLine();
        }
        // The first character fixes the line's justification. A change that comes later in the
        // same line applies from the next one.
        if (m_line.runs.isEmpty())
            m_line.justify = m_justify;
        TextRun *last = m_line.runs.isEmpty() ? nullptr : &m_line.runs.last();
        // A run grows only while position and style continue unbroken. A jump by ESC $, a style
        // change or a switch between text and marker starts a new one.
        if (last && last->right() == m_x && last->bold == m_bold && last->width == m_width && last->height == m_height
            && last->marker == isMarker) {
            last->text.append(c);
        } else {
            m_line.runs.append(TextRun{m_x, QString(c), m_bold, m_width, m_height, isMarker});
        }
        m_x += advance;
    }

    void marker(const QString &text)
    {
        // A marker is drawn in normal-size characters and wraps as a whole when it can.
        const int width = m_width;
        const int height = m_height;
        m_width = m_height = 1;
        // A marker that does not fit in the rest of the line moves to the next; one longer than a
        // full line is still broken up by put.
        if (m_x > 0 && m_x + text.size() * charDots > lineDots)
            endLine();
        for (const QChar c : text)
            put(c, true);
        m_width = width;
        m_height = height;
    }

    // Appends the line even when it is empty, since a bare line feed also takes up paper. Style
    // and justification carry over to the next line.
    void endLine()
    {
        m_paper.lines.append(std::move(m_line));
        m_line = PaperLine{};
        m_x = 0;
    }

    // A reference, so the bytes must outlive the Reader; readPaper uses it within a single
    // expression.
    const QByteArray &m_bytes;
    qsizetype m_at = 0;
    Paper m_paper;
    PaperLine m_line;
    int m_x = 0;
    Justify m_justify = Justify::Left;
    bool m_bold = false;
    int m_width = 1;
    int m_height = 1;
    int m_qrModule = 3;
    int m_qrLevel = 48;
    QByteArray m_qrData;
    // -1 equals no byte value and means that no repeat is being counted.
    int m_repeatByte = -1;
    int m_repeatCount = 0;
};

} // namespace

Paper readPaper(const QByteArray &bytes)
{
    return Reader(bytes).read();
}

} // namespace brisqa::escpos
