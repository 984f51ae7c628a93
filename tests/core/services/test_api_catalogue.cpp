// Every operation of the client against a recording server: method, path, query (order and
// encoding), the four headers, and the one success status that it accepts.

#include "support/api_rig.h"
#include "support/task_outcome.h"

#include <QTest>

#include <functional>

using namespace brisqa;
using namespace brisqa::test;

using Call = std::function<QCoro::Task<bool>(ApiService &)>;
// Runs the operations of ApiService listed in one table and checks the request line, headers and
// accepted status of each. A row keeps the operation as a Call built by op(), together with the
// expected method and encoded target, the success status and an answer the operation can read.
// operation() makes the call twice on one rig, first with the right status and then with the other
// one. A separate test changes the store between two requests. The metatype declaration allows a
// Call to be a table column.
Q_DECLARE_METATYPE(Call)

namespace {

// Wraps an operation of any result type into a uniform call for the table.
template<auto Op, typename... Args>
Call op(Args... args)
{
    // The arguments are copied into the closure, so a Call can run after the table is built, and
    // more than once. The coroutine reads them from that closure, so the Call must outlive the
    // task it returns; operation() holds it in a local variable.
    return [=](ApiService &api) -> QCoro::Task<bool> {
        // Reached through a member pointer, an operation has no default arguments, so rows must
        // list them all. The result is dropped; a failure thrown here skips the co_return and
        // passes on to the caller.
        co_await std::invoke(Op, api, args...);
        co_return true;
    };
}

// The table does not compare bodies, so a name and a contributor type are enough.
CustomerFields someCustomer()
{
    CustomerFields c;
    c.name = QStringLiteral("Ana");
    c.contributorType = QStringLiteral("CONTACT");
    return c;
}

} // namespace

class ApiCatalogueTest : public QObject
{
    Q_OBJECT

private slots:
    void operation_data();
    void operation();
    void headersFollowTheStore();
};

