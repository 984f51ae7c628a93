/*
 * Checks the XML composed from a sale: the CF-e sale data and the cancellation from NfcService,
 * and the receipt without fiscal value from CupomService. Sales start as JSON text, become a Sale
 * through Sale::fromJson and are composed with a Company and Settings, where the company's envId
 * decides whose identification appears. Results are compared as exact text, checked against the
 * official schema with xmllint, or sent to a private copy of the emulated SAT to see that the
 * total it works out is the expected one. The fixed sale, company and settings are shared, so
 * changing one of them alters the expected text of several tests.
 */
#include "models/sale.h"
#include "sat_fixtures.h"
#include "services/cupom_service.h"
#include "services/nfc_service.h"
#include "services/sat_service.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QTest>

using namespace brisqa;

namespace {

// Two products, a service, and a combo of a product and a service, paid in two parts.
const char *const kSaleJson = R"({
  "id": 42, "total": "57.5", "subtotal": 60, "discount": 2.5,
  "customer": {"id": 7, "short_name": "Maria & Filhas", "federal_tax_id": "123.456.789-09"},
  "sale_items": [
    {"id": 1, "qty": "2", "item_type": "Service", "item_name": "CORTE", "item_id": 900, "price": "40.00",
     "subtotal": "80.00", "discount": "0"},
    {"id": 2, "qty": "1", "item_type": "Product", "item_name": "SHAMPOO & CONDICIONADOR", "item_id": 11,
     "price": "10", "subtotal": "9.5", "discount": "0.5", "ncm_id": "33051000", "cfop": "5102", "origin_id": 0,
     "csosn_id": "102", "pis_id": "07", "cofins_id": "07"},
    {"id": 3, "qty": "1", "item_type": "Combo", "item_name": "KIT", "item_id": 500, "price": "30", "subtotal": "30",
     "discount": "0", "items": [
       {"id": 31, "qty": "1", "item_type": "Product", "item_name": "MASCARA", "item_id": 12, "price": "20",
        "subtotal": "18", "discount": "2", "measurement_id": "UN", "ncm_id": "33059000", "cfop_id": "5405",
        "origin_id": "1", "csosn_id": 500, "pis_cst_id": "49", "cofins_cst_id": "49"},
       {"id": 32, "qty": "0.5", "item_type": "Service", "item_name": "ESCOVA", "item_id": 901, "price": "15.5",
        "subtotal": "7.75", "discount": "0", "ncm_id": "00", "cfop_id": "5933", "origin_id": "0", "csosn_id": 102,
        "pis_cst_id": "07", "cofins_cst_id": "07"}]},
    {"id": 4, "qty": "1.5", "item_type": "Product", "item_name": "CERA", "item_id": 13, "price": "8",
     "subtotal": "12", "discount": "0", "ncm_id": "34042000", "cfop": "5102", "origin_id": 2, "csosn_id": "102",
     "pis_id": "07", "cofins_id": "07"}],
  "sale_payments": [
    {"id": 1, "amount": "20", "payment_method_sefaz_id": "3", "payment_method_name": "Cartão de Crédito"},
    {"id": 2, "amount": "37.5", "payment_method_sefaz_id": "17", "payment_method_name": "X"}]
})";

// A JSON syntax error does not surface here: fromJson then gives a null document and object() an
// empty object. A typing slip in a literal therefore shows up as a sale without items, not as a
// parse failure.
Sale saleFrom(const char *json)
{
    return Sale::fromJson(QJsonDocument::fromJson(QByteArray(json)).object());
}

// The sale mixes numbers and numeric strings, and two spellings of the tax fields: the products
// sold directly have cfop, pis_id and cofins_id, the combo's components cfop_id, pis_cst_id and
// cofins_cst_id. Both must end up in the same elements.
Sale theSale()
{
    return saleFrom(kSaleJson);
}

