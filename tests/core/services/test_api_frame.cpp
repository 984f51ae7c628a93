// What every operation shares: decoding of answers, error values, encoding of query values,
// and how bad or missing answers end.

#include "support/api_rig.h"
#include "support/task_outcome.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace brisqa;
using namespace brisqa::test;

using Call = std::function<QCoro::Task<bool>(ApiService &)>;
// Test data columns hold their values as QVariant, so the stored operation (column "call") and the
// scripted answer (column "answer") are declared as meta types before addColumn and QFETCH use
// them.
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(brisqa::test::ScriptedAnswer)

class ApiFrameTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test fills the table from the slot with the _data suffix, then runs the slot of the same
    // name once per row, so the two names must stay in step.
    void decoding_data();
    void decoding();
    void errorValues_data();
    void errorValues();
    void queryValueIsOneValue();
    void badAnswers_data();
    void badAnswers();
    void failedSaleLeavesStoreAlone();
    void timeLimit();
    void requestsInFlightTogether();
    void refusedConnection();
    void refusalCountsAsAnswered();
    void environmentLabel_data();
    void environmentLabel();
    void writeEnvironmentOverwrites();
};

// getCustomerById reads its answer as UTF-8, sendDanfe by declared charset.
void ApiFrameTest::decoding_data()
{
    QTest::addColumn<bool>("declared");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("name");     // the bytes of the "name" text in the answer
    QTest::addColumn<QString>("expected");    // null: the operation fails with a parse error

    // The same four letters as bytes: UTF-8 takes six (ç is C3 A7, ã is C3 A3), Latin-1 takes four
    // (ç is E7, ã is E3). This difference lets a row show which decoder was used.
    const QByteArray utf8 = QStringLiteral("Ação").toUtf8();
    const QByteArray latin1 = QStringLiteral("Ação").toLatin1();
    QTest::newRow("utf8 without charset") << false << QByteArray("application/json") << utf8 << QStringLiteral("Ação");
    QTest::newRow("utf8 ignores a declared charset") << false << QByteArray("application/json; charset=iso-8859-1") << utf8 << QStringLiteral("Ação");
    // E7 opens a three-byte UTF-8 sequence but E3 is no continuation byte, so the read has to fail
    // instead of passing on a damaged name.
    QTest::newRow("utf8 malformed") << false << QByteArray("application/json") << latin1 << QString();
    // With no charset given, each byte becomes one letter: C3 A7 turns into "Ã§" and C3 A3 into
    // "Ã£", six letters from six bytes.
    QTest::newRow("declared none reads latin1") << true << QByteArray("application/json") << utf8 << QStringLiteral("AÃ§Ã£o");
    QTest::newRow("declared utf-8") << true << QByteArray("application/json; charset=UTF-8") << utf8 << QStringLiteral("Ação");
    QTest::newRow("declared quoted iso-8859-1") << true << QByteArray("application/json;charset=\"ISO-8859-1\"") << latin1 << QStringLiteral("Ação");
    QTest::newRow("declared unknown reads latin1") << true << QByteArray("application/json; charset=x-none") << latin1 << QStringLiteral("Ação");
    // An unknown charset falls back to Latin-1, but a known one whose rules the bytes break does
    // not: that is a parse error.
    QTest::newRow("declared utf-8 but malformed") << true << QByteArray("application/json; charset=utf-8") << latin1 << QString();
}

void ApiFrameTest::decoding()
{
    QFETCH(bool, declared);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, name);
    QFETCH(QString, expected);

    ApiRig rig;
    // The name goes in as raw bytes between two pieces of JSON, so malformed text reaches the
    // decoder unchanged. The status follows the operation: 201 for sendDanfe, 200 for
    // getCustomerById.
    rig.server.enqueue(ScriptedAnswer::json(declared ? 201 : 200, R"({"content": {"name": ")" + name + "\"}}", contentType));
    const auto out = outcomeOf(declared ? rig.api->sendDanfe(1) : rig.api->getCustomerById(1));
    // Null is the mark for an expected failure; an empty but non-null text would still mean a
    // successful read.
    if (expected.isNull()) {
        QCOMPARE(out.failure, QStringLiteral("parse"));
    } else {
        QVERIFY2(out.ok(), qPrintable(out.describe()));
        QCOMPARE(out.value->toObject().value(QStringLiteral("name")).toString(), expected);
    }
}

