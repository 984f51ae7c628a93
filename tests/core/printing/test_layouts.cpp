/*
 * Checks the ESC/POS print of a sale receipt and of an issued fiscal document, from XML text to
 * printed lines. Receipts go through xmlmap::read into receiptDocument; fiscal documents go
 * through readFiscalDocument, which may answer with no view, into fiscalDocument. Two tests
 * compare whole byte streams with golden files, while others turn the bytes into text with
 * printedLines and look at positions, columns and wording. The cases are small XML snippets put
 * together by Receipt, or fixture files edited by text replacement. printedAt is handed to both
 * layouts, so the printed time does not depend on the clock.
 */
#include "escpos_reading.h"
#include "printing/escpos/fiscal_document.h"
#include "printing/escpos/print_error.h"
#include "printing/escpos/receipt_layout.h"
#include "services/xml_map_reader.h"
#include "test_paths.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace brisqa;
using namespace brisqa::escpos;

namespace {

using testing::fixture;
using testing::printedAt;

// Compares with the golden bytes and, on a difference, says where in printed terms.
bool sameAsGolden(const QByteArray &actual, const QString &goldenName, QString *why)
{
    // An unreadable golden file is reported through why as its own message, so it is not mistaken
    // for a difference in the print.
    QString error;
    const QByteArray golden = testing::readGolden(QString::fromUtf8(testpaths::fixturesDir) + u'/' + goldenName, &error);
    if (!error.isEmpty()) {
        *why = error;
        return false;
    }
    if (actual == golden)
        return true;
    // Stops at the first unequal byte or at the end of the shorter array. When one print is a
    // prefix of the other, i equals the shorter length and the hex dump of that side comes out
    // empty.
    qsizetype i = 0;
    while (i < actual.size() && i < golden.size() && actual.at(i) == golden.at(i))
        ++i;
    *why = QStringLiteral("first difference at byte %1 (line %2 of the print): got %3, want %4")
               .arg(i)
               .arg(actual.left(i).count('\n') + 1)
               .arg(QString::fromLatin1(actual.mid(i, 16).toHex(' ')), QString::fromLatin1(golden.mid(i, 16).toHex(' ')));
    return false;
}

// A receipt XML as composed for a sale: the parts the layout reads, each replaceable.
struct Receipt
{
    // The CNPJ is given as bare digits because the layout punctuates it: 08723218000186 prints as
    // 08.723.218/0001-86.
    QString emitter = QStringLiteral("<CNPJ>08723218000186</CNPJ><full_address>Rua A, 1</full_address>"
                                     "<phone>11987654321</phone><company>Salao</company>");
    // An empty CPF element stands for a sale without an identified customer.
    QString dest = QStringLiteral("<CPF></CPF>");
    QStringList dets = {item(QStringLiteral("Corte"), QStringLiteral("1.0000"))};
    QString pgto = QStringLiteral("<pgto><MP><cMP>Dinheiro</cMP><vMP>10.00</vMP></MP></pgto>");

    // nItem, the discount and vItem stay fixed whatever the quantity and unit price, so a test
    // that changes those must not expect a matching item total. The three values go into one arg
    // call, which fills the placeholders in a single pass, so a percent sign in a name is not
    // expanded again.
    static QString item(const QString &name, const QString &quantity, const QString &unit = QStringLiteral("10.00"))
    {
        return QStringLiteral("<det nItem=\"1\"><prod><cProd>1</cProd><xProd>%1</xProd><qCom>%2</qCom>"
                              "<vUnCom>%3</vUnCom><vDesc>0.00</vDesc><vItem>10.00</vItem></prod></det>")
            .arg(name, quantity, unit);
    }

    QVariantMap map() const
    {
        // The totals are constant at 10.0 and do not follow dets or pgto. Tests built on this map
        // can check where the total line stands, but not that it adds up.
        return xmlmap::read(QStringLiteral("<Cupom><infCFe><emit>%1</emit><dest>%2</dest>%3"
                                           "<total><vProd>10.0</vProd><vDesc>0.0</vDesc><vNF>10.0</vNF></total>%4"
                                           "</infCFe></Cupom>")
                                .arg(emitter, dest, dets.join(QString()), pgto));
    }

