#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QString>

#include <optional>

// The one place where numbers and date-times become text: what goes on the wire, what the
// screens show and what the receipts print. Every amount field, table and layout uses these.
namespace brisqa::text {

// Wire forms.
QString integer(qint64 value);                 // "-12"
QString shortestDecimal(double value);         // 150 -> "150.0", 12.5 -> "12.5", 0.1*3 -> "0.30000000000000004"
QString standardDateTime(const QDateTime &dt); // "2024-05-01 12:30:15.250", "Z" appended for UTC
QString isoDateTime(const QDateTime &dt);      // "2024-05-01T12:30:15.250", "Z" appended for UTC

// Display forms (pt_BR).
QString money(double value);                   // "R$\u00A01.234,56"
QString amount(double value, int decimals = 2); // "1.234,56": pt_BR grouping, no symbol
QString moneyNoSymbol(double value);           // "\u00A01.234,56": the currency pattern with an empty symbol

// Receipt forms: "." as the decimal point, no grouping.
QString fixed(double value, int decimals);     // fixed(12.5, 2) -> "12.50"

// A number typed with a decimal comma in the form the wire and the receipts use: with a comma
// ("1.234,56", "1,5") the grouping dots go and the comma becomes the point ("1234.56",
// "1.5"); without one the text stays as it is.
QString withDecimalPoint(const QString &typed);
// What an amount field holds ("1234,56", "1.234,56", "12", "R$ 1,5") read back as a double;
// nullopt when it holds no number. Every typed amount, weight and price is read through it.
std::optional<double> parseAmount(const QString &typed);

// pt_BR dates: "dd/MM/yyyy", "dd/MM/yyyy HH:mm", "HH:mm".
QString date(const QDate &d);
QString dateTime(const QDateTime &dt);
QString time(const QTime &t);

// For comparing what the operator types with a name: lower case, accents taken off
// ("Água" -> "agua").
QString folded(const QString &text);
// A value the service sends as text or as a whole number, as text ("" for anything else).
QString ofJson(const QJsonValue &value);

} // namespace brisqa::text
