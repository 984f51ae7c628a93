/*
 * Converts a JSON tree to and from Qt's JSON and CBOR values and writes it as compact text. Each
 * conversion tests which type is held, handles scalars directly and calls itself for array
 * elements and object members, so recursion goes as deep as the nesting. Objects are lists of
 * pairs, which is how member order survives into the text. toJson() only supplies the buffer that
 * write() appends to all the way down the tree.
 */
#include "services/json_node.h"

#include "services/text_forms.h"

#include <QCborArray>
#include <QCborMap>
#include <QJsonArray>
#include <QJsonObject>
#include <QVariant>

#include <cmath>

namespace brisqa {


JsonNode JsonNode::fromJsonValue(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return JsonNode(value.toBool());
    case QJsonValue::Double: {
        // QJsonValue reports Double for integers too; its QVariant shows whether the number is
        // held as an integer. Taking that path keeps 9007199254740993 exact, where a double would
        // round it.
        const QVariant v = value.toVariant();
        if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
            return JsonNode(v.toLongLong());
        return JsonNode(value.toDouble());
    }
    case QJsonValue::String:
        return JsonNode(value.toString());
    case QJsonValue::Array: {
        Array a;
        for (const QJsonValue &e : value.toArray())
            a.append(fromJsonValue(e));
        return JsonNode(a);
    }
    case QJsonValue::Object: {
        Object o;
        const QJsonObject obj = value.toObject();
        for (auto it = obj.begin(); it != obj.end(); ++it)
            o.append({it.key(), fromJsonValue(it.value())});
        return JsonNode(o);
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return JsonNode();
}

QCborValue JsonNode::toCborValue() const
{
    if (const bool *b = std::get_if<bool>(&m_value))
        return QCborValue(*b);
    if (const qint64 *i = std::get_if<qint64>(&m_value))
        return QCborValue(*i);
    if (const double *d = std::get_if<double>(&m_value))
        return QCborValue(*d);
    if (const QString *s = std::get_if<QString>(&m_value))
        return QCborValue(*s);
    if (const Array *a = std::get_if<Array>(&m_value)) {
        QCborArray out;
        for (const JsonNode &e : *a)
            out.append(e.toCborValue());
        return out;
    }
    if (const Object *o = std::get_if<Object>(&m_value)) {
        QCborMap out;
        // QCborMap keeps insertion order, but inserting a key it already has replaces the value,
        // so of repeated names only the last value remains.
        for (const Member &m : *o)
            out.insert(m.first, m.second.toCborValue());
        return out;
    }
    // Passing nullptr gives a CBOR null; a default-constructed QCborValue would be undefined
    // instead.
    return QCborValue(nullptr);
}

JsonNode JsonNode::fromCborValue(const QCborValue &value)
{
    if (value.isBool())
        return JsonNode(value.toBool());
    if (value.isInteger())
        return JsonNode(value.toInteger());
    if (value.isDouble())
        return JsonNode(value.toDouble());
    if (value.isString())
        return JsonNode(value.toString());
    if (value.isArray()) {
        Array a;
        for (const QCborValue &e : value.toArray())
            a.append(fromCborValue(e));
        return JsonNode(a);
    }
    if (value.isMap()) {
        Object o;
        const QCborMap map = value.toMap();
        // A map key that is not a string yields an empty name, since toString() does not convert
        // other kinds.
        for (auto it = map.begin(); it != map.end(); ++it)
            o.append({it.key().toString(), fromCborValue(it.value())});
        return JsonNode(o);
    }
    return JsonNode();
}

// On a node that holds neither null nor an object, this changes nothing and reports nothing.
// Existing names are not looked up: inserting "a" twice stores two members, and write() emits
// both. Returning the node itself lets calls be chained.
JsonNode &JsonNode::insert(const QString &key, const JsonNode &value)
{
    if (isNull())
        m_value = Object();
    if (auto *o = std::get_if<Object>(&m_value))
        o->append({key, value});
    return *this;
}

QByteArray JsonNode::toJson() const
{
    QByteArray out;
    write(out);
    return out;
}

void JsonNode::write(QByteArray &out) const
{
    if (std::holds_alternative<std::monostate>(m_value)) {
        out += "null";
    } else if (const bool *b = std::get_if<bool>(&m_value)) {
        out += *b ? "true" : "false";
    } else if (const qint64 *i = std::get_if<qint64>(&m_value)) {
        out += QByteArray::number(*i);
    } else if (const double *d = std::get_if<double>(&m_value)) {
        // JSON has no NaN or infinity: such a value is written as null.
        if (std::isfinite(*d))
            out += text::shortestDecimal(*d).toLatin1();
        else
            out += "null";
    } else if (const QString *s = std::get_if<QString>(&m_value)) {
        out += '"';
        // Ordinary characters gather here and are converted together. A character beyond U+FFFF
        // takes two QChars, and converting each half alone would not give valid UTF-8.
        QString run;
        for (const QChar c : *s) {
            const char16_t u = c.unicode();
            const char *esc = nullptr;
            switch (u) {
            case '"': esc = "\\\""; break;
            case '\\': esc = "\\\\"; break;
            case '\b': esc = "\\b"; break;
            case '\f': esc = "\\f"; break;
            case '\n': esc = "\\n"; break;
            case '\r': esc = "\\r"; break;
            case '\t': esc = "\\t"; break;
            default: break;
            }
            if (esc || u < 0x20) {
                out += run.toUtf8();
                run.clear();
                if (esc) {
                    out += esc;
                } else {
                    out += "\\u00";
                    out += QByteArray::number(int(u), 16).rightJustified(2, '0');
                }
            } else {
                run += c;
            }
        }
        // Flushes what follows the last escape; for a, newline, b, this is what writes the b.
        out += run.toUtf8();
        out += '"';
    } else if (const Array *a = std::get_if<Array>(&m_value)) {
        out += '[';
        for (qsizetype n = 0; n < a->size(); ++n) {
            if (n)
                out += ',';
            a->at(n).write(out);
        }
        out += ']';
    } else if (const Object *o = std::get_if<Object>(&m_value)) {
        out += '{';
        for (qsizetype n = 0; n < o->size(); ++n) {
            if (n)
                out += ',';
            // Wrapping the name in a temporary string node gives it the same quoting and escaping
            // as a string value.
            JsonNode(o->at(n).first).write(out);
            out += ':';
            o->at(n).second.write(out);
        }
        out += '}';
    }
}

QJsonValue JsonNode::toJsonValue() const
{
    if (const bool *b = std::get_if<bool>(&m_value))
        return *b;
    if (const qint64 *i = std::get_if<qint64>(&m_value))
        return *i;
    if (const double *d = std::get_if<double>(&m_value))
        return *d;
    if (const QString *s = std::get_if<QString>(&m_value))
        return *s;
    if (const Array *a = std::get_if<Array>(&m_value)) {
        QJsonArray arr;
        for (const JsonNode &e : *a)
            arr.append(e.toJsonValue());
        return arr;
    }
    if (const Object *o = std::get_if<Object>(&m_value)) {
        QJsonObject obj;
        // QJsonObject holds one value per name, so a repeated member ends up with the last value
        // inserted.
        for (const Member &m : *o)
            obj.insert(m.first, m.second.toJsonValue());
        return obj;
    }
    return QJsonValue(QJsonValue::Null);
}

} // namespace brisqa
