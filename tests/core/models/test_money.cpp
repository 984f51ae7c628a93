#include "models/money.h"
#include "services/text_forms.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace brisqa;

// Lets a Money travel as a table column through addColumn and QFETCH. The macro has to stand at
// global scope, outside the namespaces.
Q_DECLARE_METATYPE(brisqa::Money)

namespace {

// The printed form separates symbol and amount with a no-break space; a plain space in an expected
// text would not compare equal.
const QChar kNbsp(0x00A0);

// The sign belongs to the amount, after the symbol, so a negative cent is rs("-0,01") and not a
// minus before "R$".
QString rs(const char *amount)
{
    return QStringLiteral("R$") + kNbsp + QString::fromUtf8(amount);
}

// "<none>" for a refused text, else the cents read.
QString outcome(const std::optional<Money> &m)
{
    return m ? QString::number(m->cents()) : QStringLiteral("<none>");
}

} // namespace

// The slots ending in _data supply rows to the slots of the same name; the others hold their cases
// inline.
class TestMoney : public QObject
{
    Q_OBJECT

private slots:
    void formatting_data()
    {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << rs("0,00");
        QTest::newRow("one cent") << qint64(1) << rs("0,01");
        QTest::newRow("below a thousand") << qint64(99999) << rs("999,99");
        QTest::newRow("thousands") << qint64(123456) << rs("1.234,56");
        // This many cents exceeds 32 bits, so the row also shows that the amount stays 64-bit all
        // the way to the text.
        QTest::newRow("millions") << qint64(123456789012) << rs("1.234.567.890,12");
        // The whole part of -1 cent is 0, which has no sign of its own, so the minus must be
        // written separately.
        QTest::newRow("negative cent") << qint64(-1) << rs("-0,01");
        QTest::newRow("negative thousands") << qint64(-123456) << rs("-1.234,56");
    }
    void formatting()
    {
        QFETCH(qint64, cents);
        QFETCH(QString, text);
        QCOMPARE(Money::fromCents(cents).toString(), text);
        // The same text the screens already print for an amount a double holds exactly.
        QCOMPARE(Money::fromCents(cents).toString(), text::money(double(cents) / 100.0));
        // The back end's form reads back as the same amount.
        QCOMPARE(Money::fromDecimalText(Money::fromCents(cents).toDecimalText()), Money::fromCents(cents));
    }

    void zeroIsNeverNegative()
    {
        // Sums that come to nothing, however reached, print as a plain zero.
        const Money price = Money::fromCents(610);
        // 610 x 3 = 1830, and taking 1830 away leaves exactly 0. The same sum in doubles can leave
        // a tiny negative rest that prints as "-0,00".
        const Money line = price * Quantity::units(3) - Money::fromCents(1830);
        QVERIFY(line.isZero());
        QCOMPARE(line.toString(), rs("0,00"));
        QCOMPARE((-Money()).toString(), rs("0,00"));
        QCOMPARE(Money::fromTyped(QStringLiteral("-0,00"))->toString(), rs("0,00"));
        // A tenth of a cent rounds to zero, and the minus must go with it.
        QCOMPARE(Money::fromDouble(-0.001).toString(), rs("0,00"));
    }

