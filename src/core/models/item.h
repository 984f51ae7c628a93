#pragma once

#include "services/service_error.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace brisqa {

// One entry of the sellable catalogue: a product, a service or a combo.
struct Item {
    std::optional<qint64> id;
    std::optional<double> available;
    std::optional<QString> name;
    std::optional<QString> price;             // decimal text
    std::optional<qint64> originId;
    std::optional<QString> photo;
    std::optional<QString> ncmId;
    std::optional<QString> cfop;
    std::optional<QString> unitId;
    std::optional<QString> csosnId;
    std::optional<QString> pisId;
    std::optional<QString> cofinsId;
    std::optional<bool> captureWeightOnScale;
    std::optional<QString> type;              // "Product", "Combo", ...
    QJsonArray items;                         // a combo's components, as JSON objects

    static Item fromJson(const QJsonValue &value);
    static QList<Item> listFromJson(const QJsonValue &value);

    friend bool operator==(const Item &, const Item &) = default;
};

} // namespace brisqa