    QStringList lines() const { return testing::printedLines(receiptDocument(map(), printedAt)); }
};

QString payment(const char *name, const char *amount)
{
    return QStringLiteral("<MP><cMP>%1</cMP><vMP>%2</vMP></MP>").arg(QLatin1String(name), QLatin1String(amount));
}

// The separator as printed: 48 dashes across the line. Tests compare whole lines with it, so a
// change of paper width in the layout shows up here first.
const QString rule(48, u'-');

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name, which then runs once per row and reads its columns with QFETCH; column
// names and types must agree between the two.
class TestLayouts : public QObject
{
    Q_OBJECT
private slots:
    // Guards the exact control bytes, which the line-based tests below cannot see because they
    // work on text already taken out of the print.
    void receiptMatchesGoldenBytes()
    {
        const QVariantMap receipt = xmlmap::read(fixture(QStringLiteral("printing/receipt.xml")));
        QString why;
        const QByteArray first = receiptDocument(receipt, printedAt);
        QVERIFY2(sameAsGolden(first, QStringLiteral("printing/receipt.golden"), &why), qPrintable(why));
        // A second print starts again from the printer's defaults: the same bytes.
        QCOMPARE(receiptDocument(receipt, printedAt), first);
    }

    void cfeExtractMatchesGoldenBytes()
    {
        // The result is optional, so the QVERIFY must come before the view is dereferenced.
        const auto view = readFiscalDocument(fixture(QStringLiteral("printing/cfe-extract.xml")));
        QVERIFY(view);
        QString why;
        QVERIFY2(sameAsGolden(fiscalDocument(*view, printedAt), QStringLiteral("printing/cfe-extract.golden"), &why),
                 qPrintable(why));
    }

    // rows lists the payment names in print order, and an empty list selects the branch without a
    // payment block. Amounts vary between rows but are not compared.
    void receiptPaymentBlock_data()
    {
        QTest::addColumn<QString>("pgto");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("none") << QStringLiteral("<pgto></pgto>") << QStringList();
        QTest::newRow("one") << QStringLiteral("<pgto>%1</pgto>").arg(payment("Dinheiro", "10.00"))
                             << QStringList{QStringLiteral("Dinheiro")};
        QTest::newRow("two") << QStringLiteral("<pgto>%1%2</pgto>").arg(payment("Dinheiro", "4.00"), payment("PIX", "6.00"))
                             << QStringList{QStringLiteral("Dinheiro"), QStringLiteral("PIX")};
        QTest::newRow("three") << QStringLiteral("<pgto>%1%2%3</pgto>")
                                      .arg(payment("Dinheiro", "4.00"), payment("PIX", "5.00"), payment("Outros", "1.00"))
                               << QStringList{QStringLiteral("Dinheiro"), QStringLiteral("PIX"), QStringLiteral("Outros")};
    }
    // Positions are counted from the TOTAL line. With two payments the rule is at total + 1, the
    // heading at + 2, Dinheiro at + 3, PIX at + 4, the second rule at + 5 and the closing text at
    // + 6.
    void receiptPaymentBlock()
    {
        QFETCH(QString, pgto);
        QFETCH(QStringList, rows);
        Receipt r;
        r.pgto = pgto;
        const QStringList lines = r.lines();
        // QStringList::indexOf with a regular expression wants the whole string to match, hence
        // the trailing .* in this and the similar patterns. It gives -1 when nothing matches,
        // which the check on the next line turns into a failure.
        const qsizetype total = lines.indexOf(QRegularExpression(QStringLiteral("^TOTAL .*")));
        QVERIFY(total > 0);
        QCOMPARE(lines.at(total + 1), rule);
        if (rows.isEmpty()) {
            // No header, no rows and no second rule: the closing lines follow the totals.
            QVERIFY(lines.at(total + 2).contains(QStringLiteral("SIMPLES CONFERENCIA")));
            return;
        }
        QVERIFY(lines.at(total + 2).startsWith(QStringLiteral("FORMAS DE PAGAMENTO")));
        QVERIFY(lines.at(total + 2).endsWith(QStringLiteral("VALOR PAGO")));
        // The space after the name makes sure that the printed cell ends there, so a longer name
        // beginning with the same letters would not pass.
        for (qsizetype i = 0; i < rows.size(); ++i)
            QVERIFY2(lines.at(total + 3 + i).startsWith(rows.at(i) + u' '), qPrintable(lines.at(total + 3 + i)));
        QCOMPARE(lines.at(total + 3 + rows.size()), rule);
        QVERIFY(lines.at(total + 4 + rows.size()).contains(QStringLiteral("SIMPLES CONFERENCIA")));
    }

