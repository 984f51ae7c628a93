// The database file across versions: a file written by an older schema version is brought up to
// the current one at start with its rows kept, and a file of a newer version is refused untouched.
#include "sandbox_fixture.h"

#include "schema.h"
#include "seed.h"

#include <QTest>

using namespace brisqa::sandbox;
using namespace brisqa::sandbox::testing;

namespace {

const char *const kTables[] = {"companies", "users", "items", "customers", "cashiers", "sales", "sale_items",
                               "sale_payments", "entries", "appointments"};

std::vector<std::int64_t> counts(Db &db)
{
    std::vector<std::int64_t> out;
    for (const char *table : kTables)
        out.push_back(db.scalar(std::string("SELECT COUNT(*) FROM ") + table));
    return out;
}

} // namespace

class SchemaTest : public QObject {
    Q_OBJECT

private slots:
    void olderFileIsBroughtUpKeepingItsRows()
    {
        QTemporaryDir dir;
        const std::string path = dir.filePath(QStringLiteral("old.db")).toStdString();
        std::vector<std::int64_t> before;
        std::int64_t renamed = 0;
        {
            // A file as the first release wrote it, with the demo salon and a row changed by hand
            // (a fresh seed would not have it).
            Db db(path);
            migrate(db, 1);
            QCOMPARE(db.scalar("PRAGMA user_version"), std::int64_t(1));
            seedDemo(db);
            renamed = db.scalar("SELECT MIN(id) FROM customers");
            db.exec("UPDATE customers SET short_name = ? WHERE id = ?", {"Cliente da versão 1", renamed});
            before = counts(db);
        }
        QVERIFY(before[5] > 0); // the file holds sales

        Options options;
        options.port = 0;
        options.dbPath = path;
        Sandbox sandbox(options);
        QCOMPARE(sandbox.db().scalar("PRAGMA user_version"), std::int64_t(schemaVersion()));
        QCOMPARE(counts(sandbox.db()), before);
        QCOMPARE(sandbox.db().row("SELECT short_name FROM customers WHERE id = ?", {renamed})["short_name"].get<std::string>(),
                 std::string("Cliente da versão 1"));
        // The kept rows are served: a closed cashier of the old file lists its sales.
        const int port = sandbox.bind();
        std::thread server([&] { sandbox.serve(); });
        while (!sandbox.running())
            std::this_thread::yield();
        Session s(port);
        QCOMPARE(s.signIn(kDemoEmailTwoCompanies, kDemoPassword).status, 201);
        const std::int64_t cashier = sandbox.db().scalar("SELECT MIN(cashier_id) FROM sales WHERE company_id = ?", {s.companyId});
        const Answer sales = s.get("/private/v1/cashiers/" + std::to_string(cashier) + "/sales");
        sandbox.stop();
        server.join();
        QCOMPARE(sales.status, 200);
        QCOMPARE(static_cast<std::int64_t>(sales.body["content"].size()),
                 sandbox.db().scalar("SELECT COUNT(*) FROM sales WHERE cashier_id = ?", {cashier}));
    }

    void newerFileIsRefusedUntouched()
    {
        QTemporaryDir dir;
        const std::string path = dir.filePath(QStringLiteral("new.db")).toStdString();
        {
            // Today's tables under a later version number: nothing here tells that file apart
            // but the number.
            Db db(path);
            migrate(db);
            db.script(("PRAGMA user_version = " + std::to_string(schemaVersion() + 1)).c_str());
        }
        Options options;
        options.port = 0;
        options.dbPath = path;
        QVERIFY_THROWS_EXCEPTION(DbError, Sandbox{options});
        Db db(path);
        QCOMPARE(db.scalar("PRAGMA user_version"), std::int64_t(schemaVersion() + 1));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM companies"), std::int64_t(0)); // not seeded either
    }
};

QTEST_GUILESS_MAIN(SchemaTest)
#include "test_schema.moc"
