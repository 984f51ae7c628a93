#pragma once

#include "models/money.h"
#include "models/payment.h"
#include "models/sale_per_professional.h"

#include <QList>
#include <QString>

#include <functional>

namespace brisqa {

// The arithmetic of the report of sales per professional. The back end sends each line
// already summed; the report only adds the lines up and divides for the average tickets. Every
// amount is taken to the cent as it is read, and the sums are exact.

// An amount divided by a count, to the nearest cent (half away from zero); zero for no count.
Money averageTicket(Money total, qint64 count);

// A line's own ticket: its "products_services_total" over its "sales_count" (zero when either
// is absent or the count is zero).
Money lineTicket(const SalePerProfessional &line);

struct ProfessionalReportTotals {
    qint64 sales = 0;
    Money products;
    Money services;
    Money total;
    // The grand total over all sales (not the mean of the lines' tickets).
    Money ticket() const { return averageTicket(total, sales); }
};

// Adds the lines in order, field by field: sales, products, services, grand total. A field of
// a line that cannot be read stops that line there (what it already added stays) and is
// reported to `onParseError` (by default a diagnostic line "Parsing error occurred: ...").
ProfessionalReportTotals reportTotals(const QList<SalePerProfessional> &lines,
                                      const std::function<void(const QString &)> &onParseError = {});

// One row of a professional's payment breakdown.
struct PaymentBreakdownRow {
    QString method; // empty when the company has no method at that position
    Money amount;   // zero when the amount cannot be read
};

// The "payments" list of a line read from its second element on: element k + 1 is the amount
// of the company's payment method at position k. Fewer than two elements give no rows.
QList<PaymentBreakdownRow> paymentBreakdown(const QJsonArray &payments, const QList<Payment> &methods);

} // namespace brisqa
