/*
 * Reads cashier sessions from JSON field by field, keeping the amounts as text so that no rounding
 * happens here.
 */
#include "models/position_cashier.h"

#include "models/json_read.h"

namespace brisqa {

PositionCashier PositionCashier::fromJson(const QJsonValue &value)
{
    const RecordReader r(value, "PositionCashier");
    const QString zero = QStringLiteral("0.0");
    PositionCashier p;
    p.id = r.integer("id");
    p.openedBy = r.requiredChild("opened_by").text("name");
    p.startAmount = r.text("start_amount");
    p.outgoing = r.text("outgoing");
    // When the reader gives no text, pickup becomes "0.0", as do end_amount, closing and deposit.
    // start_amount, outgoing and complement stay empty instead, so absence can still be told from
    // zero for those three.
    p.pickup = r.text("pickup").value_or(zero);
    p.complement = r.text("complement");
    p.total = r.textForm("total");
    p.endAmount = r.text("end_amount").value_or(zero);
    p.closing = r.text("closing").value_or(zero);
    p.deposit = r.text("deposit").value_or(zero);
    p.note = r.text("note");
    p.payments = r.requiredObjectArray("payments");
    p.createdAt = r.text("created_at");
    p.updatedAt = r.text("updated_at");
    p.closedAt = r.text("closed_at");
    return p;
}

QList<PositionCashier> PositionCashier::listFromJson(const QJsonValue &value)
{
    return readRecordList<PositionCashier>(value, "PositionCashier");
}

} // namespace brisqa
