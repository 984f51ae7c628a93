#pragma once

#include "services/service_error.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace brisqa {

// One payment of a recorded sale.
struct SalePayment {
    std::optional<qint64> id;
    qint64 parcels = 0;                       // instalments
    double amount = 0.0;                      // required
    QString companyPaymentMethodId = QStringLiteral("null"); // text form of whatever was sent
    std::optional<QString> paymentMethodName;
    QString nsu;                              // card transaction number
    std::optional<QString> sefazID;           // the method's code in the fiscal tables

    static SalePayment fromJson(const QJsonValue &value);
    static QList<SalePayment> listFromJson(const QJsonValue &value);

    friend bool operator==(const SalePayment &, const SalePayment &) = default;
};

} // namespace brisqa
