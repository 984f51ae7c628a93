/*
 * Checks how catalogue and customer records are read from JSON: which texts become numbers, where
 * a nested object is reduced to one value, and which mismatches raise RecordError. Fixtures go
 * through json() into fromJson or listFromJson, and the resulting fields are compared.
 * Table-driven slots take their rows from the matching _data function and stand for missing values
 * with marks such as -1 or "<empty>", because the table cells have plain types. The JSON type
 * accepted for a similar field can differ between record types, which the tests pin down.
 */
#include "models/categorie.h"
#include "models/channel.h"
#include "models/city.h"
#include "models/credit.h"
#include "models/customer.h"
#include "models/item.h"
#include "models/itens_combo.h"
#include "models/mymaterial.h"
#include "models/payment.h"
#include "models/product.h"
#include "models/service.h"
#include "models/statie.h"
#include "support/json_fixture.h"

#include <QTest>

using namespace brisqa;

class TestCatalogueRecords : public QObject
{
    Q_OBJECT
private slots:
    // The quantity may come as text or as a JSON number; null and a missing key both leave it
    // empty.
    void productAvailable_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<double>("expected"); // -1: empty
        QTest::newRow("decimal text") << QByteArray("{'available': '3.5'}") << 3.5;
        QTest::newRow("integer") << QByteArray("{'available': 3}") << 3.0;
        QTest::newRow("fraction") << QByteArray("{'available': 3.5}") << 3.5;
        QTest::newRow("null") << QByteArray("{'available': null}") << -1.0;
        QTest::newRow("absent") << QByteArray("{}") << -1.0;
    }
    void productAvailable()
    {
        QFETCH(QByteArray, text);
        QFETCH(double, expected);
        const auto available = Product::fromJson(json(text.constData())).available;
        QCOMPARE(available.has_value(), expected >= 0);
        if (available)
            QCOMPARE(*available, expected);
        // Item reads "available" by the same rule.
        QCOMPARE(Item::fromJson(json(text.constData())).available, available);
    }

    void productReadsEveryField()
    {
        const Product p = Product::fromJson(json(
            "{'id': 10, 'available': '2', 'name': 'Shampoo', 'price': '25.90', 'origin_id': 0,"
            " 'photo': 'p.png', 'ncm_id': '33051000', 'cfop': '5102', 'unit_id': 'UN',"
            " 'csosn_id': '102', 'pis_id': '49', 'cofins_id': '49', 'capture_weight_on_scale': false}"));
        QCOMPARE(p.id, 10);
        QCOMPARE(p.price, QStringLiteral("25.90"));
        // origin_id is a number for a product, but text for a service or a combo item.
        QCOMPARE(p.originId, 0);
        QCOMPARE(p.ncmId, QStringLiteral("33051000"));
        QCOMPARE(p.unitId, QStringLiteral("UN"));
        QCOMPARE(p.csosnId, QStringLiteral("102"));
        QCOMPARE(p.cofinsId, QStringLiteral("49"));
        QCOMPARE(p.captureWeightOnScale, false);
    }

    // The rows give the order of choice: a numeric amount first, then a text price, then a text
    // amount, then empty. With amount '12.00' and price '30.00' the result is "30.00"; with amount
    // 25.5 it is "25.5".
    void itemPrice_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("expected"); // "<empty>", "<fail>"
        QTest::newRow("number amount wins over price") << QByteArray("{'amount': 25.5, 'price': '30.00'}") << "25.5";
        // Whole numbers keep one decimal; plain number formatting would give "25".
        QTest::newRow("integral amount keeps .0") << QByteArray("{'amount': 25.0, 'price': '30.00'}") << "25.0";
        QTest::newRow("price text") << QByteArray("{'amount': '12.00', 'price': '30.00'}") << "30.00";
        QTest::newRow("amount text when price null") << QByteArray("{'amount': '12.00', 'price': null}") << "12.00";
        QTest::newRow("amount text when price absent") << QByteArray("{'amount': '12.00'}") << "12.00";
        QTest::newRow("neither") << QByteArray("{}") << "<empty>";
        // A wrong type is an error, not the same as a missing value.
        QTest::newRow("price of the wrong type") << QByteArray("{'price': true}") << "<fail>";
        QTest::newRow("amount of the wrong type") << QByteArray("{'amount': [1]}") << "<fail>";
    }
    void itemPrice()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, expected);
        QString got;
        // Value, empty and failure are folded into one string, so failing rows share the table
        // with the others. Another exception type is not caught.
        try {
            got = Item::fromJson(json(text.constData())).price.value_or(QStringLiteral("<empty>"));
        } catch (const RecordError &) {
            got = QStringLiteral("<fail>");
        }
        QCOMPARE(got, expected);
    }

    void itemCombo()
    {
        const QList<Item> items = Item::listFromJson(json(
            "[{'id': 1, 'type': 'Combo', 'name': 'Dia da noiva', 'items': [{'id': 5, 'qty': '1'}, {'id': 6}]},"
            " {'id': 2, 'type': 'Product', 'items': null},"
            " {'id': 3, 'type': 'Service'}]"));
        QCOMPARE(items.size(), 3);
        QCOMPARE(items[0].type, QStringLiteral("Combo"));
        // The parts of a combo stay raw JSON, so a nested id has to be taken out of the array by
        // hand.
        QCOMPARE(items[0].items.size(), 2);
        QCOMPARE(items[0].items[1].toObject().value(u"id").toInt(), 6);
        // null and absent both read as no parts, whereas a list of non-objects or a lone object in
        // place of the list fails.
        QVERIFY(items[1].items.isEmpty());
        QVERIFY(items[2].items.isEmpty());
        QCOMPARE(items[2].id, 3);
        QVERIFY_THROWS_EXCEPTION(RecordError, Item::fromJson(json("{'items': [1, 2]}")));
        QVERIFY_THROWS_EXCEPTION(RecordError, Item::fromJson(json("{'items': {'id': 1}}")));
    }

    void itensComboDefaults()
    {
        // The text '2.5' is stored as the number 2.5. The missing unit falls back to "UNID" and
        // the missing money fields to 0.
        const ItensCombo c = ItensCombo::fromJson(json("{'qty': '2.5', 'origin_id': '0', 'csosn_id': 102}"));
        QCOMPARE(c.qty, 2.5);
        QCOMPARE(c.measurementId, QStringLiteral("UNID"));
        QCOMPARE(c.amount, 0.0);
        QCOMPARE(c.subtotal, 0.0);
        QCOMPARE(c.discount, 0.0);
        QCOMPARE(c.originId, QStringLiteral("0"));
        QCOMPARE(c.csosnId, 102);

        const ItensCombo full = ItensCombo::fromJson(json(
            "{'id': 1, 'qty': '1', 'item_type': 'Service', 'item_name': 'Corte', 'item_id': 9,"
            " 'price': '40.00', 'subtotal': '38.00', 'discount': '2.00', 'used_points': 0,"
            " 'discount_reason': 'fiel', 'measurement_id': 'H', 'parent_id': 4,"
            " 'pis_cst_id': '49', 'cofins_cst_id': '49', 'ncm_id': '0', 'cfop_id': '5933'}"));
        // The field amount is filled from the key price; the fixture has no amount key.
        QCOMPARE(full.amount, 40.0);
        QCOMPARE(full.subtotal, 38.0);
        QCOMPARE(full.discount, 2.0);
        QCOMPARE(full.measurementId, QStringLiteral("H"));
        QCOMPARE(full.parentId, 4);
        QCOMPARE(full.itemId, 9);
        QCOMPARE(full.cfopId, QStringLiteral("5933"));
        QCOMPARE(full.pisCstId, QStringLiteral("49"));
    }

    // Each row breaks one thing; those aimed at other fields carry a valid qty, so that the
    // failure comes from the named field.
    void itensComboFailures_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("qty absent") << QByteArray("{'price': '1.00'}");
        QTest::newRow("qty null") << QByteArray("{'qty': null}");
        // qty as the JSON number 1 is refused, although Product takes both forms for available.
        QTest::newRow("qty a number") << QByteArray("{'qty': 1}");
        QTest::newRow("price a number") << QByteArray("{'qty': '1', 'price': 10.5}");
        QTest::newRow("subtotal not decimal") << QByteArray("{'qty': '1', 'subtotal': 'dez'}");
        // csosn_id is the reverse case: it must be a number, so the text '102' fails. For Product
        // the same text is accepted.
        QTest::newRow("csosn_id as text") << QByteArray("{'qty': '1', 'csosn_id': '102'}");
    }
    void itensComboFailures()
    {
        QFETCH(QByteArray, text);
        QVERIFY_THROWS_EXCEPTION(RecordError, ItensCombo::fromJson(json(text.constData())));
    }

    void customerDerivedFields_data()
    {
        QTest::addColumn<QByteArray>("text");
        // -1 marks an empty cityId. channelId needs no mark: it is 0 itself when no channel is
        // given.
        QTest::addColumn<qint64>("cityId");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<qint64>("channelId");
        // Two addresses are given, and the first becomes the email.
        QTest::newRow("objects") << QByteArray(
            "{'city': {'id': 7, 'name': 'Santos'}, 'emails': [{'address': 'a@x.com'}, {'address': 'b@x.com'}],"
            " 'phones': [{'number': '11999'}], 'channel': {'id': 3, 'name': 'Instagram'}}")
            << qint64(7) << "a@x.com" << "11999" << qint64(3);
        // city may be the id itself. A phones value that is not a list, or a channel without an
        // id, does not fail but gives the default.
        QTest::newRow("bare values") << QByteArray("{'city': 7, 'emails': [], 'phones': 'x', 'channel': {}}")
                                     << qint64(7) << "" << "" << qint64(0);
        QTest::newRow("nulls") << QByteArray("{'city': null, 'emails': null, 'phones': [], 'channel': null}")
                               << qint64(-1) << "" << "" << qint64(0);
        QTest::newRow("absent") << QByteArray("{}") << qint64(-1) << "" << "" << qint64(0);
    }
    void customerDerivedFields()
    {
        QFETCH(QByteArray, text);
        QFETCH(qint64, cityId);
        QFETCH(QString, email);
        QFETCH(QString, phone);
        QFETCH(qint64, channelId);
        const Customer c = Customer::fromJson(json(text.constData()));
        QCOMPARE(c.cityId.value_or(-1), cityId);
        QCOMPARE(c.email, email);
        QCOMPARE(c.phone, phone);
        QCOMPARE(c.channelId, channelId);
    }

    void customerReadsEveryField()
    {
        // country is an object here and bare text further down, and both give the name. In the
        // same way state is a bare id here, while an object is looked into for its own id.
        const Customer c = Customer::fromJson(json(
            "{'id': 4, 'short_name': 'Maria', 'zip': '01001000', 'address': 'Praça da Sé',"
            " 'address_number': '100', 'country': {'id': 1, 'name': 'Brasil'}, 'state': 26,"
            " 'neighborhood': 'Sé', 'gender': 'F', 'complement': 'ap 1', 'federal_tax_id': '12345678909',"
            " 'contributor_type': 'NON_CONTRIBUTOR'}"));
        QCOMPARE(c.shortName, QStringLiteral("Maria"));
        QCOMPARE(c.addressNumber, QStringLiteral("100"));
        QCOMPARE(c.countryName, QStringLiteral("Brasil"));
        QCOMPARE(c.stateId, 26);
        QCOMPARE(c.neighborhood, QStringLiteral("Sé"));
        QCOMPARE(c.federalTaxId, QStringLiteral("12345678909"));
        QCOMPARE(c.contributorType, QStringLiteral("NON_CONTRIBUTOR"));
        QCOMPARE(c.birthdate, QString());
        QCOMPARE(Customer::fromJson(json("{'country': 'Brasil'}")).countryName, QStringLiteral("Brasil"));

        // A number where text belongs, or text where an id belongs, fails the read.
        QVERIFY_THROWS_EXCEPTION(RecordError, Customer::fromJson(json("{'address_number': 100}")));
        // An id must be a number, both bare and inside an object, as the next line shows with
        // '26'.
        QVERIFY_THROWS_EXCEPTION(RecordError, Customer::fromJson(json("{'city': '7'}")));
        QVERIFY_THROWS_EXCEPTION(RecordError, Customer::fromJson(json("{'state': {'id': '26'}}")));
        // The list is right but its element is text instead of an object, so the read fails;
        // phones given as 'x' was merely read as empty.
        QVERIFY_THROWS_EXCEPTION(RecordError, Customer::fromJson(json("{'emails': ['a@x.com']}")));
    }

    void smallRecords()
    {
        const Service s = Service::fromJson(json(
            "{'id': 1, 'available': 5, 'name': 'Corte', 'amount': '40.00', 'origin_id': '0',"
            " 'photo_url': 'c.png', 'ncm': '0', 'cfop': '5933', 'measurement_id': 'UN',"
            " 'csosn_id': '102', 'pis_id': '49', 'cofins_id': '49', 'courtesy_id': 2}"));
        QCOMPARE(s.available, 5);
        QCOMPARE(s.amount, QStringLiteral("40.00"));
        QCOMPARE(s.originId, QStringLiteral("0"));
        QCOMPARE(s.photoUrl, QStringLiteral("c.png"));
        QCOMPARE(s.measurementId, QStringLiteral("UN"));
        QCOMPARE(s.courtesyId, 2);
        QVERIFY_THROWS_EXCEPTION(RecordError, Service::fromJson(json("{'origin_id': 0}")));

        const Mymaterial m = Mymaterial::fromJson(json("{'id': 2, 'name': 'Luva', 'available': 10, 'minimum_quantity': 3}"));
        QCOMPARE(m.name, QStringLiteral("Luva"));
        QCOMPARE(m.available, 10);
        QCOMPARE(m.minimumQuantity, 3);

        const Statie st = Statie::fromJson(json("{'id': 26, 'short_name': 'SP', 'full_name': 'São Paulo'}"));
        QCOMPARE(st.shortName, QStringLiteral("SP"));
        QCOMPARE(st.fullName, QStringLiteral("São Paulo"));

        const Credit cr = Credit::fromJson(json("{'id': 1, 'name': 'Visa', 'image_url': 'v.png'}"));
        QCOMPARE(cr.name, QStringLiteral("Visa"));
        QCOMPARE(cr.imageUrl, QStringLiteral("v.png"));

        // One list serves four readers, since id and name are enough for each. Null is allowed as
        // a name.
        const QJsonValue named = json("[{'id': 1, 'name': 'A'}, {'id': 2, 'name': null}]");
        QCOMPARE(City::listFromJson(named).size(), 2);
        QCOMPARE(Channel::listFromJson(named)[0].name, QStringLiteral("A"));
        QCOMPARE(Categorie::listFromJson(named)[1].id, 2);
        QCOMPARE(Payment::listFromJson(named)[1].name, std::nullopt);
        // The first record is good; the second, without an id and with a number for its name,
        // takes the whole list down.
        QVERIFY_THROWS_EXCEPTION(RecordError, Payment::listFromJson(json("[{'id': 1}, {'name': 2}]")));
    }
};

// This main creates a QCoreApplication, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestCatalogueRecords)
#include "test_catalogue_records.moc"
