// Values of the wrong type, huge and negative numbers sent to the sign-in, cashier and list
// routes (the sale's are in test_sales): every one is answered with its 4xx and a body holding
// "messages", nothing is written, and the server answers the next request as before.
#include "sandbox_fixture.h"

#include <QTest>

using namespace brisqa::sandbox::testing;

namespace {

// What a refused request must leave as it was: the rows of money and sessions, and the open
// cashier's position (its start amount, totals and times).
Json snapshot(Served &served, Session &s)
{
    Json out = Json::object();
    for (const char *table : {"sales", "sale_items", "sale_payments", "entries", "cashiers", "tokens"})
        out[table] = served.db().scalar(std::string("SELECT COUNT(*) FROM ") + table);
    out["adjusts"] = served.db().scalar("SELECT COUNT(*) FROM adjusts");
    out["stock"] = served.db().row("SELECT TOTAL(available) AS t, COUNT(*) AS n FROM items");
    out["password"] = served.db().row("SELECT password_hash FROM users WHERE id = 1")["password_hash"];
    const Answer open = s.get("/private/v1/cashiers/check_cashier");
    if (open.status == 200)
        out["position"] = s.get("/private/v1/cashiers/" + std::to_string(open.body["content"]["id"].get<std::int64_t>()))
                              .body["content"];
    return out;
}

void refusedAndStillServing(Served &served, Session &s, const QString &method, const std::string &path,
                            const std::string &body, int status)
{
    const Json before = snapshot(served, s);
    const Answer a = s.send(method.toStdString(), path, body);
    QCOMPARE(a.status, status);
    QVERIFY2(a.body["messages"].is_array() && !a.body["messages"].empty(), a.raw.c_str());
    QVERIFY2(snapshot(served, s) == before, a.raw.c_str());
    // The next request is answered, the cashier's position included.
    QCOMPARE(s.get("/private/v1/users/list").status, 200);
    const Answer open = s.get("/private/v1/cashiers/check_cashier");
    if (open.status == 200)
        QCOMPARE(s.get("/private/v1/cashiers/" + std::to_string(open.body["content"]["id"].get<std::int64_t>())).status, 200);
}

} // namespace

