// Fiscal documents: NFC-e issue outside SP, the CF-e report from the counter, e-mail of the
// document.
#include "clock.h"
#include "nfce.h"
#include "sandbox_fixture.h"

#include <QTest>
#include <QXmlStreamReader>

using namespace brisqa::sandbox::testing;

namespace {

// Element texts of an XML document by element name (first occurrence), and element counts.
struct XmlFacts {
    bool wellFormed = false;
    QString root;
    QMap<QString, QString> text;
    QMap<QString, QString> firstAttributeId;
    QMap<QString, int> count;
};

XmlFacts readXml(const std::string &xml)
{
    XmlFacts facts;
    QXmlStreamReader reader(QByteArray::fromStdString(xml));
    QString current;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            current = reader.name().toString();
            if (facts.root.isEmpty())
                facts.root = current;
            facts.count[current] += 1;
            if (reader.attributes().hasAttribute(QStringLiteral("Id")))
                facts.firstAttributeId.insert(current, reader.attributes().value(QStringLiteral("Id")).toString());
        } else if (reader.isCharacters() && !reader.isWhitespace() && !facts.text.contains(current)) {
            facts.text.insert(current, reader.text().toString());
        }
    }
    facts.wellFormed = !reader.hasError();
    return facts;
}

Session rjSession(Served &served)
{
    Session s = served.session();
    s.signIn("bruno@brisqa.test", "demo1234");
    return s;
}

} // namespace

class FiscalTest : public QObject {
    Q_OBJECT

private slots:
    void accessKeyCheckDigitOfAnAuthorisedSample()
    {
        const std::string key = "41200323285089000185650010000013051817822496"; // public sample document
        QCOMPARE(brisqa::sandbox::accessKeyCheckDigit(key.substr(0, 43)), key[43] - '0');
    }

    void nfceOfASaleOutsideSaoPaulo()
    {
        Served served;
        Session s = rjSession(served);
        const std::int64_t cashier = openCashier(s);
        const Json gel = item(s, "Product", "Gel Fixador"), escova = item(s, "Service", "Escova");
        const Json combo = item(s, "Combo", "Kit Cabelo Perfeito");
        Json children = Json::array();
        for (const Json &c : combo["items"])
            children.push_back({{"item_type", c["item"]["type"]}, {"item_id", c["item"]["id"]}, {"price", c["item"]["price"]},
                                {"qty", c["qty"]}, {"discount", 0}, {"subtotal", c["subtotal"]}, {"parent_id", combo["id"]}});
        const double comboPrice = std::stod(combo["price"].get<std::string>());
        Answer sale = s.post("/private/v1/pos",
                             saleBody(cashier, nullptr,
                                      {{"Product", gel["id"], 22.90, 2, 0.90}, {"Service", escova["id"], 50.0},
                                       {"Combo", combo["id"], comboPrice, 1, 0, children}},
                                      {{methodId(s, "Dinheiro"), 100.0}, {methodId(s, "Cartão de Débito"), 44.9 + comboPrice}}));
        QCOMPARE(sale.status, 201);
        const std::int64_t saleId = sale.body["content"]["sale"]["id"];

        Answer a = s.post("/private/v1/nfces", {{"sale_id", saleId}});
        QCOMPARE(a.status, 201);
        const Json c = a.body["content"];
        const std::string key = c["access_key"];
        QCOMPARE(key.size(), std::size_t(44));
        QCOMPARE(brisqa::sandbox::accessKeyCheckDigit(key.substr(0, 43)), key[43] - '0');
        QVERIFY(key.substr(0, 2) == "33");          // RJ
        QVERIFY(key.substr(20, 2) == "65");         // NFC-e model
        QVERIFY(c["invoice_number"].is_number_integer());
        QVERIFY(c["invoice_serie"].is_number_integer());
        QVERIFY(brisqa::sandbox::parseDateTime(c["emission_at"], 0).has_value());

        const XmlFacts xml = readXml(c["authorization_xml"]);
        QVERIFY(xml.wellFormed);
        QCOMPARE(xml.root, QStringLiteral("nfeProc"));
        QCOMPARE(xml.firstAttributeId.value(QStringLiteral("infNFe")), QString::fromStdString("NFe" + key));
        QCOMPARE(xml.count.value(QStringLiteral("det")), 4); // the product and the combo's three products; no service
        QCOMPARE(xml.count.value(QStringLiteral("ICMSTot")), 1);
        QCOMPARE(xml.count.value(QStringLiteral("detPag")), 2);
        QVERIFY(xml.text.value(QStringLiteral("qrCode")).contains(QString::fromStdString(key)));
        QCOMPARE(xml.text.value(QStringLiteral("cDV")), QString(QChar::fromLatin1(key[43])));
        // Goods: 2 × 22.90 − 0.90 plus the combo's products at their share of the combo.
        double comboGoods = 0;
        for (const Json &ch : combo["items"])
            comboGoods += std::stod(ch["subtotal"].get<std::string>());
        const QString vNF = xml.text.value(QStringLiteral("vNF"));
        QCOMPARE(vNF.toDouble(), std::round((44.9 + comboGoods) * 100) / 100);

        // The sale is now issued and keeps its document; asking again gives the same one.
        const Json read = s.get("/private/v1/sales/" + std::to_string(saleId)).body["content"];
        QVERIFY(read["status"] == "ISSUED");
        QVERIFY(read["access_key"] == key);
        QVERIFY(s.post("/private/v1/nfces", {{"sale_id", saleId}}).body["content"]["access_key"] == key);

        // E-mail of the document goes to the outbox; a bad address is refused.
        QCOMPARE(s.get("/private/v1/nfces/print?sale_id=" + std::to_string(saleId) + "&email=cliente%40exemplo.com.br").status, 200);
        QCOMPARE(served.db().scalar("SELECT COUNT(*) FROM outbox WHERE recipient = 'cliente@exemplo.com.br'"), std::int64_t(1));
        Answer bad = s.get("/private/v1/nfces/print?sale_id=" + std::to_string(saleId) + "&email=semarroba");
        QCOMPARE(bad.status, 422);
        QVERIFY(bad.body["message"].is_string());
    }

