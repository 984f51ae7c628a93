// Request bodies byte for byte: key order, number forms (money always with a fraction, ids
// and counts as integers), null for missing values, elements passed through unchanged.

#include "support/api_rig.h"
#include "support/task_outcome.h"

#include <QTest>

#include <functional>

using namespace brisqa;
using namespace brisqa::test;

using Call = std::function<QCoro::Task<bool>(ApiService &)>;
// Checks what ApiService puts on the wire for operations that send data, by running them against a
// scripted server and comparing the recorded request with a literal. A table row holds the
// operation as a stored Call, the status to answer with and the expected body; body() runs one row
// on a rig of its own. A second table follows the sale key into its header, or to a refusal before
// sending. Declaring Call as a metatype is what lets QTest keep it in a column and QFETCH take it
// out.
Q_DECLARE_METATYPE(Call)

class ApiBodiesTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name plus "_data" and runs it once per row, so
    // the two names must change together.
    void body_data();
    void body();
    void saleKeyHeader_data();
    void saleKeyHeader();
};

namespace {

// Values picked for their awkward forms: accents, which stay as UTF-8, and quotes, which must be
// escaped in the JSON.
CustomerFields customer()
{
    CustomerFields c;
    c.name = QStringLiteral("José Ávila");
    c.federalTaxId = QStringLiteral("12345678909");
    c.phone = QStringLiteral("(11) 98765-4321");
    c.email = QStringLiteral("jose@x.com");
    c.cityId = 10;
    // Zero is sent as 0, not turned into null.
    c.stateId = 0;
    c.address = QStringLiteral("Rua \"A\"");
    c.zip = QStringLiteral("01001000");
    c.neighborhood = QStringLiteral("Sé");
    c.addressNumber = 12;
    // A null string here is expected as "", unlike the empty optionals of the appointment rows,
    // which become null.
    c.complement = QString();
    c.channelId = 3;
    c.birthdate = QStringLiteral("01/02/1990");
    c.contributorType = QStringLiteral("CONTACT");
    return c;
}

// The end shared by both customer bodies, whose first keys differ in order. The single phone and
// email become one-element lists of objects, and country_id 1 is added by the client, since
// customer() does not set it.
const QByteArray customerTail =
    R"("federal_tax_id":"12345678909","phones":[{"number":"(11) 98765-4321"}],"emails":[{"address":"jose@x.com"}],)"
    R"("city_id":10,"state_id":0,"country_id":1,"address":"Rua \"A\"","zip":"01001000","neighborhood":"Sé",)"
    R"("address_number":12,"complement":"","channel_id":3,"birthdate":"01/02/1990"})";

} // namespace

