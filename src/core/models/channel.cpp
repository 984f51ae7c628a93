/*
 * Reads channels through the shared id-and-name reader, with the type name as the reader's label.
 */
#include "models/channel.h"

#include "models/named_record.h"

namespace brisqa {

Channel Channel::fromJson(const QJsonValue &value)
{
    return readNamedRecord<Channel>(RecordReader(value, "Channel"));
}

QList<Channel> Channel::listFromJson(const QJsonValue &value)
{
    return readRecordList<Channel>(value, "Channel");
}

} // namespace brisqa