    void nfceRefusals()
    {
        Served served;
        Session rj = rjSession(served);
        const std::int64_t cashier = openCashier(rj);
        const Json escova = item(rj, "Service", "Escova");
        Answer services = rj.post("/private/v1/pos", saleBody(cashier, nullptr, {{"Service", escova["id"], 50.0}},
                                                             {{methodId(rj, "PIX"), 50.0}}));
        Answer only = rj.post("/private/v1/nfces", {{"sale_id", services.body["content"]["sale"]["id"]}});
        QCOMPARE(only.status, 422); // nothing for the NFC-e
        QVERIFY(only.body["message"].is_string());
        QCOMPARE(rj.post("/private/v1/nfces", {{"sale_id", 999999}}).status, 404);
        QCOMPARE(rj.post("/private/v1/nfces", {{"sale_id", "1"}}).status, 422);

        // São Paulo issues CF-e on the counter's SAT, never NFC-e.
        Session sp = served.operatorSession();
        const std::int64_t spCashier = openCashier(sp);
        const Json gel = item(sp, "Product", "Gel Fixador");
        Answer spSale = sp.post("/private/v1/pos", saleBody(spCashier, 3, {{"Product", gel["id"], 22.90}},
                                                            {{methodId(sp, "PIX"), 22.90}}));
        QCOMPARE(sp.post("/private/v1/nfces", {{"sale_id", spSale.body["content"]["sale"]["id"]}}).status, 422);
    }

    void cfeReportFromTheCounter()
    {
        Served served;
        Session s = served.operatorSession();
        const std::int64_t cashier = openCashier(s);
        const Json gel = item(s, "Product", "Gel Fixador");
        const std::int64_t saleId = s.post("/private/v1/pos", saleBody(cashier, 3, {{"Product", gel["id"], 22.90}},
                                                                      {{methodId(s, "PIX"), 22.90}}))
                                        .body["content"]["sale"]["id"];
        const std::string key = "35261208723218000186590000000010000011234561";
        Json body = {{"sale_id", saleId}, {"access_key", key}, {"authorization_xml", "<CFe><infCFe/></CFe>"},
                     {"invoice_number", "123"}, {"invoice_serie", "001"}, {"emission_at", "2026-12-15 10:20:30.456"}};
        Json badKey = body;
        badKey["access_key"] = "35' OR '1'='1";
        QCOMPARE(s.put("/private/v1/pos/cfe_issue", badKey).status, 422);
        Answer a = s.put("/private/v1/pos/cfe_issue", body);
        QCOMPARE(a.status, 200);
        QVERIFY(a.body["content"]["result"] == "success");
        const Json read = s.get("/private/v1/sales/" + std::to_string(saleId)).body["content"];
        QVERIFY(read["status"] == "ISSUED");
        QVERIFY(read["access_key"] == key);
        QVERIFY(read["authorization_xml"] == "<CFe><infCFe/></CFe>");
        QVERIFY(read["invoice_number"] == "123");
        QVERIFY(read["emission_at"] == "2026-12-15T10:20:30.456");
        // Another document for the same sale is refused; the same one again is fine.
        Json other = body;
        other["access_key"] = std::string(44, '1');
        QCOMPARE(s.put("/private/v1/pos/cfe_issue", other).status, 422);
        QCOMPARE(s.put("/private/v1/pos/cfe_issue", body).status, 200);
    }
};

QTEST_GUILESS_MAIN(FiscalTest)
#include "test_fiscal.moc"