void ApiBodiesTest::body_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<int>("success");
    QTest::addColumn<QByteArray>("expected");

    // Whole and fractional numbers keep their kind: 3 stays 3 and 2.0 stays 2.0. The empty node is
    // written as null, with its key kept.
    const QList<JsonNode> items = {
        JsonNode::object({{QStringLiteral("product_id"), 3}, {QStringLiteral("quantity"), 2.0},
                          {QStringLiteral("price"), 12.5}, {QStringLiteral("combo"), JsonNode()}}),
    };
    // The sum 0.1 + 0.2 is not exactly 0.3 in binary, so the expected text 0.30000000000000004
    // shows that passed-through amounts are not rounded.
    const QList<JsonNode> payments = {
        JsonNode::object({{QStringLiteral("payment_method_id"), 1}, {QStringLiteral("amount"), 150.0}}),
        JsonNode::object({{QStringLiteral("payment_method_id"), 2}, {QStringLiteral("amount"), 0.1 + 0.2}}),
    };
    // A local time is written without a zone suffix and the UTC one with "Z"; both carry three
    // digits of milliseconds, .000 and .250.
    const QDateTime local(QDate(2024, 5, 1), QTime(9, 30));
    const QDateTime utc(QDate(2024, 5, 1), QTime(12, 30, 15, 250), Qt::UTC);

    // The lambda copies the lists, because it runs in body(), long after this function has
    // returned. Money goes from cents to a decimal: 15000 becomes 150.0.
    QTest::newRow("postSales") << Call([=](ApiService &a) {
        return a.postSales(std::nullopt, Money::fromCents(15000), Money::fromCents(16000), Money::fromCents(1000), 3, 4, items, payments);
    }) << 201 << QByteArray(R"({"customer_id":null,"total":150.0,"payment_condition":1,"subtotal":160.0,"discount":10.0,)"
                            R"("cashier_id":3,"salesman_id":4,"sale_items":[{"product_id":3,"quantity":2.0,"price":12.5,"combo":null}],)"
                            R"("sale_payments":[{"payment_method_id":1,"amount":150.0},{"payment_method_id":2,"amount":0.30000000000000004}]})");
    // Empty lists stay as [], zero money as 0.0, and a cashier id of -1 is sent unchanged.
    QTest::newRow("postSales customer, no items") << Call([](ApiService &a) {
        return a.postSales(88, Money(), Money(), Money(), -1, 4, {}, {});
    }) << 201 << QByteArray(R"({"customer_id":88,"total":0.0,"payment_condition":1,"subtotal":0.0,"discount":0.0,)"
                            R"("cashier_id":-1,"salesman_id":4,"sale_items":[],"sale_payments":[]})");
    // The one name fills both short_name and full_name.
    QTest::newRow("postCustumers") << Call([](ApiService &a) { return a.postCustumers(customer()); })
        << 201 << (R"({"contributor_type":"CONTACT","short_name":"José Ávila","full_name":"José Ávila",)" + customerTail);
    QTest::newRow("updateCustomers") << Call([](ApiService &a) { return a.updateCustomers(41, customer()); })
        << 200 << (R"({"id":41,"short_name":"José Ávila","contributor_type":"CONTACT","full_name":"José Ávila",)" + customerTail);
    // The operator is text, so "false" keeps its quotes; the status DONE comes from the client.
    QTest::newRow("postAdjusts") << Call([](ApiService &a) {
        return a.postAdjusts(7, QStringLiteral("Quebra"), QStringLiteral("false"), 3);
    }) << 201 << QByteArray(R"({"id":7,"reason":"Quebra","operator":"false","quantity":3,"status":"DONE"})");
    QTest::newRow("postAppointment") << Call([=](ApiService &a) {
        return a.postAppointment(5, QStringLiteral("Corte"), 6, 7, local, utc);
    }) << 200 << QByteArray(R"({"appointment":{"professional_id":5,"note":"Corte","customer_id":6,"status":"SCHEDULED",)"
                            R"("service_id":7,"started_at":"2024-05-01T09:30:00.000","ended_at":"2024-05-01T12:30:15.250Z"}})");
    // Missing values keep their keys and are written as null, invalid dates included. The id "12"
    // does not appear in the body.
    QTest::newRow("updateAppointment empty values") << Call([](ApiService &a) {
        return a.updateAppointment(QStringLiteral("12"), std::nullopt, std::nullopt, std::nullopt,
                                   QStringLiteral("CANCELED"), std::nullopt, QDateTime(), QDateTime());
    }) << 200 << QByteArray(R"({"appointment":{"professional_id":null,"note":null,"customer_id":null,"status":"CANCELED",)"
                            R"("service_id":null,"started_at":null,"ended_at":null}})");
    QTest::newRow("postMaterials") << Call([](ApiService &a) { return a.postMaterials(QStringLiteral("Luva"), 10, 2); })
        << 200 << QByteArray(R"({"material":{"name":"Luva","initial_quantity":10,"minimum_quantity":2}})");
    QTest::newRow("postNewCashier") << Call([](ApiService &a) { return a.postNewCashier(Money::fromCents(10000)); })
        << 201 << QByteArray(R"({"start_amount":100.0})");
    QTest::newRow("postNewStartAmount") << Call([](ApiService &a) { return a.postNewStartAmount(3, Money::fromCents(9999)); })
        << 200 << QByteArray(R"({"start_amount":99.99})");
    QTest::newRow("postEntries") << Call([](ApiService &a) { return a.postEntries(2, QStringLiteral("Troco"), Money::fromCents(500)); })
        << 201 << QByteArray(R"({"category_id":2,"description":"Troco","amount":5.0})");
    // The leading space must survive: a trimmed password would be a different one.
    QTest::newRow("changePassword") << Call([](ApiService &a) { return a.changePassword(QStringLiteral(" a"), QString()); })
        << 201 << QByteArray(R"({"password":" a","new_password":""})");
    // Wrapped in a coroutine that drops the operation's own result, so that it fits the bool type
    // of Call.
    QTest::newRow("sendDanfe") << Call([](ApiService &a) -> QCoro::Task<bool> { co_await a.sendDanfe(9); co_return true; })
        << 201 << QByteArray(R"({"sale_id":9})");
}

