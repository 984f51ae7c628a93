/*
 * Turns a JSON object into typed field values, or throws RecordError when a value has the wrong
 * shape. Given a key list, the constructor copies the listed members into slots in one walk;
 * without one, each read searches the object. The getters fetch their value through slot(), treat
 * null and absent alike, and apart from ifNumber() report a wrong type through fail(). The
 * required variants call present() first, so that an empty value throws as well. A nested object
 * gets a reader of its own, which keeps the record name and adds the parent key to messages.
 */
#include "models/json_read.h"

#include "services/text_forms.h"

#include <QCborMap>
#include <QJsonDocument>

#include <algorithm>
#include <cstring>

#include <cmath>

namespace brisqa {

namespace {

// Reads `count` ASCII digits at `pos`; -1 when any is not a digit.
int digitsAt(QStringView text, qsizetype pos, int count)
{
    // There is no bounds check here: the caller must have made sure that pos + count lies within
    // the text.
    int value = 0;
    for (int n = 0; n < count; ++n) {
        const char16_t c = text[pos + n].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// A JSON number that holds an integer: its value; nullopt for a fraction or a value outside
// the integer range.
std::optional<qint64> integralValue(const QJsonValue &v)
{
    // toInteger() gives 0 for a number it cannot hold exactly, so 2.5 compares 0 with 2.5 and is
    // refused. The result comes from toInteger() and not from the double, which keeps the last
    // digits of integers beyond 2^53.
    const double d = v.toDouble();
    const qint64 i = v.toInteger();
    if (double(i) != d)
        return std::nullopt;
    return i;
}

} // namespace

std::optional<QDateTime> readServiceTimestamp(QStringView text)
{
    // yyyy-MM-ddTHH:mm:ss.S...
    if (text.size() < 21 || text[4] != u'-' || text[7] != u'-' || text[10] != u'T'
        || text[13] != u':' || text[16] != u':' || text[19] != u'.')
        return std::nullopt;
    const int year = digitsAt(text, 0, 4);
    const int month = digitsAt(text, 5, 2);
    const int day = digitsAt(text, 8, 2);
    const int hour = digitsAt(text, 11, 2);
    const int minute = digitsAt(text, 14, 2);
    const int second = digitsAt(text, 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    // The first digit counts hundreds of milliseconds, the next tens, then units; after that scale
    // is 0 and further digits add nothing. So ".25" gives 200 + 50 = 250 and ".1239" gives 123.
    int msec = 0;
    int scale = 100;
    qsizetype pos = 20;
    for (; pos < text.size(); ++pos) {
        const char16_t c = text[pos].unicode();
        if (c < u'0' || c > u'9')
            break;
        msec += (c - u'0') * scale;
        scale /= 10;
    }
    if (pos == 20)
        return std::nullopt; // no digit after the "."
    // digitsAt() checks only that the characters are digits; a month 13 or an hour 25 is caught
    // here.
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, msec);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::LocalTime);
}

std::optional<QDateTime> readIsoDateTime(const QString &text)
{
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid())
        return std::nullopt;
    // Only a text without a zone stays local. With an offset the instant is kept and the clock
    // digits change: 10:00-03:00 becomes 13:00 UTC.
    if (dt.timeSpec() != Qt::LocalTime)
        dt = dt.toUTC();
    return dt;
}

QString jsonTextForm(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        // Integers are tried first so that 5 and 5.0 both give "5"; only a real fraction, or a
        // number outside the qint64 range, reaches the shortest form.
        if (const auto i = integralValue(value))
            return text::integer(*i);
        return text::shortestDecimal(value.toDouble());
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("null");
}

RecordKeys::RecordKeys(std::initializer_list<const char *> keys)
    : m_names(keys)
{
    // The order in which a parsed object holds its members (byte order of the keys), so that
    // one walk over the members meets the listed keys in turn.
    std::sort(m_names.begin(), m_names.end(),
              [](const char *a, const char *b) { return std::strcmp(a, b) < 0; });
    // Built after the sort, so that position n means the same key in m_names, m_keys and a
    // reader's m_slots. The name pointers are kept, not copied, and must outlive this object.
    for (const char *name : m_names)
        m_keys.emplace_back(QLatin1StringView(name));
}

qsizetype RecordKeys::indexOf(const char *key) const
{
    // The binary search relies on the order set by the constructor and must use the same
    // comparison.
    const auto it = std::lower_bound(m_names.begin(), m_names.end(), key,
                                     [](const char *a, const char *b) { return std::strcmp(a, b) < 0; });
    if (it == m_names.end() || std::strcmp(*it, key) != 0)
        return -1;
    return it - m_names.begin();
}

RecordReader::RecordReader(const QJsonValue &value, const char *record, const RecordKeys *keys)
    : m_record(record), m_keys(keys)
{
    if (!value.isObject())
        throw RecordError(QStringLiteral("%1: not a JSON object").arg(QLatin1StringView(record)));
    m_object = value.toObject();
    if (!m_keys)
        return;
    const qsizetype count = m_keys->size();
    // New slots are Undefined, so a listed key that the object lacks reads as absent without
    // further marking.
    m_slots.resize(count);
    const QCborMap map = QCborMap::fromJsonObject(m_object);
    qsizetype next = 0;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        const QCborValue key = it.key();
        // next is the listed key expected to come now. With keys a, b, c and an object holding a,
        // c, the first member fills slot 0, then c does not match b, is found at 2 by the search
        // below, and next becomes 3. An unlisted member leaves next where it was.
        if (next < count && key == m_keys->m_keys[size_t(next)]) {
            m_slots[next++] = it.value();
            continue;
        }
        // Out of step (a key the record does not read, or another order): look it up.
        for (qsizetype n = 0; n < count; ++n) {
            if (key == m_keys->m_keys[size_t(n)]) {
                m_slots[n] = it.value();
                next = n + 1;
                break;
            }
        }
    }
}

