/*
 * Tests how a sale is read from the JSON of the back end, with its customer, lines, combo
 * components and payments. Sale::fromJson reads one sale and Sale::listFromJson an array of them,
 * and both throw RecordError on a value of the wrong kind. With SaleLines::Kept the lines are set
 * aside unread in keptLines until readLines turns them into saleItems. The tests go from a full
 * record through missing values and late reading to input that has to fail.
 */
#include "models/sale.h"
#include "support/json_fixture.h"

#include <QTest>

using namespace brisqa;

namespace {

// One record with the forms a value can take: total is text while subtotal and discount are
// numbers, some fields are null, and others, such as the measurement of the first line, are
// absent. The second line is a combo with its components under items. Several tests read this
// text, so a change here shifts their expected values.
const char *const fullSale
    = "{'id': 55, 'created_by_id': 3, 'created_at': '2024-05-01T12:30:15.250-03:00',"
      " 'emission_at': '2024-05-01T15:30:00Z', 'status': 'DONE',"
      " 'total': '95.50', 'subtotal': 100, 'discount': 4.5,"
      " 'customer': {'id': 8, 'short_name': 'Maria', 'federal_tax_id': '12345678909'},"
      " 'professional_name': 'Ana', 'charged_name': null,"
      " 'access_key': 'CFe3524', 'authorization_xml': '<CFe/>', 'reason_for_cancel': null,"
      " 'cancel_xml': null, 'deleted_at': null, 'deleted_by': null, 'cashier': {'id': 12},"
      " 'salesman': {'id': 3, 'name': 'Ana'},"
      " 'sale_items': ["
      "   {'id': 1, 'qty': '2', 'item_type': 'Product', 'item_name': 'Shampoo', 'item_id': 10,"
      "    'price': '25.00', 'subtotal': '50.00', 'discount': '0.00', 'used_points': 0,"
      "    'discount_reason': null, 'ncm_id': '33051000', 'cfop': '5102', 'parent_id': null,"
      "    'origin_id': 0, 'csosn_id': '102', 'pis_id': '49', 'cofins_id': '49'},"
      "   {'id': 2, 'qty': '1', 'item_type': 'Combo', 'price': '50.00', 'measurement_id': 'CB',"
      "    'items': [{'id': 7, 'qty': '1', 'item_name': 'Corte', 'price': '30.00'},"
      "              {'id': 8, 'qty': '1', 'item_name': 'Escova', 'price': '20.00'}]}],"
      " 'sale_payments': ["
      "   {'id': 1, 'parcels': 3, 'amount': '50.00', 'company_payment_method_id': 4,"
      "    'payment_method_name': 'Cartão de Crédito', 'nsu': '000123', 'payment_method_sefaz_id': '03'},"
      "   {'id': 2, 'amount': '45.50', 'payment_method_name': 'Dinheiro'}]}";

} // namespace

