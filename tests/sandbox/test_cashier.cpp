// The cash drawer of one day: position, entries, the report per professional, and the
// open / close / reopen lifecycle.
#include "sandbox_fixture.h"

#include <QTest>

using namespace brisqa::sandbox::testing;

namespace {

// The ids fixtureDay creates; the tests build their request paths and comparisons from the
// cashier's.
struct Day {
    std::int64_t cashier = 0;
    std::int64_t cancelledSale = 0;
};

// Four sales with every payment method (one with change), a cancelled one, and one entry of
// every kind.
Day fixtureDay(Session &s)
{
    Day day;
    // The opening 100.00 is part of the closing amount that positionOfTheDay expects.
    day.cashier = openCashier(s, 100.0);
    // Names have to match exactly, accents included: methodId answers 0 for one it does not find.
    const std::int64_t cash = methodId(s, "Dinheiro"), credit = methodId(s, "Cartão de Crédito"),
                       debit = methodId(s, "Cartão de Débito"), pix = methodId(s, "PIX");
    // Posts one sale on the day's cashier and answers its id, or -1 when the sandbox refuses it. A
    // refusal does not stop the fixture; it shows later as a wrong total or count.
    auto sell = [&](Json salesman, std::vector<Line> lines, std::vector<Pay> pays) {
        Answer a = s.post("/private/v1/pos", saleBody(day.cashier, salesman, lines, pays));
        return a.status == 201 ? a.body["content"]["sale"]["id"].get<std::int64_t>() : -1;
    };
    // The texts are prefixes of catalogue names and the first match wins, so renaming these demo
    // items breaks the fixture.
    const Json corte = item(s, "Service", "Corte Feminino"), escova = item(s, "Service", "Escova"),
               manicure = item(s, "Service", "Manicure"), pedicure = item(s, "Service", "Pedicure"),
               barba = item(s, "Service", "Barba"), gel = item(s, "Product", "Gel Fixador");
    // 100.00 in cash for an 80.00 sale. The body carries a change of 0 for each payment, so the
    // sandbox has to work out the 20.00 given back itself.
    sell(3, {{"Service", corte["id"], 80.0}}, {{cash, 100.0}});
    sell(4, {{"Product", gel["id"], 22.90}, {"Service", escova["id"], 50.0}}, {{credit, 72.90, "2"}});
    sell(3, {{"Service", manicure["id"], 35.0}}, {{pix, 35.0}});
    // One sale with two payments, which makes five payments out of the four sales that stay.
    sell(4, {{"Service", pedicure["id"], 40.0}}, {{cash, 20.0}, {debit, 20.0}});
    day.cancelledSale = sell(3, {{"Service", barba["id"], 35.0}}, {{cash, 35.0}});
    s.del("/private/v1/pos/" + std::to_string(day.cancelledSale) + "?reason_for_cancel=Erro%20de%20lan%C3%A7amento");
    // Posted directly rather than through signIn, so the session keeps its token and company; only
    // the category ids in the answer are wanted.
    const Json company = s.post("/auth/v1/signin", {{"email", "ana@brisqa.test"}, {"password", "demo1234"}})
                             .body["content"]["user"]["default_company"];
    s.post("/private/v1/cashiers/entries", {{"category_id", company["pickup_category_id"]}, {"description", ""}, {"amount", 30.0}});
    s.post("/private/v1/cashiers/entries",
           {{"category_id", company["complement_category_id"]}, {"description", ""}, {"amount", 15.0}});
    // The first category listed has to be an expense, since its 12.50 is expected under outgoing.
    const Json categories = s.get("/private/v1/categories/list").body["content"]["categories"];
    s.post("/private/v1/cashiers/entries", {{"category_id", categories[0]["id"]}, {"description", "Café"}, {"amount", 12.5}});
    return day;
}

} // namespace

