#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <memory>
#include <optional>

class QNetworkAccessManager;
class QTimer;

namespace brisqa {

namespace platform {
class UpdateInstaller;
}

// One release offered by the update feed.
struct UpdateRelease {
    QString version;
    QUrl url;
    QByteArray manifestSignature; // raw Ed25519 signature of the release's manifest
    qint64 length = -1;
    QString os;                   // empty: every platform
};

// The automatic updater. It reads an appcast feed (RSS items, each with an enclosure that
// carries the version, the operating system, the length and the Ed25519 signature of the
// release's manifest), picks the newest release above the running version, downloads it,
// verifies the manifest signature against the configured public key and only then keeps it and
// hands it to the platform step. Everything happens in the background; nothing reaches the
// operator and no failure leaves the updater (each ends in one diagnostic line).
//
// The manifest (see manifest()) binds the version, the platform and the SHA-256 of the
// installer together, so whoever controls the feed cannot offer an older signed installer as a
// newer version or one platform's installer to another. The platform step is handed the digest
// and starts only the file that still has it.
class Updater : public QObject
{
    Q_OBJECT
public:
    enum class Outcome { NoFeed, FeedUnreachable, UpToDate, DownloadFailed, BadSignature, Ready, HandOverFailed };
    Q_ENUM(Outcome)

    Updater(QString currentVersion, QByteArray publicKeyBase64, std::unique_ptr<platform::UpdateInstaller> installer,
            QString downloadDir, QNetworkAccessManager *network = nullptr, QObject *parent = nullptr);
    ~Updater() override;

    void setFeedUrl(const QUrl &url) { m_feed = url; }
    QUrl feedUrl() const { return m_feed; }
    // Checks now, without waiting for the outcome.
    void checkForUpdatesInBackground();
    // Repeats the check every `seconds` (0 stops it).
    void setScheduledCheckInterval(int seconds);
    int scheduledCheckInterval() const;

    // One whole check; what the background check runs.
    QCoro::Task<Outcome> check();

    // Pure parts.
    static QList<UpdateRelease> parseAppcast(const QByteArray &xml);
    // <0, 0, >0 like strcmp; numeric parts compared as numbers ("1.10" > "1.9").
    static int compareVersions(const QString &a, const QString &b);
    // The exact bytes a release's manifest signature covers; `sha256` is the raw digest of the
    // installer. scripts/sign-update writes the same text.
    static QByteArray manifest(const QString &version, const QString &os, const QByteArray &sha256);
    static bool verifySignature(const QByteArray &data, const QByteArray &signature, const QByteArray &publicKey);

signals:
    void checked(brisqa::Updater::Outcome outcome);

private:
    QCoro::Task<std::optional<QByteArray>> download(const QUrl &url, qint64 limit);
    static bool acceptableAddress(const QUrl &url);

    QString m_currentVersion;
    QByteArray m_publicKey;
    std::unique_ptr<platform::UpdateInstaller> m_installer;
    QString m_downloadDir;
    QNetworkAccessManager *m_network;
    std::unique_ptr<QNetworkAccessManager> m_ownNetwork;
    QUrl m_feed;
    QTimer *m_timer;
    bool m_running = false;
};

} // namespace brisqa
