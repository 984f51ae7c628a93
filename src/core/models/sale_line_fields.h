#pragma once

#include "models/json_read.h"

namespace brisqa {

// The fields that a sale line and a combo component share, with the same reading rules.
// `T` is SaleItem or ItensCombo; the fiscal codes, which differ in kind, are read by each.
template<typename T>
void readSaleLineFields(const RecordReader &r, T &out)
{
    out.id = r.integer("id");
    out.qty = r.requiredDecimalText("qty");
    out.itemType = r.text("item_type");
    out.itemName = r.text("item_name");
    out.itemId = r.integer("item_id");
    out.amount = r.decimalText("price").value_or(0.0);
    out.subtotal = r.decimalText("subtotal").value_or(0.0);
    out.discount = r.decimalText("discount").value_or(0.0);
    out.usedPoints = r.integer("used_points");
    out.discountReason = r.text("discount_reason");
    out.measurementId = r.text("measurement_id").value_or(QStringLiteral("UNID"));
    out.parentId = r.integer("parent_id");
}

} // namespace brisqa
