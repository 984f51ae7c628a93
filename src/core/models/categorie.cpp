/*
 * Reads id-and-name records by handing a labelled RecordReader to the shared readNamedRecord, and
 * lists to readRecordList.
 */
#include "models/categorie.h"

#include "models/named_record.h"

namespace brisqa {

Categorie Categorie::fromJson(const QJsonValue &value)
{
    return readNamedRecord<Categorie>(RecordReader(value, "Categorie"));
}

QList<Categorie> Categorie::listFromJson(const QJsonValue &value)
{
    return readRecordList<Categorie>(value, "Categorie");
}

} // namespace brisqa
