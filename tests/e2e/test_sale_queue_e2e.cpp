// Sales made while the back end does not answer: kept in the client's queue, sent once when it
// answers again, in order, each with its own key; a refusal parks its sale and the rest go on.
#include "served_client.h"

#include "controllers/cashier_controller.h"
#include "controllers/sales_controller.h"
#include "models/local_sale.h"
#include "models/sale_cart.h"
#include "routes/detached_flow.h"
#include "services/pending_sales.h"
#include "widgets/message_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

#include <QCoroTask>

#include <cstdio>

using namespace brisqa;
using namespace brisqa::test;
using sandbox::testing::Served;

namespace {

// What the day's sales are made of, read from the sandbox.
struct Day {
    qint64 cashierId = -1;
    Item service;
    Item product;
    qint64 cash = 0;
    qint64 credit = 0;
    QList<Item> catalogue;
    QList<Payment> methods;
    std::optional<Customer> customer; // one with a CPF
};

Day prepareDay(ServedClient &client)
{
    Day day;
    auto check = outcomeOf(client.api.checkCashier());
    if (check.ok() && check.value->first().id == -1) {
        outcomeOf(client.api.postNewCashier(Money::fromCents(10000)));
        check = outcomeOf(client.api.checkCashier());
    }
    if (check.ok())
        day.cashierId = check.value->first().id.value_or(-1);
    client.store.setCashierId(day.cashierId);
    const auto items = outcomeOf(client.api.getItens());
    const auto methods = outcomeOf(client.api.getPayment());
    if (methods.ok())
        day.methods = *methods.value;
    if (items.ok()) {
        day.catalogue = *items.value;
        for (const Item &i : *items.value) {
            if (!day.service.id && i.type == QLatin1String("Service"))
                day.service = i;
            if (!day.product.id && i.type == QLatin1String("Product") && i.available.value_or(0) >= 5
                && !i.captureWeightOnScale.value_or(false))
                day.product = i;
        }
    }
    if (const auto customers = outcomeOf(client.api.getCustomers(QString())); customers.ok())
        for (const Customer &c : *customers.value)
            if (!day.customer && c.federalTaxId && c.federalTaxId->count(QRegularExpression(QStringLiteral("\\d"))) == 11)
                day.customer = c;
    auto session = client.served.operatorSession();
    day.cash = sandbox::testing::methodId(session, "Dinheiro");
    day.credit = sandbox::testing::methodId(session, "Cartão de Crédito");
    return day;
}

JsonNode payment(qint64 method, Money amount)
{
    return JsonNode::object({{QStringLiteral("company_payment_method_id"), method},
                             {QStringLiteral("amount"), amount.toJson()},
                             {QStringLiteral("change"), 0},
                             {QStringLiteral("parcels"), QStringLiteral(" ")}});
}

// A sale as the payment screen submits it: `units` of the product and, with `withService`,
// the service, paid in cash (or by `method`).
SalesController::Submission submission(const Day &day, qint64 salesman, int units, bool withService,
                                       std::optional<qint64> method = std::nullopt, const Customer *customer = nullptr)
{
    SaleCart cart;
    if (units > 0)
        cart.addRow(*day.product.name, Quantity::units(units), *Money::fromDecimalText(*day.product.price), *day.product.id,
                    *day.product.type, Quantity::units(100), false);
    if (withService)
        cart.addRow(*day.service.name, Quantity::units(1), *Money::fromDecimalText(*day.service.price), *day.service.id,
                    *day.service.type, Quantity::units(100), false);
    SalesController::Submission s;
    s.total = cart.totals().total();
    s.subtotal = cart.totals().gross;
    s.discount = cart.totals().itemDiscounts;
    s.cashierId = day.cashierId;
    s.salesmanId = salesman;
    s.saleItems = cart.saleItemElements();
    s.payments = {payment(method.value_or(day.cash), s.total)};
    s.saleKey = cart.saleKeyForSubmission();
    // As the payment screen composes it from the catalogue it sold from.
    s.fiscalSale = localSale(cart, day.catalogue, {LocalPayment{method.value_or(day.cash), s.total}}, day.methods,
                             {s.total, s.subtotal, s.discount}, customer);
    if (customer)
        s.customerId = customer->id;
    return s;
}

// The client's SAT library: the emulator; its fiscal copies in a folder of the test's.
void useSatEmulator(ServedClient &client, const QTemporaryDir &dir)
{
    QDir(dir.path()).mkpath(QStringLiteral("dlls"));
    QFile::copy(QStringLiteral(BRISQA_SAT_EMULATOR_PATH), dir.filePath(QStringLiteral("dlls/SAT_EMULADOR.so")));
    client.context.satLibraryFolder = dir.filePath(QStringLiteral("dlls"));
    client.context.fiscalCopiesFolder = dir.filePath(QStringLiteral("copies"));
    client.context.receiptPrinter = QStringLiteral("BRISQA_NO_SUCH_QUEUE"); // the print fails and says so
}

// Runs the sale through the sales controller, as the payment screen hands it over.
void sell(ServedClient &client, const SalesController::Submission &sale)
{
    startDetachedFlow(client.nav(), new SalesController(client.context),
                      [sale](SalesController *controller) { return controller->create(sale); });
}

// Whether a message dialog with that text is open.
bool showsMessage(ServedClient &client, const QString &text)
{
    for (MessageDialog *d : client.root.window()->findChildren<MessageDialog *>())
        if (d->isVisible() && d->findChild<QLabel *>(QStringLiteral("text"))->text() == text)
            return true;
    return false;
}

std::int64_t recorded(Served &served, const QString &saleKey)
{
    return served.db().scalar("SELECT COUNT(*) FROM sales WHERE sale_key = ?", {saleKey.toStdString()});
}

QueuedSale queued(const QString &key, qint64 cashierId, const QByteArray &body)
{
    QueuedSale s;
    s.saleKey = key;
    s.cashierId = cashierId;
    s.queuedAt = QDateTime::currentDateTime();
    s.body = body;
    return s;
}

} // namespace