RecordReader::RecordReader(const QJsonObject &object, const char *record, const char *parentKey)
    : m_object(object), m_record(record), m_parentKey(parentKey)
{
}

QCborValue RecordReader::slot(const char *key) const
{
    // A key missing from the list falls through to the search, so leaving one out costs time but
    // does not change the result.
    if (m_keys) {
        const qsizetype n = m_keys->indexOf(key);
        if (n >= 0)
            return m_slots[n];
    }
    return QCborValue::fromJsonValue(value(key));
}

void RecordReader::fail(const char *key, const char *problem) const
{
    // A nested key is shown with its nearest parent only, as in "parent.key", even when objects
    // are nested deeper.
    QString where = QLatin1StringView(key);
    if (m_parentKey)
        where = QLatin1StringView(m_parentKey) + QLatin1Char('.') + where;
    throw RecordError(QStringLiteral("%1: \"%2\" %3")
                          .arg(QLatin1StringView(m_record), where, QLatin1StringView(problem)));
}

void failList(const char *record)
{
    throw RecordError(QStringLiteral("%1 list: not a JSON array").arg(QLatin1StringView(record)));
}

namespace {

bool isEmptyValue(const QCborValue &v)
{
    // Null comes from a key that holds null, Undefined from an absent key; this test is what makes
    // the two read alike.
    return v.isNull() || v.isUndefined();
}

bool isNumber(const QCborValue &v)
{
    return v.isInteger() || v.isDouble();
}

} // namespace

bool RecordReader::isEmpty(const char *key) const
{
    return isEmptyValue(slot(key));
}

QCborValue RecordReader::present(const char *key) const
{
    // An empty string or an empty list counts as present; only null and absent fail.
    QCborValue v = slot(key);
    if (isEmptyValue(v))
        fail(key, "is missing");
    return v;
}

std::optional<double> RecordReader::ifNumber(const char *key) const
{
    const QCborValue v = slot(key);
    if (isNumber(v))
        return v.toDouble();
    return std::nullopt;
}

std::optional<qint64> RecordReader::integer(const char *key) const
{
    const QCborValue v = slot(key);
    if (v.isInteger())
        return v.toInteger();
    if (isEmptyValue(v))
        return std::nullopt;
    if (v.isDouble()) {
        // An integral value written with a fraction ("7.0") is still an integer.
        const double d = v.toDouble();
        // The range test comes first because casting a double outside the qint64 range is
        // undefined behaviour. Beyond 2^53 a double can no longer tell neighbouring integers
        // apart, so such values are refused. 7.0 passes; 7.5 becomes 7, differs and goes on to
        // fail().
        if (d >= -9007199254740992.0 && d <= 9007199254740992.0 && d == double(qint64(d)))
            return qint64(d);
    }
    fail(key, "is not an integer");
}

std::optional<QString> RecordReader::text(const char *key) const
{
    const QCborValue v = slot(key);
    if (v.isString())
        return v.toString();
    if (isEmptyValue(v))
        return std::nullopt;
    fail(key, "is not text");
}

