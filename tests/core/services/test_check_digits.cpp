// The modulo-11 check digit against numbers issued elsewhere: the CF-e access keys of the
// public sample documents, and a CPF and CNPJs whose digits are known to be valid.
#include "services/check_digits.h"

#include "test_paths.h"

#include <QFile>
#include <QStringList>
#include <QTest>
#include <QXmlStreamReader>

using namespace brisqa;

namespace {

// The CF-e keys of a document: every "Id" (the document's own key) and "chCanc" (the key a
// cancellation refers to), without the "CFe" prefix.
QStringList cfeKeysOf(const QString &fileName)
{
    QFile file(QString::fromUtf8(testpaths::fiscalFixturesDir) + QLatin1Char('/') + fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList keys;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        for (const char *name : {"Id", "chCanc"}) {
            const QString value = xml.attributes().value(QLatin1String(name)).toString();
            if (value.startsWith(QLatin1String("CFe")))
                keys << value.mid(3);
        }
    }
    return xml.hasError() ? QStringList() : keys;
}

// The check digits at the end of a number, recomputed over the digits before each of them.
QString recomputed(const QString &number, int checkDigits, int maxWeight)
{
    std::string digits = number.left(number.size() - checkDigits).toStdString();
    for (int i = 0; i < checkDigits; ++i)
        digits.push_back(static_cast<char>('0' + mod11Digit(digits, maxWeight)));
    return QString::fromStdString(digits);
}

} // namespace

class CheckDigitsTest : public QObject
{
    Q_OBJECT

private slots:
    void accessKeysOfPublicSamples_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("keys");
        QTest::newRow("authorised CF-e") << "cfe-autorizado.xml" << 1;
        QTest::newRow("CF-e with payments") << "cfe-sat-pagamentos.xml" << 1;
        QTest::newRow("CF-e of layout 0.08") << "cfe-sat-0.08.xml" << 1;
        QTest::newRow("cancellation: its key and the cancelled one") << "cfe-sat-cancelado.xml" << 2;
    }
    void accessKeysOfPublicSamples()
    {
        QFETCH(QString, file);
        QFETCH(int, keys);
        const QStringList found = cfeKeysOf(file);
        QCOMPARE(found.size(), keys);
        for (const QString &key : found) {
            QCOMPARE(key.size(), 44);
            QCOMPARE(recomputed(key, 1, kAccessKeyMaxWeight), key);
        }
    }

    void taxNumbers_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("maxWeight");
        // A CPF's weights run up to 11 and a CNPJ's start again after 9: each row fails under
        // the other rule.
        QTest::newRow("CPF") << "12345678909" << kCpfMaxWeight;
        QTest::newRow("another CPF") << "52998224725" << kCpfMaxWeight;
        QTest::newRow("CNPJ") << "08723218000186" << kCnpjMaxWeight;
        QTest::newRow("CNPJ of another emitter") << "14200166000166" << kCnpjMaxWeight;
    }
    void taxNumbers()
    {
        QFETCH(QString, number);
        QFETCH(int, maxWeight);
        QCOMPARE(recomputed(number, 2, maxWeight), number);
        QVERIFY(recomputed(number, 2, maxWeight == kCpfMaxWeight ? kCnpjMaxWeight : kCpfMaxWeight) != number);
    }
};

QTEST_GUILESS_MAIN(CheckDigitsTest)
#include "test_check_digits.moc"
