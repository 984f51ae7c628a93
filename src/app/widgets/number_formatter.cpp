/*
 * Rebuilds the whole amount from its digits after each user edit, so the comma moves along as
 * digits come and go. attach() wires this to a line edit through formatEditUpdate(), which takes
 * nothing from the previous value.
 */
#include "widgets/number_formatter.h"

#include <QLineEdit>

namespace brisqa {

QString CustomNumberTextInputFormatter::format(const QString &text) const
{
    QString digits;
    digits.reserve(text.size() + 1);
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    const int d = decimals();
    // For money "12,345" gives the digits "12345" and then "123,45"; "12" gives ",12", and a
    // single digit stays without a comma.
    if (digits.size() >= d)
        digits.insert(digits.size() - d, QLatin1Char(','));
    return digits;
}

CustomNumberTextInputFormatter::Value CustomNumberTextInputFormatter::formatEditUpdate(const Value &, const Value &newValue) const
{
    const QString text = format(newValue.text);
    return Value{text, int(text.size())};
}

void CustomNumberTextInputFormatter::attach(QLineEdit *edit, Variant variant)
{
    const CustomNumberTextInputFormatter formatter(variant);
    // textEdited only reports the user's edits, so setText() below does not loop.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, formatter](const QString &typed) {
        const Value next = formatter.formatEditUpdate(Value{}, Value{typed, edit->cursorPosition()});
        if (next.text != typed)
            edit->setText(next.text);
        edit->setCursorPosition(next.cursor);
    });
    edit->setInputMethodHints(edit->inputMethodHints() | Qt::ImhDigitsOnly);
}

} // namespace brisqa