void ApiBodiesTest::body()
{
    QFETCH(Call, call);
    QFETCH(int, success);
    QFETCH(QByteArray, expected);

    ApiRig rig;
    // Queued before the call, since the server needs an answer ready when the request arrives.
    // This one content has to satisfy every operation in the table.
    rig.server.enqueue(ScriptedAnswer::json(success, R"({"content": {"sale": {"id": 1}}})"));
    const auto out = outcomeOf(call(*rig.api));
    QVERIFY2(out.ok(), qPrintable(out.describe()));
    QCOMPARE(QString::fromUtf8(rig.server.last().body), QString::fromUtf8(expected));
}

void ApiBodiesTest::saleKeyHeader_data()
{
    QTest::addColumn<QString>("key");
    // Tells whether the request reaches the server, not whether it has the header: the row without
    // a key is true as well.
    QTest::addColumn<bool>("sent");
    QTest::newRow("key given") << QStringLiteral("0b6f1f6e-3c1a-4d52-9a55-2f1c8a7e4b10") << true;
    QTest::newRow("no key") << QString() << true;
    // A key that would add a header line of its own never leaves the client.
    QTest::newRow("line break in the key") << QStringLiteral("abc\r\nX-Company-Id: 2") << false;
}

// The sale key travels as one "Idempotency-Key" header, and a sale posted without one sends none.
void ApiBodiesTest::saleKeyHeader()
{
    QFETCH(QString, key);
    QFETCH(bool, sent);

    ApiRig rig;
    rig.server.enqueue(ScriptedAnswer::json(201, R"({"content": {"sale": {"id": 1}}})"));
    // A null key takes the call that leaves the argument out, so the default of postSales is
    // tested too.
    const auto out = key.isNull() ? outcomeOf(rig.api->postSales(std::nullopt, Money::fromCents(100), Money::fromCents(100), Money(), 3, 4, {}, {}))
                                  : outcomeOf(rig.api->postSales(std::nullopt, Money::fromCents(100), Money::fromCents(100), Money(), 3, 4, {}, {}, key));
    // The refusal must come before any traffic: the call fails and the server has recorded
    // nothing.
    if (!sent) {
        QVERIFY(!out.ok());
        QVERIFY(rig.server.requests().isEmpty());
        return;
    }
    QVERIFY2(out.ok(), qPrintable(out.describe()));
    const RecordedRequest &request = rig.server.last();
    // The count tells a missing header from an empty one, which a comparison of values might not.
    QCOMPARE(request.headerCount("Idempotency-Key"), key.isEmpty() ? 0 : 1);
    QCOMPARE(request.header("Idempotency-Key"), key.toUtf8());
}

QTEST_GUILESS_MAIN(ApiBodiesTest)
#include "test_api_bodies.moc"