    // The company and its CNPJ are common to the rows; address, phone and customer vary. Eleven
    // phone digits are regrouped as (11) 98765-4321 whether they arrive bare or punctuated, while
    // a ten-digit phone prints exactly as it was written.
    void receiptHeaderLines_data()
    {
        QTest::addColumn<QString>("emitter");
        QTest::addColumn<QString>("dest");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("customer");
        const QString cnpj = QStringLiteral("<CNPJ>08723218000186</CNPJ><company>Salao</company>");
        const QString address = QStringLiteral("<full_address>Rua A, 1</full_address>");
        QTest::newRow("CPF, 11-digit phone")
            << cnpj + address + QStringLiteral("<phone>11987654321</phone>") << QStringLiteral("<CPF>12345678909</CPF>")
            << "Rua A, 1" << "(11) 98765-4321" << "CPF do consumidor: 12345678909";
        QTest::newRow("CNPJ, punctuated 11-digit phone")
            << cnpj + address + QStringLiteral("<phone>(11) 9 8765-4321</phone>")
            << QStringLiteral("<CNPJ>12345678000195</CNPJ>") << "Rua A, 1" << "(11) 98765-4321"
            << "CNPJ do consumidor: 12345678000195";
        QTest::newRow("no customer, 10-digit phone unchanged")
            << cnpj + address + QStringLiteral("<phone>(11) 3456-7890</phone>") << QStringLiteral("<CPF></CPF>")
            << "Rua A, 1" << "(11) 3456-7890" << "Nenhum CPF/CNPJ informado.";
        // A company without phone or address still gets its receipt, with those lines empty.
        QTest::newRow("no phone element") << cnpj + address << QStringLiteral("<CPF/>") << "Rua A, 1" << ""
                                          << "Nenhum CPF/CNPJ informado.";
        QTest::newRow("empty phone and address") << cnpj + QStringLiteral("<full_address/><phone></phone>")
                                                 << QStringLiteral("<CPF/>") << "" << "" << "Nenhum CPF/CNPJ informado.";
    }
    void receiptHeaderLines()
    {
        QFETCH(QString, emitter);
        QFETCH(QString, dest);
        QFETCH(QString, address);
        QFETCH(QString, phone);
        QFETCH(QString, customer);
        Receipt r;
        r.emitter = emitter;
        r.dest = dest;
        const QStringList lines = r.lines();
        // The first five lines are compared as a block, so an empty address or phone must still
        // take up its line. If the layout dropped it, the rule and the lines checked below would
        // move up.
        QCOMPARE(lines.mid(0, 5), (QStringList{QStringLiteral("Salao"), QStringLiteral("08.723.218/0001-86"), address,
                                               phone, rule}));
        QCOMPARE(lines.at(5), QStringLiteral("RECIBO SEM VALOR FISCAL"));
        QCOMPARE(lines.at(6), customer);
        // This is the printedAt argument as the layout formats it, not a value from the receipt
        // XML.
        QCOMPARE(lines.at(7), QStringLiteral("Data: 05/03/2026 14:07:09"));
    }

