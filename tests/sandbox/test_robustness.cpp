// Hostile and broken input: SQL metacharacters in search, path and query values, oversized
// bodies, a client that drops mid-request; and durability of an acknowledged sale across a
// SIGKILL.
#include "sandbox_fixture.h"

#include "api.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <csignal>

using namespace brisqa::sandbox::testing;

// Runs each test against a sandbox of its own, so no rows or pictures carry over from one to the
// next. Most tests drive a Served through a signed-in Session, and those about refused input count
// rows straight in the database before and after, so a right status with a changed table still
// fails. The TLS test builds a Sandbox itself and serves it on a thread, while the durability test
// starts the executable as a child process, which can be killed and started again on the same
// file. Qt Test calls a test once for each row that its _data slot adds.
class RobustnessTest : public QObject {
    Q_OBJECT

private slots:
    // Every name draws a picture: asking for many does not grow the kept pictures without end,
    // and a picture that gave way is drawn the same again.
    void pictureCacheIsBounded()
    {
        Served served;
        Session s = served.operatorSession();
        const Answer first = s.get("/images/products/cache-0.png");
        QCOMPARE(first.status, 200);
        // Starts at 1 because cache-0 was asked for above: with it, maxCachedPictures + 50
        // different names are requested, fifty more than may be kept.
        for (std::size_t i = 1; i < brisqa::sandbox::maxCachedPictures + 50; ++i)
            QCOMPARE(s.get("/images/products/cache-" + std::to_string(i) + ".png").status, 200);
        QVERIFY(brisqa::sandbox::cachedPictureCount() <= brisqa::sandbox::maxCachedPictures);
        // Holds whichever pictures gave way: cache-0 comes either from the kept ones or from a new
        // drawing, and the bytes must be equal in both cases.
        const Answer again = s.get("/images/products/cache-0.png");
        QCOMPARE(again.status, 200);
        QCOMPARE(again.raw, first.raw);
        // Two empty answers would also compare equal, so the picture must have bytes for the
        // comparison above to mean anything.
        QVERIFY(!first.raw.empty());
    }