// A company in environment 2. Its tax ids are punctuated on purpose, so that the production cases
// can show them reduced to digits, and they must not appear in what is composed for the test
// environment.
Company testCompany()
{
    Company c;
    c.envId = 2;
    c.name = QStringLiteral("Salão Teste");
    c.federalTaxId = QStringLiteral("12.345.678/0001-95");
    c.stateTaxId = QStringLiteral("123.456.789.110");
    c.satSignAc = QStringLiteral("ASSINATURA DA EMPRESA");
    c.satActivationCode = QStringLiteral("12345678");
    c.fullAddress = QString::fromUtf8("Rua A, 1 - São Paulo");
    c.phoneNumber = QStringLiteral("(11) 98765-4321");
    return c;
}

// Differs from testCompany in envId alone, so a difference between the two outputs comes from the
// environment.
Company productionCompany()
{
    Company c = testCompany();
    c.envId = 1;
    return c;
}

// Sets the one value that the production case reads from the settings. It is unlike the CNPJ
// expected for the test environment, so a mix-up of the two would be seen.
Settings settings()
{
    Settings s = Settings::defaults();
    s.satSoftwareHouseCnpjProduction = QStringLiteral("11111111000111");
    return s;
}

// The expected tax block of an item. The pis argument fills both the PIS and the COFINS code, so
// this helper suits only items where the two are equal, and the ICMSSN102 element is used even for
// code 500.
QString taxes(const char *orig, const char *csosn, const char *pis)
{
    return QStringLiteral("<imposto><vItem12741>0.00</vItem12741><ICMS><ICMSSN102><Orig>%1</Orig><CSOSN>%2</CSOSN></ICMSSN102></ICMS>"
                          "<PIS><PISNT><CST>%3</CST></PISNT></PIS><COFINS><COFINSNT><CST>%3</CST></COFINSNT></COFINS></imposto>")
        .arg(QLatin1String(orig), QLatin1String(csosn), QLatin1String(pis));
}

} // namespace

// Qt Test runs each private slot that has no _data suffix, and takes its rows from the slot of the
// same name with that suffix where there is one.
class TestFiscalXml : public QObject
{
    Q_OBJECT
private slots:
    // Fixes element order, number formats and item order at once. The service sold directly,
    // CORTE, is left out, but the service inside the combo is declared. Items are numbered anew
    // from 1: first the products sold directly, then the combo's components, so CERA comes before
    // MASCARA although it follows the combo in the sale.
    void composesTheCfeSaleDataByteForByte()
    {
        // Values are normalised on the way: quantities get four decimals and money two, payment
        // code 3 becomes 03, the customer's name is put in capitals and its ampersand escaped, and
        // a missing unit of measure becomes UNID while a given UN is kept.
        const QString expected = QStringLiteral(
            "<CFe><infCFe versaoDadosEnt=\"0.07\">"
            "<ide><CNPJ>16716114000172</CNPJ><signAC>SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT</signAC><numeroCaixa>001</numeroCaixa></ide>"
            "<emit><CNPJ>08723218000186</CNPJ><IE>149626224113</IE><cRegTribISSQN>1</cRegTribISSQN><indRatISSQN>N</indRatISSQN></emit>"
            "<dest><CPF>12345678909</CPF><xNome>MARIA &amp; FILHAS</xNome></dest>"
            "<det nItem=\"1\"><prod><cProd>11</cProd><xProd>SHAMPOO &amp; CONDICIONADOR</xProd><NCM>33051000</NCM><CFOP>5102</CFOP>"
            "<uCom>UNID</uCom><qCom>1.0000</qCom><vUnCom>10.00</vUnCom><indRegra>A</indRegra><vDesc>0.50</vDesc><vOutro>0.00</vOutro></prod>")
            + taxes("0", "102", "07")
            + QStringLiteral("</det><det nItem=\"2\"><prod><cProd>13</cProd><xProd>CERA</xProd><NCM>34042000</NCM><CFOP>5102</CFOP>"
                             "<uCom>UNID</uCom><qCom>1.5000</qCom><vUnCom>8.00</vUnCom><indRegra>A</indRegra><vDesc>0.00</vDesc><vOutro>0.00</vOutro></prod>")
            + taxes("2", "102", "07")
            + QStringLiteral("</det><det nItem=\"3\"><prod><cProd>12</cProd><xProd>MASCARA</xProd><NCM>33059000</NCM><CFOP>5405</CFOP>"
                             "<uCom>UN</uCom><qCom>1.0000</qCom><vUnCom>20.00</vUnCom><indRegra>A</indRegra><vDesc>2.00</vDesc><vOutro>0.00</vOutro></prod>")
            + taxes("1", "500", "49")
            + QStringLiteral("</det><det nItem=\"4\"><prod><cProd>901</cProd><xProd>ESCOVA</xProd><NCM>00</NCM><CFOP>5933</CFOP>"
                             "<uCom>UNID</uCom><qCom>0.5000</qCom><vUnCom>15.50</vUnCom><indRegra>A</indRegra><vDesc>0.00</vDesc><vOutro>0.00</vOutro></prod>")
            + taxes("0", "102", "07")
            + QStringLiteral("</det><total><vCFeLei12741>0.00</vCFeLei12741></total>"
                             "<pgto><MP><cMP>03</cMP><vMP>20.00</vMP></MP><MP><cMP>17</cMP><vMP>37.50</vMP></MP></pgto></infCFe></CFe>");
        QCOMPARE(NfcService(testCompany(), settings()).saleXml(theSale()), expected);
    }

