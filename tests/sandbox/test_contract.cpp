// The client's own service client against a running sandbox: every read operation answers
// records, every write succeeds, with the statuses the client expects.
#include "sandbox_fixture.h"

#include "services/api_service.h"
#include "services/session_store.h"
#include "services/settings.h"
#include "support/task_outcome.h"

#include <QTest>

using namespace brisqa;
using namespace brisqa::test;
using brisqa::sandbox::testing::Served;

// Runs the operation once and fails the test slot when it did not succeed.
#define EXPECT_OK(expression)                                                                                          \
    do {                                                                                                               \
        const auto outcome_ = (expression);                                                                            \
        QVERIFY2(outcome_.ok(), qPrintable(outcome_.describe()));                                                      \
    } while (false)

namespace {

struct Client {
    explicit Client(const Served &served)
    {
        settings = Settings::defaults();
        settings.serviceBaseAddress = QStringLiteral("http://127.0.0.1:%1").arg(served.port());
        settings.requestTimeoutSeconds = 30;
        api = std::make_unique<ApiService>(store, settings);
    }
    SessionStore store;
    Settings settings;
    std::unique_ptr<ApiService> api;
};

QDateTime todayMidnight() { return QDateTime(QDate::currentDate(), QTime(0, 0)); }

template<typename T>
std::optional<qint64> firstId(const QList<T> &list)
{
    return list.isEmpty() ? std::nullopt : list.first().id;
}

JsonNode serviceElement(qint64 id, Money price)
{
    return JsonNode::object({{QStringLiteral("item_type"), QStringLiteral("Service")}, {QStringLiteral("item_id"), id},
                             {QStringLiteral("price"), price.toJson()}, {QStringLiteral("qty"), 1.0},
                             {QStringLiteral("discount"), 0.0}, {QStringLiteral("subtotal"), price.toJson()}});
}

JsonNode paymentElement(qint64 method, Money amount, const QString &parcels = QStringLiteral(" "))
{
    return JsonNode::object({{QStringLiteral("company_payment_method_id"), method}, {QStringLiteral("amount"), amount.toJson()},
                             {QStringLiteral("change"), 0}, {QStringLiteral("parcels"), parcels}});
}

} // namespace

class ContractTest : public QObject {
    Q_OBJECT

private slots:
    void sessionAndUsers()
    {
        Served served;
        Client c(served);
        EXPECT_OK(outcomeOf(c.api->signin(QStringLiteral("ana@brisqa.test"), QStringLiteral("demo1234"))));
        QCOMPARE(c.store.companyId(), std::optional<qint64>(1));
        QCOMPARE(c.store.companies().size(), 2);
        QVERIFY(c.store.company().has_value());
        QCOMPARE(c.store.company()->satModel, std::optional<QString>(QStringLiteral("EMULADOR")));
        QVERIFY(c.store.pickupId().has_value() && c.store.complementId().has_value());
        QVERIFY(c.store.professionals().size() >= 5);

        const auto pros = outcomeOf(c.api->getProfessionals());
        EXPECT_OK(pros);
        QVERIFY(!pros.value->isEmpty());

        // The company dialog writes the new company first, then asks for its token.
        const QString before = *c.store.authToken();
        c.store.setCompanyIdAndSelect(2);
        EXPECT_OK(outcomeOf(c.api->postChangeCompany(2)));
        QVERIFY(*c.store.authToken() != before);
        QCOMPARE(c.store.company()->state, std::optional<QString>(QStringLiteral("RJ")));
        EXPECT_OK(outcomeOf(c.api->getProducts()));

        EXPECT_OK(outcomeOf(c.api->changePassword(QStringLiteral("demo1234"), QStringLiteral("outrasenha"))));
        EXPECT_OK(outcomeOf(c.api->forgetPassword(QStringLiteral("ana@brisqa.test"))));
        const auto refused = outcomeOf(c.api->signin(QStringLiteral("ana@brisqa.test"), QStringLiteral("demo1234")));
        QCOMPARE(refused.failure, QStringLiteral("api"));
        QCOMPARE(refused.status, 401);
    }

