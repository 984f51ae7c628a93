#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

namespace brisqa::escpos {

// Geometry of the 80 mm paper: 576 dots, font A (12 dots a character at normal width), a grid
// of 12 columns whose last 5 dots stay empty.
inline constexpr int lineDots = 576;
inline constexpr int gridColumns = 12;
inline constexpr int columnGap = 5;
inline constexpr int charDots = 12;
inline constexpr int lineChars = 48;

enum class Justify { Left, Centre, Right };

struct Style
{
    Justify justify = Justify::Left;
    bool bold = false;
    int width = 1; // character width multiplier, 1 or 2

    bool operator==(const Style &) const = default;
};

inline constexpr Style bold(Justify j = Justify::Left, int width = 1) { return Style{j, true, width}; }
inline constexpr Style plain(Justify j = Justify::Left) { return Style{j, false, 1}; }

struct PaperLine;

struct Column
{
    QString text;
    int width = 1; // grid columns, the widths of a row add up to 12
    Style style;
};

// Builds one ESC/POS document for the receipt printer. It remembers the justification,
// emphasis and width it last sent and sends a change only where the wanted style differs, so
// every document starts from the printer's defaults. Texts are encoded with encodeText; any
// failure (a text the printer cannot encode, a row whose widths are wrong) throws PrintError.
class Document
{
public:
    // With `laidOut`, the document also lists there the lines it lays out, as the printer is
    // meant to print them: each text at its dot position in its style, the QR code's data, the
    // cut. The printer's own reading of the bytes (readPaper) must give the same lines.
    explicit Document(QList<PaperLine> *laidOut = nullptr);
    ~Document();
    Document(const Document &) = delete;
    Document &operator=(const Document &) = delete;

    // FS . followed by the bytes as given; the remembered style is unchanged.
    void raw(const QByteArray &bytes);
    // Absolute position 0, the style, the text, a line feed.
    void textLine(const QString &text, Style style = {});
    // 48 "-" in the default style.
    void ruleLine();
    // One line of columns on the 12-column grid; a text longer than its column's capacity goes
    // on in the same column of continuation lines.
    void row(const QList<Column> &columns);
    // A QR code of the data, centred: module 4, error correction L.
    void qrCode(const QString &data);
    // Five line feeds and a full cut.
    void cut();
    // ESC @: the printer and the remembered style back to their defaults.
    void reset();

    const QByteArray &bytes() const { return m_bytes; }

    // How many characters a column of `width` grid columns starting at grid index `index`
    // holds at the given width multiplier.
    static int capacity(int index, int width, int multiplier);

private:
    void applyStyle(const Style &wanted);
    void position(double x);
    void lay(const QByteArray &printed);
    void lineFeed();

    QByteArray m_bytes;
    Style m_style;
    QList<PaperLine> *m_laidOut;
    std::unique_ptr<PaperLine> m_line; // the line being laid out, with m_laidOut only
    int m_dot = 0;
};

// The cash drawer's pulse, ESC p 0 t1 t2 in units of 2 ms: pin 2 on for 26 ms (t1 = 13: the
// 25 ms the drawer's solenoid needs, rounded up so it never gets less) then off for 250 ms
// (t2 = 125). Sent as a job of its own.
QByteArray drawerPulse();

} // namespace brisqa::escpos
