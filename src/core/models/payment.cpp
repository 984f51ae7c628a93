#include "models/payment.h"

#include "models/named_record.h"

namespace brisqa {

Payment Payment::fromJson(const QJsonValue &value)
{
    const RecordReader r(value, "Payment");
    Payment out = readNamedRecord<Payment>(r);
    // Sent as text or as a number, or not at all.
    const QJsonValue sefaz = r.value("sefaz_id");
    if (sefaz.isString())
        out.sefazId = sefaz.toString();
    else if (sefaz.isDouble())
        out.sefazId = QString::number(sefaz.toInteger());
    return out;
}

QList<Payment> Payment::listFromJson(const QJsonValue &value)
{
    return readRecordList<Payment>(value, "Payment");
}

} // namespace brisqa
