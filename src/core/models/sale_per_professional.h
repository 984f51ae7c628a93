/*
 * Holds a report row as a plain value whose optional fields keep a missing figure distinct from
 * zero.
 */
#pragma once

#include "services/service_error.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace brisqa {

// One row of the sales-per-professional report.
struct SalePerProfessional {
    std::optional<QString> professionalName;
    std::optional<qint64> salesCount;
    std::optional<double> servicesTotal;
    std::optional<double> productsTotal;
    // Read as its own figure; nothing here ties it to servicesTotal plus productsTotal.
    std::optional<double> productsServicesTotal;
    QJsonArray payments;                      // as JSON

    static SalePerProfessional fromJson(const QJsonValue &value);
    static QList<SalePerProfessional> listFromJson(const QJsonValue &value);

    // Totals compare as exact doubles, without a tolerance.
    friend bool operator==(const SalePerProfessional &, const SalePerProfessional &) = default;
};

} // namespace brisqa
