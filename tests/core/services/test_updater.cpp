#include "platform/update_installer.h"
#include "services/updater.h"
#include "support/recording_http_server.h"
#include "test_paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <QCoroTask>

#include <openssl/evp.h>
#include <openssl/pem.h>

using namespace brisqa;
using brisqa::test::RecordingHttpServer;
using brisqa::test::ScriptedAnswer;

namespace {

// Owns a fresh Ed25519 key pair: `key` is freed by the destructor, while `publicKey` holds the raw
// public half that the tests pass to the updater as base64.
struct KeyPair {
    QByteArray publicKey;
    EVP_PKEY *key = nullptr;
    KeyPair()
    {
        // EVP_PKEY_keygen allocates the key itself because `key` starts as null.
        EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(ctx);
        EVP_PKEY_keygen(ctx, &key);
        EVP_PKEY_CTX_free(ctx);
        // `len` goes in as the buffer size and comes out as the bytes written; a raw Ed25519
        // public key is 32 bytes.
        size_t len = 32;
        publicKey.resize(32);
        EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char *>(publicKey.data()), &len);
    }
    ~KeyPair() { EVP_PKEY_free(key); }
    bool writePrivatePem(const QString &path) const
    {
        // No cipher or passphrase is given, so the PEM is readable by the signing script without a
        // prompt. BIO_free also closes the file, which puts the whole key on disk before this
        // returns, and it accepts the null left by a failed open.
        BIO *out = BIO_new_file(path.toLocal8Bit().constData(), "w");
        const bool ok = out && PEM_write_bio_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
        BIO_free(out);
        return ok;
    }
    QByteArray sign(const QByteArray &data) const
    {
        // An Ed25519 signature is 64 bytes, so the buffer has its final size from the start.
        QByteArray sig(64, '\0');
        size_t len = 64;
        EVP_MD_CTX *ctx = EVP_MD_CTX_new();
        // The digest argument has to be null because Ed25519 does its own hashing, and OpenSSL
        // offers it only through the one-shot EVP_DigestSign, not through update and final calls.
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key);
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char *>(sig.data()), &len,
                       reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()));
        EVP_MD_CTX_free(ctx);
        return sig;
    }
};

// Platform step that takes whatever it is given and notes the path, leaving the file where the
// updater kept it so that a test can read it back. Its name is fixed to "linux", which makes the
// platform rows give the same result on any machine.
class RecordingInstaller : public platform::UpdateInstaller
{
public:
    // The list is borrowed and must outlive the updater that owns this installer; the tests
    // declare `handed` before `updater` for that reason.
    explicit RecordingInstaller(QStringList *handed) : m_handed(handed) {}
    std::string osName() const override { return "linux"; }
    bool handOver(const std::string &path, const std::string &, const std::string &) override
    {
        m_handed->append(QString::fromStdString(path));
        return true;
    }

private:
    QStringList *m_handed;
};

// The platform step of this machine, with the kept file rewritten just before it is taken when
// `tamper` is set: what another process could do between verification and hand-off.
class TamperingInstaller : public platform::UpdateInstaller
{
public:
    TamperingInstaller(bool tamper, QStringList *handed) : m_tamper(tamper), m_handed(handed) {}
    std::string osName() const override { return m_real->osName(); }
    bool handOver(const std::string &path, const std::string &version, const std::string &sha256Hex) override
    {
        if (m_tamper) {
            // Offset 3 turns "installer" into "ins!aller" and leaves the size as it was, so only
            // the content can give the change away. `f` closes at the end of this block, so the
            // byte is on disk before the real step reads the file.
            QFile f(QString::fromStdString(path));
            if (!f.open(QIODevice::ReadWrite) || !f.seek(3) || f.write("!") != 1)
                return false;
        }
        // The digest is passed on untouched. It still describes the verified bytes, and after
        // tampering the file no longer matches it.
        const bool taken = m_real->handOver(path, version, sha256Hex);
        if (taken)
            m_handed->append(QString::fromStdString(path));
        return taken;
    }

private:
    bool m_tamper;
    QStringList *m_handed;
    std::unique_ptr<platform::UpdateInstaller> m_real = platform::makeUpdateInstaller();
};

