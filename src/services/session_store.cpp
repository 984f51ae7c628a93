/*
 * Holds the session values in one in-memory map from key to JSON and puts typed accessors over it.
 * Each setter ends in setValue, which stores the value and then announces its key; each typed
 * getter goes through value and checks the JSON type, so a missing or wrongly typed entry reads as
 * empty and not as an error. Nothing here takes an entry out of the map.
 */
#include "services/session_store.h"

namespace brisqa {

namespace {
// Getter and setter of a value share its constant, and changed carries the same string to
// listeners. Lookup is case-sensitive, so the mixed endings ("companyId" but "cashierID") have to
// stay as they are.
const QString kAuthToken = QStringLiteral("authToken");
const QString kCompanyId = QStringLiteral("companyId");
const QString kCompanies = QStringLiteral("companies");
const QString kOperatorId = QStringLiteral("operatorId");
const QString kOperatorName = QStringLiteral("operatorName");
const QString kOperatorPhoto = QStringLiteral("operatorPhoto");
const QString kPickupId = QStringLiteral("pickupID");
const QString kComplementId = QStringLiteral("complementID");
const QString kDefaultAccountId = QStringLiteral("defaultAccountId");
const QString kEnvironment = QStringLiteral("environment");
const QString kCashierId = QStringLiteral("cashierID");
const QString kIdXml = QStringLiteral("idXML");
const QString kTotalSales = QStringLiteral("totalSales");
} // namespace

SessionStore::SessionStore(QObject *parent)
    : QObject(parent)
{
}

SessionStore::~SessionStore() = default;

QJsonValue SessionStore::value(const QString &key) const
{
    const auto it = m_values.constFind(key);
    // Undefined marks a key that was never stored, which keeps it apart from a key stored as JSON
    // null.
    return it == m_values.cend() ? QJsonValue(QJsonValue::Undefined) : it->toJsonValue();
}

bool SessionStore::contains(const QString &key) const
{
    return m_values.contains(key);
}

void SessionStore::setValue(const QString &key, const JsonNode &value)
{
    // Stored before the signal, so a slot that reads the key back gets the new value. There is no
    // comparison with the old one: writing the same value again emits again.
    m_values.insert(key, value);
    emit changed(key);
}

std::optional<qint64> SessionStore::integerValue(const QString &key) const
{
    const QJsonValue v = value(key);
    // JSON has a single number type, so isDouble holds for integers too. A missing key, a null or
    // the text "7" gives nullopt.
    if (!v.isDouble())
        return std::nullopt;
    return v.toInteger();
}

std::optional<QString> SessionStore::textValue(const QString &key) const
{
    const QJsonValue v = value(key);
    // A stored empty string passes this test and comes back as a present, empty value; nullopt
    // means no text at all.
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

std::optional<QString> SessionStore::authToken() const { return textValue(kAuthToken); }
void SessionStore::setAuthToken(const QString &token) { setValue(kAuthToken, token); }
std::optional<qint64> SessionStore::companyId() const { return integerValue(kCompanyId); }
void SessionStore::setCompanyId(qint64 id) { setValue(kCompanyId, id); }
// toArray turns a missing or non-array value into an empty array, so callers cannot tell "no
// companies" from "never set".
QJsonArray SessionStore::companies() const { return value(kCompanies).toArray(); }
void SessionStore::setCompanies(const QJsonArray &companies)
{
    setValue(kCompanies, JsonNode::fromJsonValue(companies));
}
std::optional<qint64> SessionStore::operatorId() const { return integerValue(kOperatorId); }
// Passing nullopt still goes through setValue: the key stays in the map, contains remains true and
// listeners are told.
void SessionStore::setOperatorId(std::optional<qint64> id) { setValue(kOperatorId, JsonNode::orNull(id)); }
std::optional<QString> SessionStore::operatorName() const { return textValue(kOperatorName); }
void SessionStore::setOperatorName(const std::optional<QString> &name) { setValue(kOperatorName, JsonNode::orNull(name)); }
std::optional<QString> SessionStore::operatorPhoto() const { return textValue(kOperatorPhoto); }
void SessionStore::setOperatorPhoto(const std::optional<QString> &url) { setValue(kOperatorPhoto, JsonNode::orNull(url)); }
std::optional<qint64> SessionStore::pickupId() const { return integerValue(kPickupId); }
void SessionStore::setPickupId(std::optional<qint64> id) { setValue(kPickupId, JsonNode::orNull(id)); }
std::optional<qint64> SessionStore::complementId() const { return integerValue(kComplementId); }
void SessionStore::setComplementId(std::optional<qint64> id) { setValue(kComplementId, JsonNode::orNull(id)); }
std::optional<qint64> SessionStore::defaultAccountId() const { return integerValue(kDefaultAccountId); }
void SessionStore::setDefaultAccountId(std::optional<qint64> id) { setValue(kDefaultAccountId, JsonNode::orNull(id)); }
std::optional<QString> SessionStore::environment() const { return textValue(kEnvironment); }
void SessionStore::setEnvironment(const QString &label) { setValue(kEnvironment, label); }
std::optional<qint64> SessionStore::cashierId() const { return integerValue(kCashierId); }
void SessionStore::setCashierId(qint64 id) { setValue(kCashierId, id); }
std::optional<qint64> SessionStore::idXml() const { return integerValue(kIdXml); }
void SessionStore::setIdXml(qint64 id) { setValue(kIdXml, id); }
std::optional<double> SessionStore::totalSales() const
{
    // Read as a double and not through integerValue, because a total can have a fraction, such as
    // 120.5.
    const QJsonValue v = value(kTotalSales);
    return v.isDouble() ? std::optional<double>(v.toDouble()) : std::nullopt;
}
void SessionStore::setTotalSales(double total) { setValue(kTotalSales, total); }

} // namespace brisqa
