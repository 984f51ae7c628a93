/*
 * Loads the emulated SAT library into a temporary directory and calls its two C functions
 * directly, checking the pipe-separated answers field by field. Qt Test runs the slots in
 * declaration order, and they share one loaded library and one state file, so a sale made in one
 * test changes what the next one starts from. A sale's answer gives the access key that a
 * cancellation then needs, both as an argument and inside its XML. Two tests also work on the
 * state file itself, one to prove that nothing changed and the other to move a sale back in time.
 */
#include "sat_fixtures.h"
#include "services/xml_map_reader.h"

#include <QDateTime>
#include <QLibrary>
#include <QRegularExpression>
#include <QTest>

using namespace brisqa;

namespace {
using Send = const char *(*)(int, const char *, const char *);
using Cancel = const char *(*)(int, const char *, const char *, const char *);

// The key goes in with its "CFe" prefix, just as answer field 8 delivers it. The two-argument
// arg() fills both places in one pass, so a percent sign inside a value is not taken for a
// placeholder.
QString cancelXml(const QString &key, const QString &signAc = QStringLiteral("SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT"))
{
    // The dest and total elements are left empty on purpose of the test below: a buyer or an
    // amount found in the cancellation's answer cannot have come from this request.
    return QStringLiteral("<CFeCanc><infCFe chCanc=\"%1\"><ide><CNPJ>16716114000172</CNPJ><signAC>%2</signAC>"
                          "<numeroCaixa>001</numeroCaixa></ide><emit></emit><dest></dest><total></total></infCFe></CFeCanc>")
        .arg(key, signAc);
}
} // namespace

