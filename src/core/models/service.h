/*
 * Describes a service as a plain value with optional fields, filled from JSON by the static
 * readers.
 */
#pragma once

#include "services/service_error.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace brisqa {

// A service that can be sold or booked.
struct Service {
    std::optional<qint64> id;
    std::optional<qint64> available;
    std::optional<QString> name;
    std::optional<QString> amount;            // price as decimal text
    // Text here, while SaleItem and the stock fields hold an integer.
    std::optional<QString> originId;
    std::optional<QString> photoUrl;
    std::optional<QString> ncm;
    std::optional<QString> cfop;
    std::optional<QString> measurementId;
    std::optional<QString> csosnId;
    std::optional<QString> pisId;
    std::optional<QString> cofinsId;
    std::optional<qint64> courtesyId;

    static Service fromJson(const QJsonValue &value);
    static QList<Service> listFromJson(const QJsonValue &value);

    // Prices compare as text, so "10.0" and "10.00" make two services differ.
    friend bool operator==(const Service &, const Service &) = default;
};

} // namespace brisqa