    void receiptItemRows()
    {
        Receipt r;
        // The description column holds 11 characters and breaks inside words. These 24 characters
        // therefore take three lines of 11, 11 and 2: "ESCOVA PROG", "RESSIVA LON" and "GA".
        r.dets = {Receipt::item(QStringLiteral("ESCOVA PROGRESSIVA LONGA"), QStringLiteral("2.0000"))};
        const QStringList lines = r.lines();
        const qsizetype first = lines.indexOf(QRegularExpression(QStringLiteral("^ESCOVA PROG .*")));
        QVERIFY(first > 0);
        QCOMPARE(lines.at(first + 1), QStringLiteral("RESSIVA LON"));
        QCOMPARE(lines.at(first + 2), QStringLiteral("GA"));
        // Two units of one product are one item line.
        QVERIFY(lines.contains(QStringLiteral("QTD DE ITENS") + QString(46 - 12, u' ') + u'1'));

        // r still holds the first item, so the two appended ones bring the count to 3 and the long
        // description stays above them.
        r.dets.append(Receipt::item(QStringLiteral("Shampoo"), QStringLiteral("0.5000")));
        r.dets.append(Receipt::item(QStringLiteral("Condicionador"), QStringLiteral("2.3456")));
        const QStringList three = r.lines();
        QVERIFY(three.contains(QStringLiteral("QTD DE ITENS") + QString(46 - 12, u' ') + u'3'));
        // Quantities print with at most two decimals and no trailing zeros; the quantity column
        // holds 3 characters, so "2.35" goes on below like a long description.
        const qsizetype shampoo = three.indexOf(QRegularExpression(QStringLiteral("^Shampoo +0\\.5 .*")));
        // Checks the order of the items and also that Shampoo was found: first is above 0, so an
        // index of -1 fails here before it is used.
        QVERIFY(shampoo > first);
        QVERIFY(three.at(shampoo + 1).startsWith(QStringLiteral("Condicionad 2.3 ")));
        QCOMPARE(three.at(shampoo + 2), QStringLiteral("or           5"));
    }

    // Inputs that receiptDocument must refuse by throwing, instead of printing a receipt with a
    // gap or a wrong character in it.
    void receiptFailures_data()
    {
        QTest::addColumn<QStringList>("dets");
        QTest::addColumn<QString>("company");
        QTest::newRow("no item") << QStringList() << "Salao";
        QTest::newRow("money not a number") << QStringList{Receipt::item(QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("dez"))}
                                            << "Salao";
        QTest::newRow("empty quantity") << QStringList{Receipt::item(QStringLiteral("A"), QString())} << "Salao";
        // The ã exists in ISO-8859-1 but the scissors sign does not, so a character the print
        // cannot encode is an error and is not replaced silently.
        QTest::newRow("text beyond ISO-8859-1") << QStringList{Receipt::item(QStringLiteral("A"), QStringLiteral("1"))}
                                                << QString::fromUtf8("Salão ✂");
    }
    void receiptFailures()
    {
        QFETCH(QStringList, dets);
        QFETCH(QString, company);
        Receipt r;
        r.dets = dets;
        r.emitter = QStringLiteral("<company>%1</company><phone>1</phone><full_address>x</full_address>").arg(company);
        // The map is built inside the checked expression, so the XML itself has to be readable: an
        // exception of another type from xmlmap::read would fail the test.
        QVERIFY_THROWS_EXCEPTION(PrintError, receiptDocument(r.map(), printedAt));
    }

