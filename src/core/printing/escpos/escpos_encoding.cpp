/*
 * Swaps a handful of typographic characters for plain ones, then narrows each UTF-16 unit to one
 * byte. The first unit still above 0xFF ends the call with a PrintError, so a caller never gets
 * part of a text.
 */
#include "printing/escpos/escpos_encoding.h"

#include "printing/escpos/print_error.h"

namespace brisqa::escpos {

QByteArray encodeText(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t c = text.at(i).unicode();
        switch (c) {
        case 0x2019:
        case 0x00B4:
            c = u'\'';
            break;
        case 0x00BB:
            c = u'"';
            break;
        case 0x00A0:
            c = u' ';
            break;
        case 0x2022:
            c = u'.';
            break;
        default:
            break;
        }
        if (c > 0xFF) {
            char32_t code = c;
            // Joins a surrogate pair so the message names the whole character, U+1F600 and not its
            // first half U+D83D.
            if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                code = QChar::surrogateToUcs4(c, text.at(i + 1).unicode());
            throw PrintError(QStringLiteral("Caractere não imprimível: U+%1")
                                 .arg(QString::number(code, 16).toUpper().rightJustified(4, u'0')));
        }
        out.append(static_cast<char>(static_cast<unsigned char>(c)));
    }
    return out;
}

} // namespace brisqa::escpos
