#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

namespace brisqa {

// How the cashier screens write the back end's figures and times.
namespace cashierText {

// The amount text of a figure sent as decimal text ("1234.5"): a no-break space and the pt_BR
// number with two decimals ("\u00A01.234,50"). nullopt when the text is not a number ("null",
// "", "abc").
std::optional<QString> amount(const QString &decimalText);
// The same, or `missing` when the figure is absent or not a number.
QString amountOr(const std::optional<QString> &decimalText, const QString &missing);
// The amount text of a figure sent as a JSON number or decimal text, or `missing`.
QString amountOr(const QJsonValue &figure, const QString &missing);
// The first "HH:mm" found in a time stamp's text ("2024-05-01T12:30:15" gives "12:30"); empty
// when there is none.
QString hourMinute(const QString &stamp);
// A time stamp's text as "dd/MM/yyyy HH:mm", the time being the first "HH:mm" of the text;
// empty when the text holds no date.
QString dayAndTime(const QString &stamp);

} // namespace cashierText

} // namespace brisqa