    // An empty kind means that readFiscalDocument must refuse the file, and the other columns are
    // then unused. The number keeps its zeros for a CF-e, where 000021 is digits 32 to 37 of the
    // key, but loses them for an NFC-e, where 000001305 in the key becomes 1305.
    void samples_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("items");
        QTest::addColumn<QString>("firstPayment");
        // Issued documents: CF-e extracts and NFC-e DANFEs.
        QTest::newRow("cfe-autorizado") << "cfe-autorizado.xml" << "CFe" << "35150708723218000186599000040190000215133408"
                                        << "000021" << 1 << "Dinheiro";
        QTest::newRow("cfe-sat-0.08") << "cfe-sat-0.08.xml" << "CFe" << "35210814200166000166599000238700000482452078"
                                      << "000048" << 1 << "Dinheiro";
        QTest::newRow("cfe-sat-pagamentos") << "cfe-sat-pagamentos.xml" << "CFe"
                                            << "35210914200166000166599000238290001042097142" << "000104" << 1
                                            << "Cartao de Credito";
        QTest::newRow("nfce112_2 (nfeProc)") << "nfce112_2.xml" << "NFe" << "41200323285089000185650010000013051817822496"
                                             << "1305" << 4 << "Cashback, Cartão Fidelidade";
        QTest::newRow("nfce_com_qrcode (NFe)") << "nfce_com_qrcode.xml" << "NFe"
                                               << "29181033657677000156650010001654399001654399" << "165439" << 2
                                               << "Cartao de Debito";
        // Sale data not yet issued (no Id) and cancellations (root CFeCanc) are not printable.
        QTest::newRow("cfe (sale data)") << "cfe.xml" << "" << "" << "" << 0 << "";
        QTest::newRow("cfecanc") << "cfecanc.xml" << "" << "" << "" << 0 << "";
        QTest::newRow("cfecanc-autorizado") << "cfecanc-autorizado.xml" << "" << "" << "" << 0 << "";
        QTest::newRow("cfe-sat-cancelado") << "cfe-sat-cancelado.xml" << "" << "" << "" << 0 << "";
    }
    void samples()
    {
        QFETCH(QString, file);
        QFETCH(QString, kind);
        QFETCH(QString, key);
        QFETCH(QString, number);
        QFETCH(int, items);
        QFETCH(QString, firstPayment);
        const auto view = readFiscalDocument(fixture(QStringLiteral("fiscal/") + file));
        // Ties both outcomes to one column: a view must exist exactly when the row names a kind.
        // Refused files end at the return below, since they have nothing more to compare.
        QCOMPARE(view.has_value(), !kind.isEmpty());
        if (!view)
            return;
        QCOMPARE(view->kind, kind);
        QCOMPARE(view->accessKey, key);
        QCOMPARE(view->documentNumber, number);
        QCOMPARE(view->items.size(), items);
        // value(0) gives a default payment when the list is empty, so a document read without
        // payments fails the comparison instead of going out of range.
        QCOMPARE(view->payments.value(0).description, firstPayment);
        QVERIFY(!view->qrText.isEmpty());

        const QStringList lines = testing::printedLines(fiscalDocument(*view, printedAt));
        const qsizetype keyLine = lines.indexOf(QStringLiteral("CHAVE DE ACESSO DA NOTA FISCAL"));
        QVERIFY(keyLine > 0);
        // The key has 44 digits and is printed in groups. Ten separating spaces make 44 + 10 = 54
        // characters, and the next check removes the spaces to compare the digits.
        QCOMPARE(lines.at(keyLine + 1).size(), 54);
        QCOMPARE(QString(lines.at(keyLine + 1)).remove(u' '), key);
        // printedLines shows the QR symbol and the paper cut as bracketed marks in the sequence of
        // lines, so their place in the print can be tested like text.
        QCOMPARE(lines.at(keyLine + 2), QStringLiteral("[QR] ") + view->qrText);
        QCOMPARE(lines.last(), QStringLiteral("[CUT]"));
        // filter accepts a match anywhere in the string, unlike indexOf, so this pattern needs no
        // trailing .*. Two hits stand for one item heading and one payment heading.
        QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^(DESCRICAO|FORMAS DE PAGAMENTO) "))).size(), 2);
    }