void ApiFrameTest::errorValues_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QJsonValue>("value");

    // One operation for each rule of reading the error value: the "messages" key, the "message"
    // key, the "error" key with a default text, and a fixed false. All four return a Task<bool>,
    // so they fit the one Call type.
    const Call messages = [](ApiService &a) { return a.postReopenCashier(); };
    const Call message = [](ApiService &a) { return a.changePassword(QStringLiteral("a"), QStringLiteral("b")); };
    const Call error = [](ApiService &a) { return a.forgetPassword(QStringLiteral("a@b.c")); };
    const Call falseRule = [](ApiService &a) { return a.cancelSale(1, QStringLiteral("r")); };
    const QByteArray html = "<html><body><h1>502 Bad Gateway</h1></body></html>";

    QTest::newRow("messages list") << messages << 422 << QByteArray(R"({"messages": ["a", "b"]})") << "api"
                                   << QJsonValue(QJsonArray{QStringLiteral("a"), QStringLiteral("b")});
    QTest::newRow("messages text") << messages << 401 << QByteArray(R"({"messages": "expired"})") << "api" << QJsonValue(QStringLiteral("expired"));
    // The key has to match exactly: "message" does not stand in for "messages". A missing key or a
    // null value makes the refusal itself unreadable, hence "parse" and not "api".
    QTest::newRow("messages missing") << messages << 500 << QByteArray(R"({"message": "x"})") << "parse" << QJsonValue();
    QTest::newRow("messages null") << messages << 500 << QByteArray(R"({"messages": null})") << "parse" << QJsonValue();
    QTest::newRow("html page") << messages << 502 << html << "parse" << QJsonValue();
    QTest::newRow("json list") << messages << 500 << QByteArray("[1]") << "parse" << QJsonValue();
    QTest::newRow("message") << message << 400 << QByteArray(R"({"message": "wrong", "messages": ["no"]})") << "api" << QJsonValue(QStringLiteral("wrong"));
    QTest::newRow("error") << error << 404 << QByteArray(R"({"error": "not found"})") << "api" << QJsonValue(QStringLiteral("not found"));
    // Unlike a missing "messages", a missing "error" is still an "api" failure, with a fixed text
    // as its value. Only a body that is no JSON, as in the next row, ends as "parse".
    QTest::newRow("error missing") << error << 404 << QByteArray(R"({"messages": ["x"]})") << "api" << QJsonValue(QStringLiteral("Unknown error occurred."));
    QTest::newRow("error html") << error << 500 << html << "parse" << QJsonValue();
    QTest::newRow("false") << falseRule << 422 << QByteArray(R"({"messages": ["x"]})") << "api" << QJsonValue(false);
    // The value is false whatever the service wrote, so even an HTML page cannot turn this refusal
    // into a parse error.
    QTest::newRow("false unread body") << falseRule << 500 << html << "api" << QJsonValue(false);
}

void ApiFrameTest::errorValues()
{
    QFETCH(Call, call);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, failure);
    QFETCH(QJsonValue, value);

    ApiRig rig;
    rig.server.enqueue(ScriptedAnswer::json(status, body));
    const auto out = outcomeOf(call(*rig.api));
    QCOMPARE(out.failure, failure);
    // Rows that end in "parse" carry a null QJsonValue only to fill the column, so status and
    // value are compared for "api" alone.
    if (failure == u"api") {
        QCOMPARE(out.status, status);
        QCOMPARE(out.errorValue, value);
    }
}

