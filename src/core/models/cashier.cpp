/*
 * Reads cashier sessions from JSON, taking the names of the opening and closing operators out of
 * nested objects.
 */
#include "models/cashier.h"

#include "models/json_read.h"

namespace brisqa {

Cashier Cashier::fromJson(const QJsonValue &value)
{
    const RecordReader r(value, "Cashier");
    Cashier c;
    c.id = r.integer("id");
    c.createdAt = r.requiredServiceTimestamp("created_at");
    c.openedBy = r.requiredChild("opened_by").text("abbr_name");
    c.startAmount = r.text("start_amount");
    c.updatedAt = r.requiredServiceTimestamp("updated_at");
    // Without a closing operator the struct's "-" stays; one that has no abbr_name gives empty
    // text instead, so the two cases can be told apart.
    if (const auto closedBy = r.child("closed_by"))
        c.closedBy = closedBy->text("abbr_name").value_or(QString());
    c.totalAmount = r.text("total_amount");
    c.endAmount = r.text("end_amount");
    return c;
}

QList<Cashier> Cashier::listFromJson(const QJsonValue &value)
{
    return readRecordList<Cashier>(value, "Cashier");
}

} // namespace brisqa
