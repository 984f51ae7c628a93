/*
 * Runs a PictureLoader against scripted HTTP servers and checks what each load reports, how far
 * its caches grow, and what remains when the server or the owner goes away. Small builders make
 * the answers, a RecordingHttpServer plays them and keeps the requests it received, and
 * loadAndWait turns an asynchronous reply into one the test can read. Each test builds its own
 * server, loader and owner, so no cached picture or request count carries over to another test.
 */
#include "services/picture_loader.h"
#include "support/recording_http_server.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace brisqa;
using brisqa::test::RecordingHttpServer;
using brisqa::test::ScriptedAnswer;
using Failure = PictureReply::Failure;

// Lets the data table of limits() hold a ScriptedAnswer in a QVariant column. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(ScriptedAnswer)

namespace {

// Kept as qint64 so that qMin in chunked() gets two arguments of one type.
constexpr qint64 MiB = 1024 * 1024;

// One hour of freshness allows the answer to be cached; a test that needs a stale copy replaces
// these headers.
ScriptedAnswer picture(const QByteArray &body)
{
    ScriptedAnswer a;
    a.headers = {{"Content-Type", "image/png"}, {"Cache-Control", "max-age=3600"}};
    a.body = body;
    return a;
}

// An answer without a length: `total` bytes in chunks of 1 MiB.
ScriptedAnswer chunked(qint64 total)
{
    ScriptedAnswer a;
    a.raw = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nTransfer-Encoding: chunked\r\n\r\n";
    // The last chunk takes what is left: 6 MiB + 1 gives six full chunks and a seventh of one
    // byte.
    for (qint64 sent = 0; sent < total; sent += MiB) {
        const qint64 n = qMin(MiB, total - sent);
        // Chunk sizes are written in hexadecimal, so 1 MiB goes out as "100000".
        a.raw += QByteArray::number(n, 16) + "\r\n" + QByteArray(n, 'p') + "\r\n";
    }
    // The zero-sized chunk ends the body; without it the client would keep waiting for more. Only
    // `raw` is filled, and limits() relies on `body` staying empty here.
    a.raw += "0\r\n\r\n";
    return a;
}

// A server that answers with a head at once and then one body byte every 100 ms: each read
// is quick, the whole answer is not.
class TricklingServer : public QObject
{
public:
    TricklingServer()
    {
        // No port is given, so the system picks a free one and url() reads it back.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = m_server.nextPendingConnection();
            socket->setParent(this);
            // The 40 promised bytes take about 4 s to arrive, far beyond the 500 ms deadline that
            // limits() sets.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 40\r\n\r\n");
            // As a child of the socket, the timer ends with it and cannot write to a deleted one.
            auto *timer = new QTimer(socket);
            connect(timer, &QTimer::timeout, socket, [socket] { socket->write("p"); });
            timer->start(100);
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/slow.png").arg(m_server.serverPort())); }

private:
    QTcpServer m_server;
};

// Adds up file lengths through all subfolders, not the blocks they occupy; an empty folder gives
// 0.
qint64 folderBytes(const QString &path)
{
    qint64 total = 0;
    for (QDirIterator it(path, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

// The spy is attached after load() returns, hence the isFinished() check before waiting. After 10
// s the reply comes back even if unfinished, so a caller that cares must check. The owner has to
// outlive any use of the reply.
PictureReply *loadAndWait(PictureLoader &loader, const QUrl &url, QObject *owner)
{
    PictureReply *reply = loader.load(url, owner);
    QSignalSpy done(reply, &PictureReply::finished);
    if (!reply->isFinished())
        done.wait(10000);
    return reply;
}

} // namespace

class PictureLoaderTest : public QObject
{
    Q_OBJECT

private slots:
    // Addresses the back end could use to read this machine or to smuggle a picture in are not
    // fetched at all.
    void onlyHttpAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("file") << "file:///etc/passwd";
        QTest::newRow("data") << "data:image/png;base64,iVBORw0KGgo=";
        QTest::newRow("qrc") << "qrc:/assets/images/image_default.jpg";
        QTest::newRow("ftp") << "ftp://127.0.0.1/picture.png";
        // The scheme is accepted here, so only the missing host can cause the refusal.
        QTest::newRow("no host") << "http:/picture.png";
        QTest::newRow("relative") << "picture.png";
        QTest::newRow("empty") << "";
    }
    void onlyHttpAddresses()
    {
        QFETCH(QString, address);
        RecordingHttpServer server;
        // Any request that slipped through would get a good picture, and so show up both as a
        // success and in the request list.
        server.setFallback(picture("png"));
        // Braces are needed: with parentheses this line would declare a function.
        PictureLoader loader{QString()};
        QObject owner;
        PictureReply *reply = loader.load(QUrl(address), &owner);
        QVERIFY(!reply->isFinished()); // reported later, like every answer
        QSignalSpy done(reply, &PictureReply::finished);
        QVERIFY(done.wait(2000));
        QCOMPARE(reply->failure(), Failure::Refused);
        QVERIFY(reply->bytes().isEmpty());
        QVERIFY(server.requests().isEmpty());
    }

    // Sizes against the default cap of 5 MiB; times against a deadline of half a second, the
    // trickling answer (40 bytes at one every 100 ms) included.
    void limits_data()
    {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<bool>("trickle");
        // The cap is inclusive: 5 MiB passes and the next row, one byte longer, fails.
        QTest::newRow("exactly the cap") << picture(QByteArray(5 * MiB, 'p')) << Failure::None << false;
        QTest::newRow("one byte over") << picture(QByteArray(5 * MiB + 1, 'p')) << Failure::TooLarge << false;
        // No length is announced, so the excess only shows while the body is being read.
        QTest::newRow("over, without a length") << chunked(6 * MiB + 1) << Failure::TooLarge << false;
        QTest::newRow("under, without a length") << chunked(MiB + 7) << Failure::None << false;
        ScriptedAnswer late = picture("png");
        late.delayMs = 3000;
        QTest::newRow("late answer") << late << Failure::TimedOut << false;
        QTest::newRow("not found") << ScriptedAnswer::json(404, "{}") << Failure::Unreadable << false;
        QTest::newRow("empty") << picture({}) << Failure::Unreadable << false;
        QTest::newRow("dropped") << ScriptedAnswer::dropped() << Failure::Unreadable << false;
        ScriptedAnswer toFile;
        toFile.status = 302;
        // The first address is plain HTTP, so the load starts and fails at the redirect:
        // Unreadable, not Refused.
        toFile.headers = {{"Location", "file:///etc/hostname"}};
        QTest::newRow("redirect to a file") << toFile << Failure::Unreadable << false;
        // The answer column is a filler in this row, since the flag sends the load to the
        // TricklingServer.
        QTest::newRow("trickling answer") << ScriptedAnswer() << Failure::TimedOut << true;
    }
    void limits()
    {
        QFETCH(ScriptedAnswer, answer);
        QFETCH(Failure, failure);
        QFETCH(bool, trickle);
        RecordingHttpServer server;
        server.setHandler("/picture.png", [&](const auto &) { return answer; });
        TricklingServer trickler;
        PictureLoader::Limits limits;
        limits.transferMs = 500;
        PictureLoader loader(QString(), limits);
        QObject owner;
        QElapsedTimer clock;
        clock.start();
        const QUrl url = trickle ? trickler.url() : QUrl(server.baseAddress() + QStringLiteral("/picture.png"));
        PictureReply *reply = loadAndWait(loader, url, &owner);
        QVERIFY(reply->isFinished());
        QCOMPARE(reply->failure(), failure);
        // 2.5 s lies between the 500 ms deadline and the slow answers (3 s late, 4 s trickling),
        // so a loader that waited for either to complete fails here.
        QVERIFY(clock.elapsed() < 2500);
        // An empty `body` with a successful load marks the chunked row, whose size is then the MiB
        // + 7 given in the table.
        if (failure == Failure::None)
            QCOMPARE(reply->bytes().size(), answer.body.isEmpty() ? MiB + 7 : answer.body.size());
        else
            QVERIFY(reply->bytes().isEmpty());
    }

    // Many distinct pictures: the memory cache keeps the most recent within its entries and
    // bytes, the disk cache stays within its bytes.
    void cachesStayBounded()
    {
        RecordingHttpServer server;
        const QByteArray body(8 * 1024, 'p');
        server.setFallback(picture(body));
        QTemporaryDir dir;
        PictureLoader::Limits limits;
        limits.memoryEntries = 4;
        // 3 * 8192 + 100 = 24676 bytes: three pictures fit, a fourth would need 32768.
        limits.memoryBytes = 3 * body.size() + 100; // the bytes bind before the entries
        // Thirty bodies come to 240 KiB, so the disk cache has to drop pictures along the way.
        limits.diskBytes = 64 * 1024;
        PictureLoader loader(dir.path(), limits);
        QObject owner;
        const auto url = [&](int i) { return QUrl(server.baseAddress() + QStringLiteral("/p%1.png").arg(i)); };
        for (int i = 0; i < 30; ++i) {
            QCOMPARE(loadAndWait(loader, url(i), &owner)->failure(), Failure::None);
            QVERIFY(loader.memoryEntries() <= 3);
            QVERIFY(loader.memoryBytes() <= limits.memoryBytes);
            QVERIFY(folderBytes(dir.path()) <= limits.diskBytes);
        }
        QCOMPARE(server.requests().size(), 30);
        // A lower bound as well, or a loader that stored nothing on disk would pass.
        QVERIFY(folderBytes(dir.path()) > limits.diskBytes / 2);
        // Pictures 27, 28 and 29 remain in memory; 26 is the last one pushed out.
        QVERIFY(!loader.cached(url(0)));
        QVERIFY(!loader.cached(url(26)));
        QCOMPARE(loader.cached(url(27)).value_or(QByteArray()), body);

        // A recent picture comes from memory, without a request.
        QCOMPARE(loadAndWait(loader, url(29), &owner)->bytes(), body);
        QCOMPARE(server.requests().size(), 30);

        // The entry bound alone.
        PictureLoader few(QString(), [] {
            PictureLoader::Limits l;
            l.memoryEntries = 2;
            return l;
        }());
        // Five distinct addresses into two entries leave 103 and 104.
        for (int i = 0; i < 5; ++i)
            loadAndWait(few, url(100 + i), &owner);
        QCOMPARE(few.memoryEntries(), 2);
        QVERIFY(few.cached(url(104)) && few.cached(url(103)) && !few.cached(url(102)));
    }

    // With the server away, a picture on disk is shown however stale; an answer, even a
    // refusal, is taken as it is.
    void diskCopyStandsInWithoutAnswer()
    {
        // Held by pointer so that the test can shut the server down halfway.
        auto server = std::make_unique<RecordingHttpServer>();
        ScriptedAnswer stale = picture("old picture");
        // "no-cache" allows storing but demands asking the server before reuse, so the second load
        // reaches the 404 queued below.
        stale.headers = {{"Content-Type", "image/png"}, {"Cache-Control", "no-cache"}};
        server->enqueue(stale);
        server->enqueue(ScriptedAnswer::json(404, "{}"));
        QTemporaryDir dir;
        PictureLoader::Limits limits;
        limits.memoryEntries = 0; // every load goes to the network or the disk
        PictureLoader loader(dir.path(), limits);
        QObject owner;
        const QUrl url(server->baseAddress() + QStringLiteral("/photo.png"));
        QCOMPARE(loadAndWait(loader, url, &owner)->bytes(), QByteArray("old picture"));
        QCOMPARE(loadAndWait(loader, url, &owner)->failure(), Failure::Unreadable);
        // Two requests show that the second load did ask the server.
        QCOMPARE(server->requests().size(), 2);

        server.reset(); // its port now refuses
        PictureReply *offline = loadAndWait(loader, url, &owner);
        QCOMPARE(offline->failure(), Failure::None);
        // The 404 in between has not displaced the copy on disk.
        QCOMPARE(offline->bytes(), QByteArray("old picture"));
        // Nothing on disk for another picture: it fails as before.
        QCOMPARE(loadAndWait(loader, url.resolved(QUrl(QStringLiteral("/other.png"))), &owner)->failure(), Failure::Unreadable);
    }

    // Abandoning a picture abandons its transfer and never reports.
    void abandonedPictureIsQuiet()
    {
        RecordingHttpServer server;
        ScriptedAnswer late = picture("png");
        late.delayMs = 300;
        server.setFallback(late);
        PictureLoader loader{QString()};
        auto owner = std::make_unique<QObject>();
        // loadAndWait would not do here: the owner must go while the transfer is still running.
        PictureReply *reply = loader.load(QUrl(server.baseAddress() + QStringLiteral("/p.png")), owner.get());
        bool reported = false;
        connect(reply, &PictureReply::finished, this, [&] { reported = true; });
        // Waiting for the request makes sure there is a transfer to abandon, with its answer still
        // 300 ms off.
        QVERIFY(server.waitForRequests(1));
        owner.reset();
        // Twice the delay of the answer, so a late report would have come by now.
        QTest::qWait(600);
        QVERIFY(!reported);
        QCOMPARE(loader.memoryEntries(), 0);
    }
};

// The application object supplies the event loop that sockets and timers need, without a display.
QTEST_GUILESS_MAIN(PictureLoaderTest)
#include "test_picture_loader.moc"