class HostileValuesTest : public QObject {
    Q_OBJECT

private slots:
    void auth_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("status");
        const QString signin = QStringLiteral("/auth/v1/signin");
        QTest::newRow("e-mail a number") << signin << R"({"email":5,"password":"demo1234"})" << 422;
        QTest::newRow("e-mail an object") << signin << R"({"email":{"$ne":""},"password":"demo1234"})" << 422;
        QTest::newRow("password a list") << signin << R"({"email":"ana@brisqa.test","password":["demo1234"]})" << 422;
        QTest::newRow("password a huge number") << signin << R"({"email":"ana@brisqa.test","password":1e300})" << 422;
        QTest::newRow("body a list") << signin << R"([{"email":"ana@brisqa.test"}])" << 422;
        const QString company = QStringLiteral("/private/v1/users/change_company");
        QTest::newRow("company as text") << company << R"({"company_id":"2"})" << 422;
        QTest::newRow("company huge") << company << R"({"company_id":1e300})" << 422;
        QTest::newRow("company past 64 bits") << company << R"({"company_id":99999999999999999999})" << 422;
        QTest::newRow("company 2^64 - 1") << company << R"({"company_id":18446744073709551615})" << 422;
        QTest::newRow("company fractional") << company << R"({"company_id":1.5})" << 422;
        QTest::newRow("company negative") << company << R"({"company_id":-1})" << 401;
        const QString password = QStringLiteral("/private/v1/users/change_password");
        QTest::newRow("new password a number") << password << R"({"password":"demo1234","new_password":123456789})" << 422;
        QTest::newRow("current password missing") << password << R"({"new_password":"novasenha"})" << 422;
        QTest::newRow("recovery e-mail a list") << "/auth/v1/authentications/forgot_password" << R"({"email":[]})" << 422;
    }
    void auth()
    {
        QFETCH(QString, path);
        QFETCH(QString, body);
        QFETCH(int, status);
        Served served;
        Session s = served.operatorSession();
        refusedAndStillServing(served, s, QStringLiteral("POST"), path.toStdString(), body.toStdString(), status);
        QCOMPARE(served.session().signIn("ana@brisqa.test", "demo1234").status, 201);
    }

    void cashiers_data()
    {
        QTest::addColumn<bool>("open");   // with a cashier open first
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path"); // "{id}" stands for the open cashier
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("status");
        const QString cashiers = QStringLiteral("/private/v1/cashiers");
        QTest::newRow("open with 1e300") << false << "POST" << cashiers << R"({"start_amount":1e300})" << 422;
        QTest::newRow("open a billion and a cent") << false << "POST" << cashiers << R"({"start_amount":1000000000.01})" << 422;
        QTest::newRow("open negative") << false << "POST" << cashiers << R"({"start_amount":-1})" << 422;
        QTest::newRow("open as text") << false << "POST" << cashiers << R"({"start_amount":"100"})" << 422;
        QTest::newRow("open as true") << false << "POST" << cashiers << R"({"start_amount":true})" << 422;
        const QString start = QStringLiteral("/private/v1/cashiers/{id}");
        QTest::newRow("start to 1e300") << true << "PUT" << start << R"({"start_amount":1e300})" << 422;
        QTest::newRow("start negative") << true << "PUT" << start << R"({"start_amount":-0.01})" << 422;
        QTest::newRow("start a list") << true << "PUT" << start << R"({"start_amount":[100]})" << 422;
        QTest::newRow("start of no cashier") << true << "PUT" << "/private/v1/cashiers/99999999999999999999"
                                             << R"({"start_amount":1})" << 404;
        QTest::newRow("close with 1e300") << true << "DELETE" << "/private/v1/cashiers?end_amount=1e300&deposit=0" << "" << 422;
        QTest::newRow("close beyond a billion") << true << "DELETE"
                                                << "/private/v1/cashiers?end_amount=100000000000&deposit=0" << "" << 422;
        QTest::newRow("close negative deposit") << true << "DELETE" << "/private/v1/cashiers?end_amount=10&deposit=-1" << ""
                                                << 422;
        QTest::newRow("close as text") << true << "DELETE" << "/private/v1/cashiers?end_amount=dez&deposit=0" << "" << 422;
        const QString entries = QStringLiteral("/private/v1/cashiers/entries");
        QTest::newRow("entry 9.2e16") << true << "POST" << entries << R"({"category_id":1,"amount":9.2e16})" << 422;
        QTest::newRow("entry negative") << true << "POST" << entries << R"({"category_id":1,"amount":-5})" << 422;
        QTest::newRow("entry as text") << true << "POST" << entries << R"({"category_id":1,"amount":"5"})" << 422;
        QTest::newRow("entry category as text") << true << "POST" << entries << R"({"category_id":"1","amount":5})" << 422;
        QTest::newRow("entry category huge") << true << "POST" << entries << R"({"category_id":1e300,"amount":5})" << 422;
    }
    void cashiers()
    {
        QFETCH(bool, open);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QString, body);
        QFETCH(int, status);
        Served served;
        Session s = served.operatorSession();
        std::string target = path.toStdString();
        if (open) {
            const std::string id = std::to_string(openCashier(s));
            if (const auto at = target.find("{id}"); at != std::string::npos)
                target.replace(at, 4, id);
        }
        refusedAndStillServing(served, s, method, target, body.toStdString(), status);
    }

    void stock_data()
    {
        QTest::addColumn<QString>("path"); // "{id}" stands for a product
        QTest::addColumn<QString>("body");
        const QString adjust = QStringLiteral("/private/v1/adjusts/{id}");
        const QString good = QStringLiteral(R"("id":{id},"reason":"Contagem","operator":"true")");
        QTest::newRow("adjust 9.2e18 in") << adjust << "{" + good + R"(,"quantity":9200000000000000000})";
        QTest::newRow("adjust a million and one") << adjust << "{" + good + R"(,"quantity":1000001})";
        QTest::newRow("adjust negative") << adjust << "{" + good + R"(,"quantity":-5})";
        QTest::newRow("adjust as text") << adjust << "{" + good + R"(,"quantity":"5"})";
        const QString material = QStringLiteral("/materials");
        QTest::newRow("material huge") << material
                                       << R"({"material":{"name":"Luvas","initial_quantity":1e15,"minimum_quantity":0}})";
        QTest::newRow("material minimum negative")
            << material << R"({"material":{"name":"Luvas","initial_quantity":1,"minimum_quantity":-1}})";
    }
    void stock()
    {
        QFETCH(QString, path);
        QFETCH(QString, body);
        Served served;
        Session s = served.operatorSession();
        const QString id = QString::number(item(s, "Product", "Gel Fixador")["id"].get<std::int64_t>());
        refusedAndStillServing(served, s, QStringLiteral("POST"), QString(path).replace(QLatin1String("{id}"), id).toStdString(),
                               QString(body).replace(QLatin1String("{id}"), id).toStdString(), 422);
    }

    void lists_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        const QString day = QStringLiteral("start_date=2026-01-01&end_date=2026-01-01");
        QTest::newRow("page as text") << "/private/v1/sales/list?page=um&" + day << 422;
        QTest::newRow("page past 64 bits") << "/private/v1/sales/list?page=99999999999999999999&" + day << 422;
        QTest::newRow("page size as text") << "/private/v1/sales/list?paginates_per=x&" + day << 422;
        QTest::newRow("salesman huge") << "/private/v1/sales/list?salesman_id=1e300&" + day << 422;
        QTest::newRow("date a number") << "/private/v1/sales/list?start_date=1e300&end_date=2026-01-01" << 422;
        QTest::newRow("date out of range") << "/private/v1/entries/list?start_date=99999-01-01&end_date=2026-01-01" << 422;
        QTest::newRow("report without dates") << "/reports/sales_per_professional" << 422;
        QTest::newRow("sale id past 64 bits") << "/private/v1/sales/99999999999999999999" << 404;
        QTest::newRow("cashier id past 64 bits") << "/private/v1/cashiers/99999999999999999999" << 404;
        QTest::newRow("entries of no cashier") << "/private/v1/cashiers/99999999999999999999/entries" << 404;
        QTest::newRow("contact id past 64 bits") << "/private/v1/contacts/99999999999999999999" << 404;
        QTest::newRow("barcode huge") << "/private/v1/products/get_product_by_barcode?barcode=1e300" << 422;
        QTest::newRow("e-mail of a negative sale") << "/private/v1/nfces/print?sale_id=-1&email=a%40b.c" << 404;
    }
    void lists()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        Served served;
        Session s = served.operatorSession();
        openCashier(s);
        refusedAndStillServing(served, s, QStringLiteral("GET"), path.toStdString(), {}, status);
    }
};

QTEST_GUILESS_MAIN(HostileValuesTest)
#include "test_hostile_values.moc"
