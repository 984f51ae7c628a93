/*
 * Finds, fetches, verifies and hands over a newer installer, all in one coroutine, check(). The
 * feed is downloaded and parsed into releases, the highest version for this platform above the
 * running one is chosen, and its installer is downloaded into memory. The file is written and
 * given to the platform step only after the signature over the rebuilt manifest has held. Timer
 * and direct background calls both go through checkForUpdatesInBackground(), which reports by
 * signal. m_running keeps two checks from overlapping, and setFeedUrl() has to come first, since
 * an empty feed address ends a check at once.
 */
#include "services/updater.h"

#include "platform/update_installer.h"

#include <QCoroNetworkReply>
#include <QCryptographicHash>
#include <QDir>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>
#include <QXmlStreamReader>

#include <openssl/evp.h>

#include <algorithm>

namespace brisqa {

namespace {

// Both limits are in bytes, 4 MiB and 1 GiB. download() holds the whole body in memory, so they
// also bound what one reply may take there.
constexpr qint64 feedLimit = 4 * 1024 * 1024;
constexpr qint64 installerLimit = 1024LL * 1024 * 1024;

// Reduces the last part of the address to a plain file name: "setup 1.exe" becomes "setup_1.exe".
// An empty name or one with a leading dot, which includes "..", is replaced by "update-" and the
// version.
QString safeFileName(const QUrl &url, const QString &version)
{
    QString name = url.fileName();
    static const QString allowed = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-");
    for (QChar &c : name)
        if (!allowed.contains(c))
            c = QLatin1Char('_');
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name = QStringLiteral("update-") + version;
    return name;
}

} // namespace

Updater::Updater(QString currentVersion, QByteArray publicKeyBase64, std::unique_ptr<platform::UpdateInstaller> installer,
                 QString downloadDir, QNetworkAccessManager *network, QObject *parent)
    : QObject(parent), m_currentVersion(std::move(currentVersion)),
      m_publicKey(QByteArray::fromBase64(publicKeyBase64.trimmed())), m_installer(std::move(installer)),
      m_downloadDir(std::move(downloadDir)), m_network(network)
{
    // A manager passed in stays the caller's and must outlive its use here; without one the
    // updater creates and owns its own.
    if (!m_network) {
        m_ownNetwork = std::make_unique<QNetworkAccessManager>();
        m_network = m_ownNetwork.get();
    }
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &Updater::checkForUpdatesInBackground);
}

// Defined here because the header only forward-declares UpdateInstaller and QNetworkAccessManager,
// and unique_ptr needs the complete types to delete them.
Updater::~Updater() = default;

void Updater::checkForUpdatesInBackground()
{
    // A call during a running check is dropped without a checked() signal.
    if (m_running)
        return;
    // Fire and forget: the task reports through checked().
    [](QPointer<Updater> self) -> QCoro::Task<void> {
        // The coroutine holds a QPointer rather than this, because the updater can be deleted
        // while check() is suspended; it is tested again before the signal is emitted.
        if (!self)
            co_return;
        const Outcome o = co_await self->check();
        if (self)
            emit self->checked(o);
    }(this);
}

void Updater::setScheduledCheckInterval(int seconds)
{
    if (seconds <= 0) {
        m_timer->stop();
        return;
    }
    // The timer repeats, and its first check comes one full interval from now, not at once.
    // Calling again restarts it with the new interval.
    m_timer->start(seconds * 1000);
}

int Updater::scheduledCheckInterval() const
{
    return m_timer->isActive() ? m_timer->interval() / 1000 : 0;
}

bool Updater::acceptableAddress(const QUrl &url)
{
    if (!url.isValid())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    // Plain HTTP only on this machine (development feeds and tests).
    return url.scheme() == QLatin1String("http") && QHostAddress(url.host()).isLoopback();
}

