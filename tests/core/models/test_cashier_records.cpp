/*
 * Pins down how the readers of cashier, entry, sale and appointment records turn JSON into fields.
 * Fixtures written with single quotes pass through json() into a type's fromJson or listFromJson,
 * and the resulting fields are then compared; fails() runs the same path and reports whether a
 * RecordError came out. What is optional, what falls back to a default and what ends the read
 * differs from type to type, so a rule seen in one reader must not be carried over to another. The
 * tests share no state.
 */
#include "models/appoitment_model.h"
#include "models/cashier.h"
#include "models/check_cashier.h"
#include "models/entries.h"
#include "models/entries_cashier.h"
#include "models/position_cashier.h"
#include "models/sale_per_professional.h"
#include "support/json_fixture.h"

#include <QTest>

using namespace brisqa;

namespace {

// Stamps on 1 May 2024 in local time. The fixtures end in Z, yet 08:00Z is expected as 08:00
// local: the readers keep the clock digits and ignore the zone.
QDateTime local(int h, int m, int s, int ms = 0)
{
    return QDateTime(QDate(2024, 5, 1), QTime(h, m, s, ms), Qt::LocalTime);
}

// Whether a reader fails on the fixture.
template<typename R>
bool fails(const char *fixture)
{
    // The result is discarded; the throw is what counts. Another exception type is not caught here
    // and so shows up as a test error rather than as true.
    try {
        R::fromJson(json(fixture));
    } catch (const RecordError &) {
        return true;
    }
    return false;
}

} // namespace

class TestCashierRecords : public QObject
{
    Q_OBJECT
private slots:
    void checkCashier()
    {
        const CheckCashier open = CheckCashier::fromJson(json(
            "{'id': 12, 'created_at': '2024-05-01T08:00:00.000Z', 'start_amount': '100.00'}"));
        QCOMPARE(open.id, 12);
        QCOMPARE(open.createdAt, local(8, 0, 0));
        QCOMPARE(open.startAmount, QStringLiteral("100.00"));
        // A record with just an id is valid: -1 is read like other ids and the date stays empty.
        const CheckCashier none = CheckCashier::fromJson(json("{'id': -1}"));
        QCOMPARE(none.id, -1);
        QVERIFY(!none.createdAt);
        // Amounts arrive as text, so a JSON number is refused.
        QVERIFY(fails<CheckCashier>("{'start_amount': 100}"));
    }

