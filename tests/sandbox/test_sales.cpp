// Recording, reading, listing and cancelling sales.
#include "money.h"
#include "sandbox_fixture.h"

#include <QTest>

using namespace brisqa::sandbox::testing;

namespace {

// Reads the column straight from the database, so a stock check does not lean on what the server
// answers. Callers take a value before the request and compare with it afterwards instead of
// expecting a fixed figure, so the demo data may change its quantities.
double stockOf(Served &served, std::int64_t id)
{
    return served.db().row("SELECT available FROM items WHERE id = ?", {id})["available"].get<double>();
}

// The table name is joined into the SQL because a table cannot be a bound parameter; callers here
// pass literals. The count covers the whole table, whatever the company or status, so it is of use
// only as a before and after pair.
std::int64_t rows(Served &served, const char *table)
{
    return served.db().scalar(std::string("SELECT COUNT(*) FROM ") + table);
}

} // namespace

// Each test starts its own Served and signs in afresh, so the class has no members and no test
// depends on another's rows. The usual order is operatorSession, openCashier, item and methodId
// for the ids, saleBody for the request, then the post. Qt Test runs a slot ending in _data first
// and then calls its namesake once per row, each time with a new Served. A failed QCOMPARE or
// QVERIFY returns from the slot at once, so later checks may count on the earlier ones.
class SalesTest : public QObject {
    Q_OBJECT

private slots:
    // Follows one sale through its whole life: posted, checked in the answer, read back, cancelled
    // and read again. It mixes a discounted service, a product and a combo of two, paid in cash
    // and by card, so that the sums and the stock of the three item types meet in a single
    // request.
    void saleRecordsItemsComboChildrenPaymentsAndStock()
    {
        Served served;
        Session s = served.operatorSession();
        const std::int64_t cashier = openCashier(s);
        const Json service = item(s, "Service", "Corte Feminino");
        const Json product = item(s, "Product", "Gel Fixador");
        const Json combo = item(s, "Combo", "Kit Cabelo Perfeito");
        // Checked before any field is used: nlohmann's operator[] on a const value must not be
        // asked for a key that is absent, and a null has none.
        QVERIFY(!service.is_null() && !product.is_null() && !combo.is_null());
        // The children as the client sends them: qty times the combo's, price and subtotal as received.
        Json children = Json::array();
        // The factor 2 has to stay equal to the combo's qty in the body and in the total below. A
        // component that comes once in the kit is sent with qty 2, while its subtotal is not
        // doubled.
        for (const Json &c : combo["items"])
            children.push_back({{"item_type", c["item"]["type"]}, {"item_id", c["item"]["id"]}, {"price", c["item"]["price"]},
                                {"qty", 2 * c["qty"].get<double>()}, {"discount", 0}, {"subtotal", c["subtotal"]},
                                {"parent_id", combo["id"]}});
        const std::int64_t firstChild = combo["items"][0]["item"]["id"];
        // Both levels are read before the post, as the baseline for the check after the sale and
        // again for the one after the cancellation.
        const double childStock = stockOf(served, firstChild);
        const double productStock = stockOf(served, product["id"]);
        // The catalogue gives prices as decimal text, while the sale sends them as numbers, hence
        // the conversion.
        const double comboPrice = std::stod(combo["price"].get<std::string>());
        const double servicePrice = std::stod(service["price"].get<std::string>());
        const double productPrice = std::stod(product["price"].get<std::string>());
        // The discount of 5 comes off the service once, and the combo counts at its own price
        // times 2; its components add nothing. With a service at 80 that makes 75 + the product +
        // twice the combo.
        const double total = servicePrice - 5 + productPrice + 2 * comboPrice;

        // Cash of total - 50 and 100 by card come to total + 50, so the customer is due 50 in
        // change. The card's parcels go as the text "3".
        Json body = saleBody(cashier, 3,
                             {{"Service", service["id"], servicePrice, 1, 5},
                              {"Product", product["id"], productPrice, 1},
                              {"Combo", combo["id"], comboPrice, 2, 0, children}},
                             {{methodId(s, "Dinheiro"), total - 100 + 50}, {methodId(s, "Cartão de Crédito"), 100, "3"}});
        Answer a = s.post("/private/v1/pos", body);
        QCOMPARE(a.status, 201);
        const Json sale = a.body["content"]["sale"];
        QVERIFY(sale["id"].is_number_integer());
        QVERIFY(sale["status"] == "DONE");
        QCOMPARE(sale["total"].get<double>(), total);
        // The only discount is the 5 on the service line; the sale reports it as its own.
        QCOMPARE(sale["discount"].get<double>(), 5.0);
        // Three lines, not six: the components are nested under the combo's line.
        QCOMPARE(sale["sale_items"].size(), std::size_t(3));
        // Index 2 holds because the lines come back in the order they were sent.
        const Json comboLine = sale["sale_items"][2];
        QVERIFY(comboLine["item_type"] == "Combo");
        // Sent as the number 2. JSON equality does not convert between number and text, so this
        // pins the type as well as the value.
        QVERIFY(comboLine["qty"] == "2.0");                       // decimal text
        QCOMPARE(comboLine["items"].size(), std::size_t(3));
        QVERIFY(comboLine["items"][0]["parent_id"] == combo["id"]);
        QVERIFY(comboLine["items"][0]["qty"] == "2.0");
        // The same key has two types depending on the level, and both are pinned here: making them
        // uniform would break this check or the next one.
        QVERIFY(comboLine["items"][0]["csosn_id"].is_number_integer()); // integer in the components
        QVERIFY(sale["sale_items"][0]["csosn_id"].is_string());       // text in the lines
        // The change of 50 comes out of the cash payment.
        QVERIFY(sale["sale_payments"][0]["amount"] == brisqa::sandbox::centsText(brisqa::sandbox::toCents(total - 100)));
        // Sent as text, answered as a number.
        QCOMPARE(sale["sale_payments"][1]["parcels"].get<int>(), 3);
        // Compared as text, so the leading zero has to survive.
        QVERIFY(sale["sale_payments"][1]["payment_method_sefaz_id"] == "03");
        QVERIFY(sale["customer"].is_null());
        QVERIFY(sale["salesman"]["id"] == 3);
        QVERIFY(sale["cashier"]["id"] == cashier);
        // Stock: the product and the combo's product children.
        QCOMPARE(stockOf(served, product["id"]), productStock - 1);
        // Two combos with one of this component in each take 2 from the stock, although the
        // component was never sold as a line of its own.
        QCOMPARE(stockOf(served, firstChild), childStock - 2);

        // The same sale read back.
        Answer read = s.get("/private/v1/sales/" + std::to_string(sale["id"].get<std::int64_t>()));
        QCOMPARE(read.status, 200);
        // A deep comparison of the whole object: the answer to the post and the later read must
        // agree in each key, value and type. A field added to one of them alone fails here.
        QVERIFY(read.body["content"] == sale);

        // Cancelled: marked with reason, time and who; the stock comes back; the entries leave the cashier.
        Answer cancel = s.del("/private/v1/pos/" + std::to_string(sale["id"].get<std::int64_t>())
                              + "?reason_for_cancel=Cliente%20desistiu");
        QCOMPARE(cancel.status, 200);
        // The sale can still be read after the delete, since cancelling marks the row and does not
        // remove it.
        const Json cancelled = s.get("/private/v1/sales/" + std::to_string(sale["id"].get<std::int64_t>())).body["content"];
        QVERIFY(cancelled["status"] == "DELETED");
        QVERIFY(cancelled["reason_for_cancel"] == "Cliente desistiu");
        QVERIFY(cancelled["deleted_at"].is_string());
        // The user signed in by operatorSession, taken from the session and not from the request.
        QVERIFY(cancelled["deleted_by"]["id"] == 1);
        // Back to the levels read before the sale, for the product sold directly and for the one
        // sold inside the combo.
        QCOMPARE(stockOf(served, product["id"]), productStock);
        QCOMPARE(stockOf(served, firstChild), childStock);
        // A sale can be cancelled only once. A reason is given here too, so a missing one cannot
        // be the cause of the 422.
        QCOMPARE(s.del("/private/v1/pos/" + std::to_string(sale["id"].get<std::int64_t>()) + "?reason_for_cancel=x").status, 422);
    }

