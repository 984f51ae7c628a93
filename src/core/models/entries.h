/*
 * Holds a financial entry as a plain value built from JSON. References to other records are kept
 * as bare optional ids, so looking those records up is left to the caller.
 */
#pragma once

#include "services/service_error.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace brisqa {

// A financial entry of the company.
struct Entries {
    std::optional<qint64> id;
    std::optional<qint64> unitId;
    std::optional<qint64> categoryId;
    std::optional<qint64> createdById;
    std::optional<qint64> cashierId;
    std::optional<qint64> paymentMetodId;     // the service spells it "payment_metod_id"
    std::optional<qint64> relatableId;
    std::optional<QString> relatableType;
    // A binary floating-point value, so sums of cents can carry rounding errors, and operator==
    // compares it exactly.
    std::optional<double> amount;
    std::optional<QString> description;
    std::optional<QString> status;
    std::optional<QString> operation;
    std::optional<QString> createdByName;
    // Not an optional, so an Entries made without fromJson holds an empty object here and invalid
    // times in the two fields below.
    QJsonObject createdBy;                    // required
    QDateTime createdAt;                      // required
    QDateTime updatedAt;                      // required
    std::optional<QDate> dueDate;
    std::optional<QDateTime> deletedAt;

    static Entries fromJson(const QJsonValue &value);
    static QList<Entries> listFromJson(const QJsonValue &value);

    friend bool operator==(const Entries &, const Entries &) = default;
};

} // namespace brisqa
