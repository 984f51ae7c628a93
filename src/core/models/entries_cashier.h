#pragma once

#include "services/service_error.h"

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace brisqa {

// One movement of a cashier session.
struct EntriesCashier {
    std::optional<qint64> id;
    std::optional<qint64> saleId;             // the sale behind the movement, if any
    double amount = 0.0;
    QString categoryName = QStringLiteral("-");
    QString paymentMethodName = QStringLiteral("-");
    std::optional<QString> chargedBy;         // "created_by" -> "name"
    QString description = QStringLiteral("-");
    std::optional<QString> operation;
    std::optional<bool> isSale;               // only the texts "true" and "false" count
    std::optional<bool> canDelete;            // read like isSale
    QDateTime createdAt;                      // required

    static EntriesCashier fromJson(const QJsonValue &value);
    static QList<EntriesCashier> listFromJson(const QJsonValue &value);

    friend bool operator==(const EntriesCashier &, const EntriesCashier &) = default;
};

} // namespace brisqa
