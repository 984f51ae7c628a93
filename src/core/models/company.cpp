/*
 * Converts companies from JSON and back. fromJson fills the struct from all the keys it knows, and
 * toJson writes the same key names for a subset of them, so its output can be read again by
 * fromJson. A new field that must survive that round trip has to be added to both.
 */
#include "models/company.h"

#include "models/json_read.h"

namespace brisqa {

Company Company::fromJson(const QJsonValue &value)
{
    const RecordReader r(value, "Company");
    Company c;
    c.id = r.integer("id");
    c.name = r.text("name");
    c.envId = r.integer("env_id");
    c.satSignAc = r.text("sat_sign_ac");
    c.federalTaxId = r.text("federal_tax_id");
    c.stateTaxId = r.text("state_tax_id");
    c.printerModel = r.text("printer_model");
    c.state = r.text("state");
    c.cscId = r.integer("csc_id");
    c.cscToken = r.text("csc_token");
    // Both flags are optional booleans, so an unset flag stays distinct from false; testing the
    // optional itself only tells whether a value is there.
    c.nfeActivated = r.boolean("nfe_activated");
    c.autoIssue = r.boolean("auto_issue");
    c.satActivationCode = r.text("sat_activation_code");
    c.satModel = r.text("sat_model");
    c.primaryColor = r.text("primary_color");
    c.logoUrl = r.text("logo_url");
    c.fullAddress = r.text("full_address");
    c.phoneNumber = r.text("phone_number");
    return c;
}

QList<Company> Company::listFromJson(const QJsonValue &value)
{
    return readRecordList<Company>(value, "Company");
}

// A company read back from this form has no fullAddress or phoneNumber, so it compares unequal to
// the original if either was set. The result carries satSignAc, cscToken and satActivationCode in
// full, so the rule against showing or logging them covers it too.
JsonNode Company::toJson() const
{
    return JsonNode::object({
        {QStringLiteral("id"), JsonNode::orNull(id)},
        {QStringLiteral("name"), JsonNode::orNull(name)},
        {QStringLiteral("env_id"), JsonNode::orNull(envId)},
        {QStringLiteral("sat_sign_ac"), JsonNode::orNull(satSignAc)},
        {QStringLiteral("federal_tax_id"), JsonNode::orNull(federalTaxId)},
        {QStringLiteral("state_tax_id"), JsonNode::orNull(stateTaxId)},
        {QStringLiteral("printer_model"), JsonNode::orNull(printerModel)},
        {QStringLiteral("state"), JsonNode::orNull(state)},
        {QStringLiteral("csc_id"), JsonNode::orNull(cscId)},
        {QStringLiteral("csc_token"), JsonNode::orNull(cscToken)},
        {QStringLiteral("nfe_activated"), JsonNode::orNull(nfeActivated)},
        {QStringLiteral("auto_issue"), JsonNode::orNull(autoIssue)},
        {QStringLiteral("sat_activation_code"), JsonNode::orNull(satActivationCode)},
        {QStringLiteral("sat_model"), JsonNode::orNull(satModel)},
        {QStringLiteral("primary_color"), JsonNode::orNull(primaryColor)},
        {QStringLiteral("logo_url"), JsonNode::orNull(logoUrl)},
    });
}

} // namespace brisqa