ScriptedAnswer ok(const QByteArray &body)
{
    ScriptedAnswer a;
    a.body = body;
    return a;
}

// Gives the 32 raw bytes, the form these tests pass to Updater::manifest(), unlike the hex text
// that handOver() receives.
QByteArray sha256(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256);
}

// A feed with an old release and one more whose enclosure carries `attributes` (version, os,
// length and manifest signature).
QByteArray feedWith(const QString &fileName, const QString &attributes)
{
    // The old entry comes first and is below every running version used with this feed, so the
    // updater has to pass over it to reach the new one. Enclosure addresses have no host and are
    // resolved against the feed's own address. The two-argument arg() fills both places in one
    // pass, so a percent sign inside `attributes` is not replaced again.
    const QString xml = QStringLiteral(
        "<?xml version=\"1.0\"?>\n"
        "<rss version=\"2.0\" xmlns:up=\"http://example.invalid/update-ns\">\n"
        " <channel><title>Brisqa</title>\n"
        "  <item><title>old</title>\n"
        "   <enclosure url=\"/old.bin\" up:version=\"0.9.0\" up:os=\"linux\" length=\"3\" up:manifestSignature=\"AAAA\"/>\n"
        "  </item>\n"
        "  <item><title>new</title>\n"
        "   <enclosure url=\"/%1\" %2/>\n"
        "  </item>\n"
        " </channel>\n"
        "</rss>\n");
    return xml.arg(fileName, attributes).toUtf8();
}

// Builds a feed whose file name follows from the version: "1.10.0" is offered as
// /brisqa-1.10.0.bin, and the test must set a handler for that same path. An empty `os` is written
// as an empty attribute, which stands for every platform.
QByteArray feed(const QString &version, const QByteArray &signature, qint64 length, const QString &os)
{
    return feedWith(QStringLiteral("brisqa-%1.bin").arg(version),
                    QStringLiteral("up:version=\"%1\" up:os=\"%2\" length=\"%3\" up:manifestSignature=\"%4\"")
                        .arg(version, os)
                        .arg(length)
                        .arg(QString::fromLatin1(signature.toBase64())));
}

} // namespace

class UpdaterTest : public QObject
{
    Q_OBJECT

