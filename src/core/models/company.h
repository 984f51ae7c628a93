#pragma once

#include "services/json_node.h"
#include "services/service_error.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace brisqa {

// A company (unit) the operator may work for. satSignAc, cscToken and satActivationCode are
// secrets: never show or log them.
struct Company {
    std::optional<qint64> id;                 // sent as "X-Company-Id"
    std::optional<QString> name;
    std::optional<qint64> envId;              // fiscal environment, 1 = production
    std::optional<QString> satSignAc;
    std::optional<QString> federalTaxId;      // CNPJ
    std::optional<QString> stateTaxId;        // IE
    std::optional<QString> printerModel;
    std::optional<QString> state;             // two-letter code; "SP" takes the CF-e path
    std::optional<qint64> cscId;
    std::optional<QString> cscToken;
    std::optional<bool> nfeActivated;
    std::optional<bool> autoIssue;
    std::optional<QString> satActivationCode;
    std::optional<QString> satModel;          // names the SAT library
    std::optional<QString> primaryColor;      // "#RRGGBB"
    std::optional<QString> logoUrl;
    std::optional<QString> fullAddress;       // read, printed, never written back
    std::optional<QString> phoneNumber;       // read, printed, never written back

    static Company fromJson(const QJsonValue &value);
    static QList<Company> listFromJson(const QJsonValue &value);
    // The form kept in the session store; leaves out "full_address" and "phone_number".
    JsonNode toJson() const;

    friend bool operator==(const Company &, const Company &) = default;
};

} // namespace brisqa
