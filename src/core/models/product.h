#pragma once

#include "services/service_error.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace brisqa {

// A stock item.
struct Product {
    std::optional<qint64> id;
    std::optional<double> available;          // quantity in stock
    std::optional<QString> name;
    std::optional<QString> price;             // unit price as decimal text
    std::optional<qint64> originId;           // fiscal origin of the goods
    std::optional<QString> photo;
    std::optional<QString> ncmId;
    std::optional<QString> cfop;
    std::optional<QString> unitId;
    std::optional<QString> csosnId;
    std::optional<QString> pisId;
    std::optional<QString> cofinsId;
    std::optional<bool> captureWeightOnScale; // sold by weight
    std::optional<double> minimumQuantity;    // the stock alert level, when the record carries one

    static Product fromJson(const QJsonValue &value);
    static QList<Product> listFromJson(const QJsonValue &value);

    friend bool operator==(const Product &, const Product &) = default;
};

} // namespace brisqa