void ApiCatalogueTest::operation_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QByteArray>("method");
    // Path and query exactly as sent, percent-encoding included, so a change in parameter order
    // fails the row.
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<int>("success");
    // The body has to suit the operation: an unreadable answer would fail the call even with the
    // right status.
    QTest::addColumn<QByteArray>("answer");

    // For operations that need no content in the answer.
    const QByteArray bare = R"({"messages": ["x"]})";
    const QDateTime start(QDate(2024, 5, 1), QTime(9, 0));

    const QByteArray list = R"({"content": [], "messages": ["x"]})";
    const QDateTime day(QDate(2024, 5, 1), QTime(0, 0));
    const QDateTime end(QDate(2024, 5, 31), QTime(0, 0));
    // The encoded form of "2024-05-01 00:00:00.000": the space becomes %20 and each colon %3A.
    const QByteArray dayText = "2024-05-01%2000%3A00%3A00.000";

    QTest::newRow("getProfessionals") << op<&ApiService::getProfessionals>()
        << QByteArray("GET") << QByteArray("/private/v1/users/list") << 200 << list;
    QTest::newRow("postChangeCompany") << op<&ApiService::postChangeCompany>(qint64(3))
        << QByteArray("POST") << QByteArray("/private/v1/users/change_company") << 201 << QByteArray(R"({"content": "t"})");
    QTest::newRow("getProducts") << op<&ApiService::getProducts>()
        << QByteArray("GET") << QByteArray("/private/v1/products/list") << 200 << list;
    QTest::newRow("getProductBarCode") << op<&ApiService::getProductBarCode>(qint64(789))
        << QByteArray("GET") << QByteArray("/private/v1/products/get_product_by_barcode?barcode=789") << 200
        << QByteArray(R"({"content": {"id": 1}})");
    // An empty search still sends its parameter, with nothing after the equals sign.
    QTest::newRow("getItens without search") << op<&ApiService::getItens>(QString())
        << QByteArray("GET") << QByteArray("/private/v1/items/list?search=") << 200 << list;
    // An unencoded "&" would start another parameter and "#" would end the query. They become %26
    // and %23, and "ã" becomes its two UTF-8 bytes, %C3%A3.
    QTest::newRow("getItens") << op<&ApiService::getItens>(QStringLiteral("esmalte & base #2? não"))
        << QByteArray("GET") << QByteArray("/private/v1/items/list?search=esmalte%20%26%20base%20%232%3F%20n%C3%A3o") << 200 << list;
    QTest::newRow("getServices") << op<&ApiService::getServices>()
        << QByteArray("GET") << QByteArray("/private/v1/services/list") << 200 << list;
    // The path has no /private/v1 prefix, and the list sits at the top of the answer instead of
    // under "content"; the appointment list below is the same in both.
    QTest::newRow("getMymaterials") << op<&ApiService::getMymaterials>()
        << QByteArray("GET") << QByteArray("/materials") << 200 << QByteArray(R"({"materials": []})");
    QTest::newRow("getCategories") << op<&ApiService::getCategories>()
        << QByteArray("GET") << QByteArray("/private/v1/categories/list") << 200 << QByteArray(R"({"content": {"categories": []}})");
    QTest::newRow("getPayment") << op<&ApiService::getPayment>()
        << QByteArray("GET") << QByteArray("/private/v1/company_payment_methods/list") << 200 << list;
    QTest::newRow("getCredit") << op<&ApiService::getCredit>()
        << QByteArray("GET") << QByteArray("/private/v1/payment_method_flags/list") << 200 << list;
    QTest::newRow("getCustomers") << op<&ApiService::getCustomers>(QStringLiteral("Zé da Silva&Cia"))
        << QByteArray("GET") << QByteArray("/private/v1/contacts/list?search=Z%C3%A9%20da%20Silva%26Cia") << 200
        << QByteArray(R"({"content": {"contacts": []}})");
    // The operation takes no argument: the client supplies country_id=1 itself.
    QTest::newRow("getState") << op<&ApiService::getState>()
        << QByteArray("GET") << QByteArray("/private/v1/states/list?country_id=1") << 200 << list;
    QTest::newRow("getCity") << op<&ApiService::getCity>(qint64(25))
        << QByteArray("GET") << QByteArray("/private/v1/cities/list?state_id=25") << 200 << list;
    QTest::newRow("getChannels") << op<&ApiService::getChannels>()
        << QByteArray("GET") << QByteArray("/private/v1/channels/list") << 200 << list;
    QTest::newRow("getSale") << op<&ApiService::getSale>(qint64(15))
        << QByteArray("GET") << QByteArray("/private/v1/sales/15") << 200 << QByteArray(R"({"content": {"id": 15}})");
    // Same request as getSale; the two operations are listed apart so that both are held to it.
    QTest::newRow("saleShow") << op<&ApiService::saleShow>(qint64(15))
        << QByteArray("GET") << QByteArray("/private/v1/sales/15") << 200 << QByteArray(R"({"content": {"id": 15}})");
    // One day serves as both start and end of the range. Page, page size and source are fixed by
    // the client.
    QTest::newRow("getSales") << op<&ApiService::getSales>(day, std::optional<qint64>(4), SaleLines::Read)
        << QByteArray("GET")
        << QByteArray("/private/v1/sales/list?page=1&paginates_per=100&start_date=" + dayText + "&end_date=" + dayText
                      + "&salesman_id=4&source=PDV")
        << 200 << QByteArray(R"({"content": {"sales": [], "total": 0}})");
    // Without a salesman the parameter stays, but empty. The other SaleLines value leaves the
    // request as it was.
    QTest::newRow("getSales without salesman") << op<&ApiService::getSales>(day, std::optional<qint64>(), SaleLines::Kept)
        << QByteArray("GET")
        << QByteArray("/private/v1/sales/list?page=1&paginates_per=100&start_date=" + dayText + "&end_date=" + dayText
                      + "&salesman_id=&source=PDV")
        << 200 << QByteArray(R"({"content": {"sales": [], "total": 0}})");
    QTest::newRow("getSaleByCashier") << op<&ApiService::getSaleByCashier>(qint64(6))
        << QByteArray("GET") << QByteArray("/private/v1/cashiers/6/sales") << 200 << list;
    // Even a default Sale must produce a body, because operation() expects one for each PUT.
    QTest::newRow("postIssueCfe") << op<&ApiService::postIssueCfe>(Sale())
        << QByteArray("PUT") << QByteArray("/private/v1/pos/cfe_issue") << 200 << QByteArray(R"({"content": {}})");
    QTest::newRow("getCashiers") << op<&ApiService::getCashiers>()
        << QByteArray("GET") << QByteArray("/private/v1/cashiers/list") << 200 << QByteArray(R"({"content": {"cashier": []}})");
    QTest::newRow("getCashierPosition") << op<&ApiService::getCashierPosition>(qint64(6))
        << QByteArray("GET") << QByteArray("/private/v1/cashiers/6") << 200
        << QByteArray(R"({"content": {"id": 6, "opened_by": {"name": "A"}, "payments": []}})");
    QTest::newRow("getEntries") << op<&ApiService::getEntries>(qint64(6))
        << QByteArray("GET") << QByteArray("/private/v1/cashiers/6/entries") << 200 << list;
    QTest::newRow("getEntriesIndex") << op<&ApiService::getEntriesIndex>(day)
        << QByteArray("GET") << QByteArray("/private/v1/entries/list?start_date=" + dayText + "&end_date=" + dayText) << 200
        << QByteArray(R"({"content": {"entries": []}})");
    QTest::newRow("getAppointments") << op<&ApiService::getAppointments>()
        << QByteArray("GET") << QByteArray("/appointments") << 200 << QByteArray(R"({"appointments": []})");
    // The answer is a bare array, with no object around it.
    QTest::newRow("getHistoryAppointment") << op<&ApiService::getHistoryAppointment>(qint64(12))
        << QByteArray("GET") << QByteArray("/appointments/12/history") << 200 << QByteArray("[]");
    // The end date is the first argument: end (31 May) lands in end_date and day (1 May) in
    // start_date. Swapping the two would still compile, as both are QDateTime.
    QTest::newRow("getSalesPerProfessional") << op<&ApiService::getSalesPerProfessional>(end, day)
        << QByteArray("GET")
        << QByteArray("/reports/sales_per_professional?start_date=" + dayText + "&end_date=2024-05-31%2000%3A00%3A00.000")
        << 200 << QByteArray(R"({"professionals": []})");
    QTest::newRow("forgetPassword") << op<&ApiService::forgetPassword>(QStringLiteral("a@b.com"))
        << QByteArray("POST") << QByteArray("/auth/v1/authentications/forgot_password") << 201 << bare;
    QTest::newRow("changePassword") << op<&ApiService::changePassword>(QStringLiteral("a"), QStringLiteral("b"))
        << QByteArray("POST") << QByteArray("/private/v1/users/change_password") << 201 << bare;
    // A POST that succeeds with 200, where most others here use 201: the status cannot be derived
    // from the method.
    QTest::newRow("postMaterials") << op<&ApiService::postMaterials>(QStringLiteral("Luva"), qint64(1), qint64(2))
        << QByteArray("POST") << QByteArray("/materials") << 200 << bare;
    QTest::newRow("postAdjusts") << op<&ApiService::postAdjusts>(qint64(7), QStringLiteral("r"), QStringLiteral("true"), qint64(1))
        << QByteArray("POST") << QByteArray("/private/v1/adjusts/7") << 201 << bare;
    QTest::newRow("getCustomerById") << op<&ApiService::getCustomerById>(qint64(5))
        << QByteArray("GET") << QByteArray("/private/v1/contacts/5") << 200 << QByteArray(R"({"content": {"id": 5}})");
    QTest::newRow("postCustumers") << op<&ApiService::postCustumers>(someCustomer())
        << QByteArray("POST") << QByteArray("/private/v1/contacts") << 201 << bare;
    QTest::newRow("updateCustomers") << op<&ApiService::updateCustomers>(qint64(5), someCustomer())
        << QByteArray("PUT") << QByteArray("/private/v1/contacts/5") << 200 << bare;
    // The last QString is the sale key, left null here; its header is tested with the request
    // bodies.
    QTest::newRow("postSales") << op<&ApiService::postSales>(std::optional<qint64>(), Money::fromCents(1000), Money::fromCents(1000), Money(), qint64(3), qint64(4),
                                                             QList<JsonNode>(), QList<JsonNode>(), QString())
        << QByteArray("POST") << QByteArray("/private/v1/pos") << 201 << QByteArray(R"({"content": {"sale": {"id": 77}}})");
    // The reason travels in the query, as the DELETE requests here carry no body.
    QTest::newRow("cancelSale") << op<&ApiService::cancelSale>(qint64(9), QStringLiteral("Erro de digitação"))
        << QByteArray("DELETE") << QByteArray("/private/v1/pos/9?reason_for_cancel=Erro%20de%20digita%C3%A7%C3%A3o")
        << 200 << bare;
    QTest::newRow("sendDanfe") << op<&ApiService::sendDanfe>(qint64(9))
        << QByteArray("POST") << QByteArray("/private/v1/nfces") << 201 << QByteArray(R"({"content": {"xml": "x"}})");
    // "+" must become %2B, because many servers read a plain one in a query as a space.
    QTest::newRow("sendEmailNFE") << op<&ApiService::sendEmailNFE>(qint64(9), QStringLiteral("a+b@c.com"))
        << QByteArray("GET") << QByteArray("/private/v1/nfces/print?sale_id=9&email=a%2Bb%40c.com") << 200 << bare;
    QTest::newRow("postNewCashier") << op<&ApiService::postNewCashier>(Money::fromCents(10000))
        << QByteArray("POST") << QByteArray("/private/v1/cashiers") << 201 << bare;
    QTest::newRow("postNewStartAmount") << op<&ApiService::postNewStartAmount>(qint64(3), Money::fromCents(10000))
        << QByteArray("PUT") << QByteArray("/private/v1/cashiers/3") << 200 << bare;
    // The deposit is the first argument but the second parameter: 15000 cents gives deposit=150.0
    // and 1250 gives end_amount=12.5. A null note is left out altogether, unlike the empty search
    // of getItens.
    QTest::newRow("postCloseCashier") << op<&ApiService::postCloseCashier>(Money::fromCents(15000), Money::fromCents(1250), QString())
        << QByteArray("DELETE") << QByteArray("/private/v1/cashiers?end_amount=12.5&deposit=150.0") << 200 << bare;
    // Zero is still sent, as 0.0, and 9999 cents keep both decimals as 99.99. The note comes last
    // and is encoded.
    QTest::newRow("postCloseCashier with a note")
        << op<&ApiService::postCloseCashier>(Money::fromCents(0), Money::fromCents(9999), QStringLiteral("Sem troco & ok"))
        << QByteArray("DELETE") << QByteArray("/private/v1/cashiers?end_amount=99.99&deposit=0.0&note=Sem%20troco%20%26%20ok")
        << 200 << bare;
    // Reopening is a GET, so it must go out without a body.
    QTest::newRow("postReopenCashier") << op<&ApiService::postReopenCashier>()
        << QByteArray("GET") << QByteArray("/private/v1/cashiers/reopen") << 200 << bare;
    QTest::newRow("postEntries") << op<&ApiService::postEntries>(qint64(2), QStringLiteral("d"), Money::fromCents(500))
        << QByteArray("POST") << QByteArray("/private/v1/cashiers/entries") << 201 << bare;
    QTest::newRow("postAppointment") << op<&ApiService::postAppointment>(std::optional<qint64>(1), std::optional<QString>(),
                                                                         std::optional<qint64>(2), std::optional<qint64>(3),
                                                                         start, start.addSecs(3600))
        << QByteArray("POST") << QByteArray("/appointments") << 200 << bare;
    // The appointment id is text and goes into the path.
    QTest::newRow("updateAppointment") << op<&ApiService::updateAppointment>(QStringLiteral("12"), std::optional<qint64>(1),
                                                                             std::optional<QString>(), std::optional<qint64>(2),
                                                                             QStringLiteral("CONFIRMED"), std::optional<qint64>(3),
                                                                             start, start.addSecs(3600))
        << QByteArray("PUT") << QByteArray("/appointments/12") << 200 << bare;
}

