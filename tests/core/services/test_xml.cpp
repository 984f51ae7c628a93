/*
 * Checks both directions of the XML code: XmlParserService turns XmlNode trees into text, and
 * xmlmap turns text into nested QVariantMaps. The writer tests compare complete strings, so order,
 * escaping and the form of empty elements are all fixed. The reader tests walk the map with at(),
 * take text with text() and use many() where an element may repeat. One test joins the two by
 * reading back what was written, another reads a sample from disk, and the last expects ParseError
 * for malformed input.
 */
#include "services/service_error.h"
#include "services/xml_map_reader.h"
#include "services/xml_parser_service.h"
#include "test_paths.h"

#include <QFile>
#include <QTest>

using namespace brisqa;

class TestXml : public QObject
{
    Q_OBJECT
private slots:
    void writesNodesAttributesAndEmptyElements()
    {
        // Covers both escaping rules: text escapes the ampersand and angle brackets, and attribute
        // values escape double quotes as well. Children and attributes come out in the order
        // given, and a parent without children is written as an open and close pair, not in the
        // short form.
        const XmlNode node = XmlNode::parent(
            QStringLiteral("infCFe"),
            {XmlNode::leaf(QStringLiteral("xProd"), QStringLiteral("A & B <c>")),
             XmlNode::parent(QStringLiteral("dest")),
             XmlNode::leaf(QStringLiteral("qCom"), QStringLiteral("1.0000"))},
            {{QStringLiteral("versaoDadosEnt"), QStringLiteral("0.07")},
             {QStringLiteral("b"), QStringLiteral("say \"x\" & <y>")}});
        QCOMPARE(XmlParserService::hashToXmlString(node),
                 QStringLiteral("<infCFe versaoDadosEnt=\"0.07\" b=\"say &quot;x&quot; &amp; &lt;y&gt;\">"
                                "<xProd>A &amp; B &lt;c&gt;</xProd><dest></dest><qCom>1.0000</qCom></infCFe>"));
    }

    void textWinsOverChildrenAndListsConcatenate()
    {
        // A leaf with a null string still counts as having text, so the child added below is
        // ignored and the element comes out empty.
        XmlNode both = XmlNode::leaf(QStringLiteral("a"), QString());
        both.children = {XmlNode::leaf(QStringLiteral("b"), QStringLiteral("x"))};
        QCOMPARE(XmlParserService::hashToXmlString(both), QStringLiteral("<a></a>"));
        // A list has no wrapper element; its nodes are simply written one after another.
        QCOMPARE(XmlParserService::hashToXmlString(QList<XmlNode>{XmlNode::leaf(QStringLiteral("a"), QStringLiteral("1")),
                                                                  XmlNode::leaf(QStringLiteral("b"), QStringLiteral("2"))}),
                 QStringLiteral("<a>1</a><b>2</b>"));
        // No value gives an empty string, while a bare string is escaped like element text.
        QCOMPARE(XmlParserService::hashToXmlString(std::optional<QString>()), QString());
        QCOMPARE(XmlParserService::hashToXmlString(std::optional<QString>(QStringLiteral("1<2"))), QStringLiteral("1&lt;2"));
        QCOMPARE(XmlParserService::parseAttrs({}), QString());
    }

