#pragma once

#include "printing/escpos/escpos_document.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The paper a receipt printer makes of a document: lines of text runs, QR codes and cuts, in
// printer dots (576 a line on 80 mm paper, font A 12 x 24 dots a character).
namespace brisqa::escpos {

inline constexpr int charHeightDots = 24;
// One line feed of normal-height text: the character and the default line spacing.
inline constexpr int lineFeedDots = 30;

// Characters printed one after the other in one style, starting at dot `x`. A marker run is no
// text of the document: it shows bytes the reader did not understand ("[ESC q]").
struct TextRun
{
    int x = 0;
    QString text;
    bool bold = false;
    int width = 1;  // character width multiplier
    int height = 1; // character height multiplier
    bool marker = false;

    int right() const { return x + static_cast<int>(text.size()) * charDots * width; }
    bool operator==(const TextRun &) const = default;
};

// A QR code symbol: `size` x `size` modules, row by row, 1 for a dark module.
struct QrSymbol
{
    int size = 0;
    QByteArray modules;
    int moduleDots = 3;
    QString data; // the stored data, one character a byte

    bool dark(int row, int column) const { return modules.at(row * size + column) != 0; }
    bool operator==(const QrSymbol &) const = default;
};

struct PaperLine
{
    enum class Kind { Text, Qr, Cut };
    Kind kind = Kind::Text;
    // The justification in force when the line's first character came (Left on an empty line). It moves the line as a
    // whole when the line starts at the left edge; text placed further right stays where put.
    Justify justify = Justify::Left;
    QList<TextRun> runs; // Text, left to right as received
    QrSymbol qr;         // Qr

    // Dots the line is moved right when drawn.
    int shift() const;
    // Dots of paper the line takes.
    int heightDots() const;
    bool operator==(const PaperLine &) const = default;
};

struct Paper
{
    QList<PaperLine> lines;
    int heightDots() const;
};

} // namespace brisqa::escpos
