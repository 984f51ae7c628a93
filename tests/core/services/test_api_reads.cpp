// Operations whose answers become records: where each reads its value, the special status
// rules of the cashier check, the sales total, and what fails a read.

#include "support/api_rig.h"
#include "support/task_outcome.h"

#include <QTest>

using namespace brisqa;
using namespace brisqa::test;

// Runs each read against a scripted local answer and checks the records that come back, the
// failure kind, and what reaches the store. Three kinds of failure are told apart: "api" for a
// refused status, "parse" for a body that is no JSON or lacks its content, and "record" for
// content of the wrong shape. Each slot builds its own rig, so no answers or stored values pass
// from one test to the next.
class ApiReadsTest : public QObject
{
    Q_OBJECT

private slots:
    void checkCashier_data();
    void checkCashier();
    void getSalesTotalAndList();
    void getSalesFailureKeepsTotal();
    void saleShowCarriesTheMessages();
    void productByBarcode();
    void oneBadElementFailsTheList();
    void issueCfeBody();
    void historyIsTheWholeBody();
};

void ApiReadsTest::checkCashier_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<qint64>("id");          // when it succeeds
    QTest::addColumn<QString>("failure");

    // Each value must have the exact type of its column, hence qint64(12) and the QByteArray
    // around the body; a plain 12 would be an int.
    QTest::newRow("open") << 200 << QByteArray(R"({"content": {"id": 12, "start_amount": "10.00"}})") << qint64(12) << "";
    // With no content there is still one record, with id -1. The 404 below ends the same way
    // without its body being read, since HTML there does no harm.
    QTest::newRow("content null") << 200 << QByteArray(R"({"content": null})") << qint64(-1) << "";
    QTest::newRow("no content") << 200 << QByteArray("{}") << qint64(-1) << "";
    QTest::newRow("404 html") << 404 << QByteArray("<html>Not Found</html>") << qint64(-1) << "";
    QTest::newRow("500") << 500 << QByteArray(R"({"messages": ["x"]})") << qint64(0) << "api";
    // The body is good, but only 200 and 404 are taken as answers here; another success status is
    // a failure too.
    QTest::newRow("201") << 201 << QByteArray(R"({"content": {"id": 12}})") << qint64(0) << "api";
    QTest::newRow("wrong type") << 200 << QByteArray(R"({"content": {"id": "12"}})") << qint64(0) << "record";
    QTest::newRow("html on 200") << 200 << QByteArray("<html></html>") << qint64(0) << "parse";
}

void ApiReadsTest::checkCashier()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(qint64, id);
    QFETCH(QString, failure);

    ApiRig rig;
    rig.server.enqueue(ScriptedAnswer::json(status, body));
    const auto out = outcomeOf(rig.api->checkCashier());
    QCOMPARE(out.failure, failure);
    if (failure.isEmpty()) {
        QCOMPARE(out.value->size(), 1);
        QCOMPARE(out.value->at(0).id, std::optional<qint64>(id));
    } else if (failure == u"api") {
        // The error value is a fixed text: the "x" sent with the 500 does not appear, and the 201
        // has no messages to show.
        QCOMPARE(out.errorValue, QJsonValue(QStringLiteral("Failed to load check cashiers")));
        QCOMPARE(out.message, QStringLiteral("Failed to load check cashiers"));
    }
}

// The total is what the service reports (more than the 100 listed); the list is read as UTF-8
// even without a charset.
void ApiReadsTest::getSalesTotalAndList()
{
    ApiRig rig;
    // The total of 250 is far from the two sales listed, so counting the list could not give the
    // expected value. The second sale has no customer and must still be accepted.
    rig.server.enqueue(ScriptedAnswer::json(200, QStringLiteral(
        R"({"content": {"total": 250, "sales": [{"id": 1, "customer": {"id": 3, "short_name": "Zé"}}, {"id": 2}]}})").toUtf8()));
    // A null QTime beside a valid date makes QDateTime start at midnight.
    const auto out = outcomeOf(rig.api->getSales(QDateTime(QDate(2024, 5, 1), QTime()), std::nullopt));
    QVERIFY2(out.ok(), qPrintable(out.describe()));
    QCOMPARE(out.value->size(), 2);
    QCOMPARE(out.value->at(0).customerName, QStringLiteral("Zé"));
    QCOMPARE(rig.store.totalSales(), std::optional<double>(250));
}

void ApiReadsTest::getSalesFailureKeepsTotal()
{
    ApiRig rig;
    rig.store.setTotalSales(7);
    // Each body spoils one thing: an id given as text, no list, no total, and a byte E9 that is
    // not valid UTF-8. Three of them carry a good total of 250, so it may be stored only after the
    // whole answer has been read.
    const QList<QByteArray> bodies = {
        R"({"content": {"total": 250, "sales": [{"id": "1"}]}})",
        R"({"content": {"total": 250}})",
        R"({"content": {"sales": []}})",
        R"({"content": {"total": 250, "sales": [{"id": 1, "customer": {"short_name": ")" + QByteArray("\xE9") + "\"}}]}}",
    };
    for (const QByteArray &body : bodies) {
        rig.server.enqueue(ScriptedAnswer::json(200, body));
        QVERIFY(!outcomeOf(rig.api->getSales(QDateTime(QDate(2024, 5, 1), QTime()), 4)).ok());
        QCOMPARE(rig.store.totalSales(), std::optional<double>(7));
    }
}

