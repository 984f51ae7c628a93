/*
 * Drives SatService from sale to cancellation against the emulator library, and checks how answers
 * are parsed, which model names can load a library and how IoService writes files. A sale's answer
 * is decoded by NfcService, its XML is saved through IoService, and its key is handed back to the
 * service to cancel it. The SatService tests use the dlls directory filled by initTestCase, so the
 * emulator must be installed there first. Failures of the SAT side arrive as SatError, while file
 * failures are a plain false.
 */
#include "sat_fixtures.h"
#include "services/io_service.h"
#include "services/nfc_service.h"
#include "services/sat_service.h"
#include "services/xml_map_reader.h"

#include <QCoroTask>
#include <QRegularExpression>
#include <QTest>

using namespace brisqa;

namespace {

Company testCompany()
{
    Company c;
    c.envId = 2;
    c.satModel = QStringLiteral("EMULADOR");
    // The same activation code that the emulator accepts. CancelarUltimaVenda is given only a key,
    // so the code cannot be supplied at the call as it is for enviarDados.
    c.satActivationCode = QStringLiteral("12345678");
    return c;
}

// QCoro::waitFor never returns when the task throws: catch inside and hand back the message.
template<typename T>
QCoro::Task<QString> failureOf(QCoro::Task<T> task)
{
    try {
        // The task is owned by this coroutine's frame, so it stays alive until it has finished.
        // Only SatError is turned into text; another exception type would leave this coroutine as
        // an exception.
        co_await std::move(task);
    } catch (const SatError &e) {
        co_return e.message();
    }
    // A task that succeeds gives an empty string, on which the callers' contains() checks fail as
    // they should.
    co_return QString();
}

// A file that cannot be opened reads as an empty string, so callers compare with the expected text
// rather than test for existence.
QString readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

// SatService and IoService against the emulated SAT library, loaded for real.
class TestSatService : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString dlls() const { return m_dir.filePath(QStringLiteral("dlls")); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        satfixture::installEmulator(m_dir);
    }