// The slots work on sales they read themselves and share only the constant text above.
class TestSaleRecords : public QObject
{
    Q_OBJECT
private slots:
    void saleReadsEveryField()
    {
        const Sale s = Sale::fromJson(json(fullSale));
        QCOMPARE(s.id, 55);
        QCOMPARE(s.createdById, 3);
        // The expected value is the clock time of the text, 12:30:15.250, taken as local time with
        // its milliseconds.
        QCOMPARE(s.createdAt, QDateTime(QDate(2024, 5, 1), QTime(12, 30, 15, 250), Qt::LocalTime));
        QCOMPARE(s.emissionAt, QDateTime(QDate(2024, 5, 1), QTime(15, 30), Qt::UTC));
        // QDateTime equality compares moments, not zones, so the line before would also pass for
        // the same moment in local time. The UTC form needs its own check.
        QCOMPARE(s.emissionAt->timeSpec(), Qt::UTC);
        QCOMPARE(s.status, QStringLiteral("DONE"));
        // The totals of a sale may come as text or as numbers: '95.50', 100 and 4.5 are all read.
        // The prices of lines and the amounts of payments are stricter and must be text.
        QCOMPARE(s.total, 95.5);
        QCOMPARE(s.subtotal, 100.0);
        QCOMPARE(s.discount, 4.5);
        QCOMPARE(s.customerId, 8);
        QCOMPARE(s.customerName, QStringLiteral("Maria"));
        QCOMPARE(s.customerTaxId, QStringLiteral("12345678909"));
        QCOMPARE(s.accessKey, QStringLiteral("CFe3524"));
        QCOMPARE(s.authorizationXml, QStringLiteral("<CFe/>"));
        // Null text is read as no value, while the null deleted_by on the next line becomes the id
        // 0.
        QCOMPARE(s.reasonForCancel, std::nullopt);
        QCOMPARE(s.deletedById, 0);
        QCOMPARE(s.cashierId, 12);
        QCOMPARE(s.salesman->value(u"name").toString(), QStringLiteral("Ana"));
        // The record has no key for this field at all, and reading it is still no error.
        QCOMPARE(s.invoiceNumber, std::nullopt);

        QCOMPARE(s.saleItems.size(), 2);
        const SaleItem &line = s.saleItems[0];
        QCOMPARE(line.qty, 2.0);
        // The amount of a line is its price for one unit, 25.00; the subtotal holds 2 x 25.00.
        QCOMPARE(line.amount, 25.0);
        QCOMPARE(line.subtotal, 50.0);
        QCOMPARE(line.itemName, QStringLiteral("Shampoo"));
        QCOMPARE(line.itemId, 10);
        QCOMPARE(line.originId, 0);
        QCOMPARE(line.csosnId, QStringLiteral("102"));
        QCOMPARE(line.cfop, QStringLiteral("5102"));
        QCOMPARE(line.pisId, QStringLiteral("49"));
        // The first line names no measurement and gets UNID as its default; the combo brings its
        // own, CB.
        QCOMPARE(line.measurementId, QStringLiteral("UNID"));
        QVERIFY(line.items.isEmpty());
        const SaleItem &combo = s.saleItems[1];
        QCOMPARE(combo.measurementId, QStringLiteral("CB"));
        QCOMPARE(combo.items.size(), 2);
        QCOMPARE(combo.items[1].itemName, QStringLiteral("Escova"));
        QCOMPARE(combo.items[1].amount, 20.0);

        QCOMPARE(s.salePayments.size(), 2);
        const SalePayment &card = s.salePayments[0];
        QCOMPARE(card.parcels, 3);
        QCOMPARE(card.amount, 50.0);
        // The id comes as the number 4 and is held as text.
        QCOMPARE(card.companyPaymentMethodId, QStringLiteral("4"));
        QCOMPARE(card.paymentMethodName, QStringLiteral("Cartão de Crédito"));
        // As text the number keeps its leading zeros.
        QCOMPARE(card.nsu, QStringLiteral("000123"));
        QCOMPARE(card.sefazID, QStringLiteral("03"));
        const SalePayment &cash = s.salePayments[1];
        // The second payment has only id, amount and name. Each missing field has its own stand:
        // parcels becomes 0, nsu an empty text, the method id the word "null", and sefazID no
        // value.
        QCOMPARE(cash.parcels, 0);
        QCOMPARE(cash.nsu, QString());
        QCOMPARE(cash.companyPaymentMethodId, QStringLiteral("null"));
        QCOMPARE(cash.sefazID, std::nullopt);
    }

