/*
 * Reads card brands from JSON, extending the shared id-and-name reader with an image address.
 */
#include "models/credit.h"

#include "models/named_record.h"

namespace brisqa {

Credit Credit::fromJson(const QJsonValue &value)
{
    const RecordReader r(value, "Credit");
    // The same reader serves both steps: the shared part first, then the extra key.
    Credit c = readNamedRecord<Credit>(r);
    c.imageUrl = r.text("image_url");
    return c;
}

QList<Credit> Credit::listFromJson(const QJsonValue &value)
{
    return readRecordList<Credit>(value, "Credit");
}

} // namespace brisqa
