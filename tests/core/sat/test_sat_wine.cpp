// SAT_EMULADOR.dll loaded by the Windows SAT loader and called through its C interface under
// Wine (sat_call.exe of the Windows build), answers read as the client reads them.
#include "sat_fixtures.h"
#include "services/nfc_service.h"
#include "services/sat_service.h"
#include "services/xml_map_reader.h"
#include "support/wine_process.h"

#include <QRegularExpression>
#include <QTest>

using namespace brisqa;

// Runs the emulator library in separate Windows processes and checks the answers that come back on
// standard output. The helpers write the request data to a numbered file, start sat_call.exe with
// it and parse the printed text into a SatAnswer when the exit code is 0. The tests share one
// temporary folder holding a copy of the library, so initTestCase must have filled it before a
// call can succeed. One test issues a coupon and cancels it twice, another sends malformed sales,
// and the last asks for a model that has no library there.
class TestSatWine : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Raised before use, so the data files are data-1.xml, data-2.xml and so on, and no call
    // overwrites the data of an earlier one.
    int m_files = 0;

    QString dlls() const { return m_dir.filePath(QStringLiteral("dlls")); }

    // Calls the library of the model in the private "dlls" folder; the data goes in a file.
    testing::WineRun call(const QString &model, const QStringList &arguments, const QString &data)
    {
        const QString file = m_dir.filePath(QStringLiteral("data-%1.xml").arg(++m_files));
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(data.toUtf8()) < 0)
            return {};
        // Closing flushes the buffered bytes; the other process opens the file by name and would
        // otherwise read it short.
        f.close();
        // The order is fixed by sat_call: folder and model first, data file last. With the program
        // name, "send" makes 7 arguments and "cancel", which adds the key, makes 8; other counts
        // end in exit 4.
        return testing::runUnderWine(QStringLiteral("sat_call.exe"),
                                     QStringList{testing::windowsPath(dlls()), model} + arguments
                                         + QStringList{testing::windowsPath(file)});
    }
    SatAnswer send(const QString &xml)
    {
        const testing::WineRun run = call(QStringLiteral("EMULADOR"), {QStringLiteral("send"), QStringLiteral("54321"), QStringLiteral("12345678")}, xml);
        // Exits 2 and 3 also print text, an error rather than an answer, so nothing but exit 0 is
        // parsed.
        return run.exitCode == 0 ? SatAnswer::parse(QString::fromUtf8(run.output)) : SatAnswer();
    }
    // Takes the key without its "CFe" prefix: cancelXml gets it bare, while the command line gets
    // the prefix put back.
    SatAnswer cancel(const QString &accessKey)
    {
        Company company;
        company.envId = 2;
        company.satActivationCode = QStringLiteral("12345678");
        const QString xml = NfcService(company, Settings::defaults()).cancelXml(accessKey);
        const testing::WineRun run = call(QStringLiteral("EMULADOR"),
                                          {QStringLiteral("cancel"), QStringLiteral("44444"), QStringLiteral("12345678"),
                                           QStringLiteral("CFe") + accessKey},
                                          xml);
        return run.exitCode == 0 ? SatAnswer::parse(QString::fromUtf8(run.output)) : SatAnswer();
    }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips the whole class, so a machine without Wine reports no
        // failures.
        if (const QString why = testing::wineUnavailable(); !why.isEmpty())
            QSKIP(qPrintable(why));
        QVERIFY(m_dir.isValid());
        // QFile::copy does not create folders, so this one has to exist first.
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("dlls")));
        // A private copy: the emulator keeps its coupon counter beside the library.
        QVERIFY(QFile::copy(testing::windowsBuildFile(QStringLiteral("SAT_EMULADOR.dll")), dlls() + QStringLiteral("/SAT_EMULADOR.dll")));
    }

    void issuesAndCancelsThroughTheDll()
    {
        const QString sale = satfixture::saleXml(satfixture::item(1, QStringLiteral("1.0000"), QStringLiteral("15.50")),
                                                 satfixture::payment(QStringLiteral("01"), QStringLiteral("20.00")))
                                 .replace(QStringLiteral("ITEM &amp; 1"), QString::fromUtf8("ESCOVAÇÃO &amp; HIDRATAÇÃO"));
        const SatAnswer issued = send(sale);
        // Checked before the fields are dereferenced: a failed comparison leaves the test, so a
        // short answer is reported here.
        QCOMPARE(issued.fields.size(), 12);
        QCOMPARE(*issued.value(u"numeroSessao"), QStringLiteral("54321"));
        QCOMPARE(*issued.value(u"EEEEE"), QStringLiteral("06000"));
        QCOMPARE(*issued.mensagem(), QString::fromUtf8("Emitido com sucesso + conteúdo notas."));
        // The total is the item's 15.50, not the 20.00 paid.
        QCOMPARE(*issued.value(u"valorTotalCFe"), QStringLiteral("15.50"));
        QCOMPARE(*issued.value(u"CPFCNPJValue"), QStringLiteral("12345678909"));
        QVERIFY(QRegularExpression(QStringLiteral("^CFe\\d{44}$")).match(*issued.chaveConsulta()).hasMatch());

        const CfeInfo info = NfcService::getInfo(*issued.arquivoCFeBase64());
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{6}$")).match(info.invoiceNumber).hasMatch());
        QCOMPARE(info.invoiceSerie, QStringLiteral("001"));
        QVERIFY(info.xml.startsWith(QStringLiteral("<CFe><infCFe Id=\"") + *issued.chaveConsulta()));
        // Read by XmlLite: UTF-8 text and the entity of the input come back as they went, the
        // item's value computed.
        QVERIFY(info.xml.contains(QString::fromUtf8("<xProd>ESCOVAÇÃO &amp; HIDRATAÇÃO</xProd>")));
        QVERIFY(info.xml.contains(QStringLiteral("<vItem>15.50</vItem>")));
        // An empty text means no schema errors; comparing texts prints the errors when there are
        // some.
        QCOMPARE(satfixture::schemaErrors(info.xml.toUtf8(), QStringLiteral("CfeDadosVendaSAT_0007.xsd")), QString());

        // Drops the three letters of "CFe" and leaves the 44 digits that cancel() expects.
        const SatAnswer cancelled = cancel(issued.chaveConsulta()->mid(3));
        QCOMPARE(cancelled.fields.size(), 12);
        QCOMPARE(*cancelled.value(u"numeroSessao"), QStringLiteral("44444"));
        QCOMPARE(*cancelled.value(u"EEEEE"), QStringLiteral("07000"));
        // Attributes are read too, because the cancelled key is found under "@chCanc".
        const QVariantMap canc = xmlmap::readWithAttributes(NfcService::decodeCfe(*cancelled.arquivoCFeBase64()));
        const QVariant inf = xmlmap::at(canc, {QStringLiteral("CFeCanc"), QStringLiteral("infCFe")});
        QCOMPARE(xmlmap::text(xmlmap::at(inf, {QStringLiteral("total"), QStringLiteral("vCFe")})), QStringLiteral("15.50"));
        QCOMPARE(xmlmap::text(xmlmap::at(inf, {QStringLiteral("@chCanc")})), *issued.chaveConsulta());

        // Cancelled once, the coupon is refused with a short answer.
        const SatAnswer again = cancel(issued.chaveConsulta()->mid(3));
        // Both cancellations ran in processes of their own, so the refusal shows that the first
        // one was remembered outside the process.
        QCOMPARE(*again.value(u"EEEEE"), QStringLiteral("07002"));
        QVERIFY(!again.arquivoCFeBase64().has_value());
    }

    // The Windows DLL has no schema processor: it checks the sale's structure itself.
    void refusesSalesOutsideTheStructure_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("why"); // the rejection names what is wrong
        const QString one = satfixture::item(1, QStringLiteral("1.0000"), QStringLiteral("10.00"));
        const QString cash = satfixture::payment(QStringLiteral("01"), QStringLiteral("10.00"));
        QTest::newRow("not xml") << "<CFe><infCFe>" << "bem formado";
        QTest::newRow("no item") << satfixture::saleXml(QString(), cash) << "elemento det ausente";
        QTest::newRow("no payment") << satfixture::saleXml(one, QString()) << "elemento MP ausente";
        // The same payment with "1" in place of "01"; the message has to quote the offending
        // value.
        QTest::newRow("one-digit payment code") << satfixture::saleXml(one, satfixture::payment(QStringLiteral("1"), QStringLiteral("10.00")))
                                                << "elemento cMP com valor '1'";
        // Puts a payment block ahead of the total. Both elements are present, but the total is
        // reported missing at the place where it is due, so order counts.
        QTest::newRow("payment before total")
            << satfixture::saleXml(one, cash).replace(QStringLiteral("<total>"), QStringLiteral("<pgto>") + cash + QStringLiteral("</pgto><total>"))
            << "elemento total ausente";
    }
    void refusesSalesOutsideTheStructure()
    {
        QFETCH(QString, xml);
        QFETCH(QString, why);
        const SatAnswer a = send(xml);
        // A rejection has 6 fields where an issued sale has 12.
        QCOMPARE(a.fields.size(), 6);
        QCOMPARE(*a.value(u"EEEEE"), QStringLiteral("06010"));
        QCOMPARE(*a.value(u"CCCC"), QStringLiteral("1999"));
        QVERIFY2(a.value(u"mensagemSEFAZ")->startsWith(QString::fromUtf8("Rejeição: ")), qPrintable(*a.value(u"mensagemSEFAZ")));
        QVERIFY2(a.value(u"mensagemSEFAZ")->contains(why), qPrintable(*a.value(u"mensagemSEFAZ")));
    }

    void missingLibrary()
    {
        // The data file is still needed: sat_call reads it before loading the library, and an
        // unreadable one would give exit 4 instead of 2.
        const testing::WineRun run = call(QStringLiteral("OUTRO"), {QStringLiteral("send"), QStringLiteral("1"), QStringLiteral("12345678")},
                                          QStringLiteral("<CFe/>"));
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(QString::fromUtf8(run.output),
                 QStringLiteral("O arquivo ") + testing::windowsPath(dlls()) + QString::fromUtf8("\\SAT_OUTRO.dll não foi encontrado"));
    }
};

QTEST_GUILESS_MAIN(TestSatWine)
#include "test_sat_wine.moc"
