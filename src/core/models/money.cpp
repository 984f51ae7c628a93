#include "models/money.h"

#include "services/text_forms.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace brisqa {

namespace {

// Enough for any amount a till sees (up to 10^13 reais) and far from overflowing qint64 cents,
// also once multiplied by a quantity in thousandths.
constexpr int kMaxIntegerDigits = 13;

// Cents from the parts of a decimal number, to the nearest cent, half away from zero: only the
// third decimal decides, since anything from 0,005 up rounds up.
std::optional<Money> fromParts(bool negative, QStringView integerDigits, QStringView fractionDigits)
{
    if (integerDigits.isEmpty() && fractionDigits.isEmpty())
        return std::nullopt;
    // Leading zeros say nothing ("00,12" is what the money field shows for 0,12).
    while (integerDigits.size() > 1 && integerDigits.front() == QLatin1Char('0'))
        integerDigits = integerDigits.mid(1);
    if (integerDigits.size() > kMaxIntegerDigits)
        return std::nullopt;
    qint64 cents = 0;
    for (QChar c : integerDigits)
        cents = cents * 10 + c.digitValue();
    for (int i = 0; i < 2; ++i)
        cents = cents * 10 + (i < fractionDigits.size() ? fractionDigits.at(i).digitValue() : 0);
    if (fractionDigits.size() > 2 && fractionDigits.at(2).digitValue() >= 5)
        ++cents;
    return Money::fromCents(negative ? -cents : cents);
}

} // namespace

Quantity Quantity::fromDouble(double value)
{
    if (!std::isfinite(value))
        return {};
    return thousandths(std::llround(value * 1000.0));
}

Money Money::fromDouble(double reais)
{
    // The shortest decimal that reads back as the same double is what the value was meant to
    // be (0.285, not 0.28499999999999998), so it is rounded as a decimal, not as a binary.
    if (!std::isfinite(reais))
        return {};
    return fromDecimalText(QString::number(reais, 'f', QLocale::FloatingPointShortest)).value_or(Money());
}

std::optional<Money> Money::fromDecimalText(const QString &text)
{
    static const QRegularExpression re(QStringLiteral(R"(^([+-]?)(\d*)(?:\.(\d*))?$)"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    return fromParts(m.capturedView(1) == QLatin1String("-"), m.capturedView(2), m.capturedView(3));
}

std::optional<Money> Money::fromTyped(const QString &text)
{
    // Digits with "." between groups of three, or no grouping at all; "," before the decimals.
    static const QRegularExpression re(QStringLiteral(R"(^(-?)\s*(\d{1,3}(?:\.\d{3})+|\d*)(?:,(\d*))?$)"));
    QString t = text;
    t.replace(QChar(0x00A0), QLatin1Char(' '));
    t = t.trimmed();
    const bool negative = t.startsWith(QLatin1Char('-'));
    if (negative)
        t = t.mid(1).trimmed();
    if (t.startsWith(QStringLiteral("R$")))
        t = t.mid(2).trimmed();
    // The sign may also follow the symbol ("R$ -1,00"), but only once.
    const QRegularExpressionMatch m = re.match(t);
    if (!m.hasMatch() || (negative && !m.capturedView(1).isEmpty()))
        return std::nullopt;
    QString integerDigits = m.captured(2);
    integerDigits.remove(QLatin1Char('.'));
    return fromParts(negative || !m.capturedView(1).isEmpty(), integerDigits, m.capturedView(3));
}

std::optional<Money> Money::fromJson(const QJsonValue &value)
{
    if (value.isDouble()) {
        if (!std::isfinite(value.toDouble()) || std::fabs(value.toDouble()) >= 1e13)
            return std::nullopt;
        return fromDouble(value.toDouble());
    }
    if (value.isString())
        return fromDecimalText(value.toString());
    return std::nullopt;
}

JsonNode Money::toJson() const
{
    // The double nearest to a number of cents over 100 is the one whose shortest form has at
    // most two decimals, which is what the writer prints.
    return JsonNode(double(m_cents) / 100.0);
}

// The text forms' pt_BR formatting serves here too: a whole number of cents over 100 is exact
// to the two decimals it prints, and a zero never carries a sign.
QString Money::toAmountText() const
{
    return text::amount(double(m_cents) / 100.0);
}

QString Money::toString() const
{
    return text::money(double(m_cents) / 100.0);
}

QString Money::toDecimalText() const
{
    const qint64 magnitude = m_cents < 0 ? -m_cents : m_cents;
    return QStringLiteral("%1%2.%3")
        .arg(m_cents < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

QString Money::toShortestDecimalText() const
{
    QString out = toDecimalText();
    if (out.endsWith(QLatin1Char('0')))
        out.chop(1);
    return out;
}

Money Money::operator*(Quantity q) const
{
    const qint64 product = m_cents * q.inThousandths();
    const qint64 magnitude = (product < 0 ? -product : product) + 500;
    return Money(product < 0 ? -(magnitude / 1000) : magnitude / 1000);
}

} // namespace brisqa
