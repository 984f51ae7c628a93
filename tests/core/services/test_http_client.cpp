// The service client's own HTTP/1.1 exchange: how answers of every shape are read, how bad
// ones end, what the request looks like on the wire, the time limit and TLS.

#include "services/http_client.h"
#include "services/service_error.h"
#include "support/recording_http_server.h"
#include "support/task_outcome.h"

#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace brisqa;
using namespace brisqa::test;

namespace {

// The defaults suit the table of answers, whose messages speak of a 64-byte limit. The five-second
// time limit turns a hanging exchange into a failure; timeLimit() shortens it for its own case.
HttpRequest requestTo(const QString &address, QByteArray method = "GET", qint64 limit = 64)
{
    HttpRequest r;
    r.method = std::move(method);
    // The address is taken as already encoded, so an escape such as "%2F" stays an escape. Strict
    // mode makes a malformed address an invalid URL instead of repairing it.
    r.url = QUrl::fromEncoded(address.toUtf8(), QUrl::StrictMode);
    r.timeoutMs = 5000;
    r.answerLimit = limit;
    return r;
}

// A TLS server on 127.0.0.1 with a fresh self-signed certificate for that address; every
// request gets "200 ok".
class TlsServer
{
public:
    // Makes the key and certificate, then listens. False means that the openssl command, reading
    // its output or listening failed, and the tests skip on it. It has to run before address(),
    // since the port is not known until the server listens.
    bool start()
    {
        m_key = m_dir.filePath(QStringLiteral("key.pem"));
        m_cert = m_dir.filePath(QStringLiteral("cert.pem"));
        QProcess openssl;
        // The key has no passphrase (-nodes), so QSslKey can read it as it is. The address stands
        // in subjectAltName as an IP entry because that is where a TLS client looks for the host
        // it connected to; without it even a trusted certificate would fail the host check.
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                       QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                       QStringLiteral("-keyout"), m_key, QStringLiteral("-out"), m_cert, QStringLiteral("-days"),
                       QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                       QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
        if (!openssl.waitForStarted(5000) || !openssl.waitForFinished(30000) || openssl.exitCode() != 0)
            return false;
        // The certificate is self-signed and so is its own issuer: the same list serves as the
        // server's chain here and as the added authority in trustedCertificateServes().
        certificates = QSslCertificate::fromPath(m_cert);
        QFile keyFile(m_key);
        if (certificates.isEmpty() || !keyFile.open(QIODevice::ReadOnly))
            return false;
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificateChain(certificates);
        // The algorithm named here has to match the "ec" key that openssl was asked for, or the
        // key does not load.
        config.setPrivateKey(QSslKey(&keyFile, QSsl::Ec));
        server.setSslConfiguration(config);
        QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, &server, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied until
            // it returns null.
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                QObject::connect(socket, &QIODevice::readyRead, socket, [this, socket] {
                    // A request head can arrive in several reads, so the bytes are gathered until
                    // the blank line that ends it. The count goes up and the answer goes out once
                    // that line is there.
                    m_received += socket->readAll();
                    if (m_received.contains("\r\n\r\n")) {
                        ++served;
                        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
                        // Closing this way still sends the bytes that were written just before.
                        socket->disconnectFromHost();
                    }
                });
            }
        });
        return server.listen(QHostAddress::LocalHost, 0);
    }
    QString address() const { return QStringLiteral("https://127.0.0.1:%1/x").arg(server.serverPort()); }

    QSslServer server;
    QList<QSslCertificate> certificates;
    // Counts request heads that came through the encrypted connection, so 0 shows that the client
    // sent no request at all.
    int served = 0;

private:
    QTemporaryDir m_dir;
    QString m_key, m_cert;
    QByteArray m_received;
};

} // namespace

class HttpClientTest : public QObject
{
    Q_OBJECT

private slots:
    void answers_data();
    void answers();
    void requestOnTheWire();
    void headerWithLineBreakIsNotSent();
    void timeLimit();
    void clientGoneDropsTheExchange();
    void untrustedCertificateFails();
    void trustedCertificateServes();
};