    // head covers the ide block and the start of emit, the parts that depend on the environment. A
    // company without an envId is treated like environment 2, so fiscal data never goes out under
    // real identification by default.
    void environmentValues_data()
    {
        QTest::addColumn<std::optional<qint64>>("envId");
        QTest::addColumn<QString>("head");
        const QString test = QStringLiteral(
            "<ide><CNPJ>16716114000172</CNPJ><signAC>SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT</signAC><numeroCaixa>001</numeroCaixa></ide>"
            "<emit><CNPJ>08723218000186</CNPJ><IE>149626224113</IE>");
        QTest::newRow("env 2") << std::optional<qint64>(2) << test;
        QTest::newRow("no env") << std::optional<qint64>() << test;
        QTest::newRow("production") << std::optional<qint64>(1)
                                    << QStringLiteral("<ide><CNPJ>11111111000111</CNPJ><signAC>ASSINATURA DA EMPRESA</signAC><numeroCaixa>001</numeroCaixa></ide>"
                                                      "<emit><CNPJ>12345678000195</CNPJ><IE>123456789110</IE>");
    }
    void environmentValues()
    {
        QFETCH(std::optional<qint64>, envId);
        QFETCH(QString, head);
        Company company = testCompany();
        company.envId = envId;
        const NfcService nfc(company, settings());
        QVERIFY(nfc.saleXml(theSale()).startsWith(QStringLiteral("<CFe><infCFe versaoDadosEnt=\"0.07\">") + head));
        // The bare 44 digits of a key; cancelXml puts the CFe prefix in front of them itself, so
        // callers must not pass it.
        const QString key = QStringLiteral("35261208723218000186599000000010000015340440");
        // Only the ide part of head is reused, cut before the emit tag, because a cancellation
        // carries the same ide block but empty emit, dest and total elements.
        QCOMPARE(nfc.cancelXml(key), QStringLiteral("<CFeCanc><infCFe chCanc=\"CFe") + key + QStringLiteral("\">")
                                         + head.left(head.indexOf(QStringLiteral("<emit>")))
                                         + QStringLiteral("<emit></emit><dest></dest><total></total></infCFe></CFeCanc>"));
    }

