#pragma once

#include "services/json_node.h"
#include "services/service_error.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace brisqa {

// A user of the company: an operator or a professional.
struct Professional {
    std::optional<qint64> id;
    std::optional<QString> name;
    std::optional<QString> profile;   // "PROFESSIONAL" for those who attend appointments
    std::optional<QString> avatarUrl;
    std::optional<QString> email;
    std::optional<QString> username;

    static Professional fromJson(const QJsonValue &value);
    static QList<Professional> listFromJson(const QJsonValue &value);
    // The form kept in the session store: the six keys in reading order, null when empty.
    JsonNode toJson() const;

    friend bool operator==(const Professional &, const Professional &) = default;
};

} // namespace brisqa
