#include "services/json_node.h"
#include "services/settings.h"
#include "services/text_forms.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace brisqa;

namespace {

QStringList g_warnings;

// The settings read from an ini file holding the one line given, with the diagnostic lines
// that reading printed.
Settings readIni(const QByteArray &line, QStringList &warnings)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("deployment.ini"));
    QFile f(ini);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(ini));
    f.write("[deployment]\n" + line + "\n");
    f.close();
    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
        g_warnings << m;
    });
    const Settings s = Settings::fromFile(ini);
    qInstallMessageHandler(previous);
    warnings = g_warnings;
    return s;
}

QStringList fieldsOf(const Settings &s)
{
    return {s.serviceBaseAddress, s.updateFeedAddress, s.updatePublicKey, s.postcodeBaseAddress,
            s.defaultProductImage, s.emailDomains.join(QLatin1Char(';')), QString::number(s.requestTimeoutSeconds),
            s.satSoftwareHouseCnpjProduction, s.satSoftwareHouseCnpjTest, s.satSignAcTest, s.satEmitterCnpjTest,
            s.satEmitterIeTest, s.satEmitterNameTest, s.printer, QVariant(s.cashDrawer).toString()};
}

} // namespace

class TestTextForms : public QObject
{
    Q_OBJECT
private slots:
    void shortestDecimal_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("integral keeps .0") << 150.0 << "150.0";
        QTest::newRow("one decimal") << 12.5 << "12.5";
        QTest::newRow("zero") << 0.0 << "0.0";
        QTest::newRow("negative") << -3.0 << "-3.0";
        QTest::newRow("binary noise kept") << 0.1 * 3 << "0.30000000000000004";
        QTest::newRow("cents") << 1234.56 << "1234.56";
    }
    void shortestDecimal()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(text::shortestDecimal(value), expected);
    }

    void displayForms()
    {
        QCOMPARE(text::money(1234.56), QString::fromUtf8("R$\u00A01.234,56"));
        QCOMPARE(text::amount(1234.5), QStringLiteral("1.234,50"));
        QCOMPARE(text::moneyNoSymbol(0), QString::fromUtf8("\u00A00,00"));
        QCOMPARE(text::fixed(12.5, 2), QStringLiteral("12.50"));
        QCOMPARE(text::fixed(1, 4), QStringLiteral("1.0000"));
        QCOMPARE(text::date(QDate(2024, 5, 1)), QStringLiteral("01/05/2024"));
        QCOMPARE(text::parseAmount(QStringLiteral("1234,56")), std::optional<double>(1234.56));
        QCOMPARE(text::parseAmount(QStringLiteral("1.234,56")), std::optional<double>(1234.56));
        QCOMPARE(text::parseAmount(QStringLiteral(",12")), std::optional<double>(0.12));
        QCOMPARE(text::parseAmount(QString()), std::nullopt);
        QCOMPARE(text::parseAmount(QStringLiteral("abc")), std::nullopt);
        // Typed weights and amounts (the weight dialog, the payment screen).
        QCOMPARE(text::parseAmount(QStringLiteral("1,250")), std::optional<double>(1.25));
        QCOMPARE(text::parseAmount(QStringLiteral("150.00")), std::optional<double>(150.0));
        QCOMPARE(text::withDecimalPoint(QStringLiteral("150,00")), QStringLiteral("150.00"));
        QCOMPARE(text::withDecimalPoint(QStringLiteral("1.234,5")), QStringLiteral("1234.5"));
        QCOMPARE(text::withDecimalPoint(QStringLiteral("5")), QStringLiteral("5"));
    }

    void dateTimeForms()
    {
        const QDateTime local(QDate(2024, 5, 1), QTime(0, 0));
        QCOMPARE(text::standardDateTime(local), QStringLiteral("2024-05-01 00:00:00.000"));
        const QDateTime utc(QDate(2024, 5, 1), QTime(15, 30, 0, 250), Qt::UTC);
        QCOMPARE(text::standardDateTime(utc), QStringLiteral("2024-05-01 15:30:00.250Z"));
        QCOMPARE(text::isoDateTime(utc), QStringLiteral("2024-05-01T15:30:00.250Z"));
    }

    void jsonNodeKeepsOrderAndFractions()
    {
        JsonNode body = JsonNode::object({
            {QStringLiteral("z"), 150.0},
            {QStringLiteral("a"), 1},
            {QStringLiteral("m"), JsonNode()},
            {QStringLiteral("s"), QStringLiteral("ç\"\n\x01")},
            {QStringLiteral("l"), JsonNode::array({true, 0.5})},
        });
        QCOMPARE(body.toJson(),
                 QByteArray("{\"z\":150.0,\"a\":1,\"m\":null,\"s\":\"\xc3\xa7\\\"\\n\\u0001\",\"l\":[true,0.5]}"));
        // What we write parses back to the same values.
        const QJsonDocument doc = QJsonDocument::fromJson(body.toJson());
        QCOMPARE(doc.object().value(QStringLiteral("s")).toString(), QStringLiteral("ç\"\n\x01"));
        QCOMPARE(JsonNode::fromJsonValue(doc.object().value(QStringLiteral("l"))).toJson(), QByteArray("[true,0.5]"));
        QCOMPARE(JsonNode::fromJsonValue(doc.object().value(QStringLiteral("a"))).toJson(), QByteArray("1"));
    }

    void requestTimeoutIsClamped_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("diagnosed");
        QTest::newRow("lowest") << QByteArray("1") << 1 << false;
        QTest::newRow("highest") << QByteArray("600") << 600 << false;
        QTest::newRow("zero") << QByteArray("0") << 1 << true;
        QTest::newRow("negative") << QByteArray("-5") << 1 << true;
        QTest::newRow("above") << QByteArray("601") << 600 << true;
        QTest::newRow("beyond any integer") << QByteArray("99999999999999999999999") << 600 << true;
        QTest::newRow("fraction") << QByteArray("2.5") << 60 << true;
        QTest::newRow("words") << QByteArray("ten") << 60 << true;
        QTest::newRow("empty") << QByteArray("") << 60 << true;
    }
    void requestTimeoutIsClamped()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, seconds);
        QFETCH(bool, diagnosed);
        QStringList warnings;
        QCOMPARE(readIni("request_timeout_seconds=" + value, warnings).requestTimeoutSeconds, seconds);
        QCOMPARE(warnings.size(), diagnosed ? 1 : 0);
        if (diagnosed) {
            QVERIFY2(warnings.first().contains(QStringLiteral("request_timeout_seconds")), qPrintable(warnings.first()));
            QVERIFY2(warnings.first().endsWith(QStringLiteral("using %1").arg(seconds)), qPrintable(warnings.first()));
        }
    }

    void malformedSettingKeepsItsDefault_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("other scheme") << QByteArray("service_base_address") << QByteArray("ftp://files.example.com");
        QTest::newRow("no address") << QByteArray("postcode_base_address") << QByteArray("viacep");
        QTest::newRow("base with a path") << QByteArray("service_base_address") << QByteArray("https://api.example.com/v1");
        QTest::newRow("credentials in the address") << QByteArray("update_feed_address") << QByteArray("https://user:SECRET-PW@example.com/feed");
        QTest::newRow("local picture") << QByteArray("default_product_image") << QByteArray("file:///etc/SECRET-FILE");
        QTest::newRow("key of the wrong size") << QByteArray("update_public_key") << QByteArray("U0VDUkVULUtFWQ==");
        QTest::newRow("key not Base64") << QByteArray("update_public_key") << QByteArray("SECRET-KEY!!");
        QTest::newRow("short CNPJ") << QByteArray("sat_emitter_cnpj_test") << QByteArray("0872321800018");
        QTest::newRow("CNPJ with marks") << QByteArray("sat_software_house_cnpj_test") << QByteArray("16.716.114/0001-72");
        QTest::newRow("letters in the IE") << QByteArray("sat_emitter_ie_test") << QByteArray("14962622411X");
        QTest::newRow("signAC too long") << QByteArray("sat_sign_ac_test") << QByteArray("SECRET-") + QByteArray(340, 'A');
        QTest::newRow("empty signAC") << QByteArray("sat_sign_ac_test") << QByteArray("");
        QTest::newRow("name too long") << QByteArray("sat_emitter_name_test") << QByteArray(61, 'N');
        QTest::newRow("domain without @") << QByteArray("email_domains") << QByteArray("\"@a.com;b.com;@c.com\"");
        QTest::newRow("two domains") << QByteArray("email_domains") << QByteArray("\"@a.com;@b.com\"");
        QTest::newRow("printer with a path") << QByteArray("printer") << QByteArray("../SECRET-Q");
        QTest::newRow("drawer neither true nor false") << QByteArray("cash_drawer") << QByteArray("SECRET-maybe");
    }
    void malformedSettingKeepsItsDefault()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, value);
        QStringList warnings;
        QCOMPARE(fieldsOf(readIni(key + '=' + value, warnings)), fieldsOf(Settings::defaults()));
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.first().contains(QString::fromLatin1(key)), qPrintable(warnings.first()));
        QVERIFY2(!warnings.first().contains(QStringLiteral("SECRET")), qPrintable(warnings.first()));
        if (!value.isEmpty())
            QVERIFY2(!warnings.first().contains(QString::fromLatin1(value)), qPrintable(warnings.first()));
    }

    void settingsOverriddenByIni()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("deployment.ini"));
        const Settings defaults = Settings::fromFile(ini); // missing file: defaults
        QCOMPARE(defaults.satSoftwareHouseCnpjTest, QStringLiteral("16716114000172"));
        QCOMPARE(defaults.requestTimeoutSeconds, 60);
        QCOMPARE(defaults.printer, QStringLiteral("PRINTER_BRISQA"));
        QVERIFY(defaults.cashDrawer && !defaults.printsToPreview());
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[deployment]\nservice_base_address=https://api.example.com.br/\n"
                "postcode_base_address=http://127.0.0.1:9/\nemail_domains=\"@a.com;@b.com;@c.com\"\n"
                "request_timeout_seconds=5\nprinter=preview\ncash_drawer=false\n");
        f.close();
        const Settings s = Settings::fromFile(ini);
        QCOMPARE(s.serviceBaseAddress, QStringLiteral("https://api.example.com.br"));
        QCOMPARE(s.postcodeBaseAddress, QStringLiteral("http://127.0.0.1:9"));
        QCOMPARE(s.emailDomains, (QStringList{"@a.com", "@b.com", "@c.com"}));
        QCOMPARE(s.requestTimeoutSeconds, 5);
        QVERIFY(s.printsToPreview() && !s.cashDrawer);
        QCOMPARE(s.satEmitterIeTest, defaults.satEmitterIeTest);
    }

    // An installed client reads the machine-wide file unless one beside the executable exists;
    // that one then wins as a whole (no value of the machine-wide file shows through).
    void besideTheExecutableWinsOverTheMachineFile()
    {
        QTemporaryDir beside, machine;
        const QString local = beside.filePath(QStringLiteral("deployment.ini"));
        const QString system = machine.filePath(QStringLiteral("deployment.ini"));
        QFile f(system);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[deployment]\nprinter=preview\nrequest_timeout_seconds=7\n");
        f.close();
        const Settings fromMachine = Settings::fromFirstOf({local, system});
        QVERIFY(fromMachine.printsToPreview());
        QCOMPARE(fromMachine.requestTimeoutSeconds, 7);
        QFile g(local);
        QVERIFY(g.open(QIODevice::WriteOnly));
        g.write("[deployment]\nrequest_timeout_seconds=9\n");
        g.close();
        const Settings fromBeside = Settings::fromFirstOf({local, system});
        QCOMPARE(fromBeside.requestTimeoutSeconds, 9);
        QCOMPARE(fromBeside.printer, Settings::defaults().printer);
        QCOMPARE(Settings::fromFirstOf({beside.filePath(QStringLiteral("none.ini")), QString()}).printer,
                 Settings::defaults().printer);
    }
};

QTEST_GUILESS_MAIN(TestTextForms)
#include "test_text_forms.moc"