// The emulated SAT library called through its C interface, as the client calls it.
class TestSatEmulator : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QLibrary m_lib;
    // Both pointers hold only while m_lib stays loaded. After an unload and a new load they have
    // to be resolved again before send() or cancel() is used.
    Send m_send = nullptr;
    Cancel m_cancel = nullptr;

    // The UTF-8 temporaries live until the whole expression ends, so the raw pointers stay valid
    // during the call. The returned buffer is turned into a QString at once and is not freed here.
    // split() keeps empty parts, so "a||b" gives three fields and the positions stay fixed.
    QStringList send(int session, const QString &code, const QString &xml)
    {
        return QString::fromUtf8(m_send(session, code.toUtf8().constData(), xml.toUtf8().constData())).split(QLatin1Char('|'));
    }
    QStringList cancel(int session, const QString &code, const QString &key, const QString &xml)
    {
        return QString::fromUtf8(m_cancel(session, code.toUtf8().constData(), key.toUtf8().constData(), xml.toUtf8().constData()))
            .split(QLatin1Char('|'));
    }
    // Sells one item of 10.00 paid exactly in full. Besides returning the answer, it makes this
    // coupon the latest one, so any coupon issued before it stops being cancellable.
    QStringList issueOne()
    {
        return send(11111, QStringLiteral("12345678"),
                    satfixture::saleXml(satfixture::item(1, QStringLiteral("1.0000"), QStringLiteral("10.00")),
                                        satfixture::payment(QStringLiteral("01"), QStringLiteral("10.00"))));
    }
    // Has to match the place where the library keeps its state, since the tests compare and
    // rewrite this file behind the library's back.
    QString statePath() const { return m_dir.filePath(QStringLiteral("dlls/SAT_EMULADOR.estado")); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_lib.setFileName(satfixture::installEmulator(m_dir));
        QVERIFY2(m_lib.load(), qPrintable(m_lib.errorString()));
        m_send = reinterpret_cast<Send>(m_lib.resolve("EnviarDadosVenda"));
        m_cancel = reinterpret_cast<Cancel>(m_lib.resolve("CancelarUltimaVenda"));
        // A function that cannot be resolved gives a null pointer. Failing here makes Qt Test skip
        // the test functions, so none of them calls through null.
        QVERIFY(m_send && m_cancel);
    }

    // Checks the fixture's own calculation against known keys first, because later tests use it to
    // judge the keys the emulator produces. The whole 44-digit key is passed, its last digit
    // included.
    void checkDigitRuleMatchesPublicKeys()
    {
        // Keys of public authorised samples.
        for (const char *key : {"35150708723218000186599000040190000215133408", "35210914200166000166599000238290001042097142"})
            QCOMPARE(satfixture::accessKeyCheckDigit(QString::fromLatin1(key)), QString::fromLatin1(key).right(1).toInt());
    }

    void issuesAnAuthorisedCfe()
    {
        // The second line comes to 0.5 × 7.35 = 3.675, which tests the rounding to 3.68. The total
        // is then 19.00 + 3.68 = 22.68, and the two payments of 25.00 leave 2.32 in change.
        const QString sale = satfixture::saleXml(
            satfixture::item(1, QStringLiteral("2.0000"), QStringLiteral("10.00"), QStringLiteral("1.00"))
                + satfixture::item(2, QStringLiteral("0.5000"), QStringLiteral("7.35")),
            satfixture::payment(QStringLiteral("01"), QStringLiteral("20.00")) + satfixture::payment(QStringLiteral("03"), QStringLiteral("5.00")));
        const QStringList f = send(54321, QStringLiteral("12345678"), sale);
        QCOMPARE(f.size(), 12);
        QCOMPARE(f[0], QStringLiteral("54321"));
        QCOMPARE(f[1], QStringLiteral("06000"));
        QCOMPARE(f[3], QString::fromUtf8("Emitido com sucesso + conteúdo notas."));
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{14}$")).match(f[7]).hasMatch());
        QVERIFY(QRegularExpression(QStringLiteral("^CFe\\d{44}$")).match(f[8]).hasMatch());
        // Drops the "CFe" prefix, leaving 44 digits. The issuer's CNPJ then starts at index 6 and
        // takes 14 of them.
        const QString key = f[8].mid(3);
        QCOMPARE(key.right(1).toInt(), satfixture::accessKeyCheckDigit(key));
        QCOMPARE(key.mid(6, 14), QStringLiteral("08723218000186"));
        QCOMPARE(f[9], QStringLiteral("22.68")); // 20.00 - 1.00 + round(0.5 * 7.35)
        QCOMPARE(f[10], QStringLiteral("12345678909"));
        // 344 characters is the Base64 length of 256 bytes: 86 groups of four, padding included.
        QCOMPARE(f[11].size(), 344);

        const QByteArray cfe = QByteArray::fromBase64(f[6].toLatin1());
        QCOMPARE(satfixture::schemaErrors(cfe, QStringLiteral("CfeDadosVendaSAT_0007.xsd")), QString());
        const QVariantMap map = xmlmap::read(cfe);
        const QVariant inf = xmlmap::at(map, {QStringLiteral("CFe"), QStringLiteral("infCFe")});
        // From here on the decoded document is compared with the answer's own fields, so the two
        // cannot drift apart in total, signature or check digit.
        QCOMPARE(xmlmap::text(xmlmap::at(inf, {QStringLiteral("total"), QStringLiteral("vCFe")})), f[9]);
        QCOMPARE(xmlmap::text(xmlmap::at(inf, {QStringLiteral("pgto"), QStringLiteral("vTroco")})), QStringLiteral("2.32"));
        QCOMPARE(xmlmap::text(xmlmap::at(inf, {QStringLiteral("ide"), QStringLiteral("assinaturaQRCODE")})), f[11]);
        QCOMPARE(xmlmap::text(xmlmap::at(inf, {QStringLiteral("ide"), QStringLiteral("cDV")})), key.right(1));
        // The item name comes back with a bare ampersand, which shows that it was escaped once in
        // the document and not twice.
        QCOMPARE(xmlmap::text(xmlmap::at(xmlmap::many(xmlmap::at(inf, {QStringLiteral("det")})).at(0), {QStringLiteral("prod"), QStringLiteral("xProd")})),
                 QStringLiteral("ITEM & 1"));
        QCOMPARE(xmlmap::text(xmlmap::at(inf, {QStringLiteral("ide"), QStringLiteral("dEmi")})),
                 QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));

        // Coupons are numbered one after the other, and the number survives a reload of the library.
        const int number = xmlmap::text(xmlmap::at(inf, {QStringLiteral("ide"), QStringLiteral("nCFe")})).toInt();
        QVERIFY(m_lib.unload());
        QVERIFY(m_lib.load());
        // The old addresses belonged to the unloaded image, so both are resolved again before
        // issueOne() calls through them.
        m_send = reinterpret_cast<Send>(m_lib.resolve("EnviarDadosVenda"));
        m_cancel = reinterpret_cast<Cancel>(m_lib.resolve("CancelarUltimaVenda"));
        const QStringList next = issueOne();
        QCOMPARE(next[1], QStringLiteral("06000"));
        const QVariantMap nextMap = xmlmap::read(QByteArray::fromBase64(next[6].toLatin1()));
        // The number is compared as text with its zero padding to six places: after 000007 the
        // next coupon must read 000008.
        QCOMPARE(xmlmap::text(xmlmap::at(nextMap, {QStringLiteral("CFe"), QStringLiteral("infCFe"), QStringLiteral("ide"), QStringLiteral("nCFe")})),
                 QStringLiteral("%1").arg(number + 1, 6, 10, QLatin1Char('0')));
    }

    void refusesBadSales_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("message");
        // The basis of the rows is one item of 10.00 with a matching cash payment. Each row
        // departs from it in one respect, so the expected status can be traced to that single
        // change.
        const QString one = satfixture::item(1, QStringLiteral("1.0000"), QStringLiteral("10.00"));
        const QString cash = satfixture::payment(QStringLiteral("01"), QStringLiteral("10.00"));
        QTest::newRow("activation code") << "87654321" << satfixture::saleXml(one, cash) << "06001" << QString::fromUtf8("Código de ativação inválido.");
        QTest::newRow("not xml") << "12345678" << "<CFe><infCFe>" << "06010" << QString::fromUtf8("Erro de validação do conteúdo.");
        QTest::newRow("layout 0.08") << "12345678" << satfixture::saleXml(one, cash, QStringLiteral("0.08")) << "06010" << QString::fromUtf8("Erro de validação do conteúdo.");
        QTest::newRow("signAC") << "12345678" << satfixture::saleXml(one, cash, QStringLiteral("0.07"), QStringLiteral("OUTRA")) << "06004" << QString::fromUtf8("Vinculação do AC não confere.");
        QTest::newRow("no item") << "12345678" << satfixture::saleXml(QString(), cash) << "06010" << QString::fromUtf8("Erro de validação do conteúdo.");
        QTest::newRow("no payment") << "12345678" << satfixture::saleXml(one, QString()) << "06010" << QString::fromUtf8("Erro de validação do conteúdo.");
        QTest::newRow("one-digit payment code") << "12345678" << satfixture::saleXml(one, satfixture::payment(QStringLiteral("1"), QStringLiteral("10.00"))) << "06010" << QString::fromUtf8("Erro de validação do conteúdo.");
        // One cent short, 9.99 against 10.00, is already enough for a refusal.
        QTest::newRow("underpaid") << "12345678" << satfixture::saleXml(one, satfixture::payment(QStringLiteral("01"), QStringLiteral("9.99"))) << "06010" << QString::fromUtf8("Erro de validação do conteúdo.");
        QTest::newRow("document type") << "12345678" << QStringLiteral("<!DOCTYPE CFe>") + satfixture::saleXml(one, cash) << "06010" << QString::fromUtf8("Erro de validação do conteúdo.");
        // The entities are nested: a has 16 characters, b 8 × 16 = 128, c 1024 and d 8192. The
        // sale refers to d in the item name, so accepting it would mean expanding the whole chain.
        QTest::newRow("entity expansion") << "12345678"
            << QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE CFe [<!ENTITY a \"aaaaaaaaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
                              "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;\">]>")
                   + satfixture::saleXml(satfixture::item(1, QStringLiteral("1.0000"), QStringLiteral("10.00")).replace(QStringLiteral("ITEM"), QStringLiteral("&d;")), cash)
            << "06010" << QString::fromUtf8("Erro de validação do conteúdo.");
        // The padding alone is 1500 × 1024 = 1,536,000 characters, so the sale itself pushes the
        // total above that. Spaces after the root element are still well-formed XML, which leaves
        // size as the only fault.
        QTest::newRow("over 1500 KB") << "12345678" << satfixture::saleXml(one, cash) + QString(1500 * 1024, QLatin1Char(' ')) << "06005" << QString::fromUtf8("Tamanho do CF-e-SAT superior a 1.500KB.");
        // A lone item numbered 2 is refused, because the numbering has to start at 1.
        QTest::newRow("nItem out of order") << "12345678" << satfixture::saleXml(satfixture::item(2, QStringLiteral("1.0000"), QStringLiteral("10.00")), cash) << "06010" << QString::fromUtf8("Erro de validação do conteúdo.");
    }
    void refusesBadSales()
    {
        QFETCH(QString, code);
        QFETCH(QString, xml);
        QFETCH(QString, status);
        QFETCH(QString, message);
        // QFile::copy() does not overwrite, so the copy left by the previous row must go first.
        // Otherwise the comparison at the end would be made against an outdated state.
        QFile::remove(statePath() + QStringLiteral(".before"));
        QFile::copy(statePath(), statePath() + QStringLiteral(".before"));
        const QStringList f = send(20202, code, xml);
        QCOMPARE(f.size(), 6);
        QCOMPARE(f[0], QStringLiteral("20202"));
        QCOMPARE(f[1], status);
        // Only the content error 06010 brings the detail code 1999; the other refusals in the
        // table carry 0000.
        QCOMPARE(f[2], status == QLatin1String("06010") ? QStringLiteral("1999") : QStringLiteral("0000"));
        QCOMPARE(f[3], message);
        // A refused sale takes no coupon number.
        QFile before(statePath() + QStringLiteral(".before")), after(statePath());
        QVERIFY(before.open(QIODevice::ReadOnly) && after.open(QIODevice::ReadOnly));
        // A byte-for-byte comparison also catches changes other than the coupon number.
        QCOMPARE(after.readAll(), before.readAll());
    }

    // No other coupon may be issued between the sale and the last cancel() call, since that call
    // succeeds only for the latest coupon. Both refusals share status 07007, so the text in field
    // 5 is what tells them apart.
    void cancellationDataIsScreenedLikeSaleData()
    {
        const QString key = issueOne()[8];
        const QStringList doctype = cancel(7, QStringLiteral("12345678"), key, QStringLiteral("<!DOCTYPE CFeCanc>") + cancelXml(key));
        QCOMPARE(doctype[1], QStringLiteral("07007"));
        QVERIFY2(doctype[5].contains(QStringLiteral("DOCTYPE")), qPrintable(doctype[5]));
        const QStringList oversized = cancel(8, QStringLiteral("12345678"), key, cancelXml(key) + QString(1500 * 1024, QLatin1Char(' ')));
        QCOMPARE(oversized[1], QStringLiteral("07007"));
        QVERIFY2(oversized[5].contains(QStringLiteral("1.500KB")), qPrintable(oversized[5]));
        // Neither took the cancellation: the coupon is still cancellable.
        QCOMPARE(cancel(9, QStringLiteral("12345678"), key, cancelXml(key))[1], QStringLiteral("07000"));
    }

    void cancelsOnlyTheLastCouponWithinThirtyMinutes()
    {
        // The second sale displaces the first, which is why cancelling the first gives 07002 even
        // though it is only moments old.
        const QString first = issueOne()[8];
        const QString last = issueOne()[8];
        QCOMPARE(cancel(1, QStringLiteral("12345678"), first, cancelXml(first))[1], QStringLiteral("07002"));
        QCOMPARE(cancel(2, QStringLiteral("00000000"), last, cancelXml(last))[1], QStringLiteral("07001"));
        // Here the key argument names the latest coupon but the XML names the earlier one. The two
        // must agree, and the refusal must leave the coupon cancellable for the successful call
        // below.
        const QStringList mismatch = cancel(3, QStringLiteral("12345678"), last, cancelXml(first));
        QCOMPARE(mismatch[1], QStringLiteral("07007"));
        QCOMPARE(mismatch[2], QStringLiteral("1999"));

        const QStringList ok = cancel(44444, QStringLiteral("12345678"), last, cancelXml(last));
        QCOMPARE(ok.size(), 12);
        QCOMPARE(ok[0], QStringLiteral("44444"));
        QCOMPARE(ok[1], QStringLiteral("07000"));
        QVERIFY(QRegularExpression(QStringLiteral("^CFe\\d{44}$")).match(ok[8]).hasMatch());
        QCOMPARE(ok[8].right(1).toInt(), satfixture::accessKeyCheckDigit(ok[8].mid(3)));
        QCOMPARE(ok[9], QStringLiteral("10.00"));
        const QVariantMap canc = xmlmap::read(QByteArray::fromBase64(ok[6].toLatin1()));
        QCOMPARE(xmlmap::text(xmlmap::at(canc, {QStringLiteral("CFeCanc"), QStringLiteral("infCFe"), QStringLiteral("total"), QStringLiteral("vCFe")})),
                 QStringLiteral("10.00"));
        // The request carried an empty dest element, so the buyer's CPF, like the total above, has
        // to come from what the library kept about the sale.
        QCOMPARE(xmlmap::text(xmlmap::at(canc, {QStringLiteral("CFeCanc"), QStringLiteral("infCFe"), QStringLiteral("dest"), QStringLiteral("CPF")})),
                 QStringLiteral("12345678909"));
        // Once cancelled it cannot be cancelled again.
        QCOMPARE(cancel(5, QStringLiteral("12345678"), last, cancelXml(last))[1], QStringLiteral("07002"));

        // A coupon issued 31 minutes ago is out of time.
        const QString late = issueOne()[8];
        // The library stays loaded while its file is edited, so this step relies on the state
        // being read from disk again at the next call.
        QFile state(statePath());
        QVERIFY(state.open(QIODevice::ReadOnly));
        QByteArray text = state.readAll();
        state.close();
        // 31 × 60 = 1860 seconds, one minute past the limit of 1800.
        const qint64 past = QDateTime::currentSecsSinceEpoch() - 31 * 60;
        // Only the time of issue is replaced. The rest of the state stays as it was, so the coupon
        // is still the latest and age is the sole ground for refusal.
        text.replace(QRegularExpression(QStringLiteral("ultima_emissao=\\d+")).match(QString::fromLatin1(text)).captured(0).toLatin1(),
                     "ultima_emissao=" + QByteArray::number(past));
        QVERIFY(state.open(QIODevice::WriteOnly | QIODevice::Truncate));
        state.write(text);
        state.close();
        const QStringList old = cancel(6, QStringLiteral("12345678"), late, cancelXml(late));
        QCOMPARE(old[0], QStringLiteral("6"));
        // Being late gives 07007, not the 07002 used for a coupon that is not the latest or is
        // already cancelled.
        QCOMPARE(old[1], QStringLiteral("07007"));
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSatEmulator)
#include "test_sat_emulator.moc"
