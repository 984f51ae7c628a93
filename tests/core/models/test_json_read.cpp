/*
 * Checks how typed values are read out of JSON records and how two date formats are parsed. Most
 * cases are table rows that carry JSON text: the text is parsed into an object, a RecordReader
 * reads from it, and the result is compared with what the row expects. Three results are kept
 * apart throughout: a value, nothing, and a failed read signalled by RecordError. The tests share
 * no state, so they can run alone or in a different order.
 */
#include "models/json_read.h"

#include <QJsonDocument>
#include <QTest>

#include <functional>

using namespace brisqa;

namespace {

// Malformed text does not stop here: QJsonDocument gives a null document, whose object() is empty,
// so a typo in a row's JSON behaves like "{}" and its keys read as absent.
QJsonObject obj(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// Runs one reader on {"k": <value>}; the text form of what it read, "<empty>" for nothing,
// or "<fail>" when the read failed.
template<typename T>
QString outcome(const std::function<std::optional<T>(const RecordReader &)> &read, const QJsonObject &o)
{
    try {
        // The reader is built inside the try as well, so a RecordError from the constructor counts
        // as a failed read too.
        const auto v = read(RecordReader(o, "Test"));
        if (!v)
            return QStringLiteral("<empty>");
        // The branches must be chosen at compile time, because QString::number does not accept a
        // QString. Integers and doubles share the last branch, where an integer goes through a
        // double and is exact only up to 2^53. With 17 digits 2.25 prints as "2.25" but 0.1 would
        // print as "0.10000000000000001", so numeric rows use fractions that a double holds
        // exactly.
        if constexpr (std::is_same_v<T, QString>)
            return *v;
        else if constexpr (std::is_same_v<T, bool>)
            return *v ? QStringLiteral("true") : QStringLiteral("false");
        else
            return QString::number(*v, 'g', 17);
    } catch (const RecordError &) {
        // Only RecordError becomes text; another exception type leaves the function and reaches
        // the test.
        return QStringLiteral("<fail>");
    }
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table for the
// slot of the same name, which then runs once per row.
class TestJsonRead : public QObject
{
    Q_OBJECT
private slots:
    void fieldKinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        // Each row is labelled with its kind and JSON, so a failing case can be told from the log.
        // The expected text is decoded as UTF-8 because one row holds "Olá".
        const auto row = [](const char *kind, const char *json, const char *expected) {
            QTest::addRow("%s %s", kind, json) << QString::fromLatin1(kind) << QByteArray(json)
                                               << QString::fromUtf8(expected);
        };
        // absent and null read the same for every kind
        for (const char *kind : {"integer", "text", "boolean", "number", "jsonNumber", "decimalText"}) {
            row(kind, "{}", "<empty>");
            row(kind, R"({"k": null})", "<empty>");
        }
        row("integer", R"({"k": 42})", "42");
        row("integer", R"({"k": -7})", "-7");
        // A fraction is refused rather than cut to 4. The 1e30 row below is refused because it
        // lies beyond what qint64 holds, about 9.2e18.
        row("integer", R"({"k": 4.5})", "<fail>");
        row("integer", R"({"k": "42"})", "<fail>");
        row("integer", R"({"k": true})", "<fail>");
        row("integer", R"({"k": 1e30})", "<fail>");
        row("text", R"({"k": "Olá"})", "Olá");
        // An empty string is a value: it gives "", not "<empty>".
        row("text", R"({"k": ""})", "");
        row("text", R"({"k": 12})", "<fail>");
        row("text", R"({"k": {}})", "<fail>");
        row("boolean", R"({"k": false})", "false");
        row("boolean", R"({"k": "true"})", "<fail>");
        row("boolean", R"({"k": 1})", "<fail>");
        // number takes a JSON number or a string holding one. The two stricter readers split that:
        // jsonNumber refuses the string and decimalText refuses the bare number.
        row("number", R"({"k": "3.5"})", "3.5");
        row("number", R"({"k": 3})", "3");
        row("number", R"({"k": 3.5})", "3.5");
        row("number", R"({"k": "abc"})", "<fail>");
        // An empty string is a failure for a number, unlike null, which reads as nothing.
        row("number", R"({"k": ""})", "<fail>");
        row("number", R"({"k": "1,5"})", "<fail>");
        row("number", R"({"k": false})", "<fail>");
        row("number", R"({"k": [1]})", "<fail>");
        row("jsonNumber", R"({"k": 2.25})", "2.25");
        row("jsonNumber", R"({"k": "2.25"})", "<fail>");
        row("decimalText", R"({"k": "-0.75"})", "-0.75");
        row("decimalText", R"({"k": 0.75})", "<fail>");
        row("decimalText", R"({"k": "x1"})", "<fail>");
    }
    // Picks the reader named by the row. The last branch takes whatever name is left, so a kind
    // added to the table needs its own branch here or it is read as decimalText.
    void fieldKinds()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        const QJsonObject o = obj(json.constData());
        QString got;
        if (kind == u"integer")
            got = outcome<qint64>([](const RecordReader &r) { return r.integer("k"); }, o);
        else if (kind == u"text")
            got = outcome<QString>([](const RecordReader &r) { return r.text("k"); }, o);
        else if (kind == u"boolean")
            got = outcome<bool>([](const RecordReader &r) { return r.boolean("k"); }, o);
        else if (kind == u"number")
            got = outcome<double>([](const RecordReader &r) { return r.number("k"); }, o);
        else if (kind == u"jsonNumber")
            got = outcome<double>([](const RecordReader &r) { return r.jsonNumber("k"); }, o);
        else
            got = outcome<double>([](const RecordReader &r) { return r.decimalText("k"); }, o);
        QCOMPARE(got, expected);
    }

    // The plain readers treat a missing key as nothing, while the required ones throw. Both throw
    // when the key is there with the wrong type.
    void requiredAndNested()
    {
        const RecordReader r(obj(R"({"q": "2", "o": {"name": "Ana"}, "a": [{}, {}], "bad": [1]})"), "Test");
        QCOMPARE(r.requiredDecimalText("q"), 2.0);
        QVERIFY_THROWS_EXCEPTION(RecordError, r.requiredDecimalText("missing"));
        QCOMPARE(r.requiredChild("o").text("name"), std::optional<QString>(QStringLiteral("Ana")));
        QVERIFY(!r.child("missing"));
        QVERIFY_THROWS_EXCEPTION(RecordError, r.requiredChild("missing"));
        // "q" holds a string, so asking for a child object is an error and not an absence.
        QVERIFY_THROWS_EXCEPTION(RecordError, r.child("q"));
        QCOMPARE(r.objectArray("a").size(), 2);
        // A missing array reads as an empty list; only requiredObjectArray tells the two apart.
        QCOMPARE(r.objectArray("missing").size(), 0);
        // One element that is not an object fails the whole array instead of being skipped.
        QVERIFY_THROWS_EXCEPTION(RecordError, r.objectArray("bad"));
        QVERIFY_THROWS_EXCEPTION(RecordError, r.requiredObjectArray("missing"));
        // The record itself must be an object, so construction throws on an array before a key is
        // read.
        QVERIFY_THROWS_EXCEPTION(RecordError, RecordReader(QJsonValue(QJsonArray()), "Test"));
    }

    // Reading with a key list gives what reading without one gives, whatever the object holds
    // besides the listed keys and whichever keys the record reads that are not listed.
    void keyListReadsLikeSearch()
    {
        // The list is passed by address, and static storage keeps it alive longer than the
        // readers. Its order is deliberately not alphabetical, while QJsonObject keeps its keys
        // sorted. Unlisted keys fall before, between and after the listed ones: "a_first" comes
        // before "id", "m_between" before "name", "type" after "price".
        static const RecordKeys keys{"price", "id", "name", "zz_last"};
        const QJsonObject o = obj(R"({"a_first": 1, "id": 7, "m_between": [1], "name": "Ana",)"
                                  R"( "price": "2.50", "type": "Combo", "zz_last": null})");
        const RecordReader listed(o, "Test", &keys);
        const RecordReader plain(o, "Test");
        for (const RecordReader *r : {&listed, &plain}) {
            QCOMPARE(r->integer("id"), 7);
            QCOMPARE(r->text("name"), QStringLiteral("Ana"));
            QCOMPARE(r->decimalText("price"), 2.5);
            QCOMPARE(r->text("type"), QStringLiteral("Combo"));   // not listed
            QCOMPARE(r->integer("a_first"), 1);
            QVERIFY(r->isEmpty("zz_last"));
            QVERIFY(r->isEmpty("missing"));
            QCOMPARE(r->jsonArray("m_between").size(), 1);
            // A wrong type must still throw when the key is found through the list.
            QVERIFY_THROWS_EXCEPTION(RecordError, r->integer("name"));
        }
        // With no keys in the object, both a listed and an unlisted key must read as nothing.
        const RecordReader empty(obj("{}"), "Test", &keys);
        QVERIFY(!empty.integer("id") && !empty.text("type"));
    }

    // A failure names the record and the key, never the value: values may be secrets.
    void failureNamesRecordAndKeyOnly()
    {
        const RecordReader r(obj(R"({"token": ["s3cr3t-value"], "o": {"inner": "s3cr3t-value"}})"), "Company");
        try {
            // The read has to throw, since QFAIL is reached only when it does not.
            r.text("token");
            QFAIL("read should fail");
        } catch (const RecordError &e) {
            QVERIFY(e.message().contains(u"Company"));
            QVERIFY(e.message().contains(u"\"token\""));
            QVERIFY(!e.message().contains(u"s3cr3t"));
        }
        try {
            r.requiredChild("o").integer("inner");
            QFAIL("read should fail");
        } catch (const RecordError &e) {
            // The nested reader reports the path from the outer record, joined with a dot, not
            // just "inner".
            QVERIFY(e.message().contains(u"o.inner"));
            QVERIFY(!e.message().contains(u"s3cr3t"));
        }
    }

    void serviceTimestamp_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected"); // invalid: the read fails
        // The expected value is local time with the same clock digits as the text. The zone suffix
        // does not shift it: 12:30:15.250-03:00 stays 12:30:15.250.
        const QDateTime written(QDate(2024, 5, 1), QTime(12, 30, 15, 250), Qt::LocalTime);
        QTest::newRow("Z ignored") << "2024-05-01T12:30:15.250Z" << written;
        QTest::newRow("offset ignored") << "2024-05-01T12:30:15.250-03:00" << written;
        QTest::newRow("nothing after") << "2024-05-01T12:30:15.250" << written;
        // The fraction is read as a decimal, so .25 means 250 ms, not 25.
        QTest::newRow("short fraction") << "2024-05-01T12:30:15.25Z" << written;
        // Digits past the millisecond are cut, not rounded: .250999 gives 250, not 251.
        QTest::newRow("long fraction") << "2024-05-01T12:30:15.250999+02:00" << written;
        // The fraction is mandatory in this format, so an otherwise valid time without one is
        // refused.
        QTest::newRow("no fraction") << "2024-05-01T12:30:15Z" << QDateTime();
        QTest::newRow("space for T") << "2024-05-01 12:30:15.250Z" << QDateTime();
        QTest::newRow("month 13") << "2024-13-01T12:30:15.250Z" << QDateTime();
        QTest::newRow("hour 24") << "2024-05-01T24:30:15.250Z" << QDateTime();
        QTest::newRow("letters") << "2024-05-0xT12:30:15.250Z" << QDateTime();
        QTest::newRow("empty") << "" << QDateTime();
    }
    void serviceTimestamp()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const auto got = readServiceTimestamp(text);
        QCOMPARE(got.has_value(), expected.isValid());
        if (got) {
            // Date, time and time spec are compared separately, so a result converted from another
            // zone cannot pass by naming the same instant.
            QCOMPARE(got->timeSpec(), Qt::LocalTime);
            QCOMPARE(got->date(), expected.date());
            QCOMPARE(got->time(), expected.time());
        }
        // Through a record: the same rule, a mismatch fails the read.
        const QJsonObject o{{QStringLiteral("t"), text}};
        if (expected.isValid())
            QCOMPARE(RecordReader(o, "Test").serviceTimestamp("t"), got);
        else
            QVERIFY_THROWS_EXCEPTION(RecordError, RecordReader(o, "Test").serviceTimestamp("t"));
    }

    void isoDateTime()
    {
        const auto utc = readIsoDateTime(QStringLiteral("2024-05-01T15:30:00Z"));
        QVERIFY(utc);
        // The spec has its own check because comparing two QDateTime values compares instants and
        // would accept the same moment in another zone.
        QCOMPARE(utc->timeSpec(), Qt::UTC);
        QCOMPARE(*utc, QDateTime(QDate(2024, 5, 1), QTime(15, 30), Qt::UTC));

        // Unlike the service format, the offset counts here: 12:30 at -03:00 is 15:30 UTC, and the
        // result is given in UTC.
        const auto offset = readIsoDateTime(QStringLiteral("2024-05-01T12:30:00.500-03:00"));
        QVERIFY(offset);
        QCOMPARE(offset->timeSpec(), Qt::UTC);
        QCOMPARE(*offset, QDateTime(QDate(2024, 5, 1), QTime(15, 30, 0, 500), Qt::UTC));

        // Without a suffix the time is taken as local and keeps its digits.
        const auto local = readIsoDateTime(QStringLiteral("2024-05-01T15:30:00"));
        QVERIFY(local);
        QCOMPARE(local->timeSpec(), Qt::LocalTime);
        QCOMPARE(local->time(), QTime(15, 30));

        QVERIFY(!readIsoDateTime(QStringLiteral("01/05/2024 15:30")));
        QVERIFY(!readIsoDateTime(QString()));
    }

    // Absent and null both give the word "null". Strings come without quotes and keep their
    // digits, so "12.50" does not become 12.5, and an object comes as compact JSON.
    void textForm_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("absent") << QByteArray("{}") << "null";
        QTest::newRow("null") << QByteArray(R"({"k": null})") << "null";
        QTest::newRow("text") << QByteArray(R"({"k": "12.50"})") << "12.50";
        QTest::newRow("integer") << QByteArray(R"({"k": 7})") << "7";
        QTest::newRow("fraction") << QByteArray(R"({"k": 12.5})") << "12.5";
        QTest::newRow("boolean") << QByteArray(R"({"k": true})") << "true";
        QTest::newRow("object") << QByteArray(R"({"k": {"a": 1}})") << R"({"a":1})";
    }
    void textForm()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        QCOMPARE(RecordReader(obj(json.constData()), "Test").textForm("k"), expected);
    }
};

// Runs with a QCoreApplication, so no display is needed. The .moc include after it is required
// because a Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestJsonRead)
#include "test_json_read.moc"
