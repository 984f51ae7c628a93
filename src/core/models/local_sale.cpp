/*
 * Composes a Sale from the cart, the catalogue, the payments and the totals without any request.
 * localSale() turns each cart row into a line through lineOf(), adds a combo's components through
 * componentOf(), then matches payments with their methods. Totals are taken as passed in and are
 * not summed again from the lines. Money turns into double only on the way into the record.
 */
#include "models/local_sale.h"

#include "models/sale_cart.h"

#include <QJsonObject>

namespace brisqa {

namespace {

const Item *findItem(const QList<Item> &catalogue, qint64 id)
{
    // The result points into the catalogue, so it is valid only while that list lives unchanged;
    // null means the id is not there.
    for (const Item &i : catalogue)
        if (i.id == id)
            return &i;
    return nullptr;
}

// The record types of a sale still hold reais as doubles.
double reais(Money m)
{
    return double(m.cents()) / 100.0;
}

double numberOf(const QJsonValue &v)
{
    // Accepts a number or decimal text. Unlike RecordReader it does not throw: null, absent or
    // unparsable values count as 0.
    return v.isString() ? v.toString().toDouble() : v.toDouble();
}

SaleItem lineOf(const CartRow &row, const Item *record)
{
    SaleItem line;
    line.itemType = row.itemType;
    line.itemName = row.name;
    line.itemId = row.itemId;
    line.qty = row.quantity.toDouble();
    line.amount = reais(row.amount);
    line.discount = reais(row.discount);
    line.subtotal = reais(row.subtotal());
    // Without a catalogue record the line is still sold, with its fiscal codes left unset and the
    // default unit.
    if (record) {
        line.measurementId = record->unitId.value_or(line.measurementId);
        line.ncmId = record->ncmId;
        line.cfop = record->cfop;
        line.originId = record->originId;
        line.csosnId = record->csosnId;
        line.pisId = record->pisId;
        line.cofinsId = record->cofinsId;
    }
    return line;
}

// A combo's component as sold with `row`, its fiscal codes from its own catalogue record.
ItensCombo componentOf(const CartRow &row, const QJsonObject &child, const QList<Item> &catalogue)
{
    const QJsonObject item = child.value(QLatin1String("item")).toObject();
    ItensCombo c;
    c.itemId = item.value(QLatin1String("id")).toInteger();
    c.itemType = item.value(QLatin1String("type")).toString();
    c.itemName = item.value(QLatin1String("name")).toString();
    // The child's quantity is per combo: 2 combos holding 3 units each give 6.
    c.qty = row.quantity.toDouble() * numberOf(child.value(QLatin1String("qty")));
    c.amount = numberOf(item.value(QLatin1String("price")));
    c.subtotal = numberOf(child.value(QLatin1String("subtotal")));
    c.parentId = row.itemId;
    // itemId was set above, with 0 when the JSON has no id, so it can be dereferenced.
    if (const Item *record = findItem(catalogue, *c.itemId)) {
        c.measurementId = record->unitId.value_or(c.measurementId);
        c.ncmId = record->ncmId;
        c.cfopId = record->cfop;
        // ItensCombo holds the origin as text and the CSOSN as an integer, the reverse of
        // SaleItem, hence the two conversions that lineOf() does not need.
        if (record->originId)
            c.originId = QString::number(*record->originId);
        if (record->csosnId)
            c.csosnId = record->csosnId->toLongLong();
        c.pisCstId = record->pisId;
        c.cofinsCstId = record->cofinsId;
    }
    return c;
}

} // namespace

void nameCustomer(Sale &sale, const Customer &customer)
{
    // A customer without a short name replaces any earlier name with an empty one.
    sale.customerName = customer.shortName.value_or(QString());
    sale.customerTaxId = customer.federalTaxId;
}

Sale localSale(const SaleCart &cart, const QList<Item> &catalogue, const QList<LocalPayment> &payments,
    const QList<Payment> &methods, const SaleFigures &totals, const Customer *customer)
{
    Sale sale;
    if (customer)
        nameCustomer(sale, *customer);
    sale.total = reais(totals.total);
    sale.subtotal = reais(totals.subtotal);
    sale.discount = reais(totals.discount);
    for (const CartRow &row : cart.rows()) {
        SaleItem line = lineOf(row, findItem(catalogue, row.itemId));
        if (row.isCombo())
            for (const QJsonValue &child : row.items)
                line.items << componentOf(row, child.toObject(), catalogue);
        sale.saleItems << line;
    }
    for (const LocalPayment &p : payments) {
        SalePayment out;
        out.amount = reais(p.amount);
        out.companyPaymentMethodId = QString::number(p.methodId);
        // A payment whose method is not in the list is still added, with its amount and method id
        // but without the method's name and code.
        for (const Payment &m : methods)
            if (m.id == p.methodId) {
                out.paymentMethodName = m.name;
                out.sefazID = m.sefazId;
            }
        sale.salePayments << out;
    }
    return sale;
}

} // namespace brisqa