    void saleCustomer_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("name");
        // The id column is qint64, so the rows write qint64(0): a plain 0 is an int and would not
        // match the column.
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("taxId"); // "<empty>" for none
        // Without a customer object the sale gets this name and the id 0, whether the key is null
        // or missing.
        QTest::newRow("null") << QByteArray("{'customer': null}") << "VENDA BALCÃO" << qint64(0) << "<empty>";
        QTest::newRow("absent") << QByteArray("{}") << "VENDA BALCÃO" << qint64(0) << "<empty>";
        // A customer given as plain text is taken as the tax number alone, so name and id keep
        // their defaults.
        QTest::newRow("tax number text")
            << QByteArray("{'customer': '12345678909'}") << "VENDA BALCÃO" << qint64(0) << "12345678909";
        QTest::newRow("object without tax id")
            << QByteArray("{'customer': {'id': 2, 'short_name': 'Bia'}}") << "Bia" << qint64(2) << "<empty>";
    }
    void saleCustomer()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, name);
        QFETCH(qint64, id);
        QFETCH(QString, taxId);
        const Sale s = Sale::fromJson(json(text.constData()));
        QCOMPARE(s.customerName, name);
        QCOMPARE(s.customerId, id);
        // A missing tax number is turned into the marker, so that one text column can state both
        // cases.
        QCOMPARE(s.customerTaxId.value_or(QStringLiteral("<empty>")), taxId);
    }

    void saleEmptyDefaults()
    {
        const Sale s = Sale::fromJson(json("{}"));
        QCOMPARE(s.total, 0.0);
        QCOMPARE(s.subtotal, 0.0);
        QVERIFY(s.saleItems.isEmpty());
        QVERIFY(s.salePayments.isEmpty());
        // Missing time stamps and a missing salesman stay without a value, while missing amounts
        // and ids become 0.
        QVERIFY(!s.createdAt && !s.emissionAt && !s.deletedAt && !s.salesman);
        QCOMPARE(s.cashierId, 0);

        // A time stamp without an offset is read as local time. One with an offset keeps its
        // moment: 12:00 at -03:00 is 15:00 in UTC.
        const Sale local = Sale::fromJson(
            json("{'emission_at': '2024-05-01T15:30:00', 'deleted_at': '2024-05-01T12:00:00-03:00'}"));
        QCOMPARE(local.emissionAt->timeSpec(), Qt::LocalTime);
        QCOMPARE(local.emissionAt->time(), QTime(15, 30));
        QCOMPARE(local.deletedAt, QDateTime(QDate(2024, 5, 1), QTime(15, 0), Qt::UTC));
    }

    // A list that shows no lines keeps them as the answer gave them; read later, they make the
    // sale read at once.
    void keptLinesReadLater()
    {
        // Only the lines wait: payments and totals are read at once, as the checks below show.
        Sale kept = Sale::fromJson(json(fullSale), SaleLines::Kept);
        QVERIFY(kept.saleItems.isEmpty());
        QCOMPARE(kept.keptLines.size(), 2);
        QCOMPARE(kept.salePayments.size(), 2);
        QCOMPARE(kept.total, 95.5);
        // Moves the two kept lines into saleItems and empties keptLines.
        kept.readLines();
        QVERIFY(kept.keptLines.isEmpty());
        QCOMPARE(kept, Sale::fromJson(json(fullSale)));
        QVERIFY(kept.hasProducts());
        kept.readLines(); // nothing kept: the lines stay
        QCOMPARE(kept.saleItems.size(), 2);

        // The second sale has no sale_items, so there is nothing to keep for it.
        const QList<Sale> list
            = Sale::listFromJson(QJsonArray { json(fullSale), json("{'id': 2}") }, SaleLines::Kept);
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0).keptLines.size(), 2);
        QVERIFY(list.at(1).keptLines.isEmpty());
        // The list has to be an array itself; an object that holds one under a key is refused.
        QVERIFY_THROWS_EXCEPTION(RecordError, Sale::listFromJson(json("{'sales': []}"), SaleLines::Kept));
    }

    void badSalesFail_data()
    {
        QTest::addColumn<QByteArray>("text");
        // A customer may be null, text or an object, as the table further up shows, but not a
        // number.
        QTest::newRow("customer a number") << QByteArray("{'customer': 12}");
        QTest::newRow("professional_name a number") << QByteArray("{'professional_name': 1}");
        QTest::newRow("charged_name an object") << QByteArray("{'charged_name': {}}");
        QTest::newRow("salesman a list") << QByteArray("{'salesman': []}");
        QTest::newRow("total not a number") << QByteArray("{'total': 'abc'}");
        QTest::newRow("total a boolean") << QByteArray("{'total': true}");
        QTest::newRow("created_at not a time stamp") << QByteArray("{'created_at': '01/05/2024'}");
        QTest::newRow("emission_at not ISO") << QByteArray("{'emission_at': 'ontem'}");
        // The tag starts with "sale_items", not with "line", and that matters below: a wrong
        // container fails at once even when the lines are kept.
        QTest::newRow("sale_items not a list") << QByteArray("{'sale_items': {}}");
        // A line must have a qty. Other fields may be missing, as in the combo of the full record.
        QTest::newRow("line without qty") << QByteArray("{'sale_items': [{'id': 1}]}");
        // The same 1 would be read as the text '1'.
        QTest::newRow("line qty a number") << QByteArray("{'sale_items': [{'qty': 1}]}");
        QTest::newRow("line price a number") << QByteArray("{'sale_items': [{'qty': '1', 'price': 10}]}");
        QTest::newRow("line csosn_id a number")
            << QByteArray("{'sale_items': [{'qty': '1', 'csosn_id': 102}]}");
        // The component has no qty. Its failure passes up through the line to the whole sale.
        QTest::newRow("bad combo component")
            << QByteArray("{'sale_items': [{'qty': '1', 'items': [{'id': 1}]}]}");
        QTest::newRow("payment without amount") << QByteArray("{'sale_payments': [{'id': 1}]}");
        QTest::newRow("payment amount a number") << QByteArray("{'sale_payments': [{'amount': 5.0}]}");
        QTest::newRow("payment nsu a number")
            << QByteArray("{'sale_payments': [{'amount': '5', 'nsu': 123}]}");
    }
    void badSalesFail()
    {
        QFETCH(QByteArray, text);
        QVERIFY_THROWS_EXCEPTION(RecordError, Sale::fromJson(json(text.constData())));
        // One bad sale fails the whole list.
        const QJsonArray list { json("{'id': 1}"), json(text.constData()) };
        // The good sale in front does not help: the call throws and gives back no partial list.
        QVERIFY_THROWS_EXCEPTION(RecordError, Sale::listFromJson(list));

        // With the lines kept, a bad line fails only their reading, and leaves them kept.
        const bool inLines = QByteArray(QTest::currentDataTag()).startsWith("line")
            || QByteArray(QTest::currentDataTag()).startsWith("bad combo");
        if (!inLines) {
            QVERIFY_THROWS_EXCEPTION(RecordError, Sale::listFromJson(list, SaleLines::Kept));
            return;
        }
        // Index 1 is the bad sale. It can be listed here because the content of its line has not
        // been looked at yet.
        Sale kept = Sale::listFromJson(list, SaleLines::Kept).at(1);
        QVERIFY_THROWS_EXCEPTION(RecordError, kept.readLines());
        // A failed readLines leaves the sale as it was, with the one raw line kept and no
        // half-read items.
        QCOMPARE(kept.keptLines.size(), 1);
        QVERIFY(kept.saleItems.isEmpty());
    }
};

// These tests need no window system, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestSaleRecords)
#include "test_sale_records.moc"