    // Posts the same body twice, changing only the discount and the total in between, so that
    // these two fields alone decide between 422 and 201.
    void shortPaymentIsRefusedUnlessTheDiscountSaysSo()
    {
        // 45 paid for a service of 50: refused as it is, taken once the 5 are sent as the
        // discount on the whole sale (the total then already has them taken off).
        Served served;
        Session s = served.operatorSession();
        const std::int64_t cashier = openCashier(s);
        const Json service = item(s, "Service", "Escova");
        Json body = saleBody(cashier, 3, {{"Service", service["id"], 50.0}}, {{methodId(s, "PIX"), 45.0}});
        const auto sales = rows(served, "sales");
        QCOMPARE(s.post("/private/v1/pos", body).status, 422);
        // The refusal must come without a sale left behind, or the second post would not be the
        // first one stored.
        QCOMPARE(rows(served, "sales"), sales);
        // Now the numbers meet: a line of 50 less 5 is a total of 45, which is exactly what the
        // PIX payment brings.
        body["discount"] = 5.0;
        body["total"] = 45.0;
        Answer a = s.post("/private/v1/pos", body);
        QCOMPARE(a.status, 201);
        QCOMPARE(a.body["content"]["sale"]["total"].get<double>(), 45.0);
        QCOMPARE(a.body["content"]["sale"]["discount"].get<double>(), 5.0);
    }

