#pragma once

#include "services/json_node.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonValue>
#include <QObject>
#include <QString>

#include <optional>

namespace brisqa {

// The session kept between runs: token, company, operator, open cashier and a few ids.
// Loaded once at start; reads come from memory; a write changes memory at once and is saved
// in the background. No key is ever removed.
//
// Keys are the program's names ("authToken", "companyId", ...); the typed accessors below are
// the way the rest of the program reads and writes them.
class SessionStore : public QObject
{
    Q_OBJECT
public:
    explicit SessionStore(QObject *parent = nullptr);
    ~SessionStore() override;

    // Generic access: the value of a key (undefined when the key holds nothing).
    QJsonValue value(const QString &key) const;
    bool contains(const QString &key) const;
    void setValue(const QString &key, const JsonNode &value);

    // Typed accessors of the session keys.
    std::optional<QString> authToken() const;
    void setAuthToken(const QString &token);
    std::optional<qint64> companyId() const;
    void setCompanyId(qint64 id);
    QJsonArray companies() const;                  // the company objects exactly as received
    void setCompanies(const QJsonArray &companies);
    std::optional<qint64> operatorId() const;
    void setOperatorId(std::optional<qint64> id);
    std::optional<QString> operatorName() const;
    void setOperatorName(const std::optional<QString> &name);
    std::optional<QString> operatorPhoto() const;
    void setOperatorPhoto(const std::optional<QString> &url);
    std::optional<qint64> pickupId() const;
    void setPickupId(std::optional<qint64> id);
    std::optional<qint64> complementId() const;
    void setComplementId(std::optional<qint64> id);
    std::optional<qint64> defaultAccountId() const;
    void setDefaultAccountId(std::optional<qint64> id);
    std::optional<QString> environment() const;
    void setEnvironment(const QString &label);
    std::optional<qint64> cashierId() const;       // -1 when no cashier is open
    void setCashierId(qint64 id);
    std::optional<qint64> idXml() const;
    void setIdXml(qint64 id);
    std::optional<double> totalSales() const;
    void setTotalSales(double total);

signals:
    // A value changed in memory.
    void changed(const QString &key);

private:
    std::optional<qint64> integerValue(const QString &key) const;
    std::optional<QString> textValue(const QString &key) const;

    QHash<QString, JsonNode> m_values;
};

} // namespace brisqa
