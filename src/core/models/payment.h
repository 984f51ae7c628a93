#pragma once

#include "services/service_error.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace brisqa {

// A payment method of the company.
struct Payment {
    std::optional<qint64> id;
    std::optional<QString> name;
    std::optional<QString> sefazId;           // the method's code in the fiscal tables

    static Payment fromJson(const QJsonValue &value);
    static QList<Payment> listFromJson(const QJsonValue &value);

    friend bool operator==(const Payment &, const Payment &) = default;
};

} // namespace brisqa
