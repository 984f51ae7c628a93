/*
 * Builds the payments of a recorded sale from JSON.
 */
#include "models/sale_payment.h"

#include "models/json_read.h"

namespace brisqa {

SalePayment SalePayment::fromJson(const QJsonValue &value)
{
    const RecordReader r(value, "SalePayment");
    SalePayment p;
    p.id = r.integer("id");
    // Without an instalment count this holds 0, not 1, so check it before dividing by it.
    p.parcels = r.integer("parcels").value_or(0);
    p.amount = r.requiredDecimalText("amount");
    p.companyPaymentMethodId = r.textForm("company_payment_method_id");
    p.paymentMethodName = r.text("payment_method_name");
    // Absent and empty become the same here, unlike for paymentMethodName.
    p.nsu = r.text("nsu").value_or(QString());
    p.sefazID = r.text("payment_method_sefaz_id");
    return p;
}

QList<SalePayment> SalePayment::listFromJson(const QJsonValue &value)
{
    return readRecordList<SalePayment>(value, "SalePayment");
}

} // namespace brisqa