// Sent as listed, with "null" headers before any sign-in, and accepted only with its own
// success status: the same body under the other status (200 for 201 and back) is a failure.
void ApiCatalogueTest::operation()
{
    QFETCH(Call, call);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);
    QFETCH(int, success);
    QFETCH(QByteArray, answer);

    // A new rig for each row: its store has no token or company yet, which is where the "null"
    // headers come from.
    ApiRig rig;
    rig.server.enqueue(ScriptedAnswer::json(success, answer));
    const auto good = outcomeOf(call(*rig.api));
    QVERIFY2(good.ok(), qPrintable(good.describe()));

    // Exactly one request, so an operation that repeated itself or made a second call would fail
    // here.
    QCOMPARE(rig.server.requests().size(), 1);
    const RecordedRequest &r = rig.server.last();
    QCOMPARE(r.method, method);
    QCOMPARE(r.target, target);
    QCOMPARE(r.header("X-Origin"), QByteArray("PDV_DESKTOP"));
    QCOMPARE(r.header("X-Company-Id"), QByteArray("null"));
    QCOMPARE(r.header("Authorization"), QByteArray("null"));
    // The count catches a content type added twice, which reading one value could miss.
    QCOMPARE(r.headerCount("Content-Type"), 1);
    // Follows from the method: POST and PUT rows must have a body and the charset, while GET and
    // DELETE rows must have neither.
    const bool hasBody = method == "POST" || method == "PUT";
    QCOMPARE(r.header("Content-Type"),
             hasBody ? QByteArray("application/json; charset=utf-8") : QByteArray("application/json"));
    QCOMPARE(r.body.isEmpty(), !hasBody);

    // The other of the two statuses: 201 for a row that expects 200, and 200 for one that expects
    // 201.
    const int other = success == 200 ? 201 : 200;
    // The answer is the same as before, so a failure now can come only from the status.
    rig.server.enqueue(ScriptedAnswer::json(other, answer));
    const auto bad = outcomeOf(call(*rig.api));
    QVERIFY2(!bad.ok(), "a success status other than the operation's own was accepted");
}

