// The sale answers in their exact bytes: one sale, the day's list (whole and paged) and a
// cashier's sales, for sales of every shape (combo with components, customer, salesman, change,
// card flag and NSU, cancelled, fiscal document reported), compared with a recorded file. Times
// and the port are masked; everything else, key order and number texts included, must match.
//
// After a deliberate change of the answers, run with BRISQA_RECORD_SALE_ANSWERS=1 to record the
// file again and review its diff.
#include "sandbox_fixture.h"

#include <QTest>

#include <fstream>
#include <regex>
#include <sstream>

using namespace brisqa::sandbox::testing;

namespace {

// Records three sales over HTTP, reads them back through several addresses and joins every request
// line and raw answer into one text, which is compared with this file as a whole. Values that
// change between runs are replaced by marks first: times and host in masked(), the day at the end.
// Ids are not masked, so the order in which the sales are posted is part of what is recorded.
const char *const kRecorded = BRISQA_SANDBOX_TESTS_DIR "/sale_answers.txt";

// Replaces times by <time> and this run's address by <host>. Fraction and zone are optional, so
// 2026-01-02T10:11:12 and 2026-01-02T10:11:12.5Z both match, while a blank in place of the T does
// not. The address loop can search on from the same place because <host> never contains the
// address itself.
std::string masked(const std::string &raw, int port)
{
    static const std::regex stamp(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d+)?(Z|[+-]\d{2}:\d{2})?)");
    std::string text = std::regex_replace(raw, stamp, "<time>");
    const std::string host = "127.0.0.1:" + std::to_string(port);
    for (std::size_t at = text.find(host); at != std::string::npos; at = text.find(host, at))
        text.replace(at, host.size(), "<host>");
    return text;
}

} // namespace