    void catalogue()
    {
        Served served;
        Client c(served);
        EXPECT_OK(outcomeOf(c.api->signin(QStringLiteral("ana@brisqa.test"), QStringLiteral("demo1234"))));
        const auto products = outcomeOf(c.api->getProducts());
        EXPECT_OK(products);
        QVERIFY(products.value->size() >= 40);
        const auto barcode = served.db().scalar("SELECT barcode FROM items WHERE company_id = 1 AND barcode IS NOT NULL LIMIT 1");
        const auto scanned = outcomeOf(c.api->getProductBarCode(barcode));
        EXPECT_OK(scanned);
        QCOMPARE(scanned.value->size(), 1);
        QCOMPARE(outcomeOf(c.api->getProductBarCode(1)).status, 404);
        const auto items = outcomeOf(c.api->getItens());
        EXPECT_OK(items);
        bool combo = false;
        for (const Item &i : *items.value)
            combo = combo || (i.type == QStringLiteral("Combo") && !i.items.isEmpty());
        QVERIFY(combo);
        const auto search = outcomeOf(c.api->getItens(QStringLiteral("Shampoo & Cia #1?")));
        EXPECT_OK(search);
        QVERIFY(search.value->isEmpty());
        const auto services = outcomeOf(c.api->getServices());
        EXPECT_OK(services);
        QVERIFY(!services.value->isEmpty());
        const auto materials = outcomeOf(c.api->getMymaterials());
        EXPECT_OK(materials);
        QVERIFY(!materials.value->isEmpty());
        const auto categories = outcomeOf(c.api->getCategories());
        EXPECT_OK(categories);
        QVERIFY(!categories.value->isEmpty());
        const auto payments = outcomeOf(c.api->getPayment());
        EXPECT_OK(payments);
        QVERIFY(payments.value->size() >= 4);
        const auto flags = outcomeOf(c.api->getCredit());
        EXPECT_OK(flags);
        QVERIFY(flags.value->size() >= 8);

        EXPECT_OK(outcomeOf(c.api->postMaterials(QStringLiteral("Esponja"), 10, 2)));
        EXPECT_OK(outcomeOf(c.api->postAdjusts(*firstId(*materials.value), QStringLiteral("Contagem"), QStringLiteral("true"), 3)));
        EXPECT_OK(outcomeOf(c.api->postAdjusts(*firstId(*products.value), QStringLiteral("Avaria"), QStringLiteral("false"), 1)));
    }

    void customers()
    {
        Served served;
        Client c(served);
        EXPECT_OK(outcomeOf(c.api->signin(QStringLiteral("ana@brisqa.test"), QStringLiteral("demo1234"))));
        const auto found = outcomeOf(c.api->getCustomers(QStringLiteral("Mari")));
        EXPECT_OK(found);
        QVERIFY(!found.value->isEmpty());
        const auto states = outcomeOf(c.api->getState());
        EXPECT_OK(states);
        QCOMPARE(states.value->size(), 27);
        qint64 sp = 0;
        for (const Statie &s : *states.value)
            if (s.shortName == QStringLiteral("SP"))
                sp = *s.id;
        const auto cities = outcomeOf(c.api->getCity(sp));
        EXPECT_OK(cities);
        QVERIFY(cities.value->size() >= 3);
        const auto channels = outcomeOf(c.api->getChannels());
        EXPECT_OK(channels);
        QVERIFY(!channels.value->isEmpty());
        const auto details = outcomeOf(c.api->getCustomerById(*firstId(*found.value)));
        EXPECT_OK(details);
        QVERIFY(details.value->toObject().contains(QStringLiteral("sales")));

        CustomerFields fields;
        fields.name = QStringLiteral("Joana D'Arc");
        fields.federalTaxId = QStringLiteral("52998224725");
        fields.phone = QStringLiteral("(11) 91234-5678");
        fields.email = QStringLiteral("joana@exemplo.com.br");
        fields.cityId = *firstId(*cities.value);
        fields.stateId = sp;
        fields.address = QStringLiteral("Praça da Sé");
        fields.zip = QStringLiteral("01001000");
        fields.neighborhood = QStringLiteral("Sé");
        fields.addressNumber = 10;
        fields.channelId = *firstId(*channels.value);
        fields.birthdate = QStringLiteral("21/04/1990");
        fields.contributorType = QStringLiteral("CONTACT");
        EXPECT_OK(outcomeOf(c.api->postCustumers(fields)));
        const auto joana = outcomeOf(c.api->getCustomers(QStringLiteral("52998224725")));
        EXPECT_OK(joana);
        QCOMPARE(joana.value->size(), 1);
        fields.name = QStringLiteral("Joana Silva");
        EXPECT_OK(outcomeOf(c.api->updateCustomers(*joana.value->first().id, fields)));
        const auto changed = outcomeOf(c.api->getCustomerById(*joana.value->first().id));
        QCOMPARE(changed.value->toObject().value(QStringLiteral("short_name")).toString(), QStringLiteral("Joana Silva"));
        QCOMPARE(changed.value->toObject().value(QStringLiteral("birthdate")).toString(), QStringLiteral("1990-04-21"));
    }

