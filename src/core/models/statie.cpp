/*
 * Reads states from JSON, singly or as a list; each field is taken as it comes, with no default.
 */
#include "models/statie.h"

#include "models/json_read.h"

namespace brisqa {

Statie Statie::fromJson(const QJsonValue &value)
{
    const RecordReader r(value, "Statie");
    Statie s;
    s.id = r.integer("id");
    s.shortName = r.text("short_name");
    s.fullName = r.text("full_name");
    return s;
}

QList<Statie> Statie::listFromJson(const QJsonValue &value)
{
    return readRecordList<Statie>(value, "Statie");
}

} // namespace brisqa
