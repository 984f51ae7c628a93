// The local name search of the stock screens and the arithmetic of the report of sales per
// professional: totals, tickets and the payment breakdown by position.
#include "models/name_index.h"
#include "models/product.h"
#include "models/professional_report.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace brisqa;

namespace {

// The amounts and the count are optional so that a test can leave one out with std::nullopt, which
// the report treats as a field it cannot read.
SalePerProfessional line(const QString &name, std::optional<qint64> count, std::optional<double> products,
                         std::optional<double> services, std::optional<double> total)
{
    SalePerProfessional l;
    l.professionalName = name;
    l.salesCount = count;
    l.productsTotal = products;
    l.servicesTotal = services;
    l.productsServicesTotal = total;
    return l;
}

QString money(const char *amount)
{
    // A no-break space stands between the sign and the amount, as in the text that Money gives. An
    // ordinary space would look the same in a failure message and still not match.
    return QStringLiteral("R$\u00A0") + QString::fromUtf8(amount);
}

} // namespace

// The tables give their results as row numbers or as finished text, so a failure shows what a user
// would have seen.
class StockReportTest : public QObject
{
    Q_OBJECT

private slots:
    void nameSearch_data()
    {
        QTest::addColumn<QString>("typed");
        // The expected values are positions in the product list, not names, so the order of the
        // result is checked as well.
        QTest::addColumn<QList<qsizetype>>("rows");
        // 0 Café Expresso, 1 cafeteira, 2 (no name), 3 CAFÉ, 4 Chá
        QTest::newRow("capitals find every case") << QStringLiteral("CAF") << QList<qsizetype>{0, 1, 3};
        // Only cafeteira has a plain e after "caf"; the é of the other two is another letter to
        // the search.
        QTest::newRow("accents are not ignored") << QStringLiteral("CAFE") << QList<qsizetype>{1};
        // The reverse case: small letters find CAFÉ, but cafeteira stays out.
        QTest::newRow("accented text finds the accented names") << QStringLiteral("café") << QList<qsizetype>{0, 3};
        QTest::newRow("empty text keeps all, in order") << QString() << QList<qsizetype>{0, 1, 2, 3, 4};
        // Found in the middle of Expresso, so a match need not start a word.
        QTest::newRow("inside a word") << QStringLiteral("PRES") << QList<qsizetype>{0};
        QTest::newRow("nothing") << QStringLiteral("xyz") << QList<qsizetype>{};
    }
    void nameSearch()
    {
        QFETCH(QString, typed);
        QFETCH(QList<qsizetype>, rows);
        // Five products made by default, of which number 2 is given no name. It has to keep its
        // place, or the positions after it would shift, and it shows up only when the search text
        // is empty.
        QList<Product> products(5);
        products[0].name = QStringLiteral("Café Expresso");
        products[1].name = QStringLiteral("cafeteira");
        products[3].name = QStringLiteral("CAFÉ");
        products[4].name = QStringLiteral("Chá");
        QCOMPARE(NameIndex::of(products).matching(typed), rows);
    }

    // The product record carries the alert level when the back end sends one.
    void productMinimumQuantity()
    {
        // The records are parsed from plain JSON text here, so the raw strings can use ordinary
        // double quotes.
        const auto read = [](const char *json) { return Product::fromJson(QJsonDocument::fromJson(json).object()); };
        // The whole number 4 is read as the double 4.0. Null and a missing key both give no value,
        // which is not the same as a level of 0.
        QCOMPARE(read(R"({"id": 1, "minimum_quantity": 4})").minimumQuantity, std::optional<double>(4.0));
        QCOMPARE(read(R"({"id": 1, "minimum_quantity": null})").minimumQuantity, std::nullopt);
        QCOMPARE(read(R"({"id": 1})").minimumQuantity, std::nullopt);
    }

    void lineTickets_data()
    {
        QTest::addColumn<std::optional<qint64>>("count");
        QTest::addColumn<std::optional<double>>("total");
        QTest::addColumn<QString>("ticket");
        // The ticket is the total divided by the number of sales: 100 / 4 = 25.
        QTest::newRow("4 sales of 100") << std::optional<qint64>(4) << std::optional<double>(100) << money("25,00");
        // No sales means a ticket of 0,00 instead of a division by zero. A missing count or total
        // ends the same way.
        QTest::newRow("no sales") << std::optional<qint64>(0) << std::optional<double>(100) << money("0,00");
        QTest::newRow("count absent") << std::optional<qint64>() << std::optional<double>(100) << money("0,00");
        QTest::newRow("total absent") << std::optional<qint64>(3) << std::optional<double>() << money("0,00");
        // 50 / 3 = 16,666..., which becomes 16,67.
        QTest::newRow("to the nearest cent") << std::optional<qint64>(3) << std::optional<double>(50) << money("16,67");
        // 5 cents over 2 sales are 2,5 cents, and the half goes up to 3.
        QTest::newRow("half a cent up") << std::optional<qint64>(2) << std::optional<double>(0.05) << money("0,03");
    }
    void lineTickets()
    {
        QFETCH(std::optional<qint64>, count);
        QFETCH(std::optional<double>, total);
        QFETCH(QString, ticket);
        // Products and services are 0 in each row, so the expected ticket can come only from the
        // total and the count.
        QCOMPARE(lineTicket(line(QStringLiteral("Ana"), count, 0, 0, total)).toString(), ticket);
    }

