/*
 * Holds a cashier session as a plain value, filled by fromJson and comparable field by field.
 */
#pragma once

#include "services/service_error.h"

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace brisqa {

// One past or present cashier session.
struct Cashier {
    std::optional<qint64> id;
    QDateTime createdAt;                      // required
    std::optional<QString> openedBy;          // "opened_by" -> "abbr_name"
    // The amounts are kept as text and have to be converted before any arithmetic. Equality also
    // compares them as text, so "10.0" and "10.00" differ.
    std::optional<QString> startAmount;
    QDateTime updatedAt;                      // required
    QString closedBy = QStringLiteral("-");   // "closed_by" -> "abbr_name"
    std::optional<QString> totalAmount;
    std::optional<QString> endAmount;

    static Cashier fromJson(const QJsonValue &value);
    static QList<Cashier> listFromJson(const QJsonValue &value);

    friend bool operator==(const Cashier &, const Cashier &) = default;
};

} // namespace brisqa
