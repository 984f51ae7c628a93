#pragma once

#include <QDateTime>
#include <QString>

// The text forms both paper layouts print: money, quantities, tax ids, phones and the date
// line. Values arrive as the decimal texts of the fiscal XML ("12.50", "1.0000").
namespace brisqa::escpos::forms {

// The text read as a decimal number ("." as the decimal point); throws PrintError when it is
// empty or not a number.
double decimal(const QString &text);

// "R$ 1.234,00" (with the no-break space the printer encoding turns into a space).
QString money(const QString &text);
// At most two decimals, "." as the decimal point, no trailing zeros: "1", "0.5", "2.35".
QString quantity(const QString &text);
QString quantity(double value);
// 14 digits as NN.NNN.NNN/NNNN-NN, anything else unchanged.
QString cnpj(const QString &value);
// 11 digits as (NN) NNNNN-NNNN, anything else unchanged.
QString phone(const QString &value);
// "dd/MM/yyyy HH:mm:ss" in local time.
QString dateLine(const QDateTime &moment);

} // namespace brisqa::escpos::forms
