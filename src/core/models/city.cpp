/*
 * Reads cities through the shared id-and-name reader, singly or as a list.
 */
#include "models/city.h"

#include "models/named_record.h"

namespace brisqa {

City City::fromJson(const QJsonValue &value)
{
    return readNamedRecord<City>(RecordReader(value, "City"));
}

QList<City> City::listFromJson(const QJsonValue &value)
{
    return readRecordList<City>(value, "City");
}

} // namespace brisqa
