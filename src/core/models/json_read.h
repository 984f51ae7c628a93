#pragma once

#include "services/service_error.h"

#include <QCborValue>
#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <QVarLengthArray>

#include <optional>
#include <vector>

// Reading the service's JSON answers into records. Every record reader goes through
// RecordReader, so the rules hold everywhere alike:
//  - a key that is absent reads like a key holding null: the field stays empty;
//  - a value of the wrong JSON type fails the read of the whole record (RecordError);
//  - decimal text (a number in a JSON string, "." as separator) is parsed, and text that does
//    not parse fails the read.
// Failure messages name the record and the key, never the value (a value may be a secret).
namespace brisqa {

// The service time stamp "yyyy-MM-ddTHH:mm:ss.SSS" followed by anything (a "Z", an offset):
// what follows the fraction is ignored and the result is a local date-time carrying exactly the
// written digits. The fraction is read as a fraction of a second down to the millisecond
// (".25" is 250 ms; digits after the third are dropped). nullopt when the text does not match.
std::optional<QDateTime> readServiceTimestamp(QStringView text);

// ISO 8601: with "Z" or an offset, that instant held as UTC; without a zone, a local
// date-time. nullopt when the text is not ISO 8601.
std::optional<QDateTime> readIsoDateTime(const QString &text);

// The text form of any JSON value: a text as it is, a number as its decimal text (an integral
// value without fraction, any other in shortest form), true/false, "null" for null or
// undefined, compact JSON for objects and arrays.
QString jsonTextForm(const QJsonValue &value);

// The keys a record reads, listed once per record type (a static) so that its objects are
// read in one pass: the reader walks the object's members once and keeps the value of each
// listed key, instead of searching the object for every key. A key that is not listed still
// reads correctly, only through a search.
class RecordKeys
{
public:
    RecordKeys(std::initializer_list<const char *> keys);
    qsizetype size() const { return qsizetype(m_names.size()); }
    qsizetype indexOf(const char *key) const; // -1 when not listed

private:
    friend class RecordReader;
    std::vector<const char *> m_names;        // in the order of the object's members
    std::vector<QCborValue> m_keys;
};

class RecordReader
{
public:
    // Fails unless `value` is a JSON object. `record` names the record in failure messages
    // and must outlive the reader (a string literal); so must `keys`.
    RecordReader(const QJsonValue &value, const char *record, const RecordKeys *keys = nullptr);

    const QJsonObject &object() const { return m_object; }
    // The raw value of a key (Undefined when absent).
    QJsonValue value(const char *key) const { return m_object.value(QLatin1StringView(key)); }
    // True when the key is absent or holds null.
    bool isEmpty(const char *key) const;
    // The value when the key holds a JSON number; nullopt for anything else, without failing.
    std::optional<double> ifNumber(const char *key) const;

    // Each reads one key; nullopt when it is absent or null, a failure on a wrong type.
    std::optional<qint64> integer(const char *key) const;          // a number without fraction
    std::optional<QString> text(const char *key) const;
    std::optional<bool> boolean(const char *key) const;
    std::optional<double> number(const char *key) const;           // a number or decimal text
    std::optional<double> jsonNumber(const char *key) const;       // a number only
    std::optional<double> decimalText(const char *key) const;      // decimal text only
    std::optional<QDateTime> serviceTimestamp(const char *key) const;
    std::optional<QDateTime> isoDateTime(const char *key) const;
    std::optional<QDate> date(const char *key) const;              // "yyyy-MM-dd"
    std::optional<QJsonObject> jsonObject(const char *key) const;
    // The text form of whatever value is there ("null" when absent).
    QString textForm(const char *key) const { return jsonTextForm(value(key)); }
    // An array whose elements are all objects, held as JSON; empty when absent or null.
    QJsonArray objectArray(const char *key) const;
    // An array of any values, held as JSON; empty when absent or null.
    QJsonArray jsonArray(const char *key) const;

    // Required values: absent or null fails the read.
    double requiredDecimalText(const char *key) const;
    QDateTime requiredServiceTimestamp(const char *key) const;
    QJsonObject requiredJsonObject(const char *key) const;
    QJsonArray requiredObjectArray(const char *key) const;

    // A nested object read with the same rules; nullopt when absent or null.
    std::optional<RecordReader> child(const char *key) const;
    RecordReader requiredChild(const char *key) const;

    // A list of records under a key; empty when absent or null.
    template<typename R>
    QList<R> list(const char *key) const
    {
        return R::listFromJson(jsonArray(key));
    }

    [[noreturn]] void fail(const char *key, const char *problem) const;

private:
    RecordReader(const QJsonObject &object, const char *record, const char *parentKey);
    QCborValue slot(const char *key) const;                         // Undefined when absent
    QCborValue present(const char *key) const;                      // fails when empty
    double parseDecimal(const QCborValue &v, const char *key) const;

    QJsonObject m_object;
    const char *m_record;
    const char *m_parentKey = nullptr;
    const RecordKeys *m_keys = nullptr;
    QVarLengthArray<QCborValue, 24> m_slots;
};

[[noreturn]] void failList(const char *record);

// A list of records from a JSON array, in order; one bad element fails the whole list.
template<typename R>
QList<R> readRecordList(const QJsonValue &value, const char *record)
{
    if (!value.isArray())
        failList(record);
    const QJsonArray array = value.toArray();
    QList<R> out;
    out.reserve(array.size());
    for (const QJsonValue &element : array)
        out.append(R::fromJson(element));
    return out;
}

} // namespace brisqa