// Each test starts its own sandbox with a fresh database, because only one cashier can be open at
// a time and the expected totals count everything done that day.
class CashierTest : public QObject {
    Q_OBJECT

private slots:
    void positionOfTheDay()
    {
        Served served;
        Session s = served.operatorSession();
        const Day day = fixtureDay(s);
        Answer a = s.get("/private/v1/cashiers/" + std::to_string(day.cashier));
        QCOMPARE(a.status, 200);
        const Json p = a.body["content"];
        QVERIFY(p["start_amount"] == "100.00");
        // 80.00 + 72.90 + 35.00 + 40.00, without the cancelled 35.00. Amounts in the position are
        // text with two decimals, so they are compared as strings.
        QVERIFY(p["total"] == "227.90");
        QVERIFY(p["outgoing"] == "12.50");
        QVERIFY(p["pickup"] == "30.00");
        QVERIFY(p["complement"] == "15.00");
        // The drawer: start + cash received (change given back) + top-ups − withdrawals − expenses.
        QVERIFY(p["closing"] == "172.50");
        QVERIFY(p["opened_by"]["name"] == "Ana Souza");
        const Json expected = Json::array({{{"name", "Dinheiro"}, {"total", "100.00"}},
                                           {{"name", "Cartão de Crédito"}, {"total", "72.90"}},
                                           {{"name", "Cartão de Débito"}, {"total", "20.00"}},
                                           {{"name", "PIX"}, {"total", "35.00"}}});
        // Checked before the loop, which would otherwise index past the end of a shorter answer.
        QCOMPARE(p["payments"].size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            QVERIFY(p["payments"][i]["name"] == expected[i]["name"]);
            QVERIFY(p["payments"][i]["total"] == expected[i]["total"]);
        }

        // The movements of the cashier: five sale payments (the cancelled sale's are gone) and three entries.
        const Json moves = s.get("/private/v1/cashiers/" + std::to_string(day.cashier) + "/entries").body["content"];
        QCOMPARE(moves.size(), std::size_t(8));
        int sales = 0;
        for (const Json &m : moves) {
            // The flag is the text "true", not a JSON boolean, which would compare unequal and
            // leave the count at 0.
            sales += m["is_sale"] == "true";
            QVERIFY(m["created_by"].is_object());
        }
        QCOMPARE(sales, 5);
        // Movements come in the order they were made: the sale payments at 0 to 4, then the
        // withdrawal, the top-up and the expense.
        QVERIFY(moves[5]["category"]["name"] == "Sangria");
        QVERIFY(moves[5]["operation"] == "D");
        QVERIFY(moves[6]["operation"] == "C");
        QCOMPARE(moves[7]["amount"].get<double>(), 12.5);

        // The day's entries, with the sale ones related to their sale.
        const Json entries = s.get("/private/v1/entries/list?start_date=" + dayQuery() + "&end_date=" + dayQuery())
                                 .body["content"]["entries"];
        QCOMPARE(entries.size(), std::size_t(8));
        QVERIFY(entries[0]["relatable_type"] == "Sale");
        QVERIFY(entries[0]["cashier_id"] == day.cashier);
        QVERIFY(entries[7]["relatable_type"].is_null());
    }

    void reportPerProfessionalOfTheDay()
    {
        Served served;
        Session s = served.operatorSession();
        fixtureDay(s);
        // The sales are made at whatever hour the test runs, so the 18:30 in the end date must not
        // cut off later ones.
        Answer a = s.get("/reports/sales_per_professional?start_date=" + dayQuery() + "&end_date=" + today() + "%2018:30:00.000");
        QCOMPARE(a.status, 200);
        const Json lines = a.body["professionals"];
        QCOMPARE(lines.size(), std::size_t(2));
        QVERIFY(lines[0]["professional_name"] == "Carla Mendes");
        // Salesman 3 made three sales, but the cancelled one counts neither here nor in the
        // totals: 80.00 + 35.00 = 115.00.
        QCOMPARE(lines[0]["sales_count"].get<int>(), 2);
        QCOMPARE(lines[0]["services_total"].get<double>(), 115.0);
        QCOMPARE(lines[0]["products_total"].get<double>(), 0.0);
        QCOMPARE(lines[0]["products_services_total"].get<double>(), 115.0);
        // A leading total, then one amount per payment method in the company's order.
        QVERIFY(lines[0]["payments"] == Json::array({115.0, 80.0, 0.0, 0.0, 35.0, 0.0}));
        QVERIFY(lines[1]["professional_name"] == "Diego Rocha");
        QCOMPARE(lines[1]["sales_count"].get<int>(), 2);
        QCOMPARE(lines[1]["services_total"].get<double>(), 90.0);
        QCOMPARE(lines[1]["products_total"].get<double>(), 22.9);
        QCOMPARE(lines[1]["products_services_total"].get<double>(), 112.9);
        // 22.90 + 50.00 on credit, then 40.00 split evenly between cash and debit, gives 112.90.
        QVERIFY(lines[1]["payments"] == Json::array({112.9, 20.0, 72.9, 20.0, 0.0, 0.0}));
    }

