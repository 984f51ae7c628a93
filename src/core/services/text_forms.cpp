/*
 * Turns numbers, dates and JSON values into text and reads typed amounts back. Display amounts go
 * through one shared pt_BR locale, while wire and receipt numbers are built with
 * QString::number(), which ignores the locale and writes a point. parseAmount() is the way back:
 * it strips the currency symbol and lets withDecimalPoint() settle the separators before
 * converting.
 */
#include "services/text_forms.h"

#include <QLocale>

#include <cmath>
#include <optional>

namespace brisqa::text {

namespace {

const QLocale &ptBR()
{
    static const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    return locale;
}

QString dateTimeText(const QDateTime &dt, QChar separator)
{
    QString out = dt.toString(QStringLiteral("yyyy-MM-dd")) + separator
        + dt.toString(QStringLiteral("HH:mm:ss.zzz"));
    // Only a UTC value is marked; the fields are printed in the value's own time zone, without
    // conversion.
    if (dt.timeSpec() == Qt::UTC)
        out += QLatin1Char('Z');
    return out;
}

} // namespace

QString integer(qint64 value)
{
    return QString::number(value);
}

QString shortestDecimal(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    QString s = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // A whole number gets ".0", but text with an exponent, such as "1e+20", must not: "1e+20.0" is
    // not a number.
    if (!s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e')))
        s += QStringLiteral(".0");
    return s;
}

QString standardDateTime(const QDateTime &dt)
{
    return dateTimeText(dt, QLatin1Char(' '));
}

QString isoDateTime(const QDateTime &dt)
{
    return dateTimeText(dt, QLatin1Char('T'));
}

QString money(double value)
{
    return ptBR().toCurrencyString(value, QStringLiteral("R$"), 2);
}

QString amount(double value, int decimals)
{
    return ptBR().toString(value, 'f', decimals);
}

QString moneyNoSymbol(double value)
{
    return QChar(0x00A0) + amount(value, 2);
}

QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

QString withDecimalPoint(const QString &typed)
{
    QString t = typed;
    // The comma decides. "1.234" has none, so its dot stays a decimal point and parseAmount()
    // reads 1.234, not 1234.
    if (t.contains(QLatin1Char(','))) {
        t.remove(QLatin1Char('.'));
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    return t;
}

std::optional<double> parseAmount(const QString &typed)
{
    QString t = typed.trimmed();
    // Takes off what money() adds, so "R$ 1.234,56" reads back as 1234.56; the second trim removes
    // a space left behind the symbol.
    t.remove(QChar(0x00A0));
    t.remove(QStringLiteral("R$"));
    t = t.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double v = withDecimalPoint(t).toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

QString date(const QDate &d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

QString dateTime(const QDateTime &dt)
{
    return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

QString time(const QTime &t)
{
    return t.toString(QStringLiteral("HH:mm"));
}

QString folded(const QString &text)
{
    // Decomposition splits "ã" into "a" and a combining tilde, which the loop then drops.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            out.append(c);
    return out.toLower();
}

QString ofJson(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toInteger());
    return {};
}

} // namespace brisqa::text
