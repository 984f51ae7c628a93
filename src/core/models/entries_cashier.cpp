#include "models/entries_cashier.h"

#include "models/json_read.h"

namespace brisqa {

namespace {

// "true" and "false" as text; any other value, JSON booleans included, is no answer.
std::optional<bool> textFlag(const QJsonValue &v)
{
    if (v.isString()) {
        const QString t = v.toString();
        if (t == u"true")
            return true;
        if (t == u"false")
            return false;
    }
    return std::nullopt;
}

// The "name" of the object under `key`; "-" when the key is empty.
QString nameOrDash(const RecordReader &r, const char *key)
{
    const auto child = r.child(key);
    return child ? child->text("name").value_or(QString()) : QStringLiteral("-");
}

} // namespace

EntriesCashier EntriesCashier::fromJson(const QJsonValue &value)
{
    const RecordReader r(value, "EntriesCashier");
    EntriesCashier e;
    e.id = r.integer("id");
    e.saleId = r.integer("sale_id");
    e.amount = r.jsonNumber("amount").value_or(0.0);
    e.categoryName = nameOrDash(r, "category");
    e.paymentMethodName = nameOrDash(r, "company_payment_method");
    e.chargedBy = r.requiredChild("created_by").text("name");
    e.description = r.text("description").value_or(QStringLiteral("-"));
    e.operation = r.text("operation");
    e.isSale = textFlag(r.value("is_sale"));
    e.canDelete = textFlag(r.value("can_delete"));
    e.createdAt = r.requiredServiceTimestamp("created_at");
    return e;
}

QList<EntriesCashier> EntriesCashier::listFromJson(const QJsonValue &value)
{
    return readRecordList<EntriesCashier>(value, "EntriesCashier");
}

} // namespace brisqa