    // Walks one cashier through its whole life. The steps depend on each other: each status
    // checked is the result of the state the earlier requests left.
    void openCloseReopen()
    {
        Served served;
        Session s = served.operatorSession();
        QCOMPARE(s.get("/private/v1/cashiers/check_cashier").status, 404);
        QCOMPARE(s.post("/private/v1/cashiers", {{"start_amount", 150.0}}).status, 201);
        QCOMPARE(s.post("/private/v1/cashiers", {{"start_amount", 150.0}}).status, 422); // one open at a time
        QCOMPARE(s.post("/private/v1/cashiers", {{"start_amount", "150"}}).status, 422);
        Answer check = s.get("/private/v1/cashiers/check_cashier");
        QCOMPARE(check.status, 200);
        QVERIFY(check.body["content"]["start_amount"] == "150.00");
        // Kept as text for the paths, and to check later that reopening brings back this same
        // cashier.
        const std::string id = std::to_string(check.body["content"]["id"].get<std::int64_t>());
        QCOMPARE(s.put("/private/v1/cashiers/" + id, {{"start_amount", 120.5}}).status, 200);
        QVERIFY(s.get("/private/v1/cashiers/check_cashier").body["content"]["start_amount"] == "120.50");

        // Entries need a category of the company.
        QCOMPARE(s.post("/private/v1/cashiers/entries", {{"category_id", 0}, {"description", ""}, {"amount", 10.0}}).status, 422);

        // The refused deposit must leave the cashier open, or the valid close on the next line
        // would fail.
        QCOMPARE(s.del("/private/v1/cashiers?end_amount=120.5&deposit=abc").status, 422);
        QCOMPARE(s.del("/private/v1/cashiers?end_amount=120.5&deposit=50.0&note=Faltou%20R%24%202%2C00").status, 200);
        QCOMPARE(s.get("/private/v1/cashiers/check_cashier").status, 404);
        // With no cashier open there is nothing to close.
        QCOMPARE(s.del("/private/v1/cashiers?end_amount=1.0&deposit=0.0").status, 422);
        const Json closed = s.get("/private/v1/cashiers/" + id).body["content"];
        QVERIFY(closed["end_amount"] == "120.50");
        QVERIFY(closed["deposit"] == "50.00");
        QVERIFY(closed["closed_at"].is_string());
        QVERIFY(closed["note"] == "Faltou R$ 2,00"); // the closing note, as sent
        const Json list = s.get("/private/v1/cashiers/list").body["content"]["cashier"];
        QVERIFY(list[0]["id"].get<std::int64_t>() == std::stoll(id)); // most recent first
        QVERIFY(list[0]["closed_by"]["abbr_name"] == "Ana");
        QVERIFY(list[1]["closed_by"].is_object());                      // the demo's past days

        QCOMPARE(s.put("/private/v1/cashiers/" + id, {{"start_amount", 1.0}}).status, 422); // closed
        // Reopening takes no id: it brings back the cashier just closed, and although it is a GET
        // it changes state.
        QCOMPARE(s.get("/private/v1/cashiers/reopen").status, 200);
        Answer reopened = s.get("/private/v1/cashiers/check_cashier");
        QCOMPARE(reopened.status, 200);
        QVERIFY(reopened.body["content"]["id"].get<std::int64_t>() == std::stoll(id));
        QVERIFY(s.get("/private/v1/cashiers/" + id).body["content"]["note"].is_null()); // no longer closed
        QCOMPARE(s.get("/private/v1/cashiers/reopen").status, 422); // already open
    }
};

QTEST_GUILESS_MAIN(CashierTest)
#include "test_cashier.moc"