QCoro::Task<std::optional<QByteArray>> Updater::download(const QUrl &url, qint64 limit)
{
    QNetworkRequest request(url);
    // Redirects are followed, but not from HTTPS down to HTTP.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // Milliseconds without any data moving, not a cap on the whole transfer, so a slow but steady
    // download may take longer.
    request.setTransferTimeout(120000);
    QNetworkReply *reply = m_network->get(request);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> guard(reply, [](QNetworkReply *r) { r->deleteLater(); });
    // Stops an oversized reply while it is still arriving. abort() leaves an error on the reply,
    // so the test after the await returns nullopt; a body of exactly the limit passes.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, limit](qint64 received, qint64) {
        if (received > limit)
            reply->abort();
    });
    co_await reply;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status != 200)
        co_return std::nullopt;
    co_return reply->readAll();
}

QCoro::Task<Updater::Outcome> Updater::check()
{
    if (m_feed.isEmpty())
        co_return Outcome::NoFeed;
    // A second caller gets UpToDate straight away, without the feed being read, so here that
    // outcome does not mean the versions were compared.
    if (m_running)
        co_return Outcome::UpToDate;
    m_running = true;
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_running};
    QPointer<Updater> self(this);

    if (!acceptableAddress(m_feed)) {
        qWarning("Update feed refused: not HTTPS");
        co_return Outcome::FeedUnreachable;
    }
    const auto feed = co_await download(m_feed, feedLimit);
    if (!self)
        co_return Outcome::FeedUnreachable;
    if (!feed) {
        qWarning("Update feed not reachable");
        co_return Outcome::FeedUnreachable;
    }

    std::optional<UpdateRelease> best;
    const QString os = QString::fromStdString(m_installer->osName());
    for (const UpdateRelease &r : parseAppcast(*feed)) {
        // A release without an os fits every platform; otherwise the text must equal the
        // installer's osName() exactly, case included.
        if (!r.os.isEmpty() && r.os != os)
            continue;
        if (compareVersions(r.version, m_currentVersion) <= 0)
            continue;
        // Strictly greater, so of two entries with the same version the first in the feed is kept.
        // With 1.9 running and 1.8, 1.10 and 1.9.5 offered, 1.10 is chosen.
        if (!best || compareVersions(r.version, best->version) > 0)
            best = r;
    }
    if (!best)
        co_return Outcome::UpToDate;

    // The enclosure may give a relative address, which is resolved against the feed's; the result
    // must then pass the same address rule.
    const QUrl url = m_feed.resolved(best->url);
    if (!acceptableAddress(url)) {
        qWarning("Update refused: installer address is not HTTPS");
        co_return Outcome::DownloadFailed;
    }
    const auto package = co_await download(url, installerLimit);
    if (!self)
        co_return Outcome::DownloadFailed;
    // A length of -1 means the feed gave none, and the size is not compared. A length that is not
    // a number parses as 0 and so fails any download that has content.
    if (!package || (best->length >= 0 && package->size() != best->length)) {
        qWarning("Update %s: download failed", qPrintable(best->version));
        co_return Outcome::DownloadFailed;
    }
    // Nothing is written before the signature holds. The signed manifest names this version and
    // platform, so an older installer offered under a newer number does not verify.
    const QByteArray digest = QCryptographicHash::hash(*package, QCryptographicHash::Sha256);
    // The manifest takes the release's own os, not the local one: a release for every platform has
    // to be signed with an empty os line.
    if (!verifySignature(manifest(best->version, best->os, digest), best->manifestSignature, m_publicKey)) {
        qWarning("Update %s refused: signature does not verify", qPrintable(best->version));
        co_return Outcome::BadSignature;
    }
    if (!QDir().mkpath(m_downloadDir)) {
        qWarning("Update %s: cannot create the download folder", qPrintable(best->version));
        co_return Outcome::DownloadFailed;
    }
    const QString path = QDir(m_downloadDir).filePath(safeFileName(url, best->version));
    // QSaveFile writes to a temporary file and renames it in commit(), so a failed write leaves no
    // partial installer under the final name.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(*package) != package->size() || !file.commit()) {
        qWarning("Update %s: cannot keep the installer", qPrintable(best->version));
        co_return Outcome::DownloadFailed;
    }
    // The platform step hashes the file again as it takes it: what it starts is what was verified.
    if (!m_installer->handOver(path.toStdString(), best->version.toStdString(), digest.toHex().toStdString())) {
        qWarning("Update %s: the kept installer was not handed over", qPrintable(best->version));
        co_return Outcome::HandOverFailed;
    }
    co_return Outcome::Ready;
}