// The token and company id are read from the store at each request, exactly as stored.
void ApiCatalogueTest::headersFollowTheStore()
{
    ApiRig rig;
    rig.store.setAuthToken(QStringLiteral("eyJ.token"));
    rig.store.setCompanyId(12);
    // The fallback answers requests for which nothing is queued, so both calls below get 200. An
    // empty object is enough for postReopenCashier.
    rig.server.setFallback(ScriptedAnswer::json(200, "{}"));

    QVERIFY(outcomeOf(rig.api->postReopenCashier()).ok());
    // Changed on the same ApiService between two calls: headers built once at the start would
    // repeat the first values.
    rig.store.setAuthToken(QStringLiteral("second"));
    // A negative id is sent as it stands, not replaced by "null".
    rig.store.setCompanyId(-3);
    QVERIFY(outcomeOf(rig.api->postReopenCashier()).ok());

    // Requests are kept in order of arrival, so index 0 must show the first token and index 1 the
    // second.
    QCOMPARE(rig.server.requests().at(0).header("Authorization"), QByteArray("eyJ.token"));
    QCOMPARE(rig.server.requests().at(0).header("X-Company-Id"), QByteArray("12"));
    QCOMPARE(rig.server.requests().at(1).header("Authorization"), QByteArray("second"));
    QCOMPARE(rig.server.requests().at(1).header("X-Company-Id"), QByteArray("-3"));
}

// Needs no display: this main creates a QCoreApplication, which supplies the event loop.
QTEST_GUILESS_MAIN(ApiCatalogueTest)
#include "test_api_catalogue.moc"