    void salesCashierAndFiscal()
    {
        Served served;
        Client c(served);
        EXPECT_OK(outcomeOf(c.api->signin(QStringLiteral("ana@brisqa.test"), QStringLiteral("demo1234"))));
        const auto none = outcomeOf(c.api->checkCashier());
        EXPECT_OK(none);
        QCOMPARE(none.value->first().id, std::optional<qint64>(-1));
        EXPECT_OK(outcomeOf(c.api->postNewCashier(Money::fromCents(10000))));
        const auto open = outcomeOf(c.api->checkCashier());
        EXPECT_OK(open);
        const qint64 cashier = *open.value->first().id;
        QVERIFY(cashier > 0);
        EXPECT_OK(outcomeOf(c.api->postNewStartAmount(cashier, Money::fromCents(12000))));

        const auto services = outcomeOf(c.api->getServices());
        const auto methods = outcomeOf(c.api->getPayment());
        const qint64 service = *firstId(*services.value);
        const Money price = *Money::fromDecimalText(*services.value->first().amount);
        EXPECT_OK(outcomeOf(c.api->postSales(std::nullopt, price, price, Money(), cashier, 3, {serviceElement(service, price)},
                                             {paymentElement(*methods.value->at(0).id, price - Money::fromCents(1000)),
                                              paymentElement(*methods.value->at(1).id, Money::fromCents(1000), QStringLiteral("1"))})));
        const qint64 saleId = *c.store.idXml();
        const auto sale = outcomeOf(c.api->getSale(saleId));
        EXPECT_OK(sale);
        QCOMPARE(sale.value->salePayments.size(), 2);
        EXPECT_OK(outcomeOf(c.api->saleShow(saleId)));
        const auto day = outcomeOf(c.api->getSales(todayMidnight(), std::nullopt));
        EXPECT_OK(day);
        QCOMPARE(day.value->size(), 1);
        QCOMPARE(c.store.totalSales(), std::optional<double>(1));
        const auto bySalesman = outcomeOf(c.api->getSales(todayMidnight(), 4));
        EXPECT_OK(bySalesman);
        QVERIFY(bySalesman.value->isEmpty());
        const auto ofCashier = outcomeOf(c.api->getSaleByCashier(cashier));
        EXPECT_OK(ofCashier);
        QCOMPARE(ofCashier.value->size(), 1);

        // The CF-e issued at the counter is reported back.
        Sale issued = *sale.value;
        issued.accessKey = QStringLiteral("35261208723218000186590000000010000011234561");
        issued.authorizationXml = QStringLiteral("<CFe><infCFe/></CFe>");
        issued.invoiceNumber = QStringLiteral("10");
        issued.invoiceSerie = QStringLiteral("001");
        issued.emissionAt = QDateTime::currentDateTime();
        const auto report = outcomeOf(c.api->postIssueCfe(issued));
        EXPECT_OK(report);
        QCOMPARE(report.value->value(QStringLiteral("result")).toString(), QStringLiteral("success"));

        EXPECT_OK(outcomeOf(c.api->postEntries(*c.store.pickupId(), QString(), Money::fromCents(2000))));
        EXPECT_OK(outcomeOf(c.api->postEntries(*c.store.complementId(), QString(), Money::fromCents(500))));
        const auto categories = outcomeOf(c.api->getCategories());
        EXPECT_OK(outcomeOf(c.api->postEntries(*firstId(*categories.value), QStringLiteral("Café"), Money::fromCents(750))));
        const auto position = outcomeOf(c.api->getCashierPosition(cashier));
        EXPECT_OK(position);
        QCOMPARE(position.value->size(), 1);
        const auto moves = outcomeOf(c.api->getEntries(cashier));
        EXPECT_OK(moves);
        QCOMPARE(moves.value->size(), 5);
        const auto entries = outcomeOf(c.api->getEntriesIndex(todayMidnight()));
        EXPECT_OK(entries);
        QCOMPARE(entries.value->size(), 5);

        EXPECT_OK(outcomeOf(c.api->cancelSale(saleId, QStringLiteral("Erro & teste #1?"))));
        QCOMPARE(outcomeOf(c.api->getSale(saleId)).value->reasonForCancel, std::optional<QString>(QStringLiteral("Erro & teste #1?")));
        const auto again = outcomeOf(c.api->cancelSale(saleId, QStringLiteral("de novo")));
        QCOMPARE(again.failure, QStringLiteral("api"));

        EXPECT_OK(outcomeOf(c.api->postCloseCashier(Money::fromCents(5000), Money::fromCents(9750))));
        const auto cashiers = outcomeOf(c.api->getCashiers());
        EXPECT_OK(cashiers);
        QVERIFY(cashiers.value->size() >= 4);
        QCOMPARE(cashiers.value->first().id, std::optional<qint64>(cashier));
        EXPECT_OK(outcomeOf(c.api->postReopenCashier()));
        QCOMPARE(outcomeOf(c.api->checkCashier()).value->first().id, std::optional<qint64>(cashier));

        // Outside SP the sandbox issues the NFC-e, which can then be mailed.
        c.store.setCompanyIdAndSelect(2);
        EXPECT_OK(outcomeOf(c.api->postChangeCompany(2)));
        EXPECT_OK(outcomeOf(c.api->postNewCashier(Money())));
        const qint64 rjCashier = *outcomeOf(c.api->checkCashier()).value->first().id;
        const auto rjProducts = outcomeOf(c.api->getProducts());
        const auto rjMethods = outcomeOf(c.api->getPayment());
        const Product &gel = rjProducts.value->first();
        const Money gelPrice = *Money::fromDecimalText(*gel.price);
        JsonNode line = JsonNode::object({{QStringLiteral("item_type"), QStringLiteral("Product")}, {QStringLiteral("item_id"), *gel.id},
                                          {QStringLiteral("price"), gelPrice.toJson()}, {QStringLiteral("qty"), 1.0},
                                          {QStringLiteral("discount"), 0.0}, {QStringLiteral("subtotal"), gelPrice.toJson()}});
        EXPECT_OK(outcomeOf(c.api->postSales(std::nullopt, gelPrice, gelPrice, Money(), rjCashier, 9, {line},
                                             {paymentElement(*rjMethods.value->at(3).id, gelPrice)})));
        const auto danfe = outcomeOf(c.api->sendDanfe(*c.store.idXml()));
        EXPECT_OK(danfe);
        QCOMPARE(danfe.value->toObject().value(QStringLiteral("access_key")).toString().size(), 44);
        EXPECT_OK(outcomeOf(c.api->sendEmailNFE(*c.store.idXml(), QStringLiteral("cliente@exemplo.com.br"))));
    }

