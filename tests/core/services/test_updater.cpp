#include "platform/update_installer.h"
#include "services/updater.h"
#include "support/recording_http_server.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <QCoroTask>

#include <openssl/evp.h>

using namespace brisqa;
using brisqa::test::RecordingHttpServer;
using brisqa::test::ScriptedAnswer;

namespace {

struct KeyPair {
    QByteArray publicKey;
    EVP_PKEY *key = nullptr;
    KeyPair()
    {
        EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(ctx);
        EVP_PKEY_keygen(ctx, &key);
        EVP_PKEY_CTX_free(ctx);
        size_t len = 32;
        publicKey.resize(32);
        EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char *>(publicKey.data()), &len);
    }
    ~KeyPair() { EVP_PKEY_free(key); }
    QByteArray sign(const QByteArray &data) const
    {
        QByteArray sig(64, '\0');
        size_t len = 64;
        EVP_MD_CTX *ctx = EVP_MD_CTX_new();
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key);
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char *>(sig.data()), &len,
                       reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()));
        EVP_MD_CTX_free(ctx);
        return sig;
    }
};

class RecordingInstaller : public platform::UpdateInstaller
{
public:
    explicit RecordingInstaller(QStringList *handed) : m_handed(handed) {}
    std::string osName() const override { return "linux"; }
    bool handOver(const std::string &path, const std::string &) override
    {
        m_handed->append(QString::fromStdString(path));
        return true;
    }

private:
    QStringList *m_handed;
};

QByteArray feed(const QString &version, const QByteArray &signature, qint64 length, const QString &os = QStringLiteral("linux"))
{
    const QString xml = QStringLiteral(
        "<?xml version=\"1.0\"?>\n"
        "<rss version=\"2.0\" xmlns:up=\"http://example.invalid/update-ns\">\n"
        " <channel><title>Brisqa</title>\n"
        "  <item><title>old</title>\n"
        "   <enclosure url=\"/old.bin\" up:version=\"0.9.0\" up:os=\"%4\" length=\"3\" up:edSignature=\"AAAA\"/>\n"
        "  </item>\n"
        "  <item><title>new</title>\n"
        "   <enclosure url=\"/brisqa-%1.bin\" up:version=\"%1\" up:os=\"%4\" length=\"%3\" up:edSignature=\"%2\"/>\n"
        "  </item>\n"
        " </channel>\n"
        "</rss>\n");
    return xml
        .arg(version, QString::fromLatin1(signature.toBase64()))
        .arg(length)
        .arg(os)
        .toUtf8();
}

} // namespace

class UpdaterTest : public QObject
{
    Q_OBJECT

    KeyPair keys;
    const QByteArray package = QByteArray("installer bytes ").repeated(1000);

private slots:
    void verifiesBeforeKeeping_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("tampered");
        QTest::addColumn<QString>("os");
        QTest::addColumn<Updater::Outcome>("outcome");
        QTest::newRow("signed newer") << "1.10.0" << false << "linux" << Updater::Outcome::Ready;
        QTest::newRow("bad signature") << "1.10.0" << true << "linux" << Updater::Outcome::BadSignature;
        QTest::newRow("not newer") << "1.0.0" << false << "linux" << Updater::Outcome::UpToDate;
        QTest::newRow("other platform") << "2.0.0" << false << "windows" << Updater::Outcome::UpToDate;
    }
    void verifiesBeforeKeeping()
    {
        QFETCH(QString, version);
        QFETCH(bool, tampered);
        QFETCH(QString, os);
        QFETCH(Updater::Outcome, outcome);

        RecordingHttpServer server;
        QByteArray served = package;
        const QByteArray signature = keys.sign(package);
        if (tampered)
            served[10] = 'X';
        server.setHandler("/appcast.xml", [&](const auto &) { return ScriptedAnswer{200, {}, {}, feed(version, signature, served.size(), os)}; });
        server.setHandler(QStringLiteral("/brisqa-%1.bin").arg(version).toUtf8(), [&](const auto &) { return ScriptedAnswer{200, {}, {}, served}; });

        QTemporaryDir dir;
        QStringList handed;
        Updater updater(QStringLiteral("1.9.3"), keys.publicKey.toBase64(), std::make_unique<RecordingInstaller>(&handed), dir.path());
        updater.setFeedUrl(QUrl(server.baseAddress() + QStringLiteral("/appcast.xml")));
        QCOMPARE(QCoro::waitFor(updater.check()), outcome);

        if (outcome == Updater::Outcome::Ready) {
            QCOMPARE(handed.size(), 1);
            QFile kept(handed.first());
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), package);
            QVERIFY(handed.first().startsWith(dir.path()));
        } else {
            QVERIFY(handed.isEmpty());
            QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty()); // nothing kept
        }
    }

    void failuresStayInside()
    {
        QTemporaryDir dir;
        QStringList handed;
        Updater updater(QStringLiteral("1.0.0"), keys.publicKey.toBase64(), std::make_unique<RecordingInstaller>(&handed), dir.path());
        QCOMPARE(QCoro::waitFor(updater.check()), Updater::Outcome::NoFeed);

        RecordingHttpServer server;
        server.setFallback(ScriptedAnswer{404, {}, {}, {}});
        updater.setFeedUrl(QUrl(server.baseAddress() + QStringLiteral("/appcast.xml")));
        QCOMPARE(QCoro::waitFor(updater.check()), Updater::Outcome::FeedUnreachable);

        // A feed over plain HTTP is only read from this machine.
        updater.setFeedUrl(QUrl(QStringLiteral("http://updates.example.invalid/appcast.xml")));
        QCOMPARE(QCoro::waitFor(updater.check()), Updater::Outcome::FeedUnreachable);

        // The background check reports through a signal and the schedule is kept.
        updater.setFeedUrl(QUrl(server.baseAddress() + QStringLiteral("/appcast.xml")));
        QSignalSpy checked(&updater, &Updater::checked);
        updater.checkForUpdatesInBackground();
        updater.setScheduledCheckInterval(3600);
        QVERIFY(checked.wait(5000));
        QCOMPARE(updater.scheduledCheckInterval(), 3600);
        QVERIFY(handed.isEmpty());
    }

    void versionOrder_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("numeric parts") << "1.10.0" << "1.9.9" << 1;
        QTest::newRow("missing part is zero") << "1.2" << "1.2.0" << 0;
        QTest::newRow("older") << "0.9" << "1.0" << -1;
    }
    void versionOrder()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        QCOMPARE(Updater::compareVersions(a, b), order);
    }
};

QTEST_GUILESS_MAIN(UpdaterTest)
#include "test_updater.moc"
