// The kept lists: what is written reads back per company, a file that does not read is nothing
// kept, and the service client keeps its lists only from answers and falls back to them only
// when no answer came.
#include "services/kept_lists.h"

#include "models/customer.h"
#include "models/item.h"
#include "models/payment.h"
#include "support/api_rig.h"
#include "support/task_outcome.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace brisqa;
using namespace brisqa::test;
using List = KeptLists::List;

namespace {

// Text that does not parse gives an empty array without complaint, so a typing slip in a test's
// JSON shows up as missing rows.
QJsonArray rows(const char *json)
{
    return QJsonDocument::fromJson(json).array();
}

// Keeps the order of the rows, which the customer tests rely on. A row without the key gives an
// empty string and is not left out.
QStringList names(const QJsonArray &rows, const QString &key = QStringLiteral("name"))
{
    QStringList out;
    for (const QJsonValue &r : rows)
        out << r.toObject().value(key).toString();
    return out;
}

// The three barcodes are a plain one, one with leading zeros that a number cannot hold, and null.
const char *kProducts = R"([{"id": 7, "name": "Shampoo", "price": "25.90", "available": 3, "barcode": "7891000100103"},)"
                        R"({"id": 8, "name": "Condicionador", "price": "19.00", "available": 0, "barcode": "0012345"},)"
                        R"({"id": 9, "name": "Escova", "price": "9.90", "available": 5, "barcode": null}])";

} // namespace

class KeptListsTest : public QObject
{
    Q_OBJECT

private slots:
    void listsReadBackPerCompany()
    {
        QTemporaryDir dir;
        KeptLists kept(dir.path());
        // The 250 milliseconds are there on purpose: a time stored in whole seconds would not
        // compare equal when read back.
        const QDateTime at(QDate(2026, 12, 17), QTime(18, 30, 5, 250));
        // Both companies keep the same kind of list with different rows, so a file shared between
        // them would show as the wrong name.
        QVERIFY(kept.keep(1, List::Items, rows(R"([{"id": 1, "name": "Corte", "price": "50.00", "type": "Service"}])"), at));
        QVERIFY(kept.keep(2, List::Items, rows(R"([{"id": 2, "name": "Escova", "price": "30.00", "type": "Service"}])"), at));
        // A second keep replaces the first.
        QVERIFY(kept.keep(1, List::PaymentMethods, rows(R"([{"id": 1, "name": "Pix"}])"), at));
        QVERIFY(kept.keep(1, List::PaymentMethods, rows(R"([{"id": 3, "name": "Dinheiro"}, {"id": 4, "name": "Cartão de Crédito"}])"), at));

        // Another instance over the same folder: what a new run of the client finds.
        const KeptLists again(dir.path());
        const std::optional<Listed<Item>> items = again.records<Item>(1, List::Items);
        QVERIFY(items);
        QCOMPARE(items->rows.size(), 1);
        QCOMPARE(items->rows.first().name, QStringLiteral("Corte"));
        QCOMPARE(items->keptAt, at);
        QCOMPARE(again.records<Item>(2, List::Items)->rows.first().name, QStringLiteral("Escova"));
        const std::optional<Listed<Payment>> methods = again.records<Payment>(1, List::PaymentMethods);
        QVERIFY(methods);
        QCOMPARE(methods->rows.size(), 2);
        QCOMPARE(methods->rows.first().name, QStringLiteral("Dinheiro"));
        // Nothing kept: for another company, or another list.
        QVERIFY(!again.records<Payment>(2, List::PaymentMethods));
        // read() gives the rows as raw JSON, while records() also turns them into records; both
        // are empty when nothing was kept.
        QVERIFY(!again.read(1, List::CardFlags));
    }