    // The ticket of the totals is the grand total over all sales, not the mean of the tickets.
    void totalsOverAllSales()
    {
        // (10 + 50) / 4 = 15,00. The mean of the two tickets, 10,00 and 16,67, would be about
        // 13,33.
        const ProfessionalReportTotals t = reportTotals({line(QStringLiteral("Ana"), 1, 4, 6, 10),
                                                         line(QStringLiteral("Bia"), 3, 20.1, 29.9, 50)});
        QCOMPARE(t.sales, 4);
        QCOMPARE(t.total, Money::fromCents(6000));
        QCOMPARE(t.ticket(), Money::fromCents(1500));
        // 4,00 + 20,10 = 24,10, and for the services 6,00 + 29,90 = 35,90.
        QCOMPARE(t.products, Money::fromCents(2410));
        QCOMPARE(t.services, Money::fromCents(3590));
        // Amounts that a double sum would smear: 0.1 + 0.2 ten thousand times is exact here.
        QList<SalePerProfessional> many;
        // 10000 x 0,30 = 3000,00, or 300000 cents. The sum stays exact if each amount becomes
        // whole cents before it is added.
        for (int i = 0; i < 10000; ++i)
            many << line(QStringLiteral("x"), 1, 0.1, 0.2, 0.3);
        QCOMPARE(reportTotals(many).total, Money::fromCents(300000));
        // Without lines there are no sales to divide by, and the ticket is zero.
        QCOMPARE(reportTotals({}).ticket(), Money());
    }

    // An unreadable field of a line stops that line there: what it added before stays, the
    // later fields of that line are skipped, and the error is reported.
    void unreadableFieldStopsTheLine()
    {
        QStringList errors;
        const auto onError = [&errors](const QString &e) { errors << e; };
        // The fields are taken in the order count, products, services, total. Ana adds 2 sales and
        // 10,00 of products, then stops at the services, so her 30 is not added. Bia stops at the
        // count and adds nothing. Caio is read in full, as a bad line does not stop the ones after
        // it.
        const ProfessionalReportTotals t = reportTotals({line(QStringLiteral("Ana"), 2, 10, std::nullopt, 30),
                                                         line(QStringLiteral("Bia"), std::nullopt, 5, 5, 10),
                                                         line(QStringLiteral("Caio"), 1, 1, 2, 3)},
                                                        onError);
        // 2 from Ana and 1 from Caio.
        QCOMPARE(t.sales, 3);
        QCOMPARE(t.products, Money::fromCents(1100));
        QCOMPARE(t.services, Money::fromCents(200));
        // Only Caio's 3,00. The total is summed from its own field, so it can differ from products
        // plus services, which here make 13,00.
        QCOMPARE(t.total, Money::fromCents(300));
        // One error for each line that stopped, in the order of the lines, and each names the
        // field.
        QCOMPARE(errors.size(), 2);
        QVERIFY(errors[0].contains(QStringLiteral("services_total")));
        QVERIFY(errors[1].contains(QStringLiteral("sales_count")));
        // Without a listener the diagnostic line goes out.
        QTest::ignoreMessage(QtWarningMsg, "Parsing error occurred: sales_count is not a number");
        // The expected warning is announced before this call because ignoreMessage works only for
        // messages still to come; the test also fails if the warning does not appear.
        reportTotals({line(QStringLiteral("Bia"), std::nullopt, 5, 5, 10)});
    }

    // Element k + 1 of "payments" belongs to the company's method k.
    void paymentsByPosition_data()
    {
        QTest::addColumn<QByteArray>("payments");
        QTest::addColumn<QStringList>("rows");
        // The first element, 60, gets no row. 25.5 goes to the first method and 34.5 to the
        // second.
        QTest::newRow("three amounts, two rows") << QByteArray("[60, 25.5, 34.5]")
                                                 << QStringList{QStringLiteral("Dinheiro|") + money("25,50"),
                                                                QStringLiteral("Cartão|") + money("34,50")};
        // An amount past the last method is still shown, with an empty method name.
        QTest::newRow("more amounts than methods")
            << QByteArray("[9, 1, 2, 3]")
            << QStringList{QStringLiteral("Dinheiro|") + money("1,00"), QStringLiteral("Cartão|") + money("2,00"),
                           QStringLiteral("|") + money("3,00")};
        // Text and null both count as unreadable. The row stays and shows 0,00, so the amounts
        // after it keep their methods.
        QTest::newRow("an unreadable amount shows 0")
            << QByteArray(R"([1, "abc", null])")
            << QStringList{QStringLiteral("Dinheiro|") + money("0,00"), QStringLiteral("Cartão|") + money("0,00")};
        // The only element is the one without a row, so nothing is left to show.
        QTest::newRow("one element, no rows") << QByteArray("[10]") << QStringList{};
        QTest::newRow("empty") << QByteArray("[]") << QStringList{};
    }
    void paymentsByPosition()
    {
        QFETCH(QByteArray, payments);
        QFETCH(QStringList, rows);
        const QList<Payment> methods{Payment{1, QStringLiteral("Dinheiro")}, Payment{2, QStringLiteral("Cartão")}};
        QStringList shown;
        // Name and amount are joined into one text, so a single comparison checks both, and also
        // the number and order of the rows.
        for (const PaymentBreakdownRow &r : paymentBreakdown(QJsonDocument::fromJson(payments).array(), methods))
            shown << r.method + QLatin1Char('|') + r.amount.toString();
        QCOMPARE(shown, rows);
    }
};

// Nothing here draws a window, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(StockReportTest)
#include "test_stock_report.moc"
