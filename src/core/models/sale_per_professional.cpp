/*
 * Reads rows of the sales-per-professional report from JSON.
 */
#include "models/sale_per_professional.h"

#include "models/json_read.h"

namespace brisqa {

SalePerProfessional SalePerProfessional::fromJson(const QJsonValue &value)
{
    const RecordReader r(value, "SalePerProfessional");
    SalePerProfessional s;
    s.professionalName = r.text("professional_name");
    s.salesCount = r.integer("sales_count");
    // The totals go through jsonNumber, not the decimalText used for sale line money, and get no
    // 0.0 fallback here.
    s.servicesTotal = r.jsonNumber("services_total");
    s.productsTotal = r.jsonNumber("products_total");
    s.productsServicesTotal = r.jsonNumber("products_services_total");
    // Kept as raw JSON; no SalePayment is built from it.
    s.payments = r.jsonArray("payments");
    return s;
}

QList<SalePerProfessional> SalePerProfessional::listFromJson(const QJsonValue &value)
{
    return readRecordList<SalePerProfessional>(value, "SalePerProfessional");
}

} // namespace brisqa