    void cardFlagNsuAndWholeSaleDiscountAreKept()
    {
        // Item discount 5 and a discount of 10 on the whole sale: the total is 35, the
        // discount 15; the card payment names its flag and NSU.
        Served served;
        Session s = served.operatorSession();
        const std::int64_t cashier = openCashier(s);
        const Json service = item(s, "Service", "Escova");
        // Taken by position, so the list must hold at least three flags.
        const Json flag = s.get("/private/v1/payment_method_flags/list").body["content"][2];
        // The line discount of 5 goes through saleBody; the discount on the whole sale is written
        // into the body afterwards.
        Json body = saleBody(cashier, 3, {{"Service", service["id"], 50.0, 1, 5}}, {{methodId(s, "Cartão de Crédito"), 35.0, "2"}});
        body["total"] = 35.0;
        // The sale's discount includes those of its lines: 5 on the line + 10 on the sale = 15,
        // and 50 - 15 = 35. Sending 10 here would not add up.
        body["discount"] = 15.0;
        body["sale_payments"][0]["payment_method_flag_id"] = flag["id"];
        // Text, because as a number it would lose its zeros and become 123.
        body["sale_payments"][0]["nsu"] = "000123";
        Answer a = s.post("/private/v1/pos", body);
        QCOMPARE(a.status, 201);
        const Json detail = s.get("/private/v1/sales/" + std::to_string(a.body["content"]["sale"]["id"].get<std::int64_t>()))
                                .body["content"];
        QCOMPARE(detail["total"].get<double>(), 35.0);
        QCOMPARE(detail["discount"].get<double>(), 15.0);
        // The subtotal stays at 50, before either discount.
        QCOMPARE(detail["subtotal"].get<double>(), 50.0);
        QVERIFY(detail["sale_payments"][0]["payment_method_flag_id"] == flag["id"]);
        // The request carried only the flag's id; the name in the detail is found from it.
        QVERIFY(detail["sale_payments"][0]["payment_method_flag_name"] == flag["name"]);
        QVERIFY(detail["sale_payments"][0]["nsu"] == "000123");
        QCOMPARE(detail["sale_payments"][0]["parcels"].get<int>(), 2);
    }

