/*
 * Declares a city as an optional id and name, built from JSON and compared by both fields.
 */
#pragma once

#include "services/service_error.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace brisqa {

// A city of a federal state.
struct City {
    std::optional<qint64> id;
    std::optional<QString> name;

    static City fromJson(const QJsonValue &value);
    static QList<City> listFromJson(const QJsonValue &value);

    friend bool operator==(const City &, const City &) = default;
};

} // namespace brisqa
