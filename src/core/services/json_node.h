#pragma once

#include <QByteArray>
#include <QCborValue>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

#include <initializer_list>
#include <optional>
#include <variant>

namespace brisqa {

// A JSON value that keeps the key order of its objects and writes every double with a
// fractional part (150.0, never 150). Request bodies and the files we write are composed
// with it; QJsonObject sorts its keys and drops the ".0" of money.
class JsonNode
{
public:
    using Member = QPair<QString, JsonNode>;
    using Object = QList<Member>;
    using Array = QList<JsonNode>;

    JsonNode() = default;                    // null
    JsonNode(std::nullptr_t) {}
    JsonNode(bool v) : m_value(v) {}
    JsonNode(int v) : m_value(qint64(v)) {}
    JsonNode(qint64 v) : m_value(v) {}
    JsonNode(double v) : m_value(v) {}
    JsonNode(const QString &v) : m_value(v) {}
    JsonNode(const char *utf8) : m_value(QString::fromUtf8(utf8)) {}
    JsonNode(const Array &v) : m_value(v) {}
    JsonNode(const Object &v) : m_value(v) {}

    static JsonNode object(std::initializer_list<Member> members) { return JsonNode(Object(members)); }
    static JsonNode array(std::initializer_list<JsonNode> items) { return JsonNode(Array(items)); }
    // An optional value: null when absent.
    template<typename T>
    static JsonNode orNull(const std::optional<T> &v) { return v ? JsonNode(*v) : JsonNode(); }

    // A value received as Qt JSON. Qt's parser keeps an integral double (150.0) as an integer,
    // so such a value comes back as 150; objects take the (sorted) order of QJsonObject.
    static JsonNode fromJsonValue(const QJsonValue &value);

    bool isNull() const { return std::holds_alternative<std::monostate>(m_value); }
    bool isObject() const { return std::holds_alternative<Object>(m_value); }
    bool isArray() const { return std::holds_alternative<Array>(m_value); }

    // Appends a member (objects only; a null node becomes an empty object first).
    JsonNode &insert(const QString &key, const JsonNode &value);
    const Object *asObject() const { return std::get_if<Object>(&m_value); }
    const Array *asArray() const { return std::get_if<Array>(&m_value); }

    // Compact JSON text in UTF-8.
    QByteArray toJson() const;
    // The same value as Qt's JSON (loses the key order).
    QJsonValue toJsonValue() const;
    // The same value as CBOR, which keeps everything this value holds: the key order and
    // integers apart from numbers (Qt's JSON turns 150.0 into 150). fromCborValue reads it
    // back; CBOR kinds that JSON lacks (bytes, tags, ...) read as null.
    QCborValue toCborValue() const;
    static JsonNode fromCborValue(const QCborValue &value);

    friend bool operator==(const JsonNode &, const JsonNode &) = default;

private:
    void write(QByteArray &out) const;
    std::variant<std::monostate, bool, qint64, double, QString, Array, Object> m_value;
};

} // namespace brisqa