    // Each row spoils one place of a body that is otherwise good: one service at 80, paid with 80
    // by debit card. The value is raw JSON, so a text needs its own quotes inside the raw string,
    // and a bare 80 is a number. Rows must keep to a single change, or it would not be clear which
    // rule refused the sale.
    void badSalesAreRefusedAndWriteNothing_data()
    {
        QTest::addColumn<QString>("pointer");  // a JSON pointer into a good body
        QTest::addColumn<QString>("value");    // the JSON put there ("-" removes the key)
        QTest::newRow("total as text") << "/total" << R"("100.0")";
        QTest::newRow("total missing") << "/total" << "-";
        QTest::newRow("cashier missing") << "/cashier_id" << "-";
        QTest::newRow("another cashier") << "/cashier_id" << "1";
        QTest::newRow("items not a list") << "/sale_items" << R"({"a":1})";
        QTest::newRow("no items") << "/sale_items" << "[]";
        QTest::newRow("item id as text") << "/sale_items/0/item_id" << R"("1")";
        QTest::newRow("unknown item") << "/sale_items/0/item_id" << "999999";
        // The id is still the service's, so only the pair of type and id is wrong.
        QTest::newRow("item of another type") << "/sale_items/0/item_type" << R"("Product")";
        QTest::newRow("qty zero") << "/sale_items/0/qty" << "0";
        QTest::newRow("price not a number") << "/sale_items/0/price" << R"("abc")";
        QTest::newRow("total not the items'") << "/total" << "1.0";
        QTest::newRow("no payments") << "/sale_payments" << "[]";
        QTest::newRow("unknown payment method") << "/sale_payments/0/company_payment_method_id" << "999";
        QTest::newRow("payment amount as text") << "/sale_payments/0/amount" << R"("80")";
        // 500 against 80 is refused for a card, whereas the mixed sale above may overpay by 50
        // because its change comes out of cash.
        QTest::newRow("overpaid by card") << "/sale_payments/0/amount" << "500.0";
        // Parcels may come as text, as "3" does in the first test, but the text has to be a
        // number.
        QTest::newRow("parcels not a number") << "/sale_payments/0/parcels" << R"("três")";
        QTest::newRow("unknown card flag") << "/sale_payments/0/payment_method_flag_id" << "999999";
        QTest::newRow("customer of no one") << "/customer_id" << "424242";
        QTest::newRow("salesman of another company") << "/salesman_id" << "8";
        // The lines add up, at the catalogue's prices; the sale adds up its lines.
        QTest::newRow("price not the catalogue's") << "/sale_items/0/price" << "1.0";
        // The line is 80 x 1 - 0 = 80, so one cent less is already refused: there is no tolerance
        // for rounding.
        QTest::newRow("line subtotal a cent off") << "/sale_items/0/subtotal" << "79.99";
        // 81 off a line of 80 would leave it at -1.
        QTest::newRow("line discount above its value") << "/sale_items/0/discount" << "81.0";
        QTest::newRow("subtotal not the lines'") << "/subtotal" << "90.0";
        QTest::newRow("total a cent off") << "/total" << "79.99";
        QTest::newRow("paid a cent short") << "/sale_payments/0/amount" << "79.99";
        // Wrong types, huge and negative numbers (a total of 9.2e16 once stored a negative one).
        QTest::newRow("total 9.2e16") << "/total" << "9.2e16";
        QTest::newRow("total 1e300") << "/total" << "1e300";
        // The largest double is about 1.8e308, so this number cannot be held as one. It is the
        // reason the test edits the text of the request and not a parsed value.
        QTest::newRow("total beyond a double") << "/total" << "1e400";
        QTest::newRow("total negative") << "/total" << "-80";
        QTest::newRow("total true") << "/total" << "true";
        // In cents this is 9.2e18, just below the signed 64-bit limit of about 9.22e18: the value
        // alone would still fit such an integer, but adding to it could overflow.
        QTest::newRow("subtotal huge") << "/subtotal" << "9.2e16";
        QTest::newRow("discount negative") << "/discount" << "-10";
        QTest::newRow("cashier as text") << "/cashier_id" << R"("abc")";
        QTest::newRow("cashier huge") << "/cashier_id" << "1e300";
        QTest::newRow("customer an object") << "/customer_id" << "{}";
        QTest::newRow("items a text") << "/sale_items" << R"("x")";
        QTest::newRow("item a number") << "/sale_items/0" << "7";
        // Twenty digits, above even the unsigned 64-bit limit of about 1.8e19, so it cannot be
        // read as an integer id.
        QTest::newRow("item id past 64 bits") << "/sale_items/0/item_id" << "99999999999999999999";
        QTest::newRow("qty huge") << "/sale_items/0/qty" << "1e300";
        QTest::newRow("qty negative") << "/sale_items/0/qty" << "-1";
        QTest::newRow("qty a list") << "/sale_items/0/qty" << "[1]";
        QTest::newRow("price huge") << "/sale_items/0/price" << "1e300";
        QTest::newRow("price negative") << "/sale_items/0/price" << "-80";
        QTest::newRow("line discount negative") << "/sale_items/0/discount" << "-5";
        QTest::newRow("line subtotal huge") << "/sale_items/0/subtotal" << "9.2e16";
        QTest::newRow("payment 9.2e16") << "/sale_payments/0/amount" << "9.2e16";
        QTest::newRow("payment negative") << "/sale_payments/0/amount" << "-80";
        QTest::newRow("payment zero") << "/sale_payments/0/amount" << "0";
        QTest::newRow("payment method as text") << "/sale_payments/0/company_payment_method_id" << R"("1")";
        QTest::newRow("parcels negative") << "/sale_payments/0/parcels" << R"("-3")";
        // A number, but not a whole one; cutting it to 1 would pick a flag nobody asked for.
        QTest::newRow("flag fractional") << "/sale_payments/0/payment_method_flag_id" << "1.5";
    }
    // Builds the good body, spoils it at the row's pointer, posts it as raw text and then checks
    // that the sale tables are as they were.
    void badSalesAreRefusedAndWriteNothing()
    {
        QFETCH(QString, pointer);
        QFETCH(QString, value);
        Served served;
        Session s = served.operatorSession();
        const std::int64_t cashier = openCashier(s);
        const Json service = item(s, "Service", "Corte Feminino");
        Json body = saleBody(cashier, 3, {{"Service", service["id"], 80.0}}, {{methodId(s, "Cartão de Débito"), 80.0}});
        const Json::json_pointer at(pointer.toStdString());
        std::string text;
        // The key is erased from its parent: for "/total" that is the root object. This works for
        // the keys of an object only, so a "-" row must not point at a list element such as
        // "/sale_items/0".
        if (value == QLatin1String("-")) {
            body[at.parent_pointer()].erase(at.back());
            text = body.dump();
        } else {
            // The value goes in as text: some (1e400) are JSON no parser here would hold.
            body[at] = "@value@";
            text = body.dump();
            // The 9 characters are the seven of the marker and its two quotes, so the row's value
            // lands bare: "total":"@value@" becomes "total":1e400.
            text.replace(text.find("\"@value@\""), 9, value.toStdString());
        }
        // Counted after openCashier, so that whatever opening the cashier writes is already in the
        // baseline.
        const auto sales = rows(served, "sales"), items = rows(served, "sale_items"), payments = rows(served, "sale_payments"),
                   entries = rows(served, "entries");
        // send takes the text as it is; a Json value could not carry the rows that are out of a
        // double's range.
        Answer a = s.send("POST", "/private/v1/pos", text);
        QCOMPARE(a.status, 422);
        QVERIFY(a.body["messages"].is_array() && !a.body["messages"].empty());
        // All four tables are compared because a sale spreads over them: a refusal found late, say
        // at the payments, must not leave the lines already written.
        QCOMPARE(rows(served, "sales"), sales);
        QCOMPARE(rows(served, "sale_items"), items);
        QCOMPARE(rows(served, "sale_payments"), payments);
        QCOMPARE(rows(served, "entries"), entries);
        // The cashier's position still answers, and the next good sale goes through.
        QCOMPARE(s.get("/private/v1/cashiers/" + std::to_string(cashier)).status, 200);
        // The same body without the change is accepted, which also shows that the 422 above came
        // from the row's change and not from the body around it.
        QCOMPARE(s.post("/private/v1/pos", saleBody(cashier, 3, {{"Service", service["id"], 80.0}},
                                                    {{methodId(s, "Cartão de Débito"), 80.0}}))
                     .status,
                 201);
    }