class SaleQueueEndToEndTest : public QObject {
    Q_OBJECT

private slots:
    // The sandbox stops in the middle of the day; three sales are made meanwhile (one with a
    // product, whose CF-e the SAT issues at once) and the day cannot be closed over them; once
    // the sandbox is back, each sale is recorded exactly once, the CF-e's access key is reported
    // for its sale, and the cashier's position is what the same sales made online give.
    void salesMadeWhileTheBackEndIsDownAreSentOnce()
    {
        ServedClient client;
        QTemporaryDir fiscal;
        useSatEmulator(client, fiscal);
        QCOMPARE(client.signIn(), QStringLiteral("success"));
        const Day day = prepareDay(client);
        QVERIFY(day.cashierId > 0 && day.product.id && day.service.id && day.cash > 0 && day.customer);
        const qint64 salesman = *client.store.operatorId();
        PendingSales *pending = client.context.pendingSales;
        QVERIFY(pending);
        pending->setRetryInterval(100);

        const SalesController::Submission before = submission(day, salesman, 0, true, day.credit);
        sell(client, before); // online, before the back end goes down
        QTRY_COMPARE_WITH_TIMEOUT(recorded(client.served, before.saleKey), 1, 10000);

        client.served.stop();
        QList<SalesController::Submission> offline;
        for (int i = 0; i < 3; ++i) {
            offline << submission(day, salesman, i == 0 ? 1 : 0, true, i == 2 ? std::optional(day.credit) : std::nullopt,
                                  i == 0 && day.customer ? &*day.customer : nullptr);
            sell(client, offline.last());
            QTRY_COMPARE_WITH_TIMEOUT(pending->count(), i + 1, 10000);
            QVERIFY(QTest::qWaitFor([&] {
                auto *card = client.top<SuccessCard>();
                return card && card->findChild<QLabel *>(QStringLiteral("text"))->text()
                                   == QStringLiteral("Venda guardada: será enviada quando a conexão voltar");
            }, 5000));
            client.nav()->popUntilFirst();
        }
        QCOMPARE(pending->waitingFor(day.cashierId), 3);
        // The coupon of the sale with a product was issued and is kept with it.
        QTRY_VERIFY_WITH_TIMEOUT(pending->sales().first().cfe.has_value(), 10000);
        const KeptCfe cfe = *pending->sales().first().cfe;
        QCOMPARE(cfe.accessKey.size(), 44);
        QVERIFY(cfe.authorizationXml.contains(cfe.accessKey));
        // The coupon names the customer the sale screen chose, by CPF.
        const QString cpf = QString(*day.customer->federalTaxId).remove(QRegularExpression(QStringLiteral("\\D")));
        QVERIFY2(cfe.authorizationXml.contains(QStringLiteral("<CPF>") + cpf + QStringLiteral("</CPF>")),
                 qPrintable(cfe.authorizationXml.left(600)));
        for (const QueuedSale &q : pending->sales().mid(1))
            QCOMPARE(q.fiscal, QueuedSale::Fiscal::None);

        // The day cannot be closed over them.
        auto *cashier = new CashierController(client.context);
        startDetachedFlow(client.nav(), cashier, [](CashierController *c) { return c->closeCashier(Money(), Money(), {}); });
        QTRY_VERIFY_WITH_TIMEOUT(showsMessage(client, QStringLiteral("Há vendas pendentes de envio")), 5000);
        client.nav()->popUntilFirst();

        client.served.restart();
        QTRY_COMPARE_WITH_TIMEOUT(pending->count(), 0, 15000);
        for (const auto &s : offline)
            QCOMPARE(recorded(client.served, s.saleKey), 1);
        const sandbox::testing::Json reported = client.served.db().row(
            "SELECT access_key, invoice_number FROM sales WHERE sale_key = ?", {offline.first().saleKey.toStdString()});
        QCOMPARE(QString::fromStdString(reported["access_key"].get<std::string>()), cfe.accessKey);
        // In the order they were made.
        std::vector<std::int64_t> ids;
        for (const auto &s : offline)
            ids.push_back(client.served.db().scalar("SELECT id FROM sales WHERE sale_key = ?", {s.saleKey.toStdString()}));
        QVERIFY(std::is_sorted(ids.begin(), ids.end()));

        // The same sales made online on a sandbox of its own.
        ServedClient online;
        QCOMPARE(online.signIn(), QStringLiteral("success"));
        const Day onlineDay = prepareDay(online);
        QList<SalesController::Submission> again{before};
        again << offline;
        for (SalesController::Submission s : again) {
            s.cashierId = onlineDay.cashierId;
            s.saleKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
            sell(online, s);
            QTRY_COMPARE_WITH_TIMEOUT(recorded(online.served, s.saleKey), 1, 10000);
        }
        const auto position = outcomeOf(client.api.getCashierPosition(day.cashierId));
        const auto onlinePosition = outcomeOf(online.api.getCashierPosition(onlineDay.cashierId));
        QVERIFY(position.ok() && onlinePosition.ok());
        QCOMPARE(position.value->first().total, onlinePosition.value->first().total);
        QCOMPARE(position.value->first().endAmount, onlinePosition.value->first().endAmount);
        QCOMPARE(position.value->first().payments, onlinePosition.value->first().payments);
    }

