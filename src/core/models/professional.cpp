/*
 * Turns users from JSON into records and back again. Reading and writing spell out the same six
 * keys separately, so a field added to one side must be added to the other, or it is lost when a
 * written user is read again.
 */
#include "models/professional.h"

#include "models/json_read.h"

namespace brisqa {

Professional Professional::fromJson(const QJsonValue &value)
{
    const RecordReader r(value, "Professional");
    Professional p;
    p.id = r.integer("id");
    p.name = r.text("name");
    p.profile = r.text("profile");
    p.avatarUrl = r.text("avatar_url");
    p.email = r.text("email");
    p.username = r.text("username");
    return p;
}

QList<Professional> Professional::listFromJson(const QJsonValue &value)
{
    return readRecordList<Professional>(value, "Professional");
}

JsonNode Professional::toJson() const
{
    return JsonNode::object({
        {QStringLiteral("id"), JsonNode::orNull(id)},
        {QStringLiteral("name"), JsonNode::orNull(name)},
        {QStringLiteral("profile"), JsonNode::orNull(profile)},
        {QStringLiteral("avatar_url"), JsonNode::orNull(avatarUrl)},
        {QStringLiteral("email"), JsonNode::orNull(email)},
        {QStringLiteral("username"), JsonNode::orNull(username)},
    });
}

} // namespace brisqa