    void comboComponentsAreTheCombosOwn_data()
    {
        // The word picks the branch in the test below. One it does not know ends in the last
        // branch, the one for "parent".
        QTest::addColumn<QString>("change");
        QTest::newRow("a component left out") << "drop";
        QTest::newRow("another item in its place") << "swap";
        QTest::newRow("qty not times the combo's") << "qty";
        QTest::newRow("component price changed") << "price";
        QTest::newRow("component discounted") << "discount";
        QTest::newRow("under another combo") << "parent";
    }
    // The combo's line, the total and the payment stay right throughout; only one component, or
    // the list of them, differs from the catalogue's kit. The refusal can therefore come only from
    // comparing the components.
    void comboComponentsAreTheCombosOwn()
    {
        QFETCH(QString, change);
        Served served;
        Session s = served.operatorSession();
        const std::int64_t cashier = openCashier(s);
        const Json combo = item(s, "Combo", "Kit Cabelo Perfeito");
        const Json other = item(s, "Product", "Gel Fixador");
        Json children = Json::array();
        for (const Json &c : combo["items"])
            children.push_back({{"item_type", c["item"]["type"]}, {"item_id", c["item"]["id"]}, {"price", c["item"]["price"]},
                                {"qty", 2 * c["qty"].get<double>()}, {"discount", 0}, {"subtotal", c["subtotal"]},
                                {"parent_id", combo["id"]}});
        const double price = std::stod(combo["price"].get<std::string>());
        Json body = saleBody(cashier, 3, {{"Combo", combo["id"], price, 2, 0, children}}, {{methodId(s, "PIX"), 2 * price}});
        // A reference into the body, so the branches below change the request itself. After the
        // erase in the "drop" branch it no longer stands for the first component and must not be
        // used.
        Json &first = body["sale_items"][0]["children_attributes"][0];
        if (change == QLatin1String("drop"))
            body["sale_items"][0]["children_attributes"].erase(0);
        else if (change == QLatin1String("swap"))
            first = {{"item_type", "Product"}, {"item_id", other["id"]}, {"price", other["price"]}, {"qty", 2},
                     {"discount", 0}, {"subtotal", other["price"]}, {"parent_id", combo["id"]}};
        else if (change == QLatin1String("qty"))
            first["qty"] = 1;
        else if (change == QLatin1String("price"))
            first["price"] = 0.01;
        else if (change == QLatin1String("discount"))
            first["discount"] = 1.0;
        else
            first["parent_id"] = other["id"];
        // Taken from the catalogue and not from the body, where this component may have been
        // dropped or swapped.
        const std::int64_t child = combo["items"][0]["item"]["id"];
        const double stock = stockOf(served, child);
        const auto sales = rows(served, "sales");
        QCOMPARE(s.post("/private/v1/pos", body).status, 422);
        QCOMPARE(rows(served, "sales"), sales);
        // A refused sale must not have taken stock for the components either.
        QCOMPARE(stockOf(served, child), stock);
    }

