#pragma once

#include "services/service_error.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace brisqa {

// The running totals of one cashier session; the amounts are decimal text as sent.
struct PositionCashier {
    std::optional<qint64> id;
    std::optional<QString> openedBy;          // "opened_by" -> "name"
    std::optional<QString> startAmount;
    std::optional<QString> outgoing;
    QString pickup = QStringLiteral("0.0");
    std::optional<QString> complement;
    QString total = QStringLiteral("null");   // text form of whatever was sent
    QString endAmount = QStringLiteral("0.0");
    QString closing = QStringLiteral("0.0");
    QString deposit = QStringLiteral("0.0");
    std::optional<QString> note;
    QJsonArray payments;                      // required; objects, as JSON
    std::optional<QString> createdAt;         // held as text
    std::optional<QString> updatedAt;
    std::optional<QString> closedAt;

    static PositionCashier fromJson(const QJsonValue &value);
    static QList<PositionCashier> listFromJson(const QJsonValue &value);

    friend bool operator==(const PositionCashier &, const PositionCashier &) = default;
};

} // namespace brisqa
