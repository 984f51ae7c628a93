/*
 * Reads sales from JSON, either with their lines turned into items or with the lines held back as
 * raw JSON. In the second case saleItems stays empty until readLines moves the lines across, so
 * hasProducts answers false before that. Payments are read at once either way.
 */
#include "models/sale.h"

#include "models/json_read.h"

#include <algorithm>

namespace brisqa {

namespace {

// The "id" of an object held under `key`; 0 when the key holds anything else.
qint64 idOfObject(const RecordReader &r, const char *key)
{
    // The type is checked first, so null, an absent key or a bare number gives 0 without reaching
    // requiredChild.
    if (!r.value(key).isObject())
        return 0;
    return r.requiredChild(key).integer("id").value_or(0);
}

} // namespace

Sale Sale::fromJson(const QJsonValue &value, SaleLines lines)
{
    const RecordReader r(value, "Sale");
    Sale s;
    s.id = r.integer("id");
    s.createdById = r.integer("created_by_id");
    s.createdAt = r.serviceTimestamp("created_at");
    s.emissionAt = r.isoDateTime("emission_at");
    s.status = r.text("status");
    s.total = r.number("total").value_or(0.0);
    s.subtotal = r.number("subtotal").value_or(0.0);
    s.discount = r.number("discount").value_or(0.0);
    if (lines == SaleLines::Read)
        s.saleItems = r.list<SaleItem>("sale_items");
    else
        s.keptLines = r.jsonArray("sale_items");
    s.salePayments = r.list<SalePayment>("sale_payments");

    // A customer that is not an object is read as the tax id in text, which leaves the name at its
    // default and the id at 0. An object without a short_name gives an empty name, not the default
    // one.
    if (r.value("customer").isObject()) {
        const RecordReader customer = r.requiredChild("customer");
        s.customerTaxId = customer.text("federal_tax_id");
        s.customerName = customer.text("short_name").value_or(QString());
        s.customerId = customer.integer("id").value_or(0);
    } else {
        s.customerTaxId = r.text("customer");
    }
    // Read only to hold them to their type.
    r.text("professional_name");
    r.text("charged_name");

    s.accessKey = r.text("access_key");
    s.authorizationXml = r.text("authorization_xml");
    s.reasonForCancel = r.text("reason_for_cancel");
    s.cancelXml = r.text("cancel_xml");
    s.deletedAt = r.isoDateTime("deleted_at");
    s.deletedById = idOfObject(r, "deleted_by");
    s.cashierId = idOfObject(r, "cashier");
    s.salesman = r.jsonObject("salesman");
    return s;
}

bool Sale::hasProducts() const
{
    return std::any_of(saleItems.begin(), saleItems.end(), [](const SaleItem &item) {
        return item.itemType == QLatin1String("Product") || item.itemType == QLatin1String("Combo");
    });
}

void Sale::readLines()
{
    if (keptLines.isEmpty())
        return;
    // The kept array is cleared only after the read has succeeded, so an exception leaves both
    // fields untouched and the call can be repeated.
    saleItems = SaleItem::listFromJson(keptLines);
    keptLines = QJsonArray();
}

QList<Sale> Sale::listFromJson(const QJsonValue &value, SaleLines lines)
{
    if (lines == SaleLines::Read)
        return readRecordList<Sale>(value, "Sale");
    // readRecordList is given no line mode, so this path checks for the array itself and passes
    // the mode to each record.
    if (!value.isArray())
        failList("Sale");
    const QJsonArray array = value.toArray();
    QList<Sale> out;
    out.reserve(array.size());
    for (const QJsonValue &element : array)
        out.append(fromJson(element, lines));
    return out;
}

} // namespace brisqa