    void noSaleWithoutAnOpenCashier()
    {
        Served served;
        Session s = served.operatorSession();
        // Shows that no cashier is open at the start; without this the 422 below could have
        // another cause.
        QCOMPARE(s.get("/private/v1/cashiers/check_cashier").status, 404);
        const Json service = item(s, "Service", "Escova");
        // The first 3 is a cashier id that was not opened here, the second one the salesman. The
        // rest of the sale is in order.
        Answer a = s.post("/private/v1/pos", saleBody(3, 3, {{"Service", service["id"], 50.0}}, {{methodId(s, "PIX"), 50.0}}));
        QCOMPARE(a.status, 422);
    }

    // Makes 105 sales, five more than fit in a page of 100, so that the number listed and the
    // number counted have to differ.
    void daysListCountsAllAndListsAHundredForTheSalesman()
    {
        Served served;
        Session s = served.operatorSession();
        const std::int64_t cashier = openCashier(s);
        const Json service = item(s, "Service", "Manicure");
        const std::int64_t pix = methodId(s, "PIX");
        // 103 sales for salesman 3 and 2 for salesman 4: the second group is small enough to be
        // listed whole when filtered.
        for (int i = 0; i < 103; ++i)
            QCOMPARE(s.post("/private/v1/pos", saleBody(cashier, 3, {{"Service", service["id"], 35.0}}, {{pix, 35.0}})).status, 201);
        for (int i = 0; i < 2; ++i)
            QCOMPARE(s.post("/private/v1/pos", saleBody(cashier, 4, {{"Service", service["id"], 35.0}}, {{pix, 35.0}})).status, 201);
        const std::string query = "/private/v1/sales/list?page=1&paginates_per=100&start_date=" + dayQuery()
                                  + "&end_date=" + dayQuery();
        // An empty salesman_id means no filter, not a salesman without an id.
        Answer all = s.get(query + "&salesman_id=&source=PDV");
        QCOMPARE(all.status, 200);
        QCOMPARE(all.body["content"]["sales"].size(), std::size_t(100));
        // The total counts what matches before paging: 105, though only 100 are listed.
        QCOMPARE(all.body["content"]["total"].get<int>(), 105);
        Answer one = s.get(query + "&salesman_id=4&source=PDV");
        QCOMPARE(one.body["content"]["sales"].size(), std::size_t(2));
        // With the filter the total follows it and drops to 2.
        QCOMPARE(one.body["content"]["total"].get<int>(), 2);
        QVERIFY(one.body["content"]["sales"][0]["salesman"]["id"] == 4);
        // A bigger page is still capped; another day has none of them.
        QCOMPARE(s.get("/private/v1/sales/list?page=1&paginates_per=1000&start_date=" + dayQuery() + "&end_date=" + dayQuery())
                     .body["content"]["sales"]
                     .size(),
                 std::size_t(100));
        QCOMPARE(s.get("/private/v1/sales/list?start_date=2001-01-01%2000:00:00.000&end_date=2001-01-01%2000:00:00.000")
                     .body["content"]["total"]
                     .get<int>(),
                 0);
        // A page past the last is empty, however far past (an offset that overflows included).
        for (const char *page : {"3", "9223372036854775807"})
            QCOMPARE(s.get("/private/v1/sales/list?paginates_per=100&start_date=" + dayQuery() + "&end_date=" + dayQuery()
                           + "&page=" + page)
                         .body["content"]["sales"]
                         .size(),
                     std::size_t(0));
        // The cashier's own sales.
        QCOMPARE(s.get("/private/v1/cashiers/" + std::to_string(cashier) + "/sales").body["content"].size(), std::size_t(105));
    }
};

// Runs the slots under a QCoreApplication, with no GUI needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(SalesTest)
#include "test_sales.moc"
