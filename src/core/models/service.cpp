/*
 * Reads services from JSON, leaving absent fields without a default.
 */
#include "models/service.h"

#include "models/json_read.h"

namespace brisqa {

Service Service::fromJson(const QJsonValue &value)
{
    const RecordReader r(value, "Service");
    Service s;
    s.id = r.integer("id");
    s.available = r.integer("available");
    s.name = r.text("name");
    // The price is not converted, so no rounding happens here; calculations must parse it first.
    s.amount = r.text("amount");
    s.originId = r.text("origin_id");
    s.photoUrl = r.text("photo_url");
    // The key is "ncm" here, but "ncm_id" in sale lines and stock records.
    s.ncm = r.text("ncm");
    s.cfop = r.text("cfop");
    s.measurementId = r.text("measurement_id");
    s.csosnId = r.text("csosn_id");
    s.pisId = r.text("pis_id");
    s.cofinsId = r.text("cofins_id");
    s.courtesyId = r.integer("courtesy_id");
    return s;
}

QList<Service> Service::listFromJson(const QJsonValue &value)
{
    return readRecordList<Service>(value, "Service");
}

} // namespace brisqa
