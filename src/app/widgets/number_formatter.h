#pragma once

#include <QObject>
#include <QString>

class QLineEdit;

namespace brisqa {

// Turns typed digits into a decimal amount: every non-digit is dropped and a "," goes before
// the last two (money) or three (weight) digits. No grouping; leading zeros stay.
class CustomNumberTextInputFormatter
{
public:
    enum class Variant { Money, Weight };

    struct Value {
        QString text;
        int cursor = 0; // the caret, collapsed (no selection)
        bool operator==(const Value &) const = default;
    };

    explicit CustomNumberTextInputFormatter(Variant variant = Variant::Money) : m_variant(variant) {}

    int decimals() const { return m_variant == Variant::Money ? 2 : 3; }

    // The value to show after an edit, made from the new value only; the caret goes to the end.
    Value formatEditUpdate(const Value &oldValue, const Value &newValue) const;
    // The same, for a bare text.
    QString format(const QString &text) const;

    // Applies the formatter to a line edit: every edit by the user (typing, deleting,
    // pasting) is replaced by its formatted text. Programmatic setText() is left alone.
    static void attach(QLineEdit *edit, Variant variant);

private:
    Variant m_variant;
};

} // namespace brisqa
