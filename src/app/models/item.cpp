#include "app/models/item.h"

#include "app/models/stock_fields.h"
#include "services/text_forms.h"

namespace brisqa {

Item Item::fromJson(const QJsonValue &value)
{
    const RecordReader r(value, "Item");
    Item i;
    readStockFields(r, i);
    // A price sent as a JSON number under "amount" wins and becomes its decimal text;
    // otherwise the price is the text of "price", or of "amount" when "price" is empty.
    const QJsonValue amount = r.value("amount");
    if (amount.isDouble())
        i.price = text::shortestDecimal(amount.toDouble());
    else if (!r.isEmpty("price"))
        i.price = r.text("price");
    else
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