void ApiReadsTest::saleShowCarriesTheMessages()
{
    ApiRig rig;
    // Set as the fallback because two operations ask in turn. saleShow gives the text as its
    // message, getSale as its error value.
    rig.server.setFallback(ScriptedAnswer::json(404, QString::fromUtf8(R"({"messages": "Venda não encontrada"})").toUtf8(),
                                                "application/json; charset=utf-8"));
    const auto shown = outcomeOf(rig.api->saleShow(3));
    QCOMPARE(shown.failure, QStringLiteral("api"));
    QCOMPARE(shown.status, 404);
    QCOMPARE(shown.message, QStringLiteral("Venda não encontrada"));
    QCOMPARE(outcomeOf(rig.api->getSale(3)).errorValue, QJsonValue(QStringLiteral("Venda não encontrada")));
}

void ApiReadsTest::productByBarcode()
{
    ApiRig rig;
    rig.server.enqueue(ScriptedAnswer::json(200, R"({"content": {"id": 44, "name": "Esmalte"}})"));
    const auto found = outcomeOf(rig.api->getProductBarCode(7891234));
    QVERIFY2(found.ok(), qPrintable(found.describe()));
    // The service sends a single object, and the operation hands it on as a list of one.
    QCOMPARE(found.value->size(), 1);
    QCOMPARE(found.value->at(0).id, std::optional<qint64>(44));

    // Missing content is a parse error here, while checkCashier takes the same gap as a valid
    // answer.
    rig.server.enqueue(ScriptedAnswer::json(200, R"({"messages": []})"));
    QCOMPARE(outcomeOf(rig.api->getProductBarCode(1)).failure, QStringLiteral("parse"));
}

void ApiReadsTest::oneBadElementFailsTheList()
{
    ApiRig rig;
    // The good first element does not save the list: no partial result is returned. The next two
    // answers have an object and a text where a list belongs.
    rig.server.enqueue(ScriptedAnswer::json(200, R"({"content": [{"id": 1}, 2]})"));
    QCOMPARE(outcomeOf(rig.api->getProducts()).failure, QStringLiteral("record"));
    rig.server.enqueue(ScriptedAnswer::json(200, R"({"content": {"id": 1}})"));
    QCOMPARE(outcomeOf(rig.api->getServices()).failure, QStringLiteral("record"));
    rig.server.enqueue(ScriptedAnswer::json(200, R"({"content": {"categories": "none"}})"));
    QCOMPARE(outcomeOf(rig.api->getCategories()).failure, QStringLiteral("record"));
}

void ApiReadsTest::issueCfeBody()
{
    ApiRig rig;
    rig.server.setFallback(ScriptedAnswer::json(200, R"({"content": {"authorization_xml": "<CFe/>", "invoice_number": 5}})"));

    Sale sale;
    sale.id = 15;
    sale.accessKey = QStringLiteral("CFe3524");
    sale.authorizationXml = QStringLiteral("<CFe>x</CFe>");
    // The number is text, so its leading zeros must reach the body; as a JSON number it would
    // shrink to 123.
    sale.invoiceNumber = QStringLiteral("000123");
    sale.invoiceSerie = QStringLiteral("001");
    sale.emissionAt = QDateTime(QDate(2024, 5, 1), QTime(15, 4, 5, 6));
    const auto out = outcomeOf(rig.api->postIssueCfe(sale));
    QVERIFY2(out.ok(), qPrintable(out.describe()));
    QCOMPARE(out.value->value(QStringLiteral("invoice_number")).toInt(), 5);
    // Comparing the body as text also fixes the order of the keys, the lack of spaces and the
    // three digits of the milliseconds, 6 written as .006.
    QCOMPARE(QString::fromUtf8(rig.server.last().body),
             QString::fromUtf8(R"({"sale_id":15,"access_key":"CFe3524","authorization_xml":"<CFe>x</CFe>",)"
                            R"("invoice_number":"000123","invoice_serie":"001","emission_at":"2024-05-01 15:04:05.006"})"));

    // In an empty sale the unset fields go out as JSON null, except emission_at, which is the word
    // "null" in quotes.
    QVERIFY(outcomeOf(rig.api->postIssueCfe(Sale())).ok());
    QCOMPARE(QString::fromUtf8(rig.server.last().body),
             QString::fromUtf8(R"({"sale_id":null,"access_key":null,"authorization_xml":null,)"
                            R"("invoice_number":null,"invoice_serie":null,"emission_at":"null"})"));
}

void ApiReadsTest::historyIsTheWholeBody()
{
    ApiRig rig;
    rig.server.enqueue(ScriptedAnswer::json(200, R"([{"id": 1, "created_at": "2024-05-01T10:00:00.000Z"}, {"id": 2, "created_at": "2024-05-02T10:00:00.000Z"}])"));
    const auto out = outcomeOf(rig.api->getHistoryAppointment(9));
    QVERIFY2(out.ok(), qPrintable(out.describe()));
    QCOMPARE(out.value->size(), 2);

    // The list must be the body itself. Wrapped in "content", as other reads expect it, even an
    // empty list fails.
    rig.server.enqueue(ScriptedAnswer::json(200, R"({"content": []})"));
    QCOMPARE(outcomeOf(rig.api->getHistoryAppointment(9)).failure, QStringLiteral("record"));
}

QTEST_GUILESS_MAIN(ApiReadsTest)
#include "test_api_reads.moc"