    // The tax id decides the element by its number of digits: 11 give a CPF, 14 a CNPJ. Another
    // length, such as 10 or 12, drops the customer altogether, name included, and leaves the empty
    // CPF element used for a sale without a customer.
    void customer_data()
    {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("dest");
        const QString empty = QStringLiteral("<dest><CPF></CPF></dest>");
        QTest::newRow("none") << "null" << empty;
        QTest::newRow("10 characters") << R"({"short_name": "Ana", "federal_tax_id": "1234567890"})" << empty;
        QTest::newRow("CPF digits") << R"({"short_name": "Ana Lú", "federal_tax_id": "12345678909"})"
                                    << QString::fromUtf8("<dest><CPF>12345678909</CPF><xNome>ANA LÚ</xNome></dest>");
        // 18 characters with punctuation count as 14 digits, so the formatted and the plain CNPJ
        // give the same dest.
        QTest::newRow("formatted CNPJ") << R"({"short_name": "Loja", "federal_tax_id": "12.345.678/0001-95"})"
                                        << QStringLiteral("<dest><CNPJ>12345678000195</CNPJ><xNome>LOJA</xNome></dest>");
        QTest::newRow("CNPJ digits") << R"({"short_name": "Loja", "federal_tax_id": "12345678000195"})"
                                     << QStringLiteral("<dest><CNPJ>12345678000195</CNPJ><xNome>LOJA</xNome></dest>");
        QTest::newRow("12 digits") << R"({"short_name": "Ana", "federal_tax_id": "123456789012"})" << empty;
        // Here the customer is a plain string and not an object. It is taken as the tax id, and
        // the name falls back to VENDA BALCÃO.
        QTest::newRow("tax id as text") << R"("123.456.789-09")"
                                        << QString::fromUtf8("<dest><CPF>12345678909</CPF><xNome>VENDA BALCÃO</xNome></dest>");
    }
    void customer()
    {
        QFETCH(QString, customer);
        QFETCH(QString, dest);
        // The row is pasted in as raw JSON, so it can be null, an object or a string. The
        // temporary byte array lives until saleFrom has returned, which keeps its constData
        // pointer valid during the call.
        const Sale sale = saleFrom(QStringLiteral(R"({"id": 1, "customer": %1, "sale_items": [], "sale_payments": []})").arg(customer).toUtf8().constData());
        const QString xml = NfcService(testCompany(), settings()).saleXml(sale);
        // With no items, dest is followed directly by total. Including both neighbours in the
        // searched text proves that nothing else was written around dest.
        QVERIFY2(xml.contains(QStringLiteral("</emit>") + dest + QStringLiteral("<total>")), qPrintable(xml));
        QVERIFY(CupomService(testCompany(), settings()).saleXml(sale).contains(QStringLiteral("</emit>") + dest));
    }