std::optional<bool> RecordReader::boolean(const char *key) const
{
    const QCborValue v = slot(key);
    if (v.isBool())
        return v.toBool();
    if (isEmptyValue(v))
        return std::nullopt;
    fail(key, "is not a boolean");
}

double RecordReader::parseDecimal(const QCborValue &v, const char *key) const
{
    bool ok = false;
    const double d = v.toString().toDouble(&ok);
    if (!ok)
        fail(key, "is not a decimal number");
    return d;
}

std::optional<double> RecordReader::number(const char *key) const
{
    const QCborValue v = slot(key);
    if (isNumber(v))
        return v.toDouble();
    if (v.isString())
        return parseDecimal(v, key);
    // Tested after the string case: an empty string is not an empty value and has already failed
    // in parseDecimal().
    if (isEmptyValue(v))
        return std::nullopt;
    fail(key, "is not a number");
}

std::optional<double> RecordReader::jsonNumber(const char *key) const
{
    const QCborValue v = slot(key);
    if (isNumber(v))
        return v.toDouble();
    if (isEmptyValue(v))
        return std::nullopt;
    fail(key, "is not a number");
}

std::optional<double> RecordReader::decimalText(const char *key) const
{
    const QCborValue v = slot(key);
    if (v.isString())
        return parseDecimal(v, key);
    if (isEmptyValue(v))
        return std::nullopt;
    fail(key, "is not decimal text");
}

double RecordReader::requiredDecimalText(const char *key) const
{
    const QCborValue v = present(key);
    if (!v.isString())
        fail(key, "is not decimal text");
    return parseDecimal(v, key);
}

std::optional<QDateTime> RecordReader::serviceTimestamp(const char *key) const
{
    const auto t = text(key);
    if (!t)
        return std::nullopt;
    auto dt = readServiceTimestamp(*t);
    if (!dt)
        fail(key, "is not a time stamp");
    return dt;
}

QDateTime RecordReader::requiredServiceTimestamp(const char *key) const
{
    present(key);
    // Dereferencing is valid because present() has thrown on null or absent, and
    // serviceTimestamp() throws on malformed text instead of returning nullopt.
    return *serviceTimestamp(key);
}

std::optional<QDateTime> RecordReader::isoDateTime(const char *key) const
{
    const auto t = text(key);
    if (!t)
        return std::nullopt;
    auto dt = readIsoDateTime(*t);
    if (!dt)
        fail(key, "is not an ISO 8601 date-time");
    return dt;
}

std::optional<QDate> RecordReader::date(const char *key) const
{
    const auto t = text(key);
    if (!t)
        return std::nullopt;
    // The length test refuses a date followed by a time, such as "2024-05-01T10:00", instead of
    // leaving it to Qt to decide what to do with the rest.
    const QDate d = t->size() == 10 ? QDate::fromString(*t, Qt::ISODate) : QDate();
    if (!d.isValid())
        fail(key, "is not a date");
    return d;
}

// Objects and arrays are handed out as Qt JSON, taken from the object itself (a converted
// copy of the slot would cost a deep copy).
std::optional<QJsonObject> RecordReader::jsonObject(const char *key) const
{
    const QCborValue v = slot(key);
    if (v.isMap())
        return value(key).toObject();
    if (isEmptyValue(v))
        return std::nullopt;
    fail(key, "is not an object");
}

QJsonObject RecordReader::requiredJsonObject(const char *key) const
{
    present(key);
    return *jsonObject(key);
}

QJsonArray RecordReader::jsonArray(const char *key) const
{
    const QCborValue v = slot(key);
    if (v.isArray())
        return value(key).toArray();
    // From here on an absent list and an empty one look the same; requiredObjectArray() is the
    // getter that tells them apart, failing on the first and returning an empty array for the
    // second.
    if (isEmptyValue(v))
        return {};
    fail(key, "is not a list");
}

QJsonArray RecordReader::objectArray(const char *key) const
{
    const QJsonArray array = jsonArray(key);
    // Checking the elements here makes the failure name this key.
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            fail(key, "is not a list of objects");
    }
    return array;
}

QJsonArray RecordReader::requiredObjectArray(const char *key) const
{
    present(key);
    return objectArray(key);
}

std::optional<RecordReader> RecordReader::child(const char *key) const
{
    const auto o = jsonObject(key);
    if (!o)
        return std::nullopt;
    // The child has no key list, so its reads search the object. It shares the record name
    // pointer, and key must outlive it too.
    return RecordReader(*o, m_record, key);
}

RecordReader RecordReader::requiredChild(const char *key) const
{
    present(key);
    return *child(key);
}

} // namespace brisqa
