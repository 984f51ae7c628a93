#pragma once

#include "services/service_error.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace brisqa {

// One component of a combo inside a sold line.
struct ItensCombo {
    std::optional<qint64> id;
    double qty = 0.0;                         // required
    std::optional<QString> itemType;
    std::optional<QString> itemName;
    std::optional<qint64> itemId;
    double amount = 0.0;                      // unit price ("price")
    double subtotal = 0.0;
    double discount = 0.0;
    std::optional<qint64> usedPoints;
    std::optional<QString> discountReason;
    QString measurementId = QStringLiteral("UNID");
    std::optional<qint64> parentId;
    std::optional<QString> originId;          // text here, an integer in SaleItem
    std::optional<qint64> csosnId;            // an integer here, text in SaleItem
    std::optional<QString> pisCstId;
    std::optional<QString> cofinsCstId;
    std::optional<QString> ncmId;
    std::optional<QString> cfopId;

    static ItensCombo fromJson(const QJsonValue &value);
    static QList<ItensCombo> listFromJson(const QJsonValue &value);

    friend bool operator==(const ItensCombo &, const ItensCombo &) = default;
};

} // namespace brisqa