    KeyPair keys;
    // 16 characters repeated 1000 times, so 16000 bytes.
    const QByteArray package = QByteArray("installer bytes ").repeated(1000);

private slots:
    // The running version is 1.9.3 on linux. The feed offers `offered` for `os`; the manifest
    // signature was made for `signedVersion` and `signedOs`.
    void verifiesBeforeKeeping_data()
    {
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("os");
        QTest::addColumn<QString>("signedVersion");
        QTest::addColumn<QString>("signedOs");
        // When set, the served installer differs from the signed one.
        QTest::addColumn<bool>("tampered");
        QTest::addColumn<Updater::Outcome>("outcome");
        QTest::newRow("signed newer") << "1.10.0" << "linux" << "1.10.0" << "linux" << false << Updater::Outcome::Ready;
        QTest::newRow("every platform") << "1.10.0" << "" << "1.10.0" << "" << false << Updater::Outcome::Ready;
        QTest::newRow("installer changed") << "1.10.0" << "linux" << "1.10.0" << "linux" << true << Updater::Outcome::BadSignature;
        // The signature is genuine but covers 1.0.0. The version is part of the signed manifest,
        // so relabelling an old release as 2.0.0 breaks the match.
        QTest::newRow("older release offered as newer") << "2.0.0" << "linux" << "1.0.0" << "linux" << false
                                                        << Updater::Outcome::BadSignature;
        // The platform is signed too: blanking it in the feed does not turn a Windows release into
        // one for every platform.
        QTest::newRow("other platform's release for every platform") << "2.0.0" << "" << "2.0.0" << "windows" << false
                                                                     << Updater::Outcome::BadSignature;
        // A valid signature is not enough, since 1.9.2 is below the running 1.9.3.
        QTest::newRow("signed downgrade") << "1.9.2" << "linux" << "1.9.2" << "linux" << false << Updater::Outcome::UpToDate;
        QTest::newRow("same version") << "1.9.3.0" << "linux" << "1.9.3.0" << "linux" << false << Updater::Outcome::UpToDate;
        QTest::newRow("other platform") << "2.0.0" << "windows" << "2.0.0" << "windows" << false << Updater::Outcome::UpToDate;
    }
    void verifiesBeforeKeeping()
    {
        QFETCH(QString, offered);
        QFETCH(QString, os);
        QFETCH(QString, signedVersion);
        QFETCH(QString, signedOs);
        QFETCH(bool, tampered);
        QFETCH(Updater::Outcome, outcome);

        RecordingHttpServer server;
        QByteArray served = package;
        // The signature is made over the unchanged package, before the served copy is altered.
        const QByteArray signature = keys.sign(Updater::manifest(signedVersion, signedOs, sha256(package)));
        // Index 10 is the "b" of "bytes", so the text becomes "installer Xytes". The length stays
        // 16000 and agrees with the feed, which leaves the digest as the only thing that can
        // differ. Writing detaches `served`, so `package` keeps its bytes.
        if (tampered)
            served[10] = 'X';
        // The handlers capture by reference, so the feed and installer are read when the request
        // arrives, during check().
        server.setHandler("/appcast.xml", [&](const auto &) { return ok(feed(offered, signature, served.size(), os)); });
        server.setHandler(QStringLiteral("/brisqa-%1.bin").arg(offered).toUtf8(), [&](const auto &) { return ok(served); });

        QTemporaryDir dir;
        QStringList handed;
        Updater updater(QStringLiteral("1.9.3"), keys.publicKey.toBase64(), std::make_unique<RecordingInstaller>(&handed), dir.path());
        updater.setFeedUrl(QUrl(server.baseAddress() + QStringLiteral("/appcast.xml")));
        // waitFor() runs an event loop until the coroutine ends, so the checks below see the final
        // state.
        QCOMPARE(QCoro::waitFor(updater.check()), outcome);

        if (outcome == Updater::Outcome::Ready) {
            // Ready means exactly one hand-off, of a file inside the updater's own folder with the
            // same bytes that were signed.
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

    // This machine's platform step hashes the kept file again as it takes it.
    void handOffTakesOnlyTheVerifiedFile_data()
    {
        QTest::addColumn<bool>("tamper");
        QTest::addColumn<Updater::Outcome>("outcome");
        QTest::newRow("unchanged") << false << Updater::Outcome::Ready;
        QTest::newRow("changed after verification") << true << Updater::Outcome::HandOverFailed;
    }
    void handOffTakesOnlyTheVerifiedFile()
    {
        QFETCH(bool, tamper);
        QFETCH(Updater::Outcome, outcome);
        // The real platform step is used here, so the release is signed and offered for whatever
        // platform this machine reports; a fixed name would end as UpToDate elsewhere.
        const QString os = QString::fromStdString(platform::makeUpdateInstaller()->osName());
        RecordingHttpServer server;
        const QByteArray signature = keys.sign(Updater::manifest(QStringLiteral("2.0.0"), os, sha256(package)));
        server.setHandler("/appcast.xml", [&](const auto &) { return ok(feed("2.0.0", signature, package.size(), os)); });
        server.setHandler("/brisqa-2.0.0.bin", [&](const auto &) { return ok(package); });

        QTemporaryDir dir;
        QStringList handed;
        Updater updater(QStringLiteral("1.9.3"), keys.publicKey.toBase64(), std::make_unique<TamperingInstaller>(tamper, &handed), dir.path());
        updater.setFeedUrl(QUrl(server.baseAddress() + QStringLiteral("/appcast.xml")));
        QCOMPARE(QCoro::waitFor(updater.check()), outcome);
        // The path is recorded only after the real step accepted the file.
        QCOMPARE(handed.size(), tamper ? 0 : 1);
    }

    // What the release signing script prints is what the updater verifies.
    void signingScriptMatchesTheUpdater()
    {
        // Machines without the openssl command skip the test instead of failing it.
        if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
            QSKIP("openssl is not installed");
        QTemporaryDir dir;
        const QString keyPath = dir.filePath(QStringLiteral("release-key.pem"));
        const QString installerPath = dir.filePath(QStringLiteral("installer.bin"));
        QVERIFY(keys.writePrivatePem(keyPath));
        QFile installer(installerPath);
        QVERIFY(installer.open(QIODevice::WriteOnly));
        installer.write(package);
        // Closing flushes the bytes, so the script signs the complete installer.
        installer.close();

        QProcess sign;
        sign.start(QStringLiteral("sh"), {QString::fromUtf8(testpaths::sourceDir) + QStringLiteral("/scripts/sign-update"), keyPath,
                                          installerPath, QStringLiteral("3.1.0"), QStringLiteral("linux")});
        // False when the script could not be started or ran longer than 30 seconds.
        QVERIFY(sign.waitForFinished(30000));
        QCOMPARE(sign.exitCode(), 0);
        // The output goes into the enclosure tag as it stands, so it has to be a set of XML
        // attributes, with the names the updater reads; trimming removes the final line break.
        const QString attributes = QString::fromUtf8(sign.readAllStandardOutput()).trimmed();

        RecordingHttpServer server;
        server.setHandler("/appcast.xml", [&](const auto &) { return ok(feedWith(QStringLiteral("signed.bin"), attributes)); });
        server.setHandler("/signed.bin", [&](const auto &) { return ok(package); });
        QStringList handed;
        // The "updates" folder is not created by the test.
        Updater updater(QStringLiteral("1.9.3"), keys.publicKey.toBase64(), std::make_unique<RecordingInstaller>(&handed),
                        dir.filePath(QStringLiteral("updates")));
        updater.setFeedUrl(QUrl(server.baseAddress() + QStringLiteral("/appcast.xml")));
        QCOMPARE(QCoro::waitFor(updater.check()), Updater::Outcome::Ready);
        QCOMPARE(handed.size(), 1);
    }

    // Takes one updater through several failures in turn and expects an outcome each time, never
    // an exception. The order matters at the start: NoFeed can be seen only before the first
    // setFeedUrl().
    void failuresStayInside()
    {
        QTemporaryDir dir;
        QStringList handed;
        Updater updater(QStringLiteral("1.0.0"), keys.publicKey.toBase64(), std::make_unique<RecordingInstaller>(&handed), dir.path());
        QCOMPARE(QCoro::waitFor(updater.check()), Updater::Outcome::NoFeed);

        RecordingHttpServer server;
        // Every path answers 404, so the feed request reaches the server but brings no feed.
        server.setFallback(ScriptedAnswer{404, {}, {}, {}});
        updater.setFeedUrl(QUrl(server.baseAddress() + QStringLiteral("/appcast.xml")));
        QCOMPARE(QCoro::waitFor(updater.check()), Updater::Outcome::FeedUnreachable);

        // A feed over plain HTTP is only read from this machine.
        updater.setFeedUrl(QUrl(QStringLiteral("http://updates.example.invalid/appcast.xml")));
        QCOMPARE(QCoro::waitFor(updater.check()), Updater::Outcome::FeedUnreachable);

        // The background check reports through a signal and the schedule is kept.
        updater.setFeedUrl(QUrl(server.baseAddress() + QStringLiteral("/appcast.xml")));
        // The spy is connected before the check starts so that the signal cannot be missed.
        QSignalSpy checked(&updater, &Updater::checked);
        updater.checkForUpdatesInBackground();
        updater.setScheduledCheckInterval(3600);
        // wait() counts only signals that arrive while it runs its event loop, so the result must
        // come after checkForUpdatesInBackground() has returned.
        QVERIFY(checked.wait(5000));
        QCOMPARE(updater.scheduledCheckInterval(), 3600);
        QVERIFY(handed.isEmpty());
    }

    void versionOrder_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        // Parts compare as numbers: 10 is above 9, where a plain text comparison would put
        // "1.10.0" first.
        QTest::newRow("numeric parts") << "1.10.0" << "1.9.9" << 1;
        QTest::newRow("missing part is zero") << "1.2" << "1.2.0" << 0;
        QTest::newRow("older") << "0.9" << "1.0" << -1;
    }
    void versionOrder()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        // The result must be exactly -1, 0 or 1, not just any value with the right sign.
        QCOMPARE(Updater::compareVersions(a, b), order);
    }
};

QTEST_GUILESS_MAIN(UpdaterTest)
#include "test_updater.moc"
