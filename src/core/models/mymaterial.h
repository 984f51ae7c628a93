/*
 * Declares a plain value record whose four fields stay empty until a read fills them, and whose
 * equality compares them all, so an empty field differs from zero.
 */
#pragma once

#include "services/service_error.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace brisqa {

// A supply used by the services.
struct Mymaterial {
    std::optional<qint64> id;
    std::optional<QString> name;
    std::optional<qint64> available;
    std::optional<qint64> minimumQuantity;

    static Mymaterial fromJson(const QJsonValue &value);
    static QList<Mymaterial> listFromJson(const QJsonValue &value);

    friend bool operator==(const Mymaterial &, const Mymaterial &) = default;
};

} // namespace brisqa
