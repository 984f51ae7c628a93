#include "models/payment.h"

#include "models/named_record.h"

namespace brisqa {

Payment Payment::fromJson(const QJsonValue &value)
{
    return readNamedRecord<Payment>(RecordReader(value, "Payment"));
}

QList<Payment> Payment::listFromJson(const QJsonValue &value)
{
    return readRecordList<Payment>(value, "Payment");
}

} // namespace brisqa