void ApiFrameTest::queryValueIsOneValue()
{
    ApiRig rig;
    rig.server.setFallback(ScriptedAnswer::json(200, "{}"));
    // Left as they are, "&" and "=" would split the value, "#" would end the query and "+" could
    // be read back as a space. The two accented letters check that the escapes are made from UTF-8
    // bytes.
    const QString reason = QStringLiteral("a&b=c #1? ção+/%");
    QVERIFY(outcomeOf(rig.api->cancelSale(4, reason)).ok());

    const RecordedRequest &r = rig.server.last();
    QCOMPARE(r.path, QByteArray("/private/v1/pos/4"));
    // The space becomes %20 and not "+", a real "+" becomes %2B, and ç becomes %C3%A7.
    QCOMPARE(r.query, QByteArray("reason_for_cancel=a%26b%3Dc%20%231%3F%20%C3%A7%C3%A3o%2B%2F%25"));
    const QList<QPair<QString, QString>> items = r.queryItems();
    // An unescaped "&" would give two items here, reason_for_cancel=a and b=c #1....
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.at(0).second, reason);
}

void ApiFrameTest::badAnswers_data()
{
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<QString>("failure");

    // The HTTP answer is complete and only its JSON lacks the two closing braces, so this is
    // "parse". The "transport" rows are those where the exchange itself breaks off.
    QTest::newRow("truncated json") << ScriptedAnswer::json(201, R"({"content": {"id": 1)") << "parse";
    QTest::newRow("empty body") << ScriptedAnswer::json(201, "") << "parse";
    QTest::newRow("dropped") << ScriptedAnswer::dropped() << "transport";
    QTest::newRow("dropped late") << ScriptedAnswer::dropped(200) << "transport";
    ScriptedAnswer cut;
    cut.raw = "HTTP/1.1 201 Created\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n{\"content\":";
    QTest::newRow("body cut short") << cut << "transport";
    ScriptedAnswer cutValid;
    // The 14 bytes sent are valid JSON, but 100 were declared. The missing bytes must count before
    // the body is parsed, or a cut answer could pass as a whole one.
    cutValid.raw = "HTTP/1.1 201 Created\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n{\"content\": 1}";
    QTest::newRow("valid json cut short") << cutValid << "transport";
    ScriptedAnswer huge;
    // The declared length is 2^40 bytes and two are sent. Treated as a cut body this would be
    // "transport"; "parse" shows that the declared length alone already fails the answer.
    huge.raw = "HTTP/1.1 201 Created\r\nContent-Type: application/json\r\nContent-Length: 1099511627776\r\n\r\n{}";
    QTest::newRow("declared huge") << huge << "parse";
    ScriptedAnswer garbage;
    garbage.raw = "NOT HTTP AT ALL\r\n\r\n";
    QTest::newRow("not http") << garbage << "transport";
}

void ApiFrameTest::badAnswers()
{
    QFETCH(ScriptedAnswer, answer);
    QFETCH(QString, failure);

    ApiRig rig;
    rig.server.setFallback(answer);
    const auto out = outcomeOf(rig.api->sendDanfe(1));
    QCOMPARE(out.failure, failure);
    // A POST is written once: a connection that closes before a whole answer came (dropped
    // before or after the server read it) is never tried again.
    QCOMPARE(rig.server.requests().size(), 1);
    // The count above might be taken before a late second try arrives, so the test also waits for
    // one and passes only when that wait runs out.
    QVERIFY(!rig.server.waitForRequests(2, 200));
}