    // Every composed sale with an item and a payment is what the SAT accepts; without items or
    // payments the schema's minimums fail.
    void validatesAgainstTheSaleDataSchema_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("valid");
        QTest::newRow("the sale") << QByteArray(kSaleJson) << true;
        // The name contains angle brackets, so the document stays well-formed only if item names
        // are escaped.
        QTest::newRow("one product, no customer")
            << QByteArray(R"({"id": 1, "sale_items": [{"qty": "3", "item_type": "Product", "item_name": "GEL <forte>", "item_id": 5,
                 "price": "9.99", "ncm_id": "33051000", "cfop": "5102", "origin_id": 0, "csosn_id": "102", "pis_id": "07", "cofins_id": "07"}],
                 "sale_payments": [{"amount": "29.97", "payment_method_sefaz_id": "1"}]})")
            << true;
        // The component has no item_type, yet it must be declared like the typed ones; without it
        // the sale would have no det and fail the schema.
        QTest::newRow("combo only, CNPJ customer")
            << QByteArray(R"({"id": 1, "customer": {"short_name": "Loja", "federal_tax_id": "12345678000195"},
                 "sale_items": [{"qty": "1", "item_type": "Combo", "item_name": "KIT", "items": [{"qty": "2", "item_name": "A", "item_id": 1,
                 "price": "5", "ncm_id": "33051000", "cfop_id": "5102", "origin_id": "0", "csosn_id": 102, "pis_cst_id": "07",
                 "cofins_cst_id": "07"}]}], "sale_payments": [{"amount": "10", "payment_method_sefaz_id": "03"}]})")
            << true;
        // A directly sold service is not declared, so the document has a payment but no det, which
        // the schema does not accept.
        QTest::newRow("services only")
            << QByteArray(R"({"id": 1, "sale_items": [{"qty": "1", "item_type": "Service", "item_name": "CORTE", "item_id": 9, "price": "40"}],
                 "sale_payments": [{"amount": "40", "payment_method_sefaz_id": "1"}]})")
            << false;
        QTest::newRow("no payment")
            << QByteArray(R"({"id": 1, "sale_items": [{"qty": "1", "item_type": "Product", "item_name": "GEL", "item_id": 5, "price": "9",
                 "ncm_id": "33051000", "cfop": "5102", "origin_id": 0, "csosn_id": "102", "pis_id": "07", "cofins_id": "07"}],
                 "sale_payments": []})")
            << false;
    }
    void validatesAgainstTheSaleDataSchema()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, valid);
        const QString xml = NfcService(testCompany(), settings()).saleXml(saleFrom(json.constData()));
        const QString errors = satfixture::schemaErrors(xml.toUtf8(), QStringLiteral("CfeDadosVendaAPL_0007.xsd"));
        // Compares the verdict with the expectation in both directions, so a document that should
        // be refused but validates fails as well. The message holds the errors and the XML they
        // refer to.
        QVERIFY2(errors.isEmpty() == valid, qPrintable(errors + xml));
    }

    // Composing does not fail when nothing can be declared. items answers with an empty list and
    // saleXml still gives a complete frame with an empty pgto, so a caller who wants to avoid
    // sending such a sale has to look at items first.
    void servicesOnlyGiveNoDet()
    {
        const Sale sale = saleFrom(R"({"id": 1, "sale_items": [{"qty": "1", "item_type": "Service", "item_name": "CORTE", "item_id": 9}],
                                      "sale_payments": []})");
        const NfcService nfc(testCompany(), settings());
        QVERIFY(nfc.items(sale).isEmpty());
        QVERIFY(nfc.saleXml(sale).endsWith(QStringLiteral("</dest><total><vCFeLei12741>0.00</vCFeLei12741></total><pgto></pgto></infCFe></CFe>")));
    }

    // Absent fields leave empty elements in their usual places instead of causing an error or
    // removing the element. The unit of measure is the exception, with UNID as its default, and an
    // amount of 1 is still written as 1.00.
    void missingValuesGiveEmptyElements()
    {
        const Sale sale = saleFrom(R"({"id": 1, "sale_items": [{"qty": "1", "item_type": "Product"}], "sale_payments": [{"amount": "1"}]})");
        const QString xml = NfcService(testCompany(), settings()).saleXml(sale);
        QVERIFY2(xml.contains(QStringLiteral("<prod><cProd></cProd><xProd></xProd><NCM></NCM><CFOP></CFOP><uCom>UNID</uCom>")), qPrintable(xml));
        QVERIFY(xml.contains(QStringLiteral("<Orig></Orig><CSOSN></CSOSN>")));
        QVERIFY(xml.contains(QStringLiteral("<pgto><MP><cMP></cMP><vMP>1.00</vMP></MP></pgto>")));
    }

    void theEmulatorAuthorisesTheComposedSale()
    {
        // Declared before the service so that it is destroyed after it: the folder holding the
        // library copy must exist for as long as the SatService that uses it.
        QTemporaryDir dir;
        satfixture::installEmulator(dir);
        SatService sat(QStringLiteral("EMULADOR"), testCompany(), settings(), dir.filePath(QStringLiteral("dlls")));
        // enviarDados is a coroutine; waitFor runs an event loop until it has finished and hands
        // over the answer, so the test can go on in sequence.
        const SatAnswer answer = QCoro::waitFor(sat.enviarDados(QStringLiteral("12345678"), NfcService(testCompany(), settings()).saleXml(theSale())));
        // value_or turns a missing field into a failed comparison. This check stands first because
        // the lines after it dereference fields that are expected in an authorised answer.
        QCOMPARE(answer.value(u"EEEEE").value_or(QString()), QStringLiteral("06000"));
        // The total of the declared items: 9.50 + 12.00 + 18.00 + 7.75 = 47.25. It differs from
        // the 57.5 of the sale because the service sold directly is not part of the CF-e.
        QCOMPARE(*answer.value(u"valorTotalCFe"), QStringLiteral("47.25"));
        QCOMPARE(*answer.value(u"CPFCNPJValue"), QStringLiteral("12345678909"));
        const CfeInfo info = NfcService::getInfo(*answer.arquivoCFeBase64());
        // The ampersand must come back escaped exactly once after the trip through the SAT and the
        // Base64 decoding in getInfo.
        QVERIFY(info.xml.contains(QString::fromUtf8("<xProd>SHAMPOO &amp; CONDICIONADOR</xProd>")));
    }

    // A kit sold for less than its components' catalogue prices: the back end spreads the kit's
    // price over them in their subtotals. Each component is declared at its catalogue price with
    // what its subtotal lacks as its discount, so the coupon comes to what was paid.
    void aComboSpreadOverItsComponentsComesToItsPrice()
    {
        // The discount fields are all 0.00, so the expected discounts have to be derived: 39.90 -
        // 36.56 = 3.34, 42.90 - 39.30 = 3.60 and 2 x 34.95 - 64.04 = 5.86. Catalogue prices add up
        // to 152.70, and less the 12.80 of discounts that is the 139.90 paid.
        const Sale sale = saleFrom(R"({
          "id": 37, "total": "139.9", "subtotal": "139.9", "discount": "0",
          "sale_items": [{"id": 55, "qty": "1.0", "item_type": "Combo", "item_name": "Kit Cabelo", "item_id": 56,
            "price": "139.90", "subtotal": "139.90", "discount": "0.00", "items": [
              {"id": 56, "qty": "1.0", "item_type": "Product", "item_name": "Shampoo", "item_id": 1, "price": "39.90",
               "subtotal": "36.56", "discount": "0.00", "measurement_id": "UNID", "ncm_id": "33051000", "cfop_id": "5102",
               "origin_id": "0", "csosn_id": 102, "pis_cst_id": "49", "cofins_cst_id": "49"},
              {"id": 57, "qty": "1.0", "item_type": "Product", "item_name": "Condicionador", "item_id": 2, "price": "42.90",
               "subtotal": "39.30", "discount": "0.00", "measurement_id": "UNID", "ncm_id": "33051000", "cfop_id": "5102",
               "origin_id": "0", "csosn_id": 102, "pis_cst_id": "49", "cofins_cst_id": "49"},
              {"id": 58, "qty": "2.0", "item_type": "Product", "item_name": "Mascara", "item_id": 3, "price": "34.95",
               "subtotal": "64.04", "discount": "0.00", "measurement_id": "UNID", "ncm_id": "33051000", "cfop_id": "5102",
               "origin_id": "0", "csosn_id": 102, "pis_cst_id": "49", "cofins_cst_id": "49"}]}],
          "sale_payments": [{"id": 1, "amount": "139.90", "payment_method_sefaz_id": "01", "payment_method_name": "Dinheiro"}]
        })");
        const QString data = NfcService(testCompany(), settings()).saleXml(sale);
        // Each fragment runs from the unit price to the discount, so a right discount on the wrong
        // item is not accepted. The fragment doubles as the failure message.
        for (const char *d : {"<vUnCom>39.90</vUnCom><indRegra>A</indRegra><vDesc>3.34</vDesc>",
                              "<vUnCom>42.90</vUnCom><indRegra>A</indRegra><vDesc>3.60</vDesc>",
                              "<qCom>2.0000</qCom><vUnCom>34.95</vUnCom><indRegra>A</indRegra><vDesc>5.86</vDesc>"})
            QVERIFY2(data.contains(QLatin1String(d)), d);

        QTemporaryDir dir;
        satfixture::installEmulator(dir);
        SatService sat(QStringLiteral("EMULADOR"), testCompany(), settings(), dir.filePath(QStringLiteral("dlls")));
        const SatAnswer answer = QCoro::waitFor(sat.enviarDados(QStringLiteral("12345678"), data));
        QCOMPARE(answer.value(u"EEEEE").value_or(QString()), QStringLiteral("06000"));
        // The SAT works out the total from prices, quantities and discounts, so this confirms that
        // the derived discounts leave no cent over.
        QCOMPARE(*answer.value(u"valorTotalCFe"), QStringLiteral("139.90"));

        // The receipt without fiscal value shows the same values.
        const QString receipt = CupomService(testCompany(), settings()).saleXml(sale);
        // vItem is present in the receipt but not in the CF-e data; it must equal the component's
        // subtotal, the amount left after the derived discount.
        for (const char *d : {"<vDesc>3.34</vDesc><vOutro>0.00</vOutro><vItem>36.56</vItem>",
                              "<vDesc>3.60</vDesc><vOutro>0.00</vOutro><vItem>39.30</vItem>",
                              "<vDesc>5.86</vDesc><vOutro>0.00</vOutro><vItem>64.04</vItem>"})
            QVERIFY2(receipt.contains(QLatin1String(d)), d);
    }

    // The receipt differs from the CF-e in what it lists: CORTE, the service sold directly, is
    // included, which makes five items instead of four. The order is otherwise the same, with the
    // combo's components last.
    void composesTheReceiptXml()
    {
        // A template for one item without its tax data. arg returns a new string, so det can be
        // filled again for the next item, and passing the seven values together replaces them in a
        // single pass.
        const QString det = QStringLiteral("<det nItem=\"%1\"><prod><cProd>%2</cProd><xProd>%3</xProd><qCom>%4</qCom><vUnCom>%5</vUnCom>"
                                           "<indRegra>A</indRegra><vDesc>%6</vDesc><vOutro>0.00</vOutro><vItem>%7</vItem></prod></det>");
        // The totals are the sale's own subtotal, discount and total, written with one decimal,
        // and not a sum of the items: the vItem values add up to 127.25 while vNF is 57.5.
        // Payments show a name here instead of a code, and the one named X with code 17 becomes
        // Outros. Address and phone are the company's even in the test environment, but its name
        // is replaced.
        const QString expected = QString::fromUtf8(
            "<Cupom><infCFe versaoDadosEnt=\"0.07\"><emit><CNPJ>08723218000186</CNPJ><full_address>Rua A, 1 - São Paulo</full_address>"
            "<phone>(11) 98765-4321</phone><IE>149626224113</IE><company>NOME DA SUA EMPRESA</company><cRegTribISSQN>1</cRegTribISSQN>"
            "<indRatISSQN>N</indRatISSQN></emit><dest><CPF>12345678909</CPF><xNome>MARIA &amp; FILHAS</xNome></dest>")
            + det.arg(QStringLiteral("1"), QStringLiteral("900"), QStringLiteral("CORTE"), QStringLiteral("2.0000"), QStringLiteral("40.00"), QStringLiteral("0.00"), QStringLiteral("80.00"))
            + det.arg(QStringLiteral("2"), QStringLiteral("11"), QStringLiteral("SHAMPOO &amp; CONDICIONADOR"), QStringLiteral("1.0000"), QStringLiteral("10.00"), QStringLiteral("0.50"), QStringLiteral("9.50"))
            + det.arg(QStringLiteral("3"), QStringLiteral("13"), QStringLiteral("CERA"), QStringLiteral("1.5000"), QStringLiteral("8.00"), QStringLiteral("0.00"), QStringLiteral("12.00"))
            + det.arg(QStringLiteral("4"), QStringLiteral("12"), QStringLiteral("MASCARA"), QStringLiteral("1.0000"), QStringLiteral("20.00"), QStringLiteral("2.00"), QStringLiteral("18.00"))
            + det.arg(QStringLiteral("5"), QStringLiteral("901"), QStringLiteral("ESCOVA"), QStringLiteral("0.5000"), QStringLiteral("15.50"), QStringLiteral("0.00"), QStringLiteral("7.75"))
            + QString::fromUtf8("<total><vProd>60.0</vProd><vDesc>2.5</vDesc><vNF>57.5</vNF></total>"
                                "<pgto><MP><cMP>Cartão de Crédito</cMP><vMP>20.00</vMP></MP><MP><cMP>Outros</cMP><vMP>37.50</vMP></MP></pgto></infCFe></Cupom>");
        QCOMPARE(CupomService(testCompany(), settings()).saleXml(theSale()), expected);

        // Compares only up to the company name, the stretch where CNPJ, IE and name change to the
        // company's own values in production.
        const QString production = CupomService(productionCompany(), settings()).saleXml(theSale());
        QVERIFY(production.startsWith(QString::fromUtf8(
            "<Cupom><infCFe versaoDadosEnt=\"0.07\"><emit><CNPJ>12345678000195</CNPJ><full_address>Rua A, 1 - São Paulo</full_address>"
            "<phone>(11) 98765-4321</phone><IE>123456789110</IE><company>Salão Teste</company>")));
    }
};

// Provides a main with a core application and no GUI, which is enough for the event loop that
// QCoro::waitFor needs.
QTEST_GUILESS_MAIN(TestFiscalXml)
#include "test_fiscal_xml.moc"
