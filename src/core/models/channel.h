#pragma once

#include "services/service_error.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace brisqa {

// How a customer came to know the company.
struct Channel {
    std::optional<qint64> id;
    std::optional<QString> name;

    static Channel fromJson(const QJsonValue &value);
    static QList<Channel> listFromJson(const QJsonValue &value);

    friend bool operator==(const Channel &, const Channel &) = default;
};

} // namespace brisqa
