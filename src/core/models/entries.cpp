/*
 * Reads financial entries from JSON, mixing optional fields with required ones: the creator object
 * and the creation and update times.
 */
#include "models/entries.h"

#include "models/json_read.h"

namespace brisqa {

Entries Entries::fromJson(const QJsonValue &value)
{
    const RecordReader r(value, "Entries");
    Entries e;
    e.id = r.integer("id");
    e.unitId = r.integer("unit_id");
    e.categoryId = r.integer("category_id");
    e.createdById = r.integer("created_by_id");
    e.cashierId = r.integer("cashier_id");
    e.paymentMetodId = r.integer("payment_metod_id");
    e.relatableId = r.integer("relatable_id");
    e.relatableType = r.text("relatable_type");
    // Becomes a double here, while the amounts of Cashier stay text.
    e.amount = r.number("amount");
    e.description = r.text("description");
    e.status = r.text("status");
    e.operation = r.text("operation");
    e.createdByName = r.text("created_by_name");
    // Kept whole as a JSON object; created_by_id and created_by_name are separate keys and are not
    // checked against it.
    e.createdBy = r.requiredJsonObject("created_by");
    e.createdAt = r.requiredServiceTimestamp("created_at");
    e.updatedAt = r.requiredServiceTimestamp("updated_at");
    // A calendar day without a time, unlike the timestamps around it.
    e.dueDate = r.date("due_date");
    e.deletedAt = r.serviceTimestamp("deleted_at");
    return e;
}

QList<Entries> Entries::listFromJson(const QJsonValue &value)
{
    return readRecordList<Entries>(value, "Entries");
}

} // namespace brisqa