// Raw answers (written, then the connection closes) read with an answer limit of 64 bytes.
void HttpClientTest::answers_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    // The failure kind as outcomeOf() names it: "transport" for an exchange that broke or made no
    // sense, "parse" for an answer over the limit.
    QTest::addColumn<QString>("failure");   // empty on success
    QTest::addColumn<QString>("message");

    const QString cut = QStringLiteral("Answer cut short");
    const QString large = QStringLiteral("Answer larger than 64 bytes");
    const QByteArray hundred(100, 'x');
    const QByteArray sixtyFour(64, 'x');
    // A good row has neither failure nor message. A failing row, below, carries 0 and an empty
    // body as fillers, since answers() compares those two just for good rows.
    auto ok = [](const char *name, const QByteArray &raw, int status, const QByteArray &body) {
        QTest::newRow(name) << raw << status << body << QString() << QString();
    };
    auto fails = [](const char *name, const QByteArray &raw, const char *failure, const QString &message) {
        QTest::newRow(name) << raw << 0 << QByteArray() << QString::fromLatin1(failure) << message;
    };

    ok("content length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", 200, "hello");
    ok("bytes past the length are ignored", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhello", 200, "he");
    // Sizes are hexadecimal and may be followed by a space and an extension: "5;a=b" announces the
    // 5 bytes of "hello" and "A ; c" the 10 bytes of ", world!!!", 15 in all. The trailers after
    // the zero chunk are read past and do not reach the body.
    ok("chunked with extensions and trailers",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;a=b\r\nhello\r\nA ; c\r\n, world!!!\r\n0;end\r\nX-Sum: 1\r\nX-Other: 2\r\n\r\n",
       200, "hello, world!!!");
    // The length of 99 is over the limit of 64 and still does no harm: chunked encoding has to be
    // chosen before the length is looked at.
    ok("chunked over a content length", "HTTP/1.1 200 OK\r\nContent-Length: 99\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n", 200, "ok");
    // With neither a length nor chunks, the closing of the connection is the end of the body, so
    // no prefix read with the connection open may count as whole.
    ok("until close", "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\nto the end", 200, "to the end");
    // The limit is inclusive: 64 bytes pass here, while a declared 65 fails below.
    ok("until close at the limit", "HTTP/1.1 200 OK\r\n\r\n" + sixtyFour, 200, sixtyFour);
    ok("100 continue then the answer", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\nok", 201, "ok");
    // A 204 has no body whatever its length says; waiting for the 7 bytes would end as an answer
    // cut short.
    ok("no body for 204", "HTTP/1.1 204 No Content\r\nContent-Length: 7\r\n\r\n", 204, "");
    ok("redirect not followed", "HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\nContent-Length: 0\r\n\r\n", 302, "");
    // A 500 is still an answer, handed to the caller with its status and not turned into a
    // failure.
    ok("http 1.0 without reason", "HTTP/1.0 500\r\nContent-Length: 1\r\n\r\n!", 500, "!");
    ok("bare line feeds", "HTTP/1.1 200 OK\nContent-Length: 2\n\nok", 200, "ok");

    fails("closed before any answer", "", "transport", QStringLiteral("Connection closed before any answer"));
    fails("closed in the head", "HTTP/1.1 200 OK\r\nContent-Len", "transport", cut);
    // The 8 bytes that arrive are valid JSON by themselves, so nothing but the declared 10 shows
    // that something is lost.
    fails("body shorter than its length", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n{\"a\": 1}", "transport", cut);
    fails("chunk cut", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n9\r\nhel", "transport", cut);
    fails("no last chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n", "transport", cut);
    fails("no end of trailers", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\nX-Sum: 1\r\n", "transport", cut);
    // Qt's own base-16 conversion accepts a "0x" prefix, so a plain conversion would read this
    // size as 2.
    fails("chunk size not hex", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0x2\r\nok\r\n0\r\n\r\n", "transport", cut);
    // After the single byte "o" the line end is due, but "k" stands there.
    fails("chunk longer than its size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nok\r\n0\r\n\r\n", "transport", cut);
    fails("status line without status", "HTTP/1.1 OK\r\nContent-Length: 0\r\n\r\n", "transport", QStringLiteral("Malformed answer status line"));
    fails("not http", "SSH-2.0-OpenSSH_9.2\r\n", "transport", QStringLiteral("Malformed answer status line"));
    fails("header without colon", "HTTP/1.1 200 OK\r\nContent-Length 2\r\n\r\nok", "transport", QStringLiteral("Malformed answer header"));
    fails("folded header", "HTTP/1.1 200 OK\r\nX-A: 1\r\n 2\r\nContent-Length: 0\r\n\r\n", "transport", QStringLiteral("Malformed answer header"));
    // With two different lengths there is no telling where the body ends, so neither is picked.
    fails("two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nok!", "transport", QStringLiteral("Malformed answer header"));
    fails("signed length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\nok", "transport", QStringLiteral("Malformed answer header"));
    fails("compressed transfer", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\nok", "transport", QStringLiteral("Unsupported transfer encoding"));
    // Unlike 100, this interim status is not skipped: no HTTP answer is due after it.
    fails("switching protocols", "HTTP/1.1 101 Switching Protocols\r\n\r\n", "transport", QStringLiteral("Unexpected answer status 101"));
    // One byte over is refused from the head alone. No body follows, yet the outcome is the limit
    // and not a cut answer, so the limit is checked first.
    fails("declared over the limit", "HTTP/1.1 200 OK\r\nContent-Length: 65\r\n\r\n", "parse", large);
    // Hexadecimal 28 is 40 bytes: the first chunk fits, and announcing the second makes 80, over
    // 64. The failure comes from the announced size, before any of its bytes.
    fails("chunks over the limit", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n28\r\n" + QByteArray(40, 'x') + "\r\n28\r\n", "parse", large);
    fails("until close over the limit", "HTTP/1.1 200 OK\r\n\r\n" + hundred, "parse", large);
}

void HttpClientTest::answers()
{
    HttpClient client;
    QFETCH(QByteArray, raw);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, failure);
    QFETCH(QString, message);

    RecordingHttpServer server;
    ScriptedAnswer answer;
    answer.raw = raw;
    // Empty bytes are scripted as a dropped connection, which is what the "closed before any
    // answer" row needs.
    answer.drop = raw.isEmpty();
    server.setFallback(answer);
    const auto out = outcomeOf(client.send(requestTo(server.baseAddress() + QStringLiteral("/p"), "POST")));
    // Exactly one request, for failing rows too: the client does not send a POST again by itself.
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(out.message, message);
    QCOMPARE(out.failure, failure);
    if (failure.isEmpty()) {
        QCOMPARE(out.value->status, status);
        QCOMPARE(out.value->body, body);
    }

    // The same bytes as they arrive, the connection still open: an answer is read only once it
    // is whole, and a failure is the one of the whole bytes.
    for (qsizetype n = 0; n < raw.size(); ++n) {
        try {
            // False says that the connection has not closed, and 64 is the limit used in the
            // exchange above. An empty result means that more bytes are needed. In the "bytes past
            // the length" row the answer is already whole at "he", before the last prefix.
            const std::optional<HttpAnswer> early = readHttpAnswer(raw.left(n), false, 64);
            if (early) {
                QVERIFY2(failure.isEmpty(), qPrintable(QStringLiteral("answer read from %1 bytes").arg(n)));
                QCOMPARE(early->status, status);
                QCOMPARE(early->body, body);
            }
        } catch (const ServiceError &e) {
            // A prefix may fail before all bytes are there, but with the same message as the
            // whole, so the outcome does not depend on how the network splits the answer.
            QCOMPARE(e.message(), message);
        }
    }
}

void HttpClientTest::requestOnTheWire()
{
    HttpClient client;
    RecordingHttpServer server;
    server.setFallback(ScriptedAnswer::json(200, "{}", "application/json; charset=utf-8"));

    // Each escape would change the meaning if decoded: "%2F" would become a path separator and
    // "%26" a separator between query items.
    HttpRequest post = requestTo(server.baseAddress() + QStringLiteral("/a/b%2Fc?q=1%202&r=%26"), "POST");
    post.headers = {{"X-One", "1"}, {"Authorization", "null"}, {"Content-Type", "application/json; charset=utf-8"}};
    // The "ç" takes two bytes in UTF-8, so a Content-Length counted in characters would be one
    // short.
    post.body = R"({"a":"ç"})";
    const auto posted = outcomeOf(client.send(post));
    QVERIFY2(posted.ok(), qPrintable(posted.describe()));
    QCOMPARE(posted.value->header("content-type"), QByteArray("application/json; charset=utf-8"));

    // An address without a path, which has to go out with the target "/". A PUT with no body still
    // states a length of 0, while the GET after it states none.
    const auto emptyPut = outcomeOf(client.send(requestTo(server.baseAddress(), "PUT")));
    QVERIFY2(emptyPut.ok(), qPrintable(emptyPut.describe()));
    const auto got = outcomeOf(client.send(requestTo(server.baseAddress() + QStringLiteral("/g"))));
    QVERIFY2(got.ok(), qPrintable(got.describe()));

    QCOMPARE(server.requests().size(), 3);
    const RecordedRequest &p = server.requests().at(0);
    QCOMPARE(p.method, QByteArray("POST"));
    QCOMPARE(p.target, QByteArray("/a/b%2Fc?q=1%202&r=%26"));
    QCOMPARE(p.header("Host"), "127.0.0.1:" + QByteArray::number(server.port()));
    QCOMPARE(p.header("X-One"), QByteArray("1"));
    QCOMPARE(p.header("Authorization"), QByteArray("null"));
    // The caller's type must be the sole one, with no default added beside it.
    QCOMPARE(p.headerCount("Content-Type"), 1);
    QCOMPARE(p.header("Content-Length"), QByteArray::number(post.body.size()));
    QCOMPARE(p.header("Connection"), QByteArray("close"));
    // The reader undoes no compression, so the request asks for plain bytes.
    QCOMPARE(p.header("Accept-Encoding"), QByteArray("identity"));
    QVERIFY(p.header("User-Agent").startsWith("BrisqaPDV/"));
    QCOMPARE(p.body, post.body);

    const RecordedRequest &put = server.requests().at(1);
    QCOMPARE(put.target, QByteArray("/"));
    QCOMPARE(put.header("Content-Length"), QByteArray("0"));
    const RecordedRequest &get = server.requests().at(2);
    QCOMPARE(get.headerCount("Content-Length"), 0);
    QVERIFY(get.body.isEmpty());
}

// A stored token with a line break must not smuggle a header into the request.
void HttpClientTest::headerWithLineBreakIsNotSent()
{
    HttpClient client;
    RecordingHttpServer server;
    HttpRequest r = requestTo(server.baseAddress());
    // Written out as it is, the value would end the Authorization line and start a second header
    // that picks a company.
    r.headers = {{"Authorization", "tok\r\nX-Company-Id: 1"}};
    QCOMPARE(outcomeOf(client.send(r)).failure, QStringLiteral("transport"));
    // The failure alone would not show that nothing went out, so the server is also watched for
    // 200 ms.
    QVERIFY(!server.waitForRequests(1, 200));
}

void HttpClientTest::timeLimit()
{
    HttpClient client;
    RecordingHttpServer server;
    ScriptedAnswer never = ScriptedAnswer::json(200, "{}");
    // The answer is due long after the one-second limit below, so nothing but that limit can end
    // the exchange.
    never.delayMs = 60000;
    server.setFallback(never);
    HttpRequest r = requestTo(server.baseAddress(), "POST");
    r.timeoutMs = 1000;
    const auto out = outcomeOf(client.send(r));
    QCOMPARE(out.failure, QStringLiteral("transport"));
    QCOMPARE(out.message, QStringLiteral("No answer within the request time limit"));
    // The request did arrive: the time ran out waiting for the answer, not while connecting, and
    // it was not sent again.
    QCOMPARE(server.requests().size(), 1);
}

// Whatever awaited an exchange may have gone with its client (a screen with the whole service
// behind it): an answer that comes afterwards must not resume it.
void HttpClientTest::clientGoneDropsTheExchange()
{
    RecordingHttpServer server;
    ScriptedAnswer late = ScriptedAnswer::json(200, "{}");
    // Long enough to destroy the client after the request has arrived, and well within the 400 ms
    // waited afterwards.
    late.delayMs = 100;
    server.setFallback(late);
    auto client = std::make_unique<HttpClient>();
    bool resumed = false;
    // The exchange is taken by value so that the coroutine's frame owns it while suspended. The
    // flag is a reference, so it is declared before the task and outlives it.
    auto awaiting = [](QCoro::Task<HttpAnswer> exchange, bool &resumed) -> QCoro::Task<> {
        try {
            // A failure is swallowed so that the flag is set after it as well: resuming with an
            // error counts against the client just as resuming with an answer does.
            co_await std::move(exchange);
        } catch (...) {
        }
        resumed = true;
    };
    QCoro::Task<> task = awaiting(client->send(requestTo(server.baseAddress())), resumed);
    // Without this wait the client could go before the request was sent, and the late answer would
    // not be tested.
    QVERIFY(server.waitForRequests(1));
    client.reset();
    QTest::qWait(400); // the answer would have come by now
    QVERIFY(!resumed);
}

void HttpClientTest::untrustedCertificateFails()
{
    HttpClient client;
    TlsServer tls;
    if (!tls.start())
        QSKIP("no openssl command or TLS backend to make a certificate");
    const auto out = outcomeOf(client.send(requestTo(tls.address())));
    QCOMPARE(out.failure, QStringLiteral("transport"));
    // The handshake has to fail before the request is written, so that no header or body reaches a
    // server that was not verified.
    QCOMPARE(tls.served, 0);
}

void HttpClientTest::trustedCertificateServes()
{
    HttpClient client;
    TlsServer tls;
    if (!tls.start())
        QSKIP("no openssl command or TLS backend to make a certificate");
    // The default configuration belongs to the whole process. It is put back right after the
    // exchange and before the checks, because a failing check returns from the function and would
    // leave the certificate trusted for later tests.
    const QSslConfiguration system = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = system;
    trusting.addCaCertificates(tls.certificates);
    // The client above already exists at this point, so it has to take the default configuration
    // when it sends, not when it is built.
    QSslConfiguration::setDefaultConfiguration(trusting);
    const auto out = outcomeOf(client.send(requestTo(tls.address())));
    QSslConfiguration::setDefaultConfiguration(system);
    QVERIFY2(out.ok(), qPrintable(out.describe()));
    QCOMPARE(out.value->body, QByteArray("ok"));
    QCOMPARE(tls.served, 1);
}

QTEST_GUILESS_MAIN(HttpClientTest)
#include "test_http_client.moc"
