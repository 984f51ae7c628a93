/*
 * Adds up the lines of a sales report and divides amounts by counts in whole cents. Each floating
 * amount becomes cents before it is added, so the sums gather no floating error. Line tickets and
 * the ticket of the totals share the rounding in averageTicket.
 */
#include "models/professional_report.h"

#include <QDebug>

namespace brisqa {

namespace {

Money toMoney(const std::optional<double> &value)
{
    return value ? Money::fromDouble(*value) : Money();
}

} // namespace

Money averageTicket(Money total, qint64 count)
{
    if (count == 0)
        return {};
    const qint64 cents = total.cents();
    qint64 quotient = cents / count;
    const qint64 remainder = cents % count;
    // Division truncates towards zero, so the remainder decides the last cent: 1000 over 3 gives
    // 333 remainder 1, and 2 < 3 keeps 333. The sign comes from the operands because the quotient
    // may be zero: -1 over 2 gives 0, then -1.
    if (2 * (remainder < 0 ? -remainder : remainder) >= (count < 0 ? -count : count))
        quotient += ((cents < 0) != (count < 0)) ? -1 : 1;
    return Money::fromCents(quotient);
}

Money lineTicket(const SalePerProfessional &line)
{
    if (!line.salesCount || !line.productsServicesTotal)
        return {};
    return averageTicket(toMoney(line.productsServicesTotal), *line.salesCount);
}

ProfessionalReportTotals reportTotals(const QList<SalePerProfessional> &lines,
                                      const std::function<void(const QString &)> &onParseError)
{
    auto report = [&onParseError](const char *key) {
        const QString error = QStringLiteral("%1 is not a number").arg(QLatin1String(key));
        if (onParseError)
            onParseError(error);
        else
            qWarning().noquote() << QStringLiteral("Parsing error occurred: ") + error;
    };
    ProfessionalReportTotals t;
    for (const SalePerProfessional &line : lines) {
        if (!line.salesCount) {
            report("sales_count");
            continue;
        }
        t.sales += *line.salesCount;
        if (!line.productsTotal) {
            report("products_total");
            continue;
        }
        t.products += toMoney(line.productsTotal);
        // A line stopped here has already added its sales and products, but adds nothing to the
        // grand total even if it carries one.
        if (!line.servicesTotal) {
            report("services_total");
            continue;
        }
        t.services += toMoney(line.servicesTotal);
        if (!line.productsServicesTotal) {
            report("products_services_total");
            continue;
        }
        t.total += toMoney(line.productsServicesTotal);
    }
    return t;
}

QList<PaymentBreakdownRow> paymentBreakdown(const QJsonArray &payments, const QList<Payment> &methods)
{
    QList<PaymentBreakdownRow> rows;
    // Adding to k, not subtracting from the size, covers the empty list too. Three elements give
    // two rows, from elements 1 and 2.
    for (qsizetype k = 0; k + 1 < payments.size(); ++k) {
        PaymentBreakdownRow row;
        if (k < methods.size())
            row.method = methods.at(k).name.value_or(QString());
        row.amount = Money::fromJson(payments.at(k + 1)).value_or(Money());
        rows.append(row);
    }
    return rows;
}

} // namespace brisqa
