/*
 * Builds appointment records from JSON. fromJson wraps the value in a RecordReader labelled with
 * the type name and copies it key by key, from snake_case keys into the struct's fields;
 * listFromJson leaves the walk over a list to readRecordList.
 */
#include "models/appoitment_model.h"

#include "models/json_read.h"

namespace brisqa {

AppoitmentModel AppoitmentModel::fromJson(const QJsonValue &value)
{
    const RecordReader r(value, "AppoitmentModel");
    AppoitmentModel a;
    a.id = r.integer("id");
    a.customerId = r.integer("customer_id");
    a.customerName = r.text("customer_name");
    a.customerFederalTaxId = r.text("customer_federal_tax_id");
    a.customerEmail = r.text("customer_email");
    a.customerPhone = r.text("customer_phone");
    a.professionalId = r.integer("professional_id");
    a.serviceId = r.integer("service_id");
    a.note = r.text("note");
    a.status = r.text("status");
    // These three times stay as the text received, while created_at becomes a QDateTime, so code
    // that compares them has to parse them first.
    a.startedAt = r.text("started_at");
    a.endedAt = r.text("ended_at");
    a.deletedAt = r.text("deleted_at");
    a.createdById = r.integer("created_by_id");
    a.updatedById = r.integer("updated_by_id");
    a.userName = r.text("user_name");
    a.changesToText = r.text("changes_to_text");
    a.createdAt = r.requiredServiceTimestamp("created_at");
    return a;
}

QList<AppoitmentModel> AppoitmentModel::listFromJson(const QJsonValue &value)
{
    return readRecordList<AppoitmentModel>(value, "AppoitmentModel");
}

} // namespace brisqa
