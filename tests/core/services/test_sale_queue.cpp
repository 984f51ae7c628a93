// The durable queue of sales to send and its sender: what a queue file keeps across starts and
// crashes, and what the sender does with each answer of the back end.
#include "services/network_service.h"
#include "services/pending_sales.h"
#include "services/sale_queue.h"
#include "support/api_rig.h"
#include "support/task_outcome.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <QCoroTask>

#include <cstdio>

using namespace brisqa;
using namespace brisqa::test;

Q_DECLARE_METATYPE(ScriptedAnswer)

namespace {

// A body whose text tells its key and is big enough for a write to take a while.
QByteArray bodyFor(const QString &key, int size = 64)
{
    QByteArray body = "{\"key\":\"" + key.toUtf8() + "\",\"pad\":\"";
    body += QByteArray(size, 'x');
    body += "\"}";
    return body;
}

QueuedSale sale(const QString &key, qint64 cashier = 7, QueuedSale::Fiscal fiscal = QueuedSale::Fiscal::None)
{
    QueuedSale s;
    s.saleKey = key;
    s.cashierId = cashier;
    s.total = Money::fromCents(12345);
    s.queuedAt = QDateTime(QDate(2026, 3, 4), QTime(10, 11, 12, 13));
    s.body = bodyFor(key);
    s.fiscal = fiscal;
    return s;
}

const QByteArray kPos = "/private/v1/pos";
const QByteArray kCfe = "/private/v1/pos/cfe_issue";

// An answer of the back end, in UTF-8 as it declares.
ScriptedAnswer answer(int status, const QByteArray &body)
{
    return ScriptedAnswer::json(status, body, "application/json; charset=utf-8");
}

ScriptedAnswer recordedSale(qint64 id)
{
    return ScriptedAnswer::json(201, "{\"content\": {\"sale\": {\"id\": " + QByteArray::number(id) + "}}}");
}

// A sender over a recording server, for company 5.
struct SenderRig {
    SenderRig() : pending(*api.api, api.store, dir.path()) { api.store.setCompanyId(5); }
    QTemporaryDir dir;
    ApiRig api;
    PendingSales pending;

    QList<QByteArray> keysPosted() const
    {
        QList<QByteArray> keys;
        for (const RecordedRequest &r : api.server.requests())
            if (r.path == kPos)
                keys << r.header("Idempotency-Key");
        return keys;
    }
};

} // namespace

class SaleQueueTest : public QObject {
    Q_OBJECT

private slots:
    // Everything a queued sale holds comes back from the file, oldest first, in a queue
    // opened again (another start of the client); each change is kept the same way.
    void keepsEverythingAcrossStarts()
    {
        QTemporaryDir dir;
        const QString path = SaleQueue::fileFor(dir.path(), 5);
        QueuedSale withCfe = sale(QStringLiteral("b"), 8, QueuedSale::Fiscal::ReportCfe);
        withCfe.cfe = KeptCfe{QString(44, QLatin1Char('3')), QStringLiteral("<CFe/>"), QStringLiteral("12"), QStringLiteral("900"),
                              QDateTime(QDate(2026, 3, 4), QTime(10, 12))};
        {
            SaleQueue q(path);
            QVERIFY(q.isOpen());
            QVERIFY(q.add(sale(QStringLiteral("a"))));
            QVERIFY(q.add(withCfe));
            QVERIFY(!q.add(sale(QStringLiteral("a"), 9))); // the same key keeps its first entry
            QVERIFY(q.setSaleId(QStringLiteral("a"), 41));
            QVERIFY(q.refuse(QStringLiteral("b"), QStringLiteral("Caixa fechado")));
            QVERIFY(!q.setSaleId(QStringLiteral("nope"), 1));
        }
        SaleQueue again(path);
        const QList<QueuedSale> all = again.all();
        QCOMPARE(all.size(), 2);
        QueuedSale a = sale(QStringLiteral("a"));
        a.seq = all.at(0).seq;
        a.saleId = 41;
        QCOMPARE(all.at(0).saleKey, a.saleKey);
        QCOMPARE(all.at(0).cashierId, 7);
        QCOMPARE(all.at(0).total, Money::fromCents(12345));
        QCOMPARE(all.at(0).queuedAt, a.queuedAt);
        QCOMPARE(all.at(0).body, a.body);
        QCOMPARE(all.at(0).saleId, std::optional<qint64>(41));
        QVERIFY(!all.at(0).cfe);
        QCOMPARE(all.at(1).fiscal, QueuedSale::Fiscal::ReportCfe);
        QCOMPARE(all.at(1).cfe, withCfe.cfe);
        QCOMPARE(all.at(1).state, QueuedSale::State::Refused);
        QCOMPARE(all.at(1).lastError, QStringLiteral("Caixa fechado"));
        QVERIFY(all.at(0).seq < all.at(1).seq);
        // Refused sales do not count as waiting for their cashier.
        QCOMPARE(again.waitingFor(7), 1);
        QCOMPARE(again.waitingFor(8), 0);
        QVERIFY(again.remove(QStringLiteral("a")));
        QCOMPARE(again.count(), 1);
        // One file per company.
        QVERIFY(SaleQueue::fileFor(dir.path(), 5) != SaleQueue::fileFor(dir.path(), 6));
    }

