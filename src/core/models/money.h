#pragma once

#include "services/json_node.h"

#include <QJsonValue>
#include <QString>
#include <QtGlobal>

#include <compare>
#include <optional>

namespace brisqa {

// How many of something a line holds: a count of units, or a weight in kilograms to the gram.
// Kept in thousandths so that a weighed quantity (1,234 kg) multiplies money exactly.
class Quantity
{
public:
    constexpr Quantity() = default;
    static constexpr Quantity units(qint64 count) { return Quantity(count * 1000); }
    static constexpr Quantity thousandths(qint64 value) { return Quantity(value); }
    // A quantity a record still holds as a double, to the nearest thousandth.
    static Quantity fromDouble(double value);

    constexpr qint64 inThousandths() const { return m_thousandths; }
    constexpr bool isZero() const { return m_thousandths == 0; }
    // For display and the wire only: 0.75, 3.
    double toDouble() const { return double(m_thousandths) / 1000.0; }
    JsonNode toJson() const { return JsonNode(toDouble()); }

    constexpr Quantity operator+(Quantity o) const { return Quantity(m_thousandths + o.m_thousandths); }
    constexpr Quantity operator-(Quantity o) const { return Quantity(m_thousandths - o.m_thousandths); }
    constexpr auto operator<=>(const Quantity &) const = default;

private:
    constexpr explicit Quantity(qint64 thousandths) : m_thousandths(thousandths) {}
    qint64 m_thousandths = 0;
};

// An amount in reais, kept as whole cents. Every sum, difference and comparison is exact; the
// only rounding happens when a value comes in with more than two decimals (a weighed price, a
// number read from JSON, a typed "0,005"), and it is always to the nearest cent, half away
// from zero.
class Money
{
public:
    constexpr Money() = default;
    static constexpr Money fromCents(qint64 cents) { return Money(cents); }
    // A value a record still holds as a double: its shortest decimal form, to the nearest cent.
    static Money fromDouble(double reais);

    // The back end's decimal text: "6.10", "-0.5", "150"; "." is the decimal point and there is
    // no grouping. Surrounding blanks are ignored; anything else is not a number.
    static std::optional<Money> fromDecimalText(const QString &text);
    // What the operator typed, pt_BR style: "1.234,56", "6,10", ",12", "12", with an optional
    // "R$" and a "-" before or after it. A "." must group thousands ("1.5" is not an amount).
    static std::optional<Money> fromTyped(const QString &text);
    // A JSON number or a decimal string; nothing for null, missing or anything else.
    static std::optional<Money> fromJson(const QJsonValue &value);

    constexpr qint64 cents() const { return m_cents; }
    constexpr bool isZero() const { return m_cents == 0; }

    // A JSON number with at most two decimals: 18.3, 150.0, never 18.299999999999997.
    JsonNode toJson() const;
    // The pt_BR currency text: "R$\u00A01.234,56", "R$\u00A0-1,00", "R$\u00A00,00".
    QString toString() const;
    // The same without the symbol: "1.234,56".
    QString toAmountText() const;
    // The back end's decimal text, always two decimals: "1234.56", "-0.05".
    QString toDecimalText() const;
    // The shortest decimal text with a fractional part, "." as the point: "150.0", "12.5",
    // "0.05". Money sent in a query takes this form.
    QString toShortestDecimalText() const;

    constexpr Money operator+(Money o) const { return Money(m_cents + o.m_cents); }
    constexpr Money operator-(Money o) const { return Money(m_cents - o.m_cents); }
    constexpr Money operator-() const { return Money(-m_cents); }
    Money &operator+=(Money o) { m_cents += o.m_cents; return *this; }
    Money &operator-=(Money o) { m_cents -= o.m_cents; return *this; }
    // Price times quantity, to the nearest cent, half away from zero.
    Money operator*(Quantity q) const;
    constexpr auto operator<=>(const Money &) const = default;

private:
    constexpr explicit Money(qint64 cents) : m_cents(cents) {}
    qint64 m_cents = 0;
};

} // namespace brisqa
