#include "models/item.h"

#include "models/stock_fields.h"
#include "services/text_forms.h"

namespace brisqa {

Item Item::fromJson(const QJsonValue &value)
{
    // Catalogue answers run to thousands of entries: read each in one pass.
    static const RecordKeys keys{STOCK_FIELD_KEYS, "price", "amount", "type", "items"};
    const RecordReader r(value, "Item", &keys);
    Item i;
    readStockFields(r, i);
    // A price sent as a JSON number under "amount" wins and becomes its decimal text;
    // otherwise the price is the text of "price", or of "amount" when "price" is empty.
    if (const auto amount = r.ifNumber("amount"))
        i.price = text::shortestDecimal(*amount);
    else if (!(i.price = r.text("price")))
        i.price = r.text("amount");
    i.type = r.text("type");
    i.items = r.objectArray("items");
    return i;
}

QList<Item> Item::listFromJson(const QJsonValue &value)
{
    return readRecordList<Item>(value, "Item");
}

} // namespace brisqa
