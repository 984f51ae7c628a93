/*
 * Builds supply records from JSON: the shared id and name step creates the record, then the two
 * stock quantities are added to it.
 */
#include "models/mymaterial.h"

#include "models/named_record.h"

namespace brisqa {

Mymaterial Mymaterial::fromJson(const QJsonValue &value)
{
    const RecordReader r(value, "Mymaterial");
    Mymaterial m = readNamedRecord<Mymaterial>(r);
    m.available = r.integer("available");
    m.minimumQuantity = r.integer("minimum_quantity");
    return m;
}

QList<Mymaterial> Mymaterial::listFromJson(const QJsonValue &value)
{
    return readRecordList<Mymaterial>(value, "Mymaterial");
}

} // namespace brisqa
