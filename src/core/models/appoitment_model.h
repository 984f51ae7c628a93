#pragma once

#include "services/service_error.h"

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace brisqa {

// An appointment, or one history entry of an appointment.
struct AppoitmentModel {
    std::optional<qint64> id;
    std::optional<qint64> customerId;
    std::optional<QString> customerName;
    std::optional<QString> customerFederalTaxId;
    std::optional<QString> customerEmail;
    std::optional<QString> customerPhone;
    std::optional<qint64> professionalId;
    std::optional<qint64> serviceId;
    std::optional<QString> note;
    std::optional<QString> status;            // "SCHEDULED", "CONFIRMED", "CANCELED"
    std::optional<QString> startedAt;         // held as text
    std::optional<QString> endedAt;
    std::optional<QString> deletedAt;
    std::optional<qint64> createdById;
    std::optional<qint64> updatedById;
    std::optional<QString> userName;          // who made the change (history)
    std::optional<QString> changesToText;     // what changed (history)
    QDateTime createdAt;                      // required

    static AppoitmentModel fromJson(const QJsonValue &value);
    static QList<AppoitmentModel> listFromJson(const QJsonValue &value);

    friend bool operator==(const AppoitmentModel &, const AppoitmentModel &) = default;
};

} // namespace brisqa
