/*
 * Reads products from JSON, leaving the stock fields to a shared helper.
 */
#include "models/product.h"

#include "models/stock_fields.h"

namespace brisqa {

Product Product::fromJson(const QJsonValue &value)
{
    // Built once, on the first call, and then used for the reader of each later record.
    static const RecordKeys keys{STOCK_FIELD_KEYS, "price", "minimum_quantity"};
    const RecordReader r(value, "Product", &keys);
    Product p;
    readStockFields(r, p);
    p.price = r.text("price");
    p.minimumQuantity = r.number("minimum_quantity");
    return p;
}

QList<Product> Product::listFromJson(const QJsonValue &value)
{
    return readRecordList<Product>(value, "Product");
}

} // namespace brisqa