    void fileThatDoesNotReadIsNothingKept_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("cut short") << QByteArray("{\"kept_at\": \"2026-12-17T18:30:05.250Z\", \"rows\": [{\"id\": 1, \"na");
        // This and the next two rows are valid JSON, so parsing alone is not enough: the outer
        // object, the list of rows and the time are each required.
        QTest::newRow("not an object") << QByteArray(R"([{"id": 1}])");
        QTest::newRow("rows not a list") << QByteArray(R"({"kept_at": "2026-12-17T18:30:05.250Z", "rows": {"id": 1}})");
        QTest::newRow("no time") << QByteArray(R"({"rows": []})");
        // The length is given because the first byte is a NUL, at which a plain C string would
        // end.
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe garbage", 12);
    }
    void fileThatDoesNotReadIsNothingKept()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        KeptLists kept(dir.path());
        // A good list is kept first, so that the folder and the file exist and the bad content
        // lands exactly where the list is looked for.
        QVERIFY(kept.keep(4, List::Items, rows(R"([{"id": 1, "name": "Corte"}])")));
        QFile file(kept.filePath(4, List::Items));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        // Closing flushes the content, so that the reads below see it on disk.
        file.close();
        QVERIFY(!kept.read(4, List::Items));
        QVERIFY(!kept.records<Item>(4, List::Items));
        // Keeping again over it works.
        QVERIFY(kept.keep(4, List::Items, rows(R"([{"id": 2, "name": "Escova"}])")));
        // The new row stands alone: nothing of the damaged file is carried over.
        QCOMPARE(names(kept.read(4, List::Items)->rows), QStringList{QStringLiteral("Escova")});
    }

    void rowsThatDoNotReadAsRecordsAreNothingKept()
    {
        QTemporaryDir dir;
        KeptLists kept(dir.path());
        QVERIFY(kept.keep(1, List::Items, rows(R"([{"id": "not a number", "name": 5}])")));
        // Keeping does not check the rows against a record type, so the raw list is there. The
        // conversion in records() is what fails, and it gives nothing at all instead of an empty
        // list that would pass for a real one.
        QVERIFY(kept.read(1, List::Items));
        QVERIFY(!kept.records<Item>(1, List::Items));
    }

    void unwritableFolderKeepsNothing()
    {
        QTemporaryDir dir;
        // A plain file in the folder's place stops the folder from being made whatever the user's
        // permissions, which a read-only folder would not do for a privileged user. The failure
        // comes back as false, not as an exception.
        QFile blocker(dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        KeptLists kept(blocker.fileName()); // a file where the folder should be
        QVERIFY(!kept.keep(1, List::Items, rows(R"([{"id": 1}])")));
        QVERIFY(!kept.read(1, List::Items));
    }

    void customersMergeNewestFirst()
    {
        QTemporaryDir dir;
        KeptLists kept(dir.path());
        QVERIFY(kept.keep(1, List::Customers, rows(R"([{"id": 1, "short_name": "Ana"}, {"id": 2, "short_name": "Bia"}])")));
        // Customers are merged by id where other lists are replaced. The second batch goes first
        // in its own order, id 2 takes its new name and moves up with it, and Ana, who is not in
        // the batch, stays behind: Bia Souza, Carla, Ana.
        QVERIFY(kept.keep(1, List::Customers, rows(R"([{"id": 2, "short_name": "Bia Souza"}, {"id": 3, "short_name": "Carla"}])")));
        QCOMPARE(names(kept.read(1, List::Customers)->rows, QStringLiteral("short_name")),
                 (QStringList{QStringLiteral("Bia Souza"), QStringLiteral("Carla"), QStringLiteral("Ana")}));

        // At most kMaxCustomers, the latest met kept.
        QJsonArray many;
        for (int i = 0; i < KeptLists::kMaxCustomers; ++i)
            many.append(QJsonObject{{QStringLiteral("id"), 100 + i}, {QStringLiteral("short_name"), QStringLiteral("C%1").arg(i)}});
        // The ids start at 100 and so match none of the three already kept. This batch fills the
        // whole allowance by itself, which pushes those three out and leaves C0 in front.
        QVERIFY(kept.keep(1, List::Customers, many));
        const QJsonArray all = kept.read(1, List::Customers)->rows;
        QCOMPARE(all.size(), KeptLists::kMaxCustomers);
        QCOMPARE(all.first().toObject().value(QStringLiteral("short_name")).toString(), QStringLiteral("C0"));
        QVERIFY(!names(all, QStringLiteral("short_name")).contains(QStringLiteral("Ana")));
    }

    void searchIgnoresCaseAndAccents()
    {
        QTemporaryDir dir;
        KeptLists kept(dir.path());
        QVERIFY(kept.keep(1, List::Customers, rows(R"([{"id": 1, "short_name": "Conceição Lima", "federal_tax_id": "12345678909"},)"
                                                        R"({"id": 2, "short_name": "Bia", "federal_tax_id": "98765432100"}])")));
        const QStringList fields{QStringLiteral("short_name"), QStringLiteral("federal_tax_id")};
        // The text is looked for in each of the named fields, and a match in one of them is
        // enough.
        auto found = [&](const QString &text) {
            return names(kept.read(1, List::Customers, {text, fields})->rows, QStringLiteral("short_name"));
        };
        // Case and accents are dropped from both sides: plain capitals find the accented name
        // here, and accented text is reduced in the same way below.
        QCOMPARE(found(QStringLiteral("CONCEICAO")), QStringList{QStringLiteral("Conceição Lima")});
        QCOMPARE(found(QStringLiteral("ção")), QStringList{QStringLiteral("Conceição Lima")});
        // Part of a number matches as well, here the first six digits of Bia's federal_tax_id.
        QCOMPARE(found(QStringLiteral("987654")), QStringList{QStringLiteral("Bia")});
        QCOMPARE(found(QStringLiteral("Zé")), QStringList());
        // An empty text filters nothing, so both customers come back.
        QCOMPARE(found(QString()).size(), 2);
    }

    void productByBarcode_data()
    {
        QTest::addColumn<qint64>("code");
        QTest::addColumn<qint64>("id"); // 0: none
        QTest::newRow("exact") << qint64(7891000100103) << qint64(7);
        // The record holds "0012345" while the code arrives as the number 12345, so the two have
        // to be compared as numbers.
        QTest::newRow("leading zeros kept in the record") << qint64(12345) << qint64(8);
        QTest::newRow("unknown") << qint64(7891000100110) << qint64(0);
        // The null barcode of the third product must not turn into 0 and match.
        QTest::newRow("no barcode is no match for 0") << qint64(0) << qint64(0);
    }
    void productByBarcode()
    {
        QFETCH(qint64, code);
        QFETCH(qint64, id);
        QTemporaryDir dir;
        KeptLists kept(dir.path());
        QVERIFY(!kept.productByBarcode(1, code)); // nothing kept yet
        QVERIFY(kept.keep(1, List::Products, rows(kProducts)));
        const std::optional<Product> p = kept.productByBarcode(1, code);
        // No product counts as 0, as in the table. A product without an id would give -1, so it
        // cannot pass for an expected miss.
        QCOMPARE(p ? p->id.value_or(-1) : 0, id);
        QVERIFY(!kept.productByBarcode(2, code)); // another company's catalogue
    }

    // The service client keeps a list from an answer, and its screens fall back to it only
    // when no answer came: a refusal is a refusal.
    void serviceKeepsAnswersAndFallsBackOnlyWithoutAnswer()
    {
        QTemporaryDir dir;
        KeptLists kept(dir.path());
        ApiRig rig(2);
        // The service gets a pointer to the kept lists, which are declared before the rig and
        // therefore outlive it.
        rig.api->setKeptLists(&kept);
        rig.store.setCompanyId(5);
        // Each answer is queued just before the call that takes it, so the order of these pairs
        // matters.
        rig.server.enqueue(ScriptedAnswer::json(200, R"({"content": [{"id": 3, "name": "Dinheiro"}]})"));
        // The call itself keeps the list when its answer reads. orKept() adds the way back to the
        // named list, and isKept() tells which of the two the rows came from.
        auto fresh = outcomeOf(rig.api->orKept(rig.api->getPayment(), List::PaymentMethods));
        QVERIFY2(fresh.ok(), qPrintable(fresh.describe()));
        QVERIFY(!fresh.value->isKept());
        QCOMPARE(kept.records<Payment>(5, List::PaymentMethods)->rows.first().name, QStringLiteral("Dinheiro"));

        // Refused: the failure goes on, the kept list stays as it was.
        rig.server.enqueue(ScriptedAnswer::json(401, R"({"messages": ["Sessão expirada"]})"));
        // The list for company 5 is there by now, so falling back would be possible; the 401 is an
        // answer, though, and its failure has to reach the screen.
        auto refused = outcomeOf(rig.api->orKept(rig.api->getPayment(), List::PaymentMethods));
        QCOMPARE(refused.failure, QStringLiteral("api"));
        // An answer that does not read keeps nothing either.
        rig.server.enqueue(ScriptedAnswer::json(200, R"({"content": [{"id": "x"}]})"));
        // The id "x" does not convert, so the failure is "record". The list must not be
        // overwritten before the rows have been read as records, which the next check shows.
        QCOMPARE(outcomeOf(rig.api->getPayment()).failure, QStringLiteral("record"));
        QCOMPARE(kept.records<Payment>(5, List::PaymentMethods)->rows.size(), 1);

        // No answer: the kept list answers, said to be kept.
        rig.server.enqueue(ScriptedAnswer::dropped());
        auto offline = outcomeOf(rig.api->orKept(rig.api->getPayment(), List::PaymentMethods));
        QVERIFY2(offline.ok(), qPrintable(offline.describe()));
        QVERIFY(offline.value->isKept());
        QCOMPARE(offline.value->rows.first().name, QStringLiteral("Dinheiro"));
        // Nothing kept for that list: the transport failure goes on.
        rig.server.enqueue(ScriptedAnswer::dropped());
        // The payment methods are kept but the card flags are not: one list does not stand in for
        // another.
        QCOMPARE(outcomeOf(rig.api->orKept(rig.api->getCredit(), List::CardFlags)).failure, QStringLiteral("transport"));

        // A search keeps nothing of the catalogue; the whole list does.
        rig.server.enqueue(ScriptedAnswer::json(200, R"({"content": [{"id": 1, "name": "Corte", "type": "Service"}]})"));
        // Keeping the result of a search would leave a part of the catalogue to be taken for the
        // whole when the service cannot be reached.
        QVERIFY(outcomeOf(rig.api->getItens(QStringLiteral("cor"))).ok());
        QVERIFY(!kept.read(5, List::Items));
        rig.server.enqueue(ScriptedAnswer::json(200, R"({"content": [{"id": 1, "name": "Corte", "type": "Service"}]})"));
        QVERIFY(outcomeOf(rig.api->getItens()).ok());
        // The same answer is kept this time, so what decides is the missing search text and not
        // the content.
        QVERIFY(kept.read(5, List::Items));
    }
};

QTEST_GUILESS_MAIN(KeptListsTest)
#include "test_kept_lists.moc"