    void answerFieldsByPosition_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("mensagem");
        // Splitting an empty text still gives one empty field, hence a count of 1 and not 0.
        QTest::newRow("empty answer") << QString() << 1 << QString();
        QTest::newRow("three fields") << "1|2|3" << 3 << QString();
        QTest::newRow("four fields") << "12345|06001|0000|Código de ativação inválido." << 4 << QString::fromUtf8("Código de ativação inválido.");
        // Fields past the twelfth are dropped, not joined to it: the last one must read "12", not
        // "12|13|14".
        QTest::newRow("fourteen fields") << "1|2|3|4|5|6|7|8|9|10|11|12|13|14" << 12 << "4";
    }
    void answerFieldsByPosition()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(QString, mensagem);
        const SatAnswer a = SatAnswer::parse(text);
        QCOMPARE(a.fields.size(), count);
        // The message is the fourth field, so with three fields it is absent, which is not the
        // same as present and empty.
        QCOMPARE(a.mensagem().has_value(), count >= 4);
        QCOMPARE(a.mensagem().value_or(QString()), mensagem);
        QCOMPARE(a.value(u"assinaturaQRCODE").has_value(), count == 12);
        if (count == 12)
            QCOMPARE(*a.value(u"assinaturaQRCODE"), QStringLiteral("12"));
        // Works in one direction only: if "cod" has a value, there must be at least five fields. A
        // longer answer without it would also pass.
        QVERIFY(!a.value(u"cod").has_value() || count >= 5);
    }

    void issuesReadsAndCancelsThroughTheEmulator()
    {
        SatService sat(QStringLiteral("EMULADOR"), testCompany(), Settings::defaults(), dlls());
        const QString sale = satfixture::saleXml(satfixture::item(1, QStringLiteral("1.0000"), QString::fromUtf8("15.50")),
                                                 satfixture::payment(QStringLiteral("01"), QStringLiteral("20.00")));
        const SatAnswer issued = QCoro::waitFor(sat.enviarDados(QStringLiteral("12345678"), sale));
        QCOMPARE(issued.fields.size(), 12);
        // callNumber() is read after the call, so it must still hold the number that was sent and
        // echoed back in the first field.
        QCOMPARE(issued.value(u"numeroSessao"), std::optional<QString>(QString::number(sat.callNumber())));
        QVERIFY(sat.callNumber() >= 10000 && sat.callNumber() <= 99999);
        QCOMPARE(*issued.value(u"EEEEE"), QStringLiteral("06000"));
        QCOMPARE(*issued.value(u"valorTotalCFe"), QStringLiteral("15.50"));
        QVERIFY(QRegularExpression(QStringLiteral("^CFe\\d{44}$")).match(*issued.chaveConsulta()).hasMatch());

        const CfeInfo info = NfcService::getInfo(*issued.arquivoCFeBase64());
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{6}$")).match(info.invoiceNumber).hasMatch());
        QCOMPARE(info.invoiceSerie, QStringLiteral("001"));
        // Allows the clock to move up to a minute either way between issuing and checking.
        QVERIFY(qAbs(info.emissionAt.secsTo(QDateTime::currentDateTime())) < 60);
        // The text must begin directly with the root element, without an XML declaration, and the
        // Id must equal the key in the answer.
        QVERIFY(info.xml.startsWith(QStringLiteral("<CFe><infCFe Id=\"") + *issued.chaveConsulta()));
        QVERIFY(info.xml.contains(QStringLiteral("<xProd>ITEM &amp; 1</xProd>")));

        const IoService io(m_dir.filePath(QStringLiteral("appdata")));
        // Nothing in this test creates the appdata directory, so write() has to do so itself.
        QVERIFY(io.write(IoService::saleFileName(42), info.xml));
        QCOMPARE(readFile(m_dir.filePath(QStringLiteral("appdata/sale_42_cfe.xml"))), info.xml);

        // The service takes the bare 44 digits, so the "CFe" prefix is cut off here, unlike in
        // direct calls to the library, where the prefix stays.
        const SatAnswer cancelled = QCoro::waitFor(sat.CancelarUltimaVenda(issued.chaveConsulta()->mid(3)));
        QCOMPARE(*cancelled.value(u"EEEEE"), QStringLiteral("07000"));
        QCOMPARE(*cancelled.value(u"numeroSessao"), QString::number(sat.callNumber()));
        QVERIFY(sat.callNumber() >= 10000 && sat.callNumber() <= 99999);
        QVERIFY(cancelled.xml.has_value());
        const QVariantMap canc = xmlmap::read(*cancelled.xml);
        QCOMPARE(xmlmap::text(xmlmap::at(canc, {QStringLiteral("CFeCanc"), QStringLiteral("infCFe"), QStringLiteral("total"), QStringLiteral("vCFe")})),
                 QStringLiteral("15.50"));
        QVERIFY(io.write(IoService::cancelFileName(42), *cancelled.xml));
        QCOMPARE(readFile(m_dir.filePath(QStringLiteral("appdata/cancel_sale_42_cfe.xml"))), *cancelled.xml);

        // The SAT refuses a second cancellation with a short answer: no "xml".
        const SatAnswer again = QCoro::waitFor(sat.CancelarUltimaVenda(issued.chaveConsulta()->mid(3)));
        QCOMPARE(*again.value(u"EEEEE"), QStringLiteral("07002"));
        QVERIFY(!again.arquivoCFeBase64().has_value());
        QVERIFY(!again.xml.has_value());
    }

    // "<CFe/>" would not pass as a sale either, yet the answer is 06001, so the activation code is
    // judged before the content. With six fields the message at position 4 is present, while the
    // document and the key, which lie further on, are absent.
    void shortAnswerOfARefusal()
    {
        SatService sat(QStringLiteral("EMULADOR"), testCompany(), Settings::defaults(), dlls());
        const SatAnswer a = QCoro::waitFor(sat.enviarDados(QStringLiteral("00000000"), QStringLiteral("<CFe/>")));
        QCOMPARE(a.fields.size(), 6);
        QCOMPARE(*a.value(u"EEEEE"), QStringLiteral("06001"));
        QVERIFY(a.mensagem().has_value());
        QVERIFY(!a.arquivoCFeBase64().has_value());
        QVERIFY(!a.chaveConsulta().has_value());
    }

    void missingOrRefusedLibrary_data()
    {
        QTest::addColumn<QString>("model");
        QTest::newRow("no such model") << "OUTRO";
        // With SAT_X present as a directory, this leads from dlls/SAT_X up two levels to
        // PLANTED.so beside dlls, a real library that would load.
        QTest::newRow("path in the model") << "X/../../PLANTED";
        QTest::newRow("blank") << "EMU LADOR";
        QTest::newRow("empty") << "";
        QTest::newRow("dot") << "EMULADOR.so";
        QTest::newRow("trailing newline") << "EMULADOR\n";
    }
    void missingOrRefusedLibrary()
    {
        QFETCH(QString, model);
        // A library planted where the model's path would lead, were it used as given.
        QDir(dlls()).mkpath(QStringLiteral("SAT_X"));
        // These copies run again for each row. QFile::copy() refuses to overwrite, so from the
        // second row on the files of the first one simply stay in place, and the results need no
        // check.
        QFile::copy(QStringLiteral(BRISQA_SAT_EMULATOR_PATH), m_dir.filePath(QStringLiteral("PLANTED.so")));
        QFile::copy(QStringLiteral(BRISQA_SAT_EMULATOR_PATH), dlls() + QStringLiteral("/SAT_EMULADOR.so.so"));
        QFile::copy(QStringLiteral(BRISQA_SAT_EMULATOR_PATH), dlls() + QStringLiteral("/SAT_EMULADOR\n.so"));
        // The model appears in the message exactly as given, including slashes or a newline; only
        // the directory is made absolute.
        const QString expected = QStringLiteral("O arquivo ") + QFileInfo(dlls()).absoluteFilePath() + QStringLiteral("/SAT_")
            + model + QStringLiteral(".so não foi encontrado");
        try {
            // The error is expected from the constructor itself, before any call is made.
            SatService sat(model, testCompany(), Settings::defaults(), dlls());
            QFAIL("the library was loaded");
        } catch (const SatError &e) {
            QCOMPARE(e.message(), expected);
        }
    }

    void libraryWithoutTheFunctions()
    {
        // zlib is a genuine library that loads but exports neither SAT function. The constructor
        // therefore succeeds, and the failure appears only when a function is called, naming the
        // one that is missing. The test needs zlib at this exact path.
        QVERIFY(QFile::copy(QStringLiteral("/usr/lib/x86_64-linux-gnu/libz.so.1"), dlls() + QStringLiteral("/SAT_VAZIO.so")));
        SatService sat(QStringLiteral("VAZIO"), testCompany(), Settings::defaults(), dlls());
        QVERIFY(QCoro::waitFor(failureOf(sat.enviarDados(QStringLiteral("12345678"), QStringLiteral("<CFe/>")))).contains(QStringLiteral("EnviarDadosVenda")));
        QVERIFY(QCoro::waitFor(failureOf(sat.CancelarUltimaVenda(QString(44, QLatin1Char('1'))))).contains(QStringLiteral("CancelarUltimaVenda")));
    }

    void fileWrites()
    {
        const IoService io(m_dir.filePath(QStringLiteral("files")));
        QVERIFY(io.write(IoService::saleFileName(7), QString::fromUtf8("primeiro texto, mais longo: ção")));
        // The second text is shorter than the first, so any leftover tail of the old content would
        // show up in the comparison.
        QVERIFY(io.write(IoService::saleFileName(7), QStringLiteral("segundo")));
        QCOMPARE(readFile(m_dir.filePath(QStringLiteral("files/sale_7_cfe.xml"))), QStringLiteral("segundo"));
        // Exactly one file may remain, which also rules out a forgotten temporary file.
        QCOMPARE(QDir(m_dir.filePath(QStringLiteral("files"))).entryList(QDir::Files), QStringList{QStringLiteral("sale_7_cfe.xml")});

        // Failures are reported by the result only, never thrown.
        QVERIFY(!io.write(QStringLiteral("../escape.xml"), QStringLiteral("x")));
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("escape.xml"))));
        // An ordinary file stands where IoService expects its directory, so the directory can be
        // neither created nor entered, whatever rights the test runs with.
        QFile blocker(m_dir.filePath(QStringLiteral("blocked")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY(!IoService(blocker.fileName()).write(IoService::cancelFileName(7), QStringLiteral("x")));
    }
};

QTEST_GUILESS_MAIN(TestSatService)
#include "test_sat_service.moc"
