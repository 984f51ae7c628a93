/*
 * Turns the JSON of sale lines into SaleItem values: fields shared with combo components come
 * through readSaleLineFields, the rest here.
 */
#include "models/sale_item.h"

#include "models/sale_line_fields.h"

namespace brisqa {

SaleItem SaleItem::fromJson(const QJsonValue &value)
{
    const RecordReader r(value, "SaleItem");
    SaleItem s;
    // An absent price, subtotal or discount becomes 0.0, an absent measurement_id "UNID".
    readSaleLineFields(r, s);
    s.ncmId = r.text("ncm_id");
    s.cfop = r.text("cfop");
    s.originId = r.integer("origin_id");
    s.csosnId = r.text("csosn_id");
    s.pisId = r.text("pis_id");
    s.cofinsId = r.text("cofins_id");
    s.items = r.list<ItensCombo>("items");
    return s;
}

QList<SaleItem> SaleItem::listFromJson(const QJsonValue &value)
{
    return readRecordList<SaleItem>(value, "SaleItem");
}

} // namespace brisqa