    // Typed text follows the Brazilian form, with a point grouping thousands and a comma before
    // the decimals. Text that does not fit is refused as a whole, never read in part.
    void typed_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("cents");
        QTest::newRow("decimal comma") << QStringLiteral("6,10") << QStringLiteral("610");
        QTest::newRow("thousands") << QStringLiteral("1.234,56") << QStringLiteral("123456");
        // A single decimal counts tenths, so ",8" is 80 cents.
        QTest::newRow("millions") << QStringLiteral("1.234.567,8") << QStringLiteral("123456780");
        QTest::newRow("no grouping") << QStringLiteral("1234,56") << QStringLiteral("123456");
        QTest::newRow("whole") << QStringLiteral("12") << QStringLiteral("1200");
        // With no comma the point is still grouping: "1.234" is 1234 whole units, not a little
        // over one.
        QTest::newRow("grouped whole") << QStringLiteral("1.234") << QStringLiteral("123400");
        // What the money field shows while digits are typed in.
        QTest::newRow("only decimals") << QStringLiteral(",12") << QStringLiteral("12");
        QTest::newRow("leading zeros") << QStringLiteral("00,12") << QStringLiteral("12");
        QTest::newRow("trailing comma") << QStringLiteral("12,") << QStringLiteral("1200");
        QTest::newRow("symbol and blanks") << QStringLiteral("  R$\u00A01.234,56 ") << QStringLiteral("123456");
        QTest::newRow("symbol, space") << QStringLiteral("R$ 1,5") << QStringLiteral("150");
        QTest::newRow("negative") << QStringLiteral("-1.234,56") << QStringLiteral("-123456");
        // The minus may stand before or after the symbol, but only once; "-R$ -1,00" below is
        // refused.
        QTest::newRow("negative symbol") << QStringLiteral("-R$\u00A01,00") << QStringLiteral("-100");
        QTest::newRow("symbol negative") << QStringLiteral("R$ -1,00") << QStringLiteral("-100");
        // Half a cent goes away from zero, so 0,005 gives 1 and -0,005 gives -1. The next row has
        // 0,499 of a cent and drops to 0.
        QTest::newRow("half a cent up") << QStringLiteral("0,005") << QStringLiteral("1");
        QTest::newRow("below half a cent") << QStringLiteral("0,00499") << QStringLiteral("0");
        QTest::newRow("negative half away from zero") << QStringLiteral("-0,005") << QStringLiteral("-1");
        // Empty text, a symbol alone and a comma alone hold no digit, so they give no amount
        // rather than zero.
        QTest::newRow("empty") << QString() << QStringLiteral("<none>");
        QTest::newRow("symbol alone") << QStringLiteral("R$ ") << QStringLiteral("<none>");
        QTest::newRow("comma alone") << QStringLiteral(",") << QStringLiteral("<none>");
        QTest::newRow("letters") << QStringLiteral("12a") << QStringLiteral("<none>");
        // A point must be followed by a group of three digits, so "1.5" is refused instead of
        // being guessed as one and a half.
        QTest::newRow("point as decimal") << QStringLiteral("1.5") << QStringLiteral("<none>");
        QTest::newRow("bad grouping") << QStringLiteral("12.34,56") << QStringLiteral("<none>");
        QTest::newRow("two commas") << QStringLiteral("1,2,3") << QStringLiteral("<none>");
        QTest::newRow("two signs") << QStringLiteral("-R$ -1,00") << QStringLiteral("<none>");
        // This is just under 1e16 cents, which qint64 could still hold, so the accepted range ends
        // before that of the integer type.
        QTest::newRow("too large") << QStringLiteral("99999999999999,00") << QStringLiteral("<none>");
    }
    void typed()
    {
        QFETCH(QString, typed);
        QFETCH(QString, cents);
        QCOMPARE(outcome(Money::fromTyped(typed)), cents);
    }

    // This form uses a point before the decimals and has no grouping, symbol or exponent. Blanks
    // around the number are allowed.
    void decimalText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cents");
        QTest::newRow("two decimals") << QStringLiteral("6.10") << QStringLiteral("610");
        QTest::newRow("one decimal") << QStringLiteral("18.3") << QStringLiteral("1830");
        QTest::newRow("whole") << QStringLiteral("150") << QStringLiteral("15000");
        QTest::newRow("blanks") << QStringLiteral(" 150.00 ") << QStringLiteral("15000");
        QTest::newRow("negative") << QStringLiteral("-0.5") << QStringLiteral("-50");
        // 28.5 cents goes up to 29. Reading through a double would risk 28, because 0.285 x 100
        // comes out as 28.499999999999996.
        QTest::newRow("rounded up") << QStringLiteral("0.285") << QStringLiteral("29");
        // 234.4 cents is below the half and goes down to 234.
        QTest::newRow("rounded down") << QStringLiteral("2.344") << QStringLiteral("234");
        QTest::newRow("comma") << QStringLiteral("6,10") << QStringLiteral("<none>");
        QTest::newRow("grouping") << QStringLiteral("1,234.56") << QStringLiteral("<none>");
        QTest::newRow("exponent") << QStringLiteral("1e3") << QStringLiteral("<none>");
        QTest::newRow("point alone") << QStringLiteral(".") << QStringLiteral("<none>");
        QTest::newRow("empty") << QString() << QStringLiteral("<none>");
    }
    void decimalText()
    {
        QFETCH(QString, text);
        QFETCH(QString, cents);
        QCOMPARE(outcome(Money::fromDecimalText(text)), cents);
    }

    void writesDecimalText()
    {
        QCOMPARE(Money::fromCents(15000).toDecimalText(), QStringLiteral("150.00"));
        QCOMPARE(Money::fromCents(5).toDecimalText(), QStringLiteral("0.05"));
        // -105 splits into a sign, 1 and 05; the cents keep their leading zero.
        QCOMPARE(Money::fromCents(-105).toDecimalText(), QStringLiteral("-1.05"));
        QCOMPARE(Money().toDecimalText(), QStringLiteral("0.00"));
        // The shortest form keeps one decimal at least: what a query carries.
        QCOMPARE(Money::fromCents(15000).toShortestDecimalText(), QStringLiteral("150.0"));
        // Only a trailing zero is dropped: 12.50 becomes "12.5", while 12.34 and 0.05 have none to
        // drop.
        QCOMPARE(Money::fromCents(1250).toShortestDecimalText(), QStringLiteral("12.5"));
        QCOMPARE(Money::fromCents(1234).toShortestDecimalText(), QStringLiteral("12.34"));
        QCOMPARE(Money::fromCents(5).toShortestDecimalText(), QStringLiteral("0.05"));
        QCOMPARE(Money::fromCents(-50).toShortestDecimalText(), QStringLiteral("-0.5"));
        QCOMPARE(Money().toShortestDecimalText(), QStringLiteral("0.0"));
    }

    // An amount may arrive as a JSON number or as a decimal string. Null, other types and
    // unreadable strings give no amount, and nothing is thrown.
    void json_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("cents");
        QTest::newRow("number") << QByteArray("6.1") << QStringLiteral("610");
        QTest::newRow("integer") << QByteArray("150") << QStringLiteral("15000");
        // A product computed in floating point by whoever sent it.
        QTest::newRow("binary noise") << QByteArray("18.299999999999997") << QStringLiteral("1830");
        // The parsed double lies slightly below 0.285, yet the decimal value that was sent
        // decides, giving 29.
        QTest::newRow("half a cent") << QByteArray("0.285") << QStringLiteral("29");
        QTest::newRow("decimal string") << QByteArray("\"6.10\"") << QStringLiteral("610");
        QTest::newRow("negative") << QByteArray("-2.5") << QStringLiteral("-250");
        QTest::newRow("null") << QByteArray("null") << QStringLiteral("<none>");
        QTest::newRow("bad string") << QByteArray("\"abc\"") << QStringLiteral("<none>");
        QTest::newRow("boolean") << QByteArray("true") << QStringLiteral("<none>");
        // The number is valid JSON but far outside the range of cents, so it is refused rather
        // than overflowing.
        QTest::newRow("huge") << QByteArray("1e300") << QStringLiteral("<none>");
    }
    void json()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, cents);
        // QJsonDocument parses only an array or object at the top level, so the bare value is
        // wrapped in an array and taken out again.
        const QJsonValue v = QJsonDocument::fromJson("[" + json + "]").array().at(0);
        QCOMPARE(outcome(Money::fromJson(v)), cents);
    }

    void writesJson_data()
    {
        QTest::addColumn<Money>("amount");
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("18,30") << Money::fromCents(1830) << QByteArray("18.3");
        // In doubles 3 x 6.1 is 18.299999999999997; counted in cents it is 1830 and is written as
        // 18.3.
        QTest::newRow("3 x 6,10") << Money::fromCents(610) * Quantity::units(3) << QByteArray("18.3");
        QTest::newRow("0,10 + 0,20") << Money::fromCents(10) + Money::fromCents(20) << QByteArray("0.3");
        // At least one decimal is written even for a whole amount, so the expected bytes are 150.0
        // and not 150.
        QTest::newRow("whole") << Money::fromCents(15000) << QByteArray("150.0");
        QTest::newRow("cents") << Money::fromCents(123456789) << QByteArray("1234567.89");
        QTest::newRow("negative") << Money::fromCents(-5) << QByteArray("-0.05");
        QTest::newRow("zero") << Money() << QByteArray("0.0");
    }
    void writesJson()
    {
        QFETCH(Money, amount);
        QFETCH(QByteArray, json);
        // Compares the written bytes, not a parsed number, since 150 and 150.0 would be equal once
        // parsed.
        QCOMPARE(amount.toJson().toJson(), json);
        // And it reads back as the same amount.
        QCOMPARE(outcome(Money::fromJson(amount.toJson().toJsonValue())), QString::number(amount.cents()));
    }

    // The result is price x thousandths / 1000, rounded once at the end: 610 x 3000 / 1000 = 1830.
    void timesQuantity_data()
    {
        QTest::addColumn<qint64>("priceCents");
        QTest::addColumn<qint64>("thousandths");
        QTest::addColumn<qint64>("cents");
        QTest::newRow("count") << qint64(610) << qint64(3000) << qint64(1830);
        QTest::newRow("weight exact") << qint64(1000) << qint64(1234) << qint64(1234);
        // 12,99/kg x 0,455 kg = 5,91045
        QTest::newRow("weight down") << qint64(1299) << qint64(455) << qint64(591);
        // 0,01 x 0,5 = 0,005: half a cent goes up
        QTest::newRow("half up") << qint64(1) << qint64(500) << qint64(1);
        // -1 x 500 / 1000 is -0.5, which goes to -1 so that negative amounts mirror positive ones.
        QTest::newRow("half away from zero") << qint64(-1) << qint64(500) << qint64(-1);
        // 0.499 of a cent stays below the half and gives 0.
        QTest::newRow("just below half") << qint64(1) << qint64(499) << qint64(0);
        QTest::newRow("zero quantity") << qint64(610) << qint64(0) << qint64(0);
    }
    void timesQuantity()
    {
        QFETCH(qint64, priceCents);
        QFETCH(qint64, thousandths);
        QFETCH(qint64, cents);
        QCOMPARE((Money::fromCents(priceCents) * Quantity::thousandths(thousandths)).cents(), cents);
    }

    void fromDouble()
    {
        // What the cart still holds: doubles that mean a value to the cent.
        QCOMPARE(Money::fromDouble(3 * 6.1).cents(), 1830);
        QCOMPARE(Money::fromDouble(0.1 + 0.2).cents(), 30);
        // 1.005 is stored slightly low and 1.005 x 100 gives 100.49999999999999, so scaling and
        // rounding alone would yield 100. The expected 101 follows the decimal value that was
        // meant.
        QCOMPARE(Money::fromDouble(1.005).cents(), 101);
        // The double nearest to 2.675 is also slightly short of it, and the half must still go
        // away from zero, to -268.
        QCOMPARE(Money::fromDouble(-2.675).cents(), -268);
        // Quantities round the same way, to a thousandth: 1234.5 becomes 1235.
        QCOMPARE(Quantity::fromDouble(1.2345).inThousandths(), 1235);
        QCOMPARE(Quantity::fromDouble(3).inThousandths(), 3000);
    }

    void arithmetic()
    {
        const Money a = Money::fromCents(330);
        const Money b = Money::fromCents(340);
        // Thirds of a bill add up exactly: 330 + 330 + 340 = 1000.
        QCOMPARE((a + a + b).cents(), 1000);
        QCOMPARE((a - b).cents(), -10);
        QCOMPARE((-a).cents(), -330);
        QVERIFY(a < b);
        QVERIFY(b > a);
        QVERIFY(a + a + b == Money::fromCents(1000));
        QVERIFY(a != b);
        // A new Money starts at zero, so 340 - 330 leaves 10.
        Money sum;
        sum += b;
        sum -= a;
        QCOMPARE(sum.cents(), 10);
    }
};

QTEST_GUILESS_MAIN(TestMoney)
#include "test_money.moc"