    void cashier()
    {
        const QList<Cashier> list = Cashier::listFromJson(json(
            "[{'id': 1, 'created_at': '2024-05-01T08:00:00.000Z', 'updated_at': '2024-05-01T18:00:00.500Z',"
            "  'opened_by': {'abbr_name': 'Ana S.'}, 'closed_by': {'abbr_name': 'Bia L.'},"
            "  'start_amount': '100.00', 'total_amount': '350.00', 'end_amount': '450.00'},"
            " {'id': 2, 'created_at': '2024-05-02T08:00:00.000Z', 'updated_at': '2024-05-02T08:00:00.000Z',"
            "  'opened_by': {'abbr_name': 'Ana S.'}, 'closed_by': null}]"));
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0].openedBy, QStringLiteral("Ana S."));
        QCOMPARE(list[0].closedBy, QStringLiteral("Bia L."));
        QCOMPARE(list[0].updatedAt, local(18, 0, 0, 500));
        QCOMPARE(list[0].totalAmount, QStringLiteral("350.00"));
        QCOMPARE(list[0].endAmount, QStringLiteral("450.00"));
        // A null closed_by becomes a dash, so a cashier with no closer still has text to show.
        QCOMPARE(list[1].closedBy, QStringLiteral("-"));

        // base holds both dates without braces, so with() can append one variation at a time. The
        // array it returns lives to the end of the full expression, long enough for constData().
        const char *base = "'created_at': '2024-05-01T08:00:00.000Z', 'updated_at': '2024-05-01T08:00:00.000Z'";
        const auto with = [&](const char *rest) { return QByteArray("{") + base + rest + "}"; };
        // opened_by has to be an object but may lack its name. closed_by may be absent, but text
        // in its place fails.
        QVERIFY(!fails<Cashier>(with(", 'opened_by': {}").constData()));
        QVERIFY(fails<Cashier>(with("").constData()));                                   // opened_by missing
        QVERIFY(fails<Cashier>(with(", 'opened_by': 'Ana'").constData()));               // not an object
        QVERIFY(fails<Cashier>(with(", 'opened_by': {}, 'closed_by': 'Bia'").constData()));
        // Unlike CheckCashier, both dates are required: this record lacks created_at, the next
        // updated_at.
        QVERIFY(fails<Cashier>("{'opened_by': {}, 'updated_at': '2024-05-01T08:00:00.000Z'}"));
        QVERIFY(fails<Cashier>("{'opened_by': {}, 'created_at': '2024-05-01T08:00:00.000Z'}"));
    }

    void positionCashier()
    {
        const PositionCashier p = PositionCashier::fromJson(json(
            "{'id': 12, 'opened_by': {'name': 'Ana Souza'}, 'start_amount': '100.00', 'outgoing': '20.00',"
            " 'complement': '5.00', 'total': 385.5, 'note': 'ok', 'payments': [{'name': 'Dinheiro', 'total': '300.00'}],"
            " 'created_at': '2024-05-01T08:00:00.000Z', 'closed_at': null}"));
        QCOMPARE(p.openedBy, QStringLiteral("Ana Souza"));
        QCOMPARE(p.startAmount, QStringLiteral("100.00"));
        QCOMPARE(p.outgoing, QStringLiteral("20.00"));
        QCOMPARE(p.complement, QStringLiteral("5.00"));
        // A numeric total is turned into text. Amounts missing from the fixture read "0.0".
        QCOMPARE(p.total, QStringLiteral("385.5"));
        QCOMPARE(p.pickup, QStringLiteral("0.0"));
        QCOMPARE(p.endAmount, QStringLiteral("0.0"));
        QCOMPARE(p.closing, QStringLiteral("0.0"));
        QCOMPARE(p.deposit, QStringLiteral("0.0"));
        QCOMPARE(p.payments.size(), 1);
        // Here the date stays the text received, not a parsed time as in Cashier.
        QCOMPARE(p.createdAt, QStringLiteral("2024-05-01T08:00:00.000Z"));
        QCOMPARE(p.closedAt, std::nullopt);

        const PositionCashier q = PositionCashier::fromJson(json(
            "{'opened_by': {}, 'payments': [], 'pickup': '10.00', 'end_amount': '1.00', 'closing': '2.00',"
            " 'deposit': '3.00', 'total': '99.90'}"));
        QCOMPARE(q.pickup, QStringLiteral("10.00"));
        QCOMPARE(q.endAmount, QStringLiteral("1.00"));
        QCOMPARE(q.closing, QStringLiteral("2.00"));
        QCOMPARE(q.deposit, QStringLiteral("3.00"));
        QCOMPARE(q.total, QStringLiteral("99.90"));
        // An absent total gives the text "null", not the "0.0" of amounts such as pickup, so a
        // non-empty total does not prove that a value came.
        QCOMPARE(PositionCashier::fromJson(json("{'opened_by': {}, 'payments': []}")).total, QStringLiteral("null"));

        // payments must be present even if empty, and its elements must be objects.
        QVERIFY(fails<PositionCashier>("{'opened_by': {}}"));                         // payments missing
        QVERIFY(fails<PositionCashier>("{'opened_by': {}, 'payments': [1]}"));        // not objects
        QVERIFY(fails<PositionCashier>("{'payments': []}"));                          // opened_by missing
        // A number passes for total but not for pickup.
        QVERIFY(fails<PositionCashier>("{'opened_by': {}, 'payments': [], 'pickup': 10}"));
    }

    void entries()
    {
        const Entries e = Entries::fromJson(json(
            "{'id': 1, 'unit_id': 2, 'category_id': 3, 'created_by_id': 4, 'cashier_id': 5,"
            " 'payment_metod_id': 6, 'relatable_id': 7, 'relatable_type': 'Sale', 'amount': '12.50',"
            " 'description': 'Troco', 'status': 'PAID', 'operation': 'OUT', 'created_by_name': 'Ana',"
            " 'created_by': {'id': 4, 'name': 'Ana'}, 'created_at': '2024-05-01T08:00:00.000Z',"
            " 'updated_at': '2024-05-01T09:00:00.000-03:00', 'due_date': '2024-05-10',"
            " 'deleted_at': '2024-05-01T10:00:00.000Z'}"));
        QCOMPARE(e.paymentMetodId, 6);
        QCOMPARE(e.relatableId, 7);
        QCOMPARE(e.relatableType, QStringLiteral("Sale"));
        // Text and JSON numbers are both accepted for amount, here '12.50' and further down 7,
        // while 'sete' fails.
        QCOMPARE(e.amount, 12.5);
        QCOMPARE(e.createdByName, QStringLiteral("Ana"));
        QCOMPARE(e.createdBy.value(u"id").toInt(), 4);
        // 09:00 at -03:00 stays 09:00: the offset is dropped, not converted.
        QCOMPARE(e.updatedAt, local(9, 0, 0));
        QCOMPARE(e.dueDate, QDate(2024, 5, 10));
        QCOMPARE(e.deletedAt, local(10, 0, 0));

        // The closing brace is left off so that with() can add a field before closing.
        const char *required = "{'created_by': {}, 'created_at': '2024-05-01T08:00:00.000Z', 'updated_at': '2024-05-01T08:00:00.000Z'";
        const auto with = [&](const char *rest) { return QByteArray(required) + rest + "}"; };
        const Entries bare = Entries::fromJson(json(with("").constData()));
        QVERIFY(!bare.amount && !bare.dueDate && !bare.deletedAt);
        QCOMPARE(Entries::fromJson(json(with(", 'amount': 7").constData())).amount, 7.0);
        QVERIFY(fails<Entries>(with(", 'amount': 'sete'").constData()));
        QVERIFY(fails<Entries>(with(", 'due_date': '10/05/2024'").constData()));
        // created_by is absent here and updated_at in the next line; either gap ends the read.
        QVERIFY(fails<Entries>("{'created_at': '2024-05-01T08:00:00.000Z', 'updated_at': '2024-05-01T08:00:00.000Z'}"));
        QVERIFY(fails<Entries>("{'created_by': {}, 'created_at': '2024-05-01T08:00:00.000Z'}"));
    }

    // Three states are kept apart by -1, 0 and 1. In these rows the exact lower-case texts 'true'
    // and 'false' count; JSON booleans, numbers and other spellings leave the flag empty without
    // failing the read.
    void entriesCashierFlags_data()
    {
        QTest::addColumn<QByteArray>("flags");
        QTest::addColumn<int>("isSale");    // -1 empty, 0 false, 1 true
        QTest::addColumn<int>("canDelete");
        QTest::newRow("texts") << QByteArray("'is_sale': 'true', 'can_delete': 'false'") << 1 << 0;
        QTest::newRow("json booleans") << QByteArray("'is_sale': true, 'can_delete': false") << -1 << -1;
        // The flags are spliced in after a comma, so this row needs some unrelated pair to keep
        // the JSON valid.
        QTest::newRow("absent") << QByteArray("'id': 1") << -1 << -1;
        QTest::newRow("other text") << QByteArray("'is_sale': 'TRUE', 'can_delete': 'yes'") << -1 << -1;
        // One flag is empty and the other is set, so each is judged on its own.
        QTest::newRow("numbers") << QByteArray("'is_sale': 1, 'can_delete': 'true'") << -1 << 1;
    }
    void entriesCashierFlags()
    {
        QFETCH(QByteArray, flags);
        QFETCH(int, isSale);
        QFETCH(int, canDelete);
        const QByteArray text = "{'created_by': {'name': 'Ana'}, 'created_at': '2024-05-01T08:00:00.000Z', " + flags + "}";
        const EntriesCashier e = EntriesCashier::fromJson(json(text.constData()));
        const auto asInt = [](std::optional<bool> b) { return b ? int(*b) : -1; };
        QCOMPARE(asInt(e.isSale), isSale);
        QCOMPARE(asInt(e.canDelete), canDelete);
    }

    void entriesCashier()
    {
        const EntriesCashier e = EntriesCashier::fromJson(json(
            "{'id': 1, 'sale_id': 55, 'amount': 95.5, 'category': {'name': 'Venda'},"
            " 'company_payment_method': {'name': 'Dinheiro'}, 'created_by': {'name': 'Ana'},"
            " 'description': 'Venda 55', 'operation': 'IN', 'created_at': '2024-05-01T08:00:00.000Z'}"));
        QCOMPARE(e.saleId, 55);
        QCOMPARE(e.amount, 95.5);
        // Category and payment method are reduced from objects to their names, and chargedBy is
        // taken from created_by in the same way.
        QCOMPARE(e.categoryName, QStringLiteral("Venda"));
        QCOMPARE(e.paymentMethodName, QStringLiteral("Dinheiro"));
        QCOMPARE(e.chargedBy, QStringLiteral("Ana"));
        QCOMPARE(e.description, QStringLiteral("Venda 55"));
        QCOMPARE(e.operation, QStringLiteral("IN"));

        const EntriesCashier bare = EntriesCashier::fromJson(json(
            "{'created_by': {}, 'created_at': '2024-05-01T08:00:00.000Z', 'description': null}"));
        // A missing amount reads 0.0 and missing names read "-"; a null description is treated
        // like a missing one.
        QCOMPARE(bare.amount, 0.0);
        QCOMPARE(bare.categoryName, QStringLiteral("-"));
        QCOMPARE(bare.paymentMethodName, QStringLiteral("-"));
        QCOMPARE(bare.description, QStringLiteral("-"));

        QVERIFY(fails<EntriesCashier>("{'created_at': '2024-05-01T08:00:00.000Z'}"));
        QVERIFY(fails<EntriesCashier>("{'created_by': {}}"));
        // amount must be a JSON number here, while Entries also takes text.
        QVERIFY(fails<EntriesCashier>("{'created_by': {}, 'created_at': '2024-05-01T08:00:00.000Z', 'amount': '9.5'}"));
        QVERIFY(fails<EntriesCashier>("{'created_by': {}, 'created_at': '2024-05-01T08:00:00.000Z', 'category': 'Venda'}"));
    }

    void salePerProfessional()
    {
        const SalePerProfessional s = SalePerProfessional::fromJson(json(
            "{'professional_name': 'Ana', 'sales_count': 4, 'services_total': 300.5,"
            " 'products_total': 50, 'products_services_total': 350.5, 'payments': [{'name': 'Pix'}, 2]}"));
        QCOMPARE(s.professionalName, QStringLiteral("Ana"));
        QCOMPARE(s.salesCount, 4);
        QCOMPARE(s.servicesTotal, 300.5);
        QCOMPARE(s.productsTotal, 50.0);
        QCOMPARE(s.productsServicesTotal, 350.5);
        // The elements are not checked: a bare 2 is kept beside an object, where PositionCashier
        // refuses [1].
        QCOMPARE(s.payments.size(), 2);
        // An empty object is a valid record, but a present field of the wrong type still fails.
        QVERIFY(SalePerProfessional::fromJson(json("{}")).payments.isEmpty());
        QVERIFY(fails<SalePerProfessional>("{'services_total': '300.50'}"));
        QVERIFY(fails<SalePerProfessional>("{'payments': {}}"));
    }

    void appointments()
    {
        const QList<AppoitmentModel> list = AppoitmentModel::listFromJson(json(
            "[{'id': 1, 'customer_id': 4, 'customer_name': 'Maria', 'customer_federal_tax_id': '123',"
            "  'customer_email': 'm@x.com', 'customer_phone': '11999', 'professional_id': 3, 'service_id': 9,"
            "  'note': 'franja', 'status': 'SCHEDULED', 'started_at': '2024-05-01T13:00:00.000Z',"
            "  'ended_at': '2024-05-01T14:00:00.000Z', 'deleted_at': null, 'created_by_id': 2,"
            "  'updated_by_id': 2, 'user_name': 'Ana', 'changes_to_text': 'criado',"
            "  'created_at': '2024-05-01T08:00:00.000Z'}]"));
        QCOMPARE(list.size(), 1);
        const AppoitmentModel &a = list[0];
        QCOMPARE(a.customerId, 4);
        QCOMPARE(a.customerFederalTaxId, QStringLiteral("123"));
        QCOMPARE(a.customerEmail, QStringLiteral("m@x.com"));
        QCOMPARE(a.customerPhone, QStringLiteral("11999"));
        QCOMPARE(a.professionalId, 3);
        QCOMPARE(a.serviceId, 9);
        QCOMPARE(a.status, QStringLiteral("SCHEDULED"));
        // The start and end stay text, since the agenda parses them when it builds entries;
        // created_at is already parsed here.
        QCOMPARE(a.startedAt, QStringLiteral("2024-05-01T13:00:00.000Z"));
        QCOMPARE(a.endedAt, QStringLiteral("2024-05-01T14:00:00.000Z"));
        QCOMPARE(a.updatedById, 2);
        QCOMPARE(a.userName, QStringLiteral("Ana"));
        QCOMPARE(a.changesToText, QStringLiteral("criado"));
        QCOMPARE(a.createdAt, local(8, 0, 0));

        // One appointment without "created_at" fails the whole list.
        QVERIFY_THROWS_EXCEPTION(RecordError, AppoitmentModel::listFromJson(json(
            "[{'id': 1, 'created_at': '2024-05-01T08:00:00.000Z'}, {'id': 2}]")));
    }
};

QTEST_GUILESS_MAIN(TestCashierRecords)
#include "test_cashier_records.moc"