// A body over the limit fails, whether its length is declared or it just keeps coming; a
// failed sale writes nothing to the store.
void ApiFrameTest::failedSaleLeavesStoreAlone()
{
    ApiRig rig;
    // Small enough that the first two answers below, padded with 5000 and 2000 bytes, go over it,
    // while the others stay well under.
    rig.api->setAnswerLimit(1000);
    rig.store.setIdXml(5);
    ScriptedAnswer streamed;
    // There is no Content-Length, so the size shows only as the bytes come in, and the limit has
    // to be applied while reading.
    streamed.raw = "HTTP/1.1 201 Created\r\nContent-Type: application/json\r\n\r\n{\"content\":{\"sale\":{\"id\":9}},\"pad\":\""
        + QByteArray(5000, 'x') + "\"}";
    // After the two oversized bodies come an id given as text, a null sale, a list in place of the
    // content object, and a good body under status 200 where a sale needs 201.
    const QList<ScriptedAnswer> answers = {
        streamed,
        ScriptedAnswer::json(201, R"({"content": {"sale": {"id": 9}}, "pad": ")" + QByteArray(2000, 'x') + "\"}"),
        ScriptedAnswer::json(201, R"({"content": {"sale": {"id": "9"}}})"),
        ScriptedAnswer::json(201, R"({"content": {"sale": null}})"),
        ScriptedAnswer::json(201, R"({"content": [1]})"),
        ScriptedAnswer::json(200, R"({"content": {"sale": {"id": 9}}})"),
    };
    for (const ScriptedAnswer &a : answers) {
        rig.server.enqueue(a);
        const auto out = outcomeOf(rig.api->postSales(1, Money::fromCents(100), Money::fromCents(100), Money(), 1, 1, {}, {}));
        QVERIFY(!out.ok());
        // The 5 stored beforehand must survive every round; an empty store could not show a value
        // being cleared.
        QCOMPARE(rig.store.idXml(), std::optional<qint64>(5));
    }
    // The same call with a good answer moves the id from 5 to 9, which proves that the loop above
    // would have noticed a write and that the service still works after six failures.
    rig.server.enqueue(ScriptedAnswer::json(201, R"({"content": {"sale": {"id": 9}}})"));
    QVERIFY(outcomeOf(rig.api->postSales(1, Money::fromCents(100), Money::fromCents(100), Money(), 1, 1, {}, {})).ok());
    QCOMPARE(rig.store.idXml(), std::optional<qint64>(9));
}

void ApiFrameTest::timeLimit()
{
    ApiRig rig(1);
    ScriptedAnswer slow = ScriptedAnswer::json(200, R"({"content": {}})");
    // The answer is a good one, so its lateness is the only thing that can fail the read. Running
    // out of time is reported as "transport", like a dropped connection.
    slow.delayMs = 4000;
    rig.server.enqueue(slow);
    const auto out = outcomeOf(rig.api->getCustomerById(1));
    QCOMPARE(out.failure, QStringLiteral("transport"));
}

// Several operations may be out at once; a slow answer does not hold back or mix with another.
void ApiFrameTest::requestsInFlightTogether()
{
    ApiRig rig;
    // Answers are tied to paths and not queued, because either request may reach the server first.
    rig.server.setHandler("/private/v1/contacts/1", [](const RecordedRequest &) {
        ScriptedAnswer slow = ScriptedAnswer::json(200, R"({"content": "first"})");
        slow.delayMs = 300;
        return slow;
    });
    rig.server.setHandler("/private/v1/contacts/2", [](const RecordedRequest &) {
        return ScriptedAnswer::json(200, R"({"content": "second"})");
    });
    // QCoro tasks start running when they are called, so both requests are under way before either
    // result is awaited.
    QCoro::Task<QJsonValue> first = rig.api->getCustomerById(1);
    QCoro::Task<QJsonValue> second = rig.api->getCustomerById(2);
    const auto secondOut = outcomeOf(std::move(second));
    // The second answer is in while the first is still held back for 300 ms. Without this check,
    // two requests sent one after the other would pass as well.
    QVERIFY(!first.isReady());
    const auto firstOut = outcomeOf(std::move(first));
    QCOMPARE(firstOut.value, std::optional<QJsonValue>(QStringLiteral("first")));
    QCOMPARE(secondOut.value, std::optional<QJsonValue>(QStringLiteral("second")));
}

