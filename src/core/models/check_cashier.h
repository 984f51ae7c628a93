#pragma once

#include "services/service_error.h"

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace brisqa {

// The cashier session open for this operator; id -1 when none is open.
struct CheckCashier {
    std::optional<qint64> id;
    std::optional<QDateTime> createdAt;       // opening time
    std::optional<QString> startAmount;       // decimal text

    static CheckCashier fromJson(const QJsonValue &value);
    static QList<CheckCashier> listFromJson(const QJsonValue &value);

    friend bool operator==(const CheckCashier &, const CheckCashier &) = default;
};

} // namespace brisqa
