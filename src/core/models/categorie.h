/*
 * Declares an id-and-name value that is built from JSON; both fields are optional, so an unset one
 * differs from 0 or empty text.
 */
#pragma once

#include "services/service_error.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace brisqa {

// A category of cash entries.
struct Categorie {
    std::optional<qint64> id;
    std::optional<QString> name;

    static Categorie fromJson(const QJsonValue &value);
    static QList<Categorie> listFromJson(const QJsonValue &value);

    friend bool operator==(const Categorie &, const Categorie &) = default;
};

} // namespace brisqa
