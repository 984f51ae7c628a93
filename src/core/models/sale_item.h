#pragma once

#include "models/itens_combo.h"
#include "services/service_error.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace brisqa {

// One line of a recorded sale.
struct SaleItem {
    std::optional<qint64> id;
    double qty = 0.0;                         // required
    std::optional<QString> itemType;          // "Product", "Combo", ...
    std::optional<QString> itemName;
    std::optional<qint64> itemId;
    double amount = 0.0;                      // unit price ("price")
    double subtotal = 0.0;
    double discount = 0.0;
    std::optional<qint64> usedPoints;
    std::optional<QString> discountReason;
    QString measurementId = QStringLiteral("UNID");
    std::optional<QString> ncmId;
    std::optional<QString> cfop;
    std::optional<qint64> parentId;
    std::optional<qint64> originId;           // an integer here, text in ItensCombo
    std::optional<QString> csosnId;           // text here, an integer in ItensCombo
    std::optional<QString> pisId;
    std::optional<QString> cofinsId;
    QList<ItensCombo> items;                  // a combo line's components

    static SaleItem fromJson(const QJsonValue &value);
    static QList<SaleItem> listFromJson(const QJsonValue &value);

    friend bool operator==(const SaleItem &, const SaleItem &) = default;
};

} // namespace brisqa
