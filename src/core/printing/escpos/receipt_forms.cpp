/*
 * Turns raw field texts into the forms printed on paper. Numeric texts go through one strict
 * parser that throws PrintError, while tax ids and phones are stripped to digits and regrouped
 * only when the digit count fits.
 */
#include "printing/escpos/receipt_forms.h"

#include "printing/escpos/print_error.h"
#include "services/text_forms.h"

#include <cmath>

namespace brisqa::escpos::forms {

namespace {

QString digitsOf(const QString &value)
{
    QString out;
    for (QChar c : value)
        if (c.isDigit())
            out.append(c);
    return out;
}

} // namespace

double decimal(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        throw PrintError(QStringLiteral("Valor numérico inválido: \"%1\"").arg(text));
    return value;
}

QString money(const QString &text)
{
    return brisqa::text::money(decimal(text));
}

QString quantity(double value)
{
    // Two fixed decimals come first, then trimming: "0.50" becomes "0.5", and "10.00" stops at
    // "10.", so the zero of the ten survives.
    QString out = QString::number(value, 'f', 2);
    while (out.endsWith(u'0'))
        out.chop(1);
    if (out.endsWith(u'.'))
        out.chop(1);
    // A value such as -0.001 rounds to "-0.00" and trims to "-0".
    if (out == QStringLiteral("-0"))
        out = QStringLiteral("0");
    return out;
}

QString quantity(const QString &text)
{
    return quantity(decimal(text));
}

QString cnpj(const QString &value)
{
    const QString d = digitsOf(value);
    if (d.size() != 14)
        return value;
    return QStringLiteral("%1.%2.%3/%4-%5")
        .arg(d.mid(0, 2), d.mid(2, 3), d.mid(5, 3), d.mid(8, 4), d.mid(12, 2));
}

QString phone(const QString &value)
{
    const QString d = digitsOf(value);
    if (d.size() != 11)
        return value;
    return QStringLiteral("(%1) %2-%3").arg(d.mid(0, 2), d.mid(2, 5), d.mid(7, 4));
}

QString dateLine(const QDateTime &moment)
{
    return moment.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

} // namespace brisqa::escpos::forms