    // A writer killed while it writes sale after sale: every sale in the file is whole, the
    // sequence has no hole, and the file is sound.
    void aWriteCutShortLeavesNoTrace()
    {
        QTemporaryDir dir;
        const QString path = SaleQueue::fileFor(dir.path(), 5);
        QProcess writer;
        writer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--write-queue"), path});
        QVERIFY(writer.waitForReadyRead(10000)); // the first sale is in
        QTest::qWait(150);
        writer.kill();
        QVERIFY(writer.waitForFinished(5000));
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

        SaleQueue q(path);
        const QList<QueuedSale> all = q.all();
        QVERIFY(!all.isEmpty());
        for (int i = 0; i < all.size(); ++i) {
            const QString key = QStringLiteral("sale-%1").arg(i);
            QCOMPARE(all.at(i).saleKey, key);
            QCOMPARE(all.at(i).body, bodyFor(key, 200'000));
        }
        QVERIFY(q.isSound());
    }

    // What the sender does with each answer to the first of two sales: the sale is removed,
    // refused and skipped, or kept with its error and the round stops there.
    void eachAnswerToASale_data()
    {
        QTest::addColumn<ScriptedAnswer>("reply");
        QTest::addColumn<QString>("state");     // of the first sale afterwards: "gone", "refused", "waiting"
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("secondSent");
        QTest::newRow("recorded") << recordedSale(10) << "gone" << "" << true;
        QTest::newRow("refused") << answer(422, R"({"messages": ["Caixa fechado", "Venda inválida"]})")
                                 << "refused" << "Caixa fechado; Venda inválida" << true;
        QTest::newRow("not found") << answer(404, R"({"messages": "Caixa não encontrado"})") << "refused"
                                   << "Caixa não encontrado" << true;
        // A session that ended refuses no sale: it waits for the next sign-in.
        QTest::newRow("signed out") << answer(401, R"({"messages": ["Sessão expirada"]})") << "waiting"
                                    << "Sessão expirada" << false;
        QTest::newRow("server failure") << answer(500, R"({"messages": ["Erro interno"]})") << "waiting"
                                        << "Erro interno" << false;
        QTest::newRow("no answer") << ScriptedAnswer::dropped() << "waiting" << "Sem resposta do servidor" << false;
    }
    void eachAnswerToASale()
    {
        QFETCH(ScriptedAnswer, reply);
        QFETCH(QString, state);
        QFETCH(QString, error);
        QFETCH(bool, secondSent);
        SenderRig rig;
        rig.api.server.enqueue(reply);
        rig.api.server.enqueue(recordedSale(11));
        rig.api.server.setFallback(ScriptedAnswer::dropped()); // nothing else should be asked
        // Queued while a round is under way: the round picks it up.
        QVERIFY(rig.pending.enqueue(sale(QStringLiteral("first"))));
        QVERIFY(rig.pending.enqueue(sale(QStringLiteral("second"))));
        QCoro::waitFor(rig.pending.sendAll());
        QVERIFY(!rig.pending.isSending());

        const QList<QueuedSale> left = rig.pending.sales();
        const auto first = std::find_if(left.begin(), left.end(), [](const QueuedSale &s) { return s.saleKey == QLatin1String("first"); });
        if (state == QLatin1String("gone")) {
            QVERIFY(first == left.end());
        } else {
            QVERIFY(first != left.end());
            QCOMPARE(first->state, state == QLatin1String("refused") ? QueuedSale::State::Refused : QueuedSale::State::Waiting);
            QCOMPARE(first->lastError, error);
        }
        QCOMPARE(left.size(), (state == QLatin1String("gone") ? 0 : 1) + (secondSent ? 0 : 1));
        QList<QByteArray> expected{"first"};
        if (secondSent)
            expected << "second";
        QCOMPARE(rig.keysPosted(), expected);
        // Each sale goes as it was queued.
        QCOMPARE(rig.api.server.requests().at(0).body, bodyFor(QStringLiteral("first")));
    }

    // A sale with a kept CF-e is reported after it is recorded, with the recorded id; it leaves
    // the queue only when the report is acknowledged, and a failed report is retried without
    // posting the sale again.
    void aKeptCfeIsReportedBeforeTheSaleLeaves()
    {
        SenderRig rig;
        QueuedSale s = sale(QStringLiteral("fiscal"), 7, QueuedSale::Fiscal::ReportCfe);
        s.cfe = KeptCfe{QString(44, QLatin1Char('1')), QStringLiteral("<CFe>x</CFe>"), QStringLiteral("000321"), QStringLiteral("900001"),
                        QDateTime(QDate(2026, 3, 4), QTime(10, 12, 13))};
        rig.api.server.setFallback(ScriptedAnswer::dropped());
        rig.api.server.enqueue(recordedSale(77));
        rig.api.server.enqueue(ScriptedAnswer::json(500, R"({"messages": ["Falha"]})"));
        QVERIFY(rig.pending.enqueue(s));
        QCoro::waitFor(rig.pending.sendAll());
        QCOMPARE(rig.pending.count(), 1);
        QCOMPARE(rig.pending.sales().first().saleId, std::optional<qint64>(77));

        rig.api.server.enqueue(ScriptedAnswer::json(200, R"({"content": {"result": "success"}})"));
        QCoro::waitFor(rig.pending.sendAll());
        QCOMPARE(rig.pending.count(), 0);
        const QList<RecordedRequest> &r = rig.api.server.requests();
        QCOMPARE(r.size(), 3);
        QCOMPARE(r.at(0).path, kPos);
        QCOMPARE(r.at(1).path, kCfe);
        QCOMPARE(r.at(2).path, kCfe);
        const QJsonObject report = QJsonDocument::fromJson(r.at(2).body).object();
        QCOMPARE(report.value(QStringLiteral("sale_id")).toInteger(), 77);
        QCOMPARE(report.value(QStringLiteral("access_key")).toString(), QString(44, QLatin1Char('1')));
        QCOMPARE(report.value(QStringLiteral("invoice_number")).toString(), QStringLiteral("000321"));
    }

    // Outside "SP" the NFC-e of a queued sale is asked for once the sale is recorded; a sale
    // whose coupon the SAT is still issuing is sent but stays until the coupon is kept.
    void whatFollowsARecordedSale()
    {
        SenderRig rig;
        rig.api.server.setFallback(ScriptedAnswer::dropped());
        rig.api.server.enqueue(recordedSale(31));
        rig.api.server.enqueue(answer(201, R"({"content": {"access_key": "k"}})"));
        QVERIFY(rig.pending.enqueue(sale(QStringLiteral("nfce"), 7, QueuedSale::Fiscal::RequestNfce)));
        QCoro::waitFor(rig.pending.sendAll());
        QCOMPARE(rig.pending.count(), 0);
        QCOMPARE(rig.api.server.requests().at(1).path, QByteArray("/private/v1/nfces"));
        QCOMPARE(QJsonDocument::fromJson(rig.api.server.requests().at(1).body).object().value(QStringLiteral("sale_id")).toInteger(), 31);

        rig.api.server.enqueue(recordedSale(32));
        QVERIFY(rig.pending.enqueue(sale(QStringLiteral("issuing"), 7, QueuedSale::Fiscal::ReportCfe)));
        QCoro::waitFor(rig.pending.sendAll());
        QCOMPARE(rig.pending.count(), 1);
        QCOMPARE(rig.pending.sales().first().saleId, std::optional<qint64>(32));
        rig.api.server.enqueue(answer(200, R"({"content": {"result": "success"}})"));
        QVERIFY(rig.pending.keepCfe(QStringLiteral("issuing"), KeptCfe{QString(44, QLatin1Char('2')), QStringLiteral("<CFe/>"),
                                                                      QStringLiteral("1"), QStringLiteral("2"), QDateTime::currentDateTime()}));
        QTRY_COMPARE(rig.pending.count(), 0);
        QCOMPARE(rig.api.server.requests().size(), 4); // the sale was not posted again
        QCOMPARE(rig.api.server.requests().at(3).path, kCfe);
    }

    // The system's online flag: off, the sender says so; back on, it sends what waits.
    void followsTheSystemsOnlineFlag()
    {
        SenderRig rig;
        NetworkService network(false);
        rig.pending.followNetwork(network);
        rig.api.server.enqueue(ScriptedAnswer::dropped());
        QVERIFY(rig.pending.enqueue(sale(QStringLiteral("offline"))));
        QTRY_VERIFY(!rig.pending.isSending());
        network.publish(QNetworkInformation::TransportMedium::Bluetooth);
        QTRY_VERIFY(!rig.pending.systemOnline());
        rig.api.server.enqueue(recordedSale(8));
        network.publish(QNetworkInformation::TransportMedium::Ethernet);
        QVERIFY(rig.pending.systemOnline());
        QTRY_COMPARE(rig.pending.count(), 0);
    }

    // The sender wakes by itself: when the back end answers any request, and on its timer
    // while sales wait; nothing wakes it for an empty queue.
    void wakesWhenTheBackEndAnswers()
    {
        SenderRig rig;
        rig.pending.setRetryInterval(60'000);
        rig.api.server.enqueue(ScriptedAnswer::dropped());
        QVERIFY(rig.pending.enqueue(sale(QStringLiteral("late"))));
        QTRY_VERIFY(!rig.pending.isSending());
        QCOMPARE(rig.pending.count(), 1);
        // Another request of the client is answered: the sender goes.
        rig.api.server.setHandler("/private/v1/sales/1", [](const RecordedRequest &) { return ScriptedAnswer::json(404, "{}"); });
        rig.api.server.enqueue(recordedSale(5));
        QVERIFY(!outcomeOf(rig.api.api->getSale(1)).ok()); // answered, whatever it says
        QTRY_COMPARE(rig.pending.count(), 0);

        rig.pending.setRetryInterval(50);
        rig.api.server.enqueue(ScriptedAnswer::dropped());
        rig.api.server.enqueue(recordedSale(6));
        QVERIFY(rig.pending.enqueue(sale(QStringLiteral("timer"))));
        QTRY_COMPARE(rig.pending.count(), 0);
        const int requests = int(rig.api.server.requests().size());
        QTest::qWait(200);
        QCOMPARE(int(rig.api.server.requests().size()), requests);
    }
};

// The writer of aWriteCutShortLeavesNoTrace: sale after sale until it is killed, saying when
// the first one is in.
static int writeQueue(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    SaleQueue q(QString::fromLocal8Bit(argv[2]));
    for (int i = 0;; ++i) {
        QueuedSale s = sale(QStringLiteral("sale-%1").arg(i));
        s.body = bodyFor(s.saleKey, 200'000);
        if (!q.add(s))
            return 1;
        if (i == 0) {
            std::printf("first\n");
            std::fflush(stdout);
        }
    }
}

int main(int argc, char **argv)
{
    if (argc > 2 && qstrcmp(argv[1], "--write-queue") == 0)
        return writeQueue(argc, argv);
    QCoreApplication app(argc, argv);
    SaleQueueTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_sale_queue.moc"