    void metacharactersInSearches_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("listPointer");
        // The values are percent-encoded because they are joined to the URL as they stand. % and _
        // are the wildcards of SQL LIKE: taken as a pattern, % would match every text and _ any
        // single character, so the lists would not come back empty.
        const QStringList values = {QStringLiteral("%27%3B%20DROP%20TABLE%20customers%3B%20--"), // '; DROP TABLE customers; --
                                    QStringLiteral("%25"),                                      // %
                                    QStringLiteral("_"), QStringLiteral("%22%20OR%20%22x%22%3D%22x"),
                                    QStringLiteral("a%5C")};                                    // a backslash
        for (const QString &v : values) {
            // Each value makes two rows, ten in all. The pointer tells where the answer keeps its
            // list: directly in "content" for items, one level deeper for contacts.
            QTest::newRow(qPrintable(QStringLiteral("items ") + v)) << QStringLiteral("/private/v1/items/list?search=") + v
                                                                     << QStringLiteral("/content");
            QTest::newRow(qPrintable(QStringLiteral("contacts ") + v))
                << QStringLiteral("/private/v1/contacts/list?search=") + v << QStringLiteral("/content/contacts");
        }
    }
    void metacharactersInSearches()
    {
        QFETCH(QString, path);
        QFETCH(QString, listPointer);
        Served served;
        Session s = served.operatorSession();
        const auto customers = served.db().scalar("SELECT COUNT(*) FROM customers");
        Answer a = s.get(path.toStdString());
        QCOMPARE(a.status, 200);
        // Taken literally: nothing of the demo data holds these texts.
        QCOMPARE(a.body[Json::json_pointer(listPointer.toStdString())].size(), std::size_t(0));
        // Had the DROP TABLE text been run as SQL, this count could not be read at all; had rows
        // been removed, it would differ.
        QCOMPARE(served.db().scalar("SELECT COUNT(*) FROM customers"), customers);
    }

    void metacharactersInPathsAndQueries_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        // Bad ids in the path expect 404, bad query values 422. Most values start with a digit on
        // purpose: 1' OR '1'='1 would pass for sale 1 if reading stopped at the first character
        // that is no digit, so the whole text has to be judged.
        QTest::newRow("sale id") << "GET" << "/private/v1/sales/1%27%20OR%20%271%27%3D%271" << 404;
        QTest::newRow("sale id with semicolon") << "GET" << "/private/v1/sales/1;DELETE%20FROM%20sales" << 404;
        QTest::newRow("contact id") << "GET" << "/private/v1/contacts/1%20OR%201=1" << 404;
        QTest::newRow("cashier id") << "GET" << "/private/v1/cashiers/1%27/entries" << 404;
        QTest::newRow("appointment history") << "GET" << "/appointments/1--/history" << 404;
        QTest::newRow("cancel") << "DELETE" << "/private/v1/pos/1%27?reason_for_cancel=x" << 404;
        QTest::newRow("barcode") << "GET" << "/private/v1/products/get_product_by_barcode?barcode=1%20OR%201%3D1" << 422;
        QTest::newRow("state") << "GET" << "/private/v1/cities/list?state_id=25%20OR%201%3D1" << 422;
        // Both dates are well formed here, which leaves salesman_id as the value that has to cause
        // the 422.
        QTest::newRow("salesman") << "GET"
                                  << "/private/v1/sales/list?start_date=2026-01-01&end_date=2026-01-01&salesman_id=3%27%20OR%20%271"
                                  << 422;
        QTest::newRow("start date") << "GET" << "/private/v1/entries/list?start_date=2026%27--&end_date=2026-01-01" << 422;
        QTest::newRow("report date") << "GET" << "/reports/sales_per_professional?start_date=x%27&end_date=2026-01-01" << 422;
        QTest::newRow("e-mail sale") << "GET" << "/private/v1/nfces/print?sale_id=1%27&email=a%40b.c" << 422;
        QTest::newRow("close amount") << "DELETE" << "/private/v1/cashiers?end_amount=1%27&deposit=0" << 422;
    }
    void metacharactersInPathsAndQueries()
    {
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(int, status);
        Served served;
        Session s = served.operatorSession();
        const auto sales = served.db().scalar("SELECT COUNT(*) FROM sales");
        // The method is a column of the table, so the GET and DELETE rows go through the same
        // checks.
        Answer a = s.send(method.toStdString(), path.toStdString());
        QCOMPARE(a.status, status);
        QVERIFY(a.body["messages"].is_array());
        QCOMPARE(served.db().scalar("SELECT COUNT(*) FROM sales"), sales);
        // An ordinary request in the same session shows that the refused one left the server and
        // the sign-in usable.
        QCOMPARE(s.get("/private/v1/products/list").status, 200);
    }

    void metacharactersAreStoredAsText()
    {
        Served served;
        Session s = served.operatorSession();
        // Holds both kinds of quote, a semicolon and a comment mark. The JSON text escapes the
        // double quote on the way, and the name must still come back character for character.
        const std::string name = "O'Brien\"; DROP TABLE customers; --";
        Answer created = s.post("/private/v1/contacts", {{"contributor_type", "CONTACT"}, {"short_name", name}, {"full_name", name},
                                                         {"federal_tax_id", ""}, {"phones", Json::array()},
                                                         {"emails", Json::array()}, {"city_id", 0}, {"state_id", 0},
                                                         {"country_id", 1}, {"address", ""}, {"zip", ""},
                                                         {"neighborhood", ""}, {"address_number", 0}, {"complement", ""},
                                                         {"channel_id", 0}, {"birthdate", ""}});
        QCOMPARE(created.status, 201);
        // The encoded apostrophe takes the quote through the search as well as through the insert
        // above. One hit means the new contact and nobody else.
        Answer found = s.get("/private/v1/contacts/list?search=O%27Brien");
        QCOMPARE(found.body["content"]["contacts"].size(), std::size_t(1));
        QVERIFY(found.body["content"]["contacts"][0]["short_name"] == name);
    }

    void oversizedBodyIsRefused()
    {
        Served served;
        Session s = served.operatorSession();
        openCashier(s);
        const auto sales = served.db().scalar("SELECT COUNT(*) FROM sales");
        // The note alone is 3 * 1024 * 1024 = 3,145,728 characters. The body names no cashier,
        // items or payments either, yet the answer must be 413, about its size.
        Json body = {{"customer_id", nullptr}, {"note", std::string(3 * 1024 * 1024, 'x')}};
        Answer a = s.post("/private/v1/pos", body);
        QCOMPARE(a.status, 413);
        QVERIFY(a.body["messages"].is_array());
        QCOMPARE(served.db().scalar("SELECT COUNT(*) FROM sales"), sales);
        QCOMPARE(s.get("/private/v1/products/list").status, 200);
    }

    void clientDroppingMidRequest()
    {
        Served served;
        Session s = served.operatorSession();
        const std::int64_t cashier = openCashier(s);
        const Json service = item(s, "Service", "Escova");
        // Kept as text so that the rounds below send exactly half of what the last post sends
        // whole.
        const std::string body = saleBody(cashier, 3, {{"Service", service["id"], 50.0}}, {{methodId(s, "PIX"), 50.0}}).dump();
        const auto sales = served.db().scalar("SELECT COUNT(*) FROM sales");
        for (int round = 0; round < 3; ++round) {
            // Uses a bare socket because the request has to break its own Content-Length, which an
            // HTTP client would fill in to match what it sends.
            const int fd = connectLoopback(served.port());
            QVERIFY(fd >= 0);
            // Announces the full length but carries half: for a body of 400 bytes the header says
            // 400 and 200 follow. Token and company are valid, so a missing sign-in is not what
            // stops the sale.
            const std::string request = "POST /private/v1/pos HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                                        "X-Company-Id: " + std::to_string(s.companyId) + "\r\nAuthorization: " + s.token
                                        + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n"
                                        + body.substr(0, body.size() / 2);
            // With MSG_NOSIGNAL a connection already closed by the server gives an error here
            // instead of a SIGPIPE, which would end the whole test program.
            QVERIFY(::send(fd, request.data(), request.size(), MSG_NOSIGNAL) > 0);
            ::close(fd);
        }
        // The server goes on serving, and none of the half-sent sales was written.
        QCOMPARE(s.get("/private/v1/cashiers/check_cashier").status, 200);
        QCOMPARE(served.db().scalar("SELECT COUNT(*) FROM sales"), sales);
        // The same body sent whole is accepted, so the rounds above failed to record a sale
        // because they were cut off, not because of what they contained.
        QCOMPARE(s.post("/private/v1/pos", Json::parse(body)).status, 201);
    }

    void servesHttpsWithTheGivenCertificate()
    {
        QTemporaryDir dir;
        const QString key = dir.filePath(QStringLiteral("key.pem")), cert = dir.filePath(QStringLiteral("cert.pem"));
        QProcess openssl;
        // Makes a self-signed certificate valid for one day; -nodes leaves the key without a
        // passphrase, so nothing has to be typed in.
        openssl.start(QStringLiteral("openssl"), {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                                                  QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                                                  key, QStringLiteral("-out"), cert, QStringLiteral("-days"), QStringLiteral("1"),
                                                  QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")});
        // Only a command that cannot be started skips the test; one that starts and then fails is
        // a test failure.
        if (!openssl.waitForStarted(5000))
            QSKIP("no openssl command to make a certificate");
        QVERIFY(openssl.waitForFinished(30000));
        QCOMPARE(openssl.exitCode(), 0);

        brisqa::sandbox::Options options;
        // Port 0 lets the system choose a free port; bind() returns the chosen one, which the
        // clients below need.
        options.port = 0;
        options.dbPath = dir.filePath(QStringLiteral("tls.db")).toStdString();
        options.tlsCert = cert.toStdString();
        options.tlsKey = key.toStdString();
        brisqa::sandbox::Sandbox sandbox(options);
        const int port = sandbox.bind();
        // serve() occupies its thread until stop() is called. The thread holds a reference to
        // sandbox, so it must be joined before sandbox goes out of scope.
        std::thread server([&] { sandbox.serve(); });
        while (!sandbox.running())
            std::this_thread::yield();
        httplib::SSLClient client("127.0.0.1", port);
        // A self-signed certificate has no known issuer, so the client would otherwise refuse the
        // connection.
        client.enable_server_certificate_verification(false);
        auto signin = client.Post("/auth/v1/signin", R"({"email":"ana@brisqa.test","password":"demo1234"})", "application/json");
        QVERIFY(signin);
        QCOMPARE(signin->status, 201);
        // Picture addresses follow the scheme the client used.
        const Json user = Json::parse(signin->body)["content"]["user"];
        QVERIFY(user["avatar_url"].get<std::string>().rfind("https://", 0) == 0);
        // The request limits hold over TLS too, and the server goes on answering.
        httplib::Headers flood;
        for (int i = 0; i < 500; ++i)
            flood.emplace("X-Flood-" + std::to_string(i), "1");
        auto flooded = client.Get("/ws/01001000/json/", flood);
        QVERIFY(flooded);
        QCOMPARE(flooded->status, 431);
        auto again = client.Get("/ws/01001000/json/");
        QVERIFY(again);
        QCOMPARE(again->status, 200);
        // Plain HTTP is not answered on the TLS port.
        httplib::Client plain("127.0.0.1", port);
        auto refused = plain.Get("/ws/01001000/json/");
        // Either outcome will do: no answer at all, or an answer other than 200. The empty result
        // is tested first because it has no status to read.
        QVERIFY(!refused || refused->status != 200);
        // The order matters: join() would wait without end while serve() is still running.
        sandbox.stop();
        server.join();
    }

    void acknowledgedSaleSurvivesSigkill()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("durable.db"));
        // Starts the sandbox on the shared database file and returns its port. Output is gathered
        // across reads, since the line may arrive in pieces, for at most 300 waits of 100 ms,
        // about 30 seconds. Without a match captured(1) is empty and toInt() gives 0, which the
        // callers refuse with port > 0.
        auto start = [&](QProcess &process) {
            process.start(QStringLiteral(BRISQA_SANDBOX_EXE), {QStringLiteral("--port"), QStringLiteral("0"),
                                                               QStringLiteral("--db"), db});
            QRegularExpression listening(QStringLiteral("listening on http://127.0.0.1:(\\d+)"));
            QString out;
            for (int i = 0; i < 300 && !listening.match(out).hasMatch(); ++i) {
                process.waitForReadyRead(100);
                out += QString::fromUtf8(process.readAllStandardOutput());
            }
            return listening.match(out).captured(1).toInt();
        };
        QProcess first;
        const int port = start(first);
        QVERIFY(port > 0);
        Session s(port);
        QCOMPARE(s.signIn("ana@brisqa.test", "demo1234").status, 201);
        const std::int64_t cashier = openCashier(s);
        const Json service = item(s, "Service", "Coloração");
        Answer sale = s.post("/private/v1/pos", saleBody(cashier, 4, {{"Service", service["id"], 150.0}},
                                                         {{methodId(s, "Cartão de Débito"), 150.0}}));
        // This answer is the promise under test. The kill follows with no pause, so a sale still
        // waiting to be written would be lost.
        QCOMPARE(sale.status, 201);
        const std::int64_t saleId = sale.body["content"]["sale"]["id"];
        ::kill(static_cast<pid_t>(first.processId()), SIGKILL);
        // The first process must be gone before the second opens the same file. CrashExit then
        // confirms that the signal ended it, not an orderly exit that could have written data
        // late.
        QVERIFY(first.waitForFinished(5000));
        QCOMPARE(first.exitStatus(), QProcess::CrashExit);

        QProcess second;
        const int port2 = start(second);
        QVERIFY(port2 > 0);
        // The system chose a new port, so a new session is needed, signed in afresh.
        Session again(port2);
        QCOMPARE(again.signIn("ana@brisqa.test", "demo1234").status, 201);
        Answer read = again.get("/private/v1/sales/" + std::to_string(saleId));
        QCOMPARE(read.status, 200);
        QCOMPARE(read.body["content"]["total"].get<double>(), 150.0);
        QCOMPARE(read.body["content"]["sale_payments"].size(), std::size_t(1));
        // The cashier was opened before the kill too, and must still be the open one.
        QCOMPARE(again.get("/private/v1/cashiers/check_cashier").body["content"]["id"].get<std::int64_t>(), cashier);
        second.terminate();
        QVERIFY(second.waitForFinished(5000));
    }
};

QTEST_GUILESS_MAIN(RobustnessTest)
#include "test_robustness.moc"
