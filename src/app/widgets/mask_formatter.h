#pragma once

#include <QObject>
#include <QString>

class QLineEdit;

namespace brisqa {

// An input mask for a line edit: in the mask "#" stands for one digit and every other character
// is put in by the mask as the user types. Characters that are not digits are refused; digits
// past the mask's last "#" are dropped. Programmatic setText() is left alone.
class MaskTextInputFormatter : public QObject
{
    Q_OBJECT
public:
    // The formatter lives as long as the line edit.
    static MaskTextInputFormatter *attach(QLineEdit *edit, const QString &mask);

    // The typed text's digits laid into the mask, stopping where the digits run out
    // ("###.###" over "1234" gives "123.4", over "123" gives "123").
    static QString format(const QString &mask, const QString &typed);

    // Where the caret goes in the formatted text: after as many digits as stood before it in
    // the typed text (at the end when it was at the end), so a correction in the middle of the
    // number keeps the caret where the user works.
    static int caretAfter(const QString &formatted, const QString &typed, int caret);

    QString mask() const { return m_mask; }
    // Changes the mask; the text already in the field stays as it is.
    void setMask(const QString &mask) { m_mask = mask; }

private:
    MaskTextInputFormatter(QLineEdit *edit, const QString &mask);

    QString m_mask;
};

} // namespace brisqa
