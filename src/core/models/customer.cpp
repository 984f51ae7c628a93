#include "models/customer.h"

#include "models/json_read.h"

namespace brisqa {

namespace {

// The `field` of the object under `key`, or the value of `key` itself when it is no object.
template<typename T>
std::optional<T> fieldOrValue(const RecordReader &r, const char *key, const char *field,
                              std::optional<T> (RecordReader::*read)(const char *) const)
{
    if (r.value(key).isObject())
        return (r.requiredChild(key).*read)(field);
    return (r.*read)(key);
}

// The text `field` of the first element of the list under `key`; empty text when the key
// holds no list or an empty one.
QString firstOfList(const RecordReader &r, const char *key, const char *field)
{
    const QJsonValue list = r.value(key);
    if (!list.isArray() || list.toArray().isEmpty())
        return QString();
    if (!list.toArray().first().isObject())
        r.fail(key, "is not a list of objects");
    return RecordReader(list.toArray().first(), "Customer").text(field).value_or(QString());
}

} // namespace

Customer Customer::fromJson(const QJsonValue &value)
{
    const RecordReader r(value, "Customer");
    Customer c;
    c.id = r.integer("id");
    c.shortName = r.text("short_name");
    c.zip = r.text("zip");
    c.address = r.text("address");
    c.addressNumber = r.text("address_number");
    c.cityId = fieldOrValue(r, "city", "id", &RecordReader::integer);
    c.countryName = fieldOrValue(r, "country", "name", &RecordReader::text);
    c.stateId = fieldOrValue(r, "state", "id", &RecordReader::integer);
    c.email = firstOfList(r, "emails", "address");
    c.phone = firstOfList(r, "phones", "number");
    c.neighborhood = r.text("neighborhood");
    c.gender = r.text("gender");
    c.birthdate = r.text("birthdate").value_or(QString());
    c.complement = r.text("complement");
    c.federalTaxId = r.text("federal_tax_id");
    c.contributorType = r.text("contributor_type");
    const QJsonValue channel = r.value("channel");
    if (channel.isObject() && !channel.toObject().isEmpty())
        c.channelId = r.requiredChild("channel").integer("id").value_or(0);
    return c;
}

QList<Customer> Customer::listFromJson(const QJsonValue &value)
{
    return readRecordList<Customer>(value, "Customer");
}

} // namespace brisqa