void ApiFrameTest::refusedConnection()
{
    SessionStore store;
    Settings settings = Settings::defaults();
    quint16 port = 0;
    {
        // The server takes a free port and gives it up at the end of this block, which leaves an
        // address where nothing listens.
        RecordingHttpServer closed;
        port = closed.port();
    }
    settings.serviceBaseAddress = QStringLiteral("http://127.0.0.1:%1").arg(port);
    ApiService api(store, settings);
    // The spy is set up before the first request so that it catches the one change from reachable
    // to unreachable.
    QSignalSpy changes(&api.link(), &BackendLink::reachableChanged);
    QCOMPARE(outcomeOf(api.postReopenCashier()).failure, QStringLiteral("transport"));
    QVERIFY(!api.link().reachable());
    QCOMPARE(changes.size(), 1);
    QCOMPARE(outcomeOf(api.postReopenCashier()).failure, QStringLiteral("transport"));
    QCOMPARE(changes.size(), 1);   // told once, not at every request
}

// Any answer, a refusal included, means the back end is there again.
void ApiFrameTest::refusalCountsAsAnswered()
{
    ApiRig rig;
    // Puts the link in the unreachable state before the spies exist, so the single change counted
    // below is the return to reachable.
    rig.api->link().reportUnanswered();
    QSignalSpy changes(&rig.api->link(), &BackendLink::reachableChanged);
    QSignalSpy answers(&rig.api->link(), &BackendLink::answered);
    rig.server.setHandler("/private/v1/cashiers/reopen", [](const RecordedRequest &) {
        return ScriptedAnswer::json(500, R"({"messages": ["falhou"]})");
    });
    QVERIFY(!outcomeOf(rig.api->postReopenCashier()).failure.isEmpty());
    QVERIFY(rig.api->link().reachable());
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.first().first().toBool(), true);
    QCOMPARE(answers.size(), 1);
}

void ApiFrameTest::environmentLabel_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("label");

    // The rows fit one rule: the text after the last dot, or the whole text when there is none,
    // must be exactly "br" or "dev". A port gives "br:8443", a path "dev/v2", and capitals or a
    // trailing space also spoil the match.
    const QString production = QStringLiteral("AMBIENTE DE PRODUÇÃO");
    const QString test = QStringLiteral("AMBIENTE DE TESTE");
    const QString unknown = QStringLiteral("UNKNOWN ENVIRONMENT");
    QTest::newRow("br") << "https://api.brisqa.com.br" << production;
    QTest::newRow("dev") << "https://api.brisqa.dev" << test;
    QTest::newRow("port") << "https://api.brisqa.com.br:8443" << unknown;
    QTest::newRow("path") << "https://api.brisqa.dev/v2" << unknown;
    QTest::newRow("upper case") << "https://API.BRISQA.COM.BR" << unknown;
    QTest::newRow("no dot") << "http://localhost" << unknown;
    QTest::newRow("bare br") << "br" << production;
    QTest::newRow("trailing space") << "https://a.br " << unknown;
    QTest::newRow("empty") << "" << unknown;
}

void ApiFrameTest::environmentLabel()
{
    QFETCH(QString, address);
    QFETCH(QString, label);
    QCOMPARE(brisqa::environmentLabel(address), label);
}

void ApiFrameTest::writeEnvironmentOverwrites()
{
    SessionStore store;
    store.setEnvironment(QStringLiteral("AMBIENTE DE TESTE"));
    Settings settings = Settings::defaults();
    settings.serviceBaseAddress = QStringLiteral("https://api.brisqa.com.br");
    // The service is a temporary and is gone after this statement; the label stays because it was
    // written to the store, over the one set above.
    ApiService(store, settings).writeEnvironment();
    QCOMPARE(store.environment(), std::optional<QString>(QStringLiteral("AMBIENTE DE PRODUÇÃO")));
}

// Sockets, timers and awaited tasks need the event loop of a core application but no window
// system. The .moc include must follow because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(ApiFrameTest)
#include "test_api_frame.moc"