QList<UpdateRelease> Updater::parseAppcast(const QByteArray &xml)
{
    QList<UpdateRelease> out;
    QXmlStreamReader reader(xml);
    std::optional<UpdateRelease> item;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const auto name = reader.name();
            if (name == QLatin1String("item")) {
                item = UpdateRelease{};
            } else if (item && name == QLatin1String("version") && !reader.namespaceUri().isEmpty()) {
                // The namespaced version element wins over the enclosure's version attribute in
                // either order: it overwrites, while the attribute is taken only when no version
                // is set yet.
                item->version = reader.readElementText().trimmed();
            } else if (item && name == QLatin1String("enclosure")) {
                for (const QXmlStreamAttribute &a : reader.attributes()) {
                    // Attributes are matched by local name, so any namespace prefix on them is
                    // ignored.
                    const auto local = a.name();
                    if (local == QLatin1String("url"))
                        item->url = QUrl(a.value().toString());
                    else if (local == QLatin1String("version") && item->version.isEmpty())
                        item->version = a.value().toString().trimmed();
                    else if (local == QLatin1String("manifestSignature"))
                        item->manifestSignature = QByteArray::fromBase64(a.value().toLatin1());
                    else if (local == QLatin1String("length"))
                        item->length = a.value().toLongLong();
                    else if (local == QLatin1String("os"))
                        item->os = a.value().toString();
                }
            }
        } else if (reader.isEndElement() && reader.name() == QLatin1String("item") && item) {
            // A line break in the version or the platform would let one manifest read as another.
            const auto oneLine = [](const QString &s) {
                return std::none_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x20; });
            };
            if (!item->version.isEmpty() && oneLine(item->version) && oneLine(item->os) && item->url.isValid()
                && !item->url.isEmpty())
                out << *item;
            item.reset();
        }
    }
    // One XML error discards the releases already collected, so a truncated feed offers nothing.
    if (reader.hasError())
        return {};
    return out;
}

// Compares part by part, with a missing part counting as 0: "1.2" equals "1.2.0". If either part
// is not a plain number, both are compared as text, so "10" sorts below "9b".
int Updater::compareVersions(const QString &a, const QString &b)
{
    const QStringList pa = a.split(QLatin1Char('.'));
    const QStringList pb = b.split(QLatin1Char('.'));
    for (int i = 0; i < qMax(pa.size(), pb.size()); ++i) {
        const QString sa = i < pa.size() ? pa[i] : QStringLiteral("0");
        const QString sb = i < pb.size() ? pb[i] : QStringLiteral("0");
        bool oka = false, okb = false;
        const qulonglong na = sa.toULongLong(&oka);
        const qulonglong nb = sb.toULongLong(&okb);
        if (oka && okb) {
            if (na != nb)
                return na < nb ? -1 : 1;
        } else if (const int c = sa.compare(sb); c != 0) {
            return c < 0 ? -1 : 1;
        }
    }
    return 0;
}

// The signature covers these bytes exactly, including the lower-case hex digest and the final line
// break. Any change here makes existing signatures fail.
QByteArray Updater::manifest(const QString &version, const QString &os, const QByteArray &sha256)
{
    return "brisqa-update-manifest 1\nversion=" + version.toUtf8() + "\nos=" + os.toUtf8() + "\nsha256="
        + sha256.toHex() + '\n';
}

bool Updater::verifySignature(const QByteArray &data, const QByteArray &signature, const QByteArray &publicKey)
{
    // These are the raw Ed25519 sizes. A missing or badly encoded key has another length, so every
    // update is then refused.
    if (publicKey.size() != 32 || signature.size() != 64)
        return false;
    EVP_PKEY *key = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                                reinterpret_cast<const unsigned char *>(publicKey.constData()), 32);
    if (!key)
        return false;
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    // No digest is named because Ed25519 hashes the message itself and takes it in one call.
    // OpenSSL can return negative values for errors, hence the comparison with 1.
    bool ok = ctx && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, key) == 1
        && EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char *>(signature.constData()), 64,
                            reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size())) == 1;
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    return ok;
}

} // namespace brisqa