    void nfceItemWithoutItemValueShowsItsUnitValue()
    {
        const auto view = readFiscalDocument(fixture(QStringLiteral("fiscal/nfce_com_qrcode.xml")));
        QVERIFY(view);
        const QStringList lines = testing::printedLines(fiscalDocument(*view, printedAt));
        // The description cell is cut to its 11 characters, "(153 - C207". With a quantity of 1
        // the last column repeats the unit value, R$ 96,22.
        QCOMPARE(lines.at(lines.indexOf(QRegularExpression(QStringLiteral("^\\(153 - C207 .*")))),
                 QStringLiteral("(153 - C207  1     R$ 96,22 R$ 00,0    R$ 96,22"));
        QVERIFY(lines.contains(QStringLiteral("Nota Fiscal Eletronica - NFC-E")));
    }

    void unreadableDocuments_data()
    {
        // Replacements applied to the printable extract; every result but the first two is
        // still well-formed, so it is the rule named that refuses it.
        QTest::addColumn<QStringList>("replace");
        // replace is a flat list of pairs, the text to find followed by its substitute. A name
        // without its opening bracket, as in ICMSTot>, matches the start and the end tag alike, so
        // one pair renames both; det needs three pairs because its start tags carry different
        // attributes.
        QTest::addColumn<bool>("wellFormed");
        QTest::newRow("empty text") << QStringList{QStringLiteral("\n"), QString()} << false;
        QTest::newRow("not well-formed") << QStringList{QStringLiteral("</CFe>"), QString()} << false;
        QTest::newRow("other root") << QStringList{QStringLiteral("<CFe>"), QStringLiteral("<CFeCanc>"),
                                                   QStringLiteral("</CFe>"), QStringLiteral("</CFeCanc>")} << true;
        QTest::newRow("no Id") << QStringList{QStringLiteral("Id="), QStringLiteral("chCanc=")} << true;
        QTest::newRow("no det") << QStringList{QStringLiteral("<det nItem=\"1\">"), QStringLiteral("<item>"),
                                               QStringLiteral("<det nItem=\"2\">"), QStringLiteral("<item>"),
                                               QStringLiteral("</det>"), QStringLiteral("</item>")} << true;
        QTest::newRow("no ICMSTot") << QStringList{QStringLiteral("ICMSTot>"), QStringLiteral("Tot>")} << true;
        QTest::newRow("no signature") << QStringList{QStringLiteral("assinaturaQRCODE>"), QStringLiteral("assinatura>")} << true;
        // Leaves the signature one character shorter than in signatureOfFiftyGivesAnEmptyQrText,
        // which ends it in bNm2 and is accepted. Together the two tests pin the minimum length
        // from both sides.
        QTest::newRow("signature of 49") << QStringList{QStringLiteral("bNm2ZmlzY2FsLXFyLWRhdGE="), QStringLiteral("bNm")} << true;
    }
    void unreadableDocuments()
    {
        QFETCH(QStringList, replace);
        QFETCH(bool, wellFormed);
        QString xml = fixture(QStringLiteral("printing/cfe-extract.xml"));
        // The untouched extract must be readable first; otherwise the refusal at the end would
        // prove nothing about the edit.
        QVERIFY(readFiscalDocument(xml));
        // A lone line break as the first entry is the mark for the empty text case. The loop below
        // then has nothing to replace.
        if (replace.first() == QStringLiteral("\n"))
            xml.clear();
        for (qsizetype i = 0; i + 1 < replace.size(); i += 2)
            xml.replace(replace.at(i), replace.at(i + 1));
        if (wellFormed)
            xmlmap::read(xml); // throws, failing the test, if the edit broke the document
        QVERIFY(!readFiscalDocument(xml));
    }

    // The shortest accepted signature still gives a view, but no QR text, so callers must be ready
    // for an empty qrText in a valid document.
    void signatureOfFiftyGivesAnEmptyQrText()
    {
        QString xml = fixture(QStringLiteral("printing/cfe-extract.xml"));
        xml.replace(QStringLiteral("bNm2ZmlzY2FsLXFyLWRhdGE="), QStringLiteral("bNm2"));
        const auto view = readFiscalDocument(xml);
        QVERIFY(view);
        QCOMPARE(view->qrText, QString());
    }

