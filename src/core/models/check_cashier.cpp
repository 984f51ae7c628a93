/*
 * Reads the operator's open session from JSON.
 */
#include "models/check_cashier.h"

#include "models/json_read.h"

namespace brisqa {

CheckCashier CheckCashier::fromJson(const QJsonValue &value)
{
    const RecordReader r(value, "CheckCashier");
    CheckCashier c;
    c.id = r.integer("id");
    // Uses the optional reader, so createdAt may stay unset, whereas Cashier requires the same
    // key.
    c.createdAt = r.serviceTimestamp("created_at");
    c.startAmount = r.text("start_amount");
    return c;
}

QList<CheckCashier> CheckCashier::listFromJson(const QJsonValue &value)
{
    return readRecordList<CheckCashier>(value, "CheckCashier");
}

} // namespace brisqa
