#pragma once

#include "services/service_error.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace brisqa {

// A contact of the company.
struct Customer {
    std::optional<qint64> id;
    std::optional<QString> shortName;         // the name shown everywhere
    std::optional<QString> zip;
    std::optional<QString> address;
    std::optional<QString> addressNumber;     // text here, an integer when sent
    std::optional<qint64> cityId;             // "city" or its "id"
    std::optional<QString> countryName;       // "country" or its "name"
    std::optional<qint64> stateId;            // "state" or its "id"
    QString email;                            // address of the first of "emails"
    QString phone;                            // number of the first of "phones"
    std::optional<QString> neighborhood;
    std::optional<QString> gender;
    QString birthdate;
    std::optional<QString> complement;
    std::optional<QString> federalTaxId;      // CPF or CNPJ
    std::optional<QString> contributorType;
    qint64 channelId = 0;

    static Customer fromJson(const QJsonValue &value);
    static QList<Customer> listFromJson(const QJsonValue &value);

    friend bool operator==(const Customer &, const Customer &) = default;
};

} // namespace brisqa
