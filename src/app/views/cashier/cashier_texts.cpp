/*
 * Turns the back end's figures and time stamps into display text. Amounts pass through Money and
 * come out behind a no-break space, so a caller can put "R$" directly in front of them; a figure
 * Money cannot read becomes nullopt or the caller's fallback.
 */
#include "views/cashier/cashier_texts.h"

#include "models/json_read.h"
#include "models/money.h"
#include "services/text_forms.h"

#include <QRegularExpression>

namespace brisqa::cashierText {

std::optional<QString> amount(const QString &decimalText)
{
    const std::optional<Money> value = Money::fromDecimalText(decimalText);
    if (!value)
        return std::nullopt;
    return QChar(0x00A0) + value->toAmountText();
}

QString amountOr(const std::optional<QString> &decimalText, const QString &missing)
{
    return decimalText ? amount(*decimalText).value_or(missing) : missing;
}

QString amountOr(const QJsonValue &figure, const QString &missing)
{
    const std::optional<Money> value = Money::fromJson(figure);
    return value ? QChar(0x00A0) + value->toAmountText() : missing;
}

QString hourMinute(const QString &stamp)
{
    static const QRegularExpression pair(QStringLiteral(R"(\d{2}:\d{2})"));
    return pair.match(stamp).captured(0);
}

QString dayAndTime(const QString &stamp)
{
    // The service's own format is tried first, then ISO. The parsed value supplies only the date:
    // the time is copied from the raw text by hourMinute, so it appears exactly as it was sent.
    std::optional<QDateTime> at = readServiceTimestamp(stamp);
    if (!at)
        at = readIsoDateTime(stamp);
    if (!at)
        return {};
    return text::date(at->date()) + QLatin1Char(' ') + hourMinute(stamp);
}

} // namespace brisqa::cashierText