    // The client killed with two sales in its queue: started again and signed in, it sends
    // both, once.
    void aKilledClientSendsItsQueueOnceAfterSignIn()
    {
        QTemporaryDir queueFolder;
        QStringList keys;
        qint64 cashierId = -1;
        {
            ServedClient first(QSize(1024, 768), queueFolder.path());
            QCOMPARE(first.signIn(), QStringLiteral("success"));
            const Day day = prepareDay(first);
            cashierId = day.cashierId;
            const qint64 company = *first.store.companyId();
            QStringList args{QStringLiteral("--queue-and-wait"), queueFolder.path(), QString::number(company)};
            for (int units : {1, 3}) {
                const SalesController::Submission s = submission(day, *first.store.operatorId(), units, false);
                keys << s.saleKey;
                args << s.saleKey << QString::number(s.cashierId)
                     << QString::fromUtf8(ApiService::saleBody(s.customerId, s.total, s.subtotal, s.discount, s.cashierId,
                                                               s.salesmanId, s.saleItems, s.payments));
            }
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(), args);
            QVERIFY(child.waitForReadyRead(10000));
            QCOMPARE(child.readLine().trimmed(), QByteArray("queued 2"));
            child.kill(); // SIGKILL
            QVERIFY(child.waitForFinished(5000));
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);

