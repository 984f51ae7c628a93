/*
 * Reformats a line edit after each user edit: the typed text is reduced to digits, laid into the
 * mask again from the start, and the caret is put back by counting digits. The two static
 * functions hold no state, so the connection made in the constructor is the sole link to the
 * field.
 */
#include "widgets/mask_formatter.h"

#include <QLineEdit>

namespace brisqa {

MaskTextInputFormatter *MaskTextInputFormatter::attach(QLineEdit *edit, const QString &mask)
{
    return new MaskTextInputFormatter(edit, mask);
}

MaskTextInputFormatter::MaskTextInputFormatter(QLineEdit *edit, const QString &mask) : QObject(edit), m_mask(mask)
{
    // textEdited only reports the user's edits, so setText() below does not loop.
    connect(edit, &QLineEdit::textEdited, this, [this, edit](const QString &typed) {
        // Read before setText(), which moves the caret to the end.
        const int caret = edit->cursorPosition();
        const QString next = format(m_mask, typed);
        if (next != typed)
            edit->setText(next);
        edit->setCursorPosition(caretAfter(next, typed, caret));
    });
    edit->setInputMethodHints(edit->inputMethodHints() | Qt::ImhDigitsOnly);
}

int MaskTextInputFormatter::caretAfter(const QString &formatted, const QString &typed, int caret)
{
    if (caret >= typed.size())
        return int(formatted.size());
    int digits = 0;
    for (int i = 0; i < caret; ++i)
        if (typed.at(i).isDigit())
            ++digits;
    int at = 0;
    // Typed "1234.5" with the caret at 4 becomes "123.45"; four digits stood before it, so the
    // caret lands at 5, past the separator.
    for (int seen = 0; at < formatted.size() && seen < digits; ++at)
        if (formatted.at(at).isDigit())
            ++seen;
    return at;
}

QString MaskTextInputFormatter::format(const QString &mask, const QString &typed)
{
    QString digits;
    for (QChar c : typed)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    QString out;
    qsizetype next = 0;
    for (QChar m : mask) {
        // Tested before a separator is laid, or deleting the dot of "123." would bring it straight
        // back.
        if (next == digits.size())
            break;
        if (m == QLatin1Char('#'))
            out.append(digits.at(next++));
        else
            out.append(m);
    }
    return out;
}

} // namespace brisqa