    void readsNestedMaps()
    {
        // The blanks before the XML declaration are deliberate: strict XML wants it at the very
        // start, and the reader has to accept this anyway. The character reference 227 is "ã", so
        // the company name also checks the decoding of references.
        const QVariantMap map = xmlmap::read(QStringLiteral(
            "  <?xml version=\"1.0\"?>\n<Cupom>\n  <infCFe versaoDadosEnt=\"0.07\">\n"
            "    <emit><company>Sal&#227;o &amp; Cia</company><phone></phone><IE/></emit>\n"
            "    <det nItem=\"1\"><prod><xProd>A</xProd></prod></det>\n"
            "    <det nItem=\"2\"><prod><xProd>B</xProd></prod></det>\n"
            "    <det nItem=\"3\"><prod><xProd>C</xProd></prod></det>\n"
            "    <pgto><MP><cMP>Dinheiro</cMP><vMP> 10.00 </vMP></MP></pgto>\n"
            "    <obs>linha 1\nlinha 2</obs>\n"
            "  </infCFe>\n</Cupom>\n"));
        QCOMPARE(map.keys(), QStringList{QStringLiteral("Cupom")});
        const QVariant inf = xmlmap::at(map, {QStringLiteral("Cupom"), QStringLiteral("infCFe")});
        QCOMPARE(xmlmap::text(xmlmap::at(inf, {QStringLiteral("emit"), QStringLiteral("company")})),
                 QString::fromUtf8("Salão & Cia"));
        // Empty elements, in both written forms, are null; attributes are dropped.
        QVERIFY(xmlmap::at(inf, {QStringLiteral("emit")}).toMap().contains(QStringLiteral("phone")));
        // A null alone would not prove that the element was read, because a missing path gives
        // null too; the contains() check above tells the two apart.
        QVERIFY(xmlmap::at(inf, {QStringLiteral("emit"), QStringLiteral("phone")}).isNull());
        QVERIFY(xmlmap::at(inf, {QStringLiteral("emit"), QStringLiteral("IE")}).isNull());
        QVERIFY(!inf.toMap().contains(QStringLiteral("versaoDadosEnt")));
        // Repeated names become a list in document order; a single one stays a map.
        const QVariantList dets = xmlmap::at(inf, {QStringLiteral("det")}).toList();
        QCOMPARE(dets.size(), 3);
        // The third entry holds "C", which shows that the list follows the document.
        QCOMPARE(xmlmap::text(xmlmap::at(dets[2], {QStringLiteral("prod"), QStringLiteral("xProd")})), QStringLiteral("C"));
        const QVariant mp = xmlmap::at(inf, {QStringLiteral("pgto"), QStringLiteral("MP")});
        QCOMPARE(mp.metaType(), QMetaType::fromType<QVariantMap>());
        // many() evens out the two shapes: a single map becomes a list of one and a null an empty
        // list, so callers can loop without checking which they got.
        QCOMPARE(xmlmap::many(mp).size(), 1);
        QCOMPARE(xmlmap::many(QVariant()).size(), 0);
        // Text keeps its own blanks; only blanks between tags go.
        QCOMPARE(xmlmap::text(xmlmap::at(mp, {QStringLiteral("vMP")})), QStringLiteral(" 10.00 "));
        QCOMPARE(xmlmap::text(xmlmap::at(inf, {QStringLiteral("obs")})), QStringLiteral("linha 1\nlinha 2"));
        // The first step is already missing, and at() still gives null for the longer path.
        QVERIFY(xmlmap::at(inf, {QStringLiteral("nothing"), QStringLiteral("here")}).isNull());
    }

    void readsWhatTheWriterWrites()
    {
        // Only text can make the round trip, since the reader drops attributes.
        const XmlNode node = XmlNode::parent(QStringLiteral("r"), {XmlNode::leaf(QStringLiteral("x"), QStringLiteral("a&b<\"c\">"))});
        const QVariantMap map = xmlmap::read(XmlParserService::hashToXmlString(node));
        QCOMPARE(xmlmap::text(xmlmap::at(map, {QStringLiteral("r"), QStringLiteral("x")})), QStringLiteral("a&b<\"c\">"));
    }

    void readsPublicSamples()
    {
        QFile f(QString::fromUtf8(testpaths::fiscalFixturesDir) + QStringLiteral("/cfe-sat-pagamentos.xml"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QVariantMap map = xmlmap::read(f.readAll());
        const QVariant inf = xmlmap::at(map, {QStringLiteral("CFe"), QStringLiteral("infCFe")});
        // The sample has four payment entries, so this takes the repeated-element path on a full
        // document.
        QCOMPARE(xmlmap::many(xmlmap::at(inf, {QStringLiteral("pgto"), QStringLiteral("MP")})).size(), 4);
        QVERIFY(!xmlmap::text(xmlmap::at(inf, {QStringLiteral("ide"), QStringLiteral("nCFe")})).isEmpty());
    }

    void malformedTextFails_data()
    {
        // Each row breaks a different rule: no root element at all, a tag closed out of order,
        // plain text without markup, and a second root after the first has closed.
        QTest::addColumn<QString>("xml");
        QTest::newRow("empty") << QString();
        QTest::newRow("unclosed") << QStringLiteral("<a><b></a>");
        QTest::newRow("not xml") << QStringLiteral("SAT não está conectado");
        QTest::newRow("two roots") << QStringLiteral("<a></a><b></b>");
    }
    void malformedTextFails()
    {
        QFETCH(QString, xml);
        // Passes only if a ParseError, or a type derived from it, is thrown; an empty map returned
        // for bad input would fail the test.
        QVERIFY_THROWS_EXCEPTION(ParseError, xmlmap::read(xml));
    }
};

QTEST_GUILESS_MAIN(TestXml)
#include "test_xml.moc"