class SaleAnswersTest : public QObject {
    Q_OBJECT

private slots:
    void answersMatchTheRecordedBytes()
    {
        Served served;
        Session s = served.operatorSession();
        const std::int64_t cashier = openCashier(s);
        const Json service = item(s, "Service", "Corte Feminino");
        const Json product = item(s, "Product", "Gel Fixador");
        const Json combo = item(s, "Combo", "Kit Cabelo Perfeito");
        // Checked before the prices are read below, so a name missing from the demo data fails
        // here.
        QVERIFY(!service.is_null() && !product.is_null() && !combo.is_null());
        const Answer customers = s.get("/private/v1/contacts/list?search=");
        QVERIFY(!customers.body["content"]["contacts"].empty());
        const Json customer = customers.body["content"]["contacts"][0]["id"];
        const Json flags = s.get("/private/v1/payment_method_flags/list").body["content"];
        QVERIFY(!flags.empty());

        // Builds the component lines from the combo's own items, each pointing back to it through
        // parent_id.
        Json children = Json::array();
        for (const Json &c : combo["items"])
            children.push_back({{"item_type", c["item"]["type"]}, {"item_id", c["item"]["id"]}, {"price", c["item"]["price"]},
                                {"qty", c["qty"]}, {"discount", 0}, {"subtotal", c["subtotal"]}, {"parent_id", combo["id"]}});
        // The catalogue gives prices as text, while the sale is posted with numbers.
        const double servicePrice = std::stod(service["price"].get<std::string>());
        const double productPrice = std::stod(product["price"].get<std::string>());
        const double comboPrice = std::stod(combo["price"].get<std::string>());
        // Takes the 2.5 discount off the service and counts the product twice. With prices of 100,
        // 20 and 150 this is 97.5 + 40 + 150 = 287.5; the payments below are then 257.5 in cash
        // and 40 by card, 10 above the total, which makes the change.
        const double total = servicePrice - 2.5 + 2 * productPrice + comboPrice;
        Json full = saleBody(cashier, 3,
                             {{"Service", service["id"], servicePrice, 1, 2.5},
                              {"Product", product["id"], productPrice, 2},
                              {"Combo", combo["id"], comboPrice, 1, 0, children}},
                             {{methodId(s, "Dinheiro"), total - 40 + 10}, {methodId(s, "Cartão de Crédito"), 40, "2"}}, customer);
        // Index 1 is the card, the second payment in the list above; changing that order would put
        // the flag and NSU on the cash.
        full["sale_payments"][1]["payment_method_flag_id"] = flags[0]["id"];
        // Sent as text, since a number would lose the leading zeros.
        full["sale_payments"][1]["nsu"] = "004512";
        const Answer created = s.post("/private/v1/pos", full);
        QCOMPARE(created.status, 201);
        const std::int64_t fullId = created.body["content"]["sale"]["id"];

        const Answer cancelled = s.post("/private/v1/pos", saleBody(cashier, nullptr, {{"Service", service["id"], servicePrice}},
                                                                    {{methodId(s, "PIX"), servicePrice}}));
        QCOMPARE(cancelled.status, 201);
        const std::int64_t cancelledId = cancelled.body["content"]["sale"]["id"];
        QCOMPARE(s.del("/private/v1/pos/" + std::to_string(cancelledId) + "?reason_for_cancel=Cliente%20desistiu").status, 200);

        const Answer issued = s.post("/private/v1/pos", saleBody(cashier, 4, {{"Product", product["id"], productPrice, 3}},
                                                                 {{methodId(s, "Cartão de Débito"), 3 * productPrice}}));
        QCOMPARE(issued.status, 201);
        const std::int64_t issuedId = issued.body["content"]["sale"]["id"];
        // Fixed values, the emission time included, so that the recorded text is the same in each
        // run.
        QCOMPARE(s.put("/private/v1/pos/cfe_issue",
                       {{"sale_id", issuedId}, {"access_key", "35261208723218000186590000000010000011234561"},
                        {"authorization_xml", "<CFe><infCFe versao=\"0.08\"/></CFe>"}, {"invoice_number", 10},
                        {"invoice_serie", "001"}, {"emission_at", "2026-01-02 10:11:12"}})
                     .status,
                 200);

        const std::string day = "start_date=" + dayQuery() + "&end_date=" + dayQuery();
        // Read only after the cancelling and the fiscal report, so the answers show the sales in
        // their final state. Salesman 3 belongs to the first sale alone of the three posted here.
        const std::vector<std::string> paths = {
            "/private/v1/sales/" + std::to_string(fullId),
            "/private/v1/sales/" + std::to_string(cancelledId),
            "/private/v1/sales/" + std::to_string(issuedId),
            "/private/v1/sales/list?page=1&paginates_per=100&" + day + "&salesman_id=&source=PDV",
            "/private/v1/sales/list?page=2&paginates_per=2&" + day + "&salesman_id=&source=PDV",
            "/private/v1/sales/list?page=1&paginates_per=100&" + day + "&salesman_id=3&source=PDV",
            "/private/v1/cashiers/" + std::to_string(cashier) + "/sales",
        };
        std::ostringstream actual;
        actual << "POST /private/v1/pos\n" << masked(created.raw, served.port()) << "\n";
        for (const std::string &path : paths) {
            const Answer a = s.get(path);
            QCOMPARE(a.status, 200);
            actual << "GET " << masked(path, served.port()) << "\n" << masked(a.raw, served.port()) << "\n";
        }
        // Has to come after masked(): with the day replaced first, a time would read
        // <day>T10:11:12 and no longer match the pattern. Working on the joined text covers the
        // dates in the request lines too.
        const std::string today = dayQuery();
        std::string text = actual.str();
        for (std::size_t at = text.find(today); at != std::string::npos; at = text.find(today, at))
            text.replace(at, today.size(), "<day>");

        // Writes the masked text and skips, so a recording run never counts as a passed
        // comparison.
        if (qEnvironmentVariableIsSet("BRISQA_RECORD_SALE_ANSWERS")) {
            std::ofstream(kRecorded, std::ios::binary) << text;
            QSKIP("answers recorded");
        }
        // Binary mode for reading and writing keeps line endings untouched, as the comparison is
        // byte for byte.
        std::ifstream in(kRecorded, std::ios::binary);
        QVERIFY2(in.good(), kRecorded);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (text != expected) {
            std::ofstream("sale_answers.actual.txt", std::ios::binary) << text;
            QFAIL("the sale answers differ from the recorded ones (see sale_answers.actual.txt beside the test)");
        }
    }
};

QTEST_GUILESS_MAIN(SaleAnswersTest)
#include "test_sale_answers.moc"
