/*
 * Describes a state as a plain value read from JSON, in which any field may be missing.
 */
#pragma once

#include "services/service_error.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace brisqa {

// A federal state.
struct Statie {
    std::optional<qint64> id;
    // The length is not checked on reading.
    std::optional<QString> shortName;         // two-letter code
    std::optional<QString> fullName;

    static Statie fromJson(const QJsonValue &value);
    static QList<Statie> listFromJson(const QJsonValue &value);

    friend bool operator==(const Statie &, const Statie &) = default;
};

} // namespace brisqa