    // from and to are one textual edit of the extract; present and absent are fragments of the
    // print. The long fragments include their padding, so they check the column of the amount as
    // well as its value.
    void fiscalTotalsAndPayments_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        const QString pix = QStringLiteral("<cMP>17</cMP>");
        QTest::newRow("as issued") << "" << "" << QStringList{"TROCO", "PIX", "DESCONTO                                R$ 5,00"}
                                   << QStringList{"ACRESCIMO"};
        QTest::newRow("no change") << "<vTroco>2.50</vTroco>" << "<vTroco>0.00</vTroco>" << QStringList{"TOTAL"}
                                   << QStringList{"TROCO"};
        // The surcharge line depends on how the amount is written: 0.00 hides it, as the first row
        // shows, whereas 0 prints it as R$ 0,00. Normalising the amount before that decision would
        // break this row.
        QTest::newRow("surcharge written 0") << "<vOutro>0.00</vOutro>" << "<vOutro>0</vOutro>"
                                             << QStringList{"ACRESCIMO                               R$ 0,00"} << QStringList();
        QTest::newRow("unknown payment code") << pix << "<cMP>20</cMP>" << QStringList{"Dinheiro"} << QStringList{"PIX"};
        // With DescAcrEntr present the discount is R$ 5,00; once that element is renamed, the one
        // in ICMSTot, R$ 2,00, takes its place.
        QTest::newRow("discount from ICMSTot without DescAcrEntr")
            << "<DescAcrEntr>" << "<Other>" << QStringList{"DESCONTO                                R$ 2,00"}
            << QStringList();
    }
    void fiscalTotalsAndPayments()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        QString xml = fixture(QStringLiteral("printing/cfe-extract.xml"));
        if (!from.isEmpty()) {
            xml.replace(from, to);
            // The table has room for one replacement only, so the matching end tag is renamed here
            // to keep the document well-formed.
            if (from == QStringLiteral("<DescAcrEntr>"))
                xml.replace(QStringLiteral("</DescAcrEntr>"), QStringLiteral("</Other>"));
        }
        const auto view = readFiscalDocument(xml);
        QVERIFY(view);
        const QString printed = testing::printedLines(fiscalDocument(*view, printedAt)).join(u'\n');
        for (const QString &p : present)
            QVERIFY2(printed.contains(p), qPrintable(p));
        for (const QString &a : absent)
            QVERIFY2(!printed.contains(a), qPrintable(a));
    }

    // Reading and printing have separate rules. Both edited documents give a view, and the missing
    // value is noticed only when fiscalDocument composes the print, so a caller must handle
    // PrintError even after a successful read.
    void fiscalPrintFailures()
    {
        const QString xml = fixture(QStringLiteral("printing/cfe-extract.xml"));
        // A payment block without any payment, and an item without its unit value.
        QString noPayments = xml;
        // The lazy .*? ends at the nearest end tag, so the payments are removed one by one
        // together with their line breaks, and whatever stands between them stays. The surrounding
        // payment block is kept.
        noPayments.replace(QRegularExpression(QStringLiteral("<MP>.*?</MP>"), QRegularExpression::DotMatchesEverythingOption),
                           QString());
        QString noUnitValue = xml;
        noUnitValue.replace(QStringLiteral("<vUnCom>89.90</vUnCom>"), QString());
        for (const QString &text : {noPayments, noUnitValue}) {
            const auto view = readFiscalDocument(text);
            QVERIFY(view);
            QVERIFY_THROWS_EXCEPTION(PrintError, fiscalDocument(*view, printedAt));
        }
    }
};

// Runs without a GUI application. The moc output is included below because the class with Q_OBJECT
// is declared in this source file.
QTEST_GUILESS_MAIN(TestLayouts)
#include "test_layouts.moc"
