/*
 * Declares a card brand as a plain value with three optional fields, so a brand without an image
 * can be told from one whose image address is empty text.
 */
#pragma once

#include "services/service_error.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace brisqa {

// A card brand offered for card payments.
struct Credit {
    std::optional<qint64> id;
    std::optional<QString> name;
    std::optional<QString> imageUrl;

    static Credit fromJson(const QJsonValue &value);
    static QList<Credit> listFromJson(const QJsonValue &value);

    friend bool operator==(const Credit &, const Credit &) = default;
};

} // namespace brisqa
