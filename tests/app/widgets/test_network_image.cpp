/*
 * Loads pictures into NetworkImage from a local recording server and checks the state reached, the
 * pixmap shown and the number of requests made. The widgets get their pictures through the shared
 * PictureLoader, which init() replaces before each test so that no cached picture carries over.
 * Answers are scripted per path, with a delay where a test needs a load still in progress.
 */
#include "services/picture_loader.h"
#include "shell/theme.h"
#include "support/recording_http_server.h"
#include "widgets/network_image.h"

#include <QBuffer>
#include <QImage>
#include <QTest>

using namespace brisqa;
using brisqa::test::RecordingHttpServer;
using brisqa::test::ScriptedAnswer;
using State = NetworkImage::State;

Q_DECLARE_METATYPE(ScriptedAnswer)

namespace {

QByteArray png(const QSize &size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

// A delay keeps the widget in its loading state long enough for a test to act on it.
ScriptedAnswer picture(const QByteArray &body, int delayMs = 0)
{
    ScriptedAnswer a;
    a.headers = {{"Content-Type", "image/png"}};
    a.body = body;
    a.delayMs = delayMs;
    return a;
}

} // namespace

class NetworkImageTest : public QObject
{
    Q_OBJECT

    RecordingHttpServer server;
    std::unique_ptr<PictureLoader> loader;

    QUrl at(const QString &path) const { return QUrl(server.baseAddress() + path); }

private slots:
    void initTestCase() { initResources(); }
    void init()
    {
        server.reset();
        loader = std::make_unique<PictureLoader>(QString()); // no disk cache, a fresh memory cache
        PictureLoader::setShared(loader.get());
    }
    void cleanup()
    {
        // Unset before the loader is deleted, or the shared pointer would be left dangling.
        PictureLoader::setShared(nullptr);
        loader.reset();
    }

    void showsOnlyWhatItMayRead_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<State>("state");
        QTest::addColumn<int>("requests");
        QTest::newRow("picture") << "/p.png" << picture(png({40, 20}, Qt::red)) << State::Loaded << 1;
        // Far larger than the 60 by 60 widget, so the size check in the test shows that the
        // picture is scaled down.
        QTest::newRow("large picture") << "/p.png" << picture(png({4000, 2000}, Qt::red)) << State::Loaded << 1;
        QTest::newRow("not a picture") << "/p.png" << picture("<html>nope</html>") << State::Fallback << 1;
        // Begins with a complete PNG, so the format is no reason to refuse it; the 5 MiB of zeros
        // appended make it too long.
        QTest::newRow("over the size cap") << "/p.png" << picture(png({8, 8}, Qt::red) + QByteArray(5 * 1024 * 1024, '\0'))
                                           << State::Fallback << 1;
        QTest::newRow("not found") << "/p.png" << ScriptedAnswer::json(404, "{}") << State::Fallback << 1;
        QTest::newRow("file") << "file:///etc/hostname" << picture({}) << State::Fallback << 0;
        // Holds a valid picture, so the fallback comes from the kind of address and not from the
        // content.
        QTest::newRow("data") << QString::fromLatin1("data:image/png;base64," + png({4, 4}, Qt::red).toBase64()) << picture({})
                              << State::Fallback << 0;
        QTest::newRow("empty") << "" << picture({}) << State::Fallback << 0;
    }
    void showsOnlyWhatItMayRead()
    {
        QFETCH(QString, address);
        QFETCH(ScriptedAnswer, answer);
        QFETCH(State, state);
        QFETCH(int, requests);
        server.setHandler("/p.png", [&](const auto &) { return answer; });
        NetworkImage image(QSize(60, 60));
        // Rows starting with a slash are paths on the test server; the others are used as they
        // stand.
        image.setUrl(address.startsWith(QLatin1Char('/')) ? at(address) : QUrl(address));
        QTRY_COMPARE(image.state(), state);
        // Gives an unexpected extra request time to arrive before they are counted.
        QTest::qWait(50);
        QCOMPARE(server.requests().size(), requests);
        // Holds for the fallback too: something is drawn even when no picture could be loaded.
        QVERIFY(!image.pixmap().isNull());
        QVERIFY(image.pixmap().width() <= 60 && image.pixmap().height() <= 60);
        if (state == State::Loaded)
            QCOMPARE(image.pixmap().toImage().pixelColor(image.pixmap().width() / 2, image.pixmap().height() / 2), QColor(Qt::red));
    }

    // A later address wins over an earlier one still loading; a picture seen recently shows at
    // once, without a request; an image gone while loading leaves nothing behind.
    void latestAddressAndRecentPictures()
    {
        server.setHandler("/slow.png", [](const auto &) { return picture(png({10, 10}, Qt::blue), 400); });
        server.setHandler("/fast.png", [](const auto &) { return picture(png({10, 10}, Qt::red)); });
        NetworkImage image(QSize(30, 30));
        image.setUrl(at(QStringLiteral("/slow.png")));
        QCOMPARE(image.state(), State::Loading);
        image.setUrl(at(QStringLiteral("/fast.png")));
        QTRY_COMPARE(image.state(), State::Loaded);
        // Outlasts the 400 ms of the slow answer, so a late blue picture would have replaced the
        // red one by now.
        QTest::qWait(600);
        // The picture is only 10 pixels wide, so it must have been enlarged for (15, 15) to lie
        // inside it.
        QCOMPARE(image.pixmap().toImage().pixelColor(15, 15), QColor(Qt::red));

        const int before = int(server.requests().size());
        NetworkImage again(QSize(30, 30));
        again.setUrl(at(QStringLiteral("/fast.png")));
        // Compared without waiting: the remembered picture has to be there when setUrl() returns.
        QCOMPARE(again.state(), State::Loaded);
        QCOMPARE(int(server.requests().size()), before);

        auto gone = std::make_unique<NetworkImage>(QSize(30, 30));
        // The query makes it a different address, so no picture remembered from /slow.png can
        // answer for it.
        gone->setUrl(at(QStringLiteral("/slow.png?gone")));
        // Makes sure the request is under way before the widget is destroyed; otherwise nothing
        // would be interrupted.
        QVERIFY(server.waitForRequests(before + 1));
        gone.reset();
        QTest::qWait(600);
        QVERIFY(!loader->cached(at(QStringLiteral("/slow.png?gone"))));
    }
};

QTEST_MAIN(NetworkImageTest)
#include "test_network_image.moc"