            // Started again: nothing of those sales is in memory, the queue file alone has them;
            // the sign-in's answers wake the sender.
            QCOMPARE(first.signIn(), QStringLiteral("success"));
            first.context.pendingSales->setRetryInterval(100);
            QTRY_COMPARE_WITH_TIMEOUT(first.context.pendingSales->count(), 0, 15000);
            for (const QString &key : keys)
                QCOMPARE(recorded(first.served, key), 1);
            QCOMPARE(first.served.db().scalar("SELECT COUNT(*) FROM sales WHERE cashier_id = ?", {static_cast<std::int64_t>(cashierId)}), 2);
        }
    }

    // The back end stores the sale and the connection drops before its answer, for the sale
    // made at the counter and again for the sender's first attempt: the sale stays queued until
    // an answer comes, and the retries with the same key record nothing new.
    void aLostAnswerIsRetriedWithTheSameKey()
    {
        ServedClient client;
        QCOMPARE(client.signIn(), QStringLiteral("success"));
        const Day day = prepareDay(client);
        PendingSales &pending = *client.context.pendingSales;
        pending.setRetryInterval(100);
        client.served.restart([](sandbox::Options &o) { o.dropSaleAnswers = 2; });
        const SalesController::Submission s = submission(day, *client.store.operatorId(), 1, true);
        QSignalSpy rounds(&pending, &PendingSales::roundEnded);
        sell(client, s);
        QTRY_VERIFY_WITH_TIMEOUT(rounds.count() >= 2 && pending.count() == 0, 15000);
        QCOMPARE(recorded(client.served, s.saleKey), 1);
    }

    // A sale the back end refuses is parked as refused with its message; the next one is sent.
    void aRefusedSaleIsParkedAndDoesNotBlock()
    {
        ServedClient client;
        QCOMPARE(client.signIn(), QStringLiteral("success"));
        const Day day = prepareDay(client);
        PendingSales &pending = *client.context.pendingSales;
        const SalesController::Submission good = submission(day, *client.store.operatorId(), 1, false);
        SalesController::Submission bad = submission(day, *client.store.operatorId(), 1, false);
        bad.cashierId = 999999; // no such cashier
        auto body = [](const SalesController::Submission &x) {
            return ApiService::saleBody(x.customerId, x.total, x.subtotal, x.discount, x.cashierId, x.salesmanId,
                                        x.saleItems, x.payments);
        };
        client.served.stop();
        QVERIFY(pending.enqueue(queued(bad.saleKey, bad.cashierId, body(bad))));
        QVERIFY(pending.enqueue(queued(good.saleKey, good.cashierId, body(good))));
        client.served.restart();
        QCoro::waitFor(pending.sendAll());
        const QList<QueuedSale> left = pending.sales();
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first().saleKey, bad.saleKey);
        QCOMPARE(left.first().state, QueuedSale::State::Refused);
        QVERIFY2(!left.first().lastError.isEmpty() && !left.first().lastError.contains(QLatin1String("HTTP")),
                 qPrintable(left.first().lastError));
        QCOMPARE(recorded(client.served, good.saleKey), 1);
        QCOMPARE(recorded(client.served, bad.saleKey), 0);
        // A refused sale does not hold the day: only sales still to be sent do.
        QCOMPARE(pending.waitingFor(bad.cashierId), 0);
    }
};

// The child of aKilledClientSendsItsQueueOnceAfterSignIn: queues the sales it is given on a
// back end that does not answer, says so, and waits to be killed.
static int queueAndWait(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    SessionStore store;
    store.setCompanyId(args.at(3).toLongLong());
    Settings settings = Settings::defaults();
    settings.serviceBaseAddress = QStringLiteral("http://127.0.0.1:9"); // nothing listens there
    ApiService api(store, settings);
    PendingSales pending(api, store, args.at(2));
    int queuedCount = 0;
    for (int i = 4; i + 2 < args.size(); i += 3)
        queuedCount += pending.enqueue(queued(args.at(i), args.at(i + 1).toLongLong(), args.at(i + 2).toUtf8())) ? 1 : 0;
    std::printf("queued %d\n", queuedCount);
    std::fflush(stdout);
    return app.exec();
}

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--queue-and-wait") == 0)
        return queueAndWait(argc, argv);
    QApplication app(argc, argv);
    SaleQueueEndToEndTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_sale_queue_e2e.moc"
