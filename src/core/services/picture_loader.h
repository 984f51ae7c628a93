#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <list>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace brisqa {

class PictureLoader;

struct PictureLimits {
    qint64 maxBytes = 5 * 1024 * 1024; // one picture, as sent
    int transferMs = 20000;            // the whole transfer, from request to last byte
    int memoryEntries = 200;
    qint64 memoryBytes = 32 * 1024 * 1024;
    qint64 diskBytes = 64 * 1024 * 1024;
};

// One picture being fetched. It reports once, through finished(); deleting it first abandons
// the transfer.
class PictureReply : public QObject
{
    Q_OBJECT
public:
    enum class Failure { None, Refused, TooLarge, TimedOut, Unreadable };
    Q_ENUM(Failure)

    QUrl url() const { return m_url; }
    bool isFinished() const { return m_finished; }
    Failure failure() const { return m_failure; }
    // The encoded picture; empty unless it finished without a failure.
    QByteArray bytes() const { return m_bytes; }

signals:
    void finished();

private:
    friend class PictureLoader;
    explicit PictureReply(const QUrl &url, QObject *parent) : QObject(parent), m_url(url) {}
    void finish(Failure failure, QByteArray bytes = {});
    void stop(Failure failure); // abandons the transfer and reports `failure`

    QUrl m_url;
    bool m_finished = false;
    Failure m_failure = Failure::None;
    QByteArray m_bytes;
    QPointer<QNetworkReply> m_network;
};

// Fetches the pictures the back end names (products, services, professionals, the company's
// logo). Their addresses are outside input, so only http(s) is fetched, an answer larger than
// the size cap or slower than the transfer deadline is abandoned, and both caches are bounded:
// the disk cache by bytes, the memory cache of recent pictures by entries and bytes. When the
// server does not answer, the disk cache's copy is shown, however old: the catalogue's pictures
// stay on screen while the back end is away.
class PictureLoader : public QObject
{
    Q_OBJECT
public:
    using Limits = PictureLimits;

    // An empty cache folder keeps no disk cache.
    explicit PictureLoader(const QString &diskCacheDir, const Limits &limits = Limits(), QObject *parent = nullptr);
    ~PictureLoader() override;

    // The loader the picture widgets use (one per thread, its disk cache in the user's cache
    // folder). Tests may hand in their own; the caller keeps ownership of it.
    static PictureLoader *shared();
    static void setShared(PictureLoader *loader);

    static bool acceptableAddress(const QUrl &url);

    // Starts fetching `url` (from the memory cache when it is there). The reply belongs to
    // `owner` and reports asynchronously in every case, a refused address included.
    PictureReply *load(const QUrl &url, QObject *owner);
    // The picture when the memory cache holds it, without fetching.
    std::optional<QByteArray> cached(const QUrl &url);

    const Limits &limits() const { return m_limits; }
    int memoryEntries() const { return int(m_recent.size()); }
    qint64 memoryBytes() const { return m_recentBytes; }

private:
    void remember(const QString &key, const QByteArray &bytes);
    // The picture as the disk cache holds it, stale or not; null when it holds none.
    QByteArray fromDisk(const QUrl &url) const;

    Limits m_limits;
    QNetworkAccessManager *m_network;
    // Most recently used first.
    std::list<std::pair<QString, QByteArray>> m_recent;
    QHash<QString, std::list<std::pair<QString, QByteArray>>::iterator> m_index;
    qint64 m_recentBytes = 0;
};

} // namespace brisqa