    void appointmentsAndReport()
    {
        Served served;
        Client c(served);
        EXPECT_OK(outcomeOf(c.api->signin(QStringLiteral("ana@brisqa.test"), QStringLiteral("demo1234"))));
        const auto list = outcomeOf(c.api->getAppointments());
        EXPECT_OK(list);
        QVERIFY(list.value->size() >= 20);
        const auto services = outcomeOf(c.api->getServices());
        const qint64 service = *firstId(*services.value);
        const QDateTime start(QDate::currentDate().addDays(1), QTime(14, 0));
        EXPECT_OK(outcomeOf(c.api->postAppointment(3, QStringLiteral("Primeira vez"), std::nullopt, service, start,
                                                   start.addSecs(1800))));
        const auto after = outcomeOf(c.api->getAppointments());
        qint64 id = 0;
        for (const AppoitmentModel &a : *after.value)
            id = std::max(id, a.id.value_or(0));
        EXPECT_OK(outcomeOf(c.api->updateAppointment(QString::number(id), 3, QStringLiteral("Primeira vez"), std::nullopt,
                                                     QStringLiteral("CONFIRMED"), service, start, start.addSecs(1800))));
        const auto history = outcomeOf(c.api->getHistoryAppointment(id));
        EXPECT_OK(history);
        QCOMPARE(history.value->size(), 2);
        QVERIFY(history.value->last().changesToText->contains(QStringLiteral("CONFIRMADO")));

        const auto report = outcomeOf(c.api->getSalesPerProfessional(QDateTime::currentDateTime(),
                                                                    QDateTime::currentDateTime().addDays(-7)));
        EXPECT_OK(report);
        QVERIFY(!report.value->isEmpty());
    }
};

QTEST_GUILESS_MAIN(ContractTest)
#include "test_contract.moc"
