/*
 * Fetches pictures over HTTP, with a memory list of recent ones in front of a disk cache. load()
 * returns a PictureReply at once; its result comes from memory, the network or, when no server
 * answers, the disk, and is reported through finish(). Limits on time and size end a transfer
 * early through stop(). Pictures that arrive are put in memory by remember(), where cached() finds
 * them next time.
 */
#include "services/picture_loader.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QThreadStorage>
#include <QTimer>

#include <memory>

namespace brisqa {

namespace {

// One loader per thread. The storage owns the QPointer and not the loader, so a loader deleted
// elsewhere reads as null and shared() makes a new one.
QThreadStorage<QPointer<PictureLoader>> sharedLoaders;

// The disk cache trims itself before it stores an answer, so left alone it runs one picture
// over its bound; trimming after each store as well keeps it within.
class BoundedDiskCache final : public QNetworkDiskCache
{
public:
    using QNetworkDiskCache::QNetworkDiskCache;
    void insert(QIODevice *device) override
    {
        QNetworkDiskCache::insert(device);
        expire();
    }
};

// cached() and remember() must build their keys the same way, or a stored picture would not be
// found again.
QString cacheKey(const QUrl &url)
{
    return url.toString(QUrl::FullyEncoded);
}

} // namespace

// The first outcome wins and later calls do nothing, so finished() is emitted once. The fields are
// set before the signal, so that slots can read them, and a failure carries no bytes.
void PictureReply::finish(Failure failure, QByteArray bytes)
{
    if (m_finished)
        return;
    m_finished = true;
    m_failure = failure;
    m_bytes = failure == Failure::None ? std::move(bytes) : QByteArray();
    emit finished();
}

void PictureReply::stop(Failure failure)
{
    if (m_finished)
        return;
    if (QNetworkReply *reply = m_network) {
        m_network = nullptr;
        // Must come before abort(), which makes the reply emit finished() and would otherwise run
        // load()'s handler in the middle of this call. Deletion is deferred because stop() may
        // itself be running inside a signal of this reply.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    finish(failure);
}

PictureLoader::PictureLoader(const QString &diskCacheDir, const Limits &limits, QObject *parent)
    : QObject(parent), m_limits(limits), m_network(new QNetworkAccessManager(this))
{
    // An empty directory means no disk cache, and fromDisk() then finds nothing.
    if (!diskCacheDir.isEmpty()) {
        auto *disk = new BoundedDiskCache(m_network);
        disk->setCacheDirectory(diskCacheDir);
        disk->setMaximumCacheSize(m_limits.diskBytes);
        m_network->setCache(disk);
    }
}

PictureLoader::~PictureLoader() = default;

PictureLoader *PictureLoader::shared()
{
    if (!sharedLoaders.hasLocalData() || !sharedLoaders.localData())
        sharedLoaders.setLocalData(
            new PictureLoader(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/images")));
    return sharedLoaders.localData();
}

// The loader that was set before is not deleted. After a null pointer, the next shared() call on
// this thread creates the default loader.
void PictureLoader::setShared(PictureLoader *loader)
{
    sharedLoaders.setLocalData(loader);
}

bool PictureLoader::acceptableAddress(const QUrl &url)
{
    // No file:, data:, qrc: or anything else a back end could use to reach this machine.
    return url.isValid() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

QByteArray PictureLoader::fromDisk(const QUrl &url) const
{
    QAbstractNetworkCache *disk = m_network->cache();
    // QAbstractNetworkCache hands over ownership of the device, hence the unique_ptr. A null array
    // tells the caller that there is no usable copy, including one over the size limit.
    const std::unique_ptr<QIODevice> data(disk ? disk->data(url) : nullptr);
    if (!data || data->size() > m_limits.maxBytes)
        return {};
    return data->readAll();
}

std::optional<QByteArray> PictureLoader::cached(const QUrl &url)
{
    const auto it = m_index.constFind(cacheKey(url));
    if (it == m_index.constEnd())
        return std::nullopt;
    // Splicing moves the node without invalidating list iterators, so the one stored in m_index
    // stays good.
    m_recent.splice(m_recent.begin(), m_recent, *it); // now the most recent
    return m_recent.front().second;
}

void PictureLoader::remember(const QString &key, const QByteArray &bytes)
{
    // A picture larger than the whole budget is turned away here; the loop below would otherwise
    // evict all the others and then the picture itself.
    if (m_limits.memoryEntries <= 0 || bytes.size() > m_limits.memoryBytes)
        return;
    // An old entry under this key goes first, so that m_recentBytes remains the sum of the sizes
    // in the list.
    if (const auto it = m_index.constFind(key); it != m_index.constEnd()) {
        m_recentBytes -= (*it)->second.size();
        m_recent.erase(*it);
        m_index.remove(key);
    }
    m_recent.emplace_front(key, bytes);
    m_index.insert(key, m_recent.begin());
    m_recentBytes += bytes.size();
    // Evicts from the least recent end. With a budget of 100 bytes, holding 30 and an older 60,
    // adding 40 makes 130; dropping the 60 leaves 70.
    while (int(m_recent.size()) > m_limits.memoryEntries || m_recentBytes > m_limits.memoryBytes) {
        m_recentBytes -= m_recent.back().second.size();
        m_index.remove(m_recent.back().first);
        m_recent.pop_back();
    }
}

PictureReply *PictureLoader::load(const QUrl &url, QObject *owner)
{
    auto *picture = new PictureReply(url, owner);
    // Queued, so the caller can connect to finished() before it fires even when the outcome is
    // already known. If the picture is destroyed first, Qt drops the call.
    const auto finishLater = [picture](PictureReply::Failure failure, QByteArray bytes = {}) {
        QMetaObject::invokeMethod(picture, [picture, failure, bytes] { picture->finish(failure, bytes); }, Qt::QueuedConnection);
    };
    if (!acceptableAddress(url)) {
        finishLater(PictureReply::Failure::Refused);
        return picture;
    }
    if (auto bytes = cached(url)) {
        finishLater(PictureReply::Failure::None, *bytes);
        return picture;
    }

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    // Redirects are followed, except from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    QNetworkReply *reply = m_network->get(request);
    reply->setParent(picture); // abandoning the picture abandons the transfer
    picture->m_network = reply;

    // The deadline covers the whole transfer: an answer that trickles in a byte at a time
    // never lets a per-read timeout fire.
    auto *deadline = new QTimer(picture);
    // The timer is not stopped on completion; if it fires later, stop() returns because the
    // picture has finished.
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, picture, [picture] { picture->stop(PictureReply::Failure::TimedOut); });
    deadline->start(m_limits.transferMs);

    const qint64 cap = m_limits.maxBytes;
    // Rejects by the announced length before the body is transferred. Without that header the
    // check on progress below has to catch it.
    connect(reply, &QNetworkReply::metaDataChanged, picture, [picture, reply, cap] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > cap)
            picture->stop(PictureReply::Failure::TooLarge);
    });
    // The total is -1 when the length is unknown, so the received count is what enforces the cap
    // then.
    connect(reply, &QNetworkReply::downloadProgress, picture, [picture, cap](qint64 received, qint64 total) {
        if (received > cap || total > cap)
            picture->stop(PictureReply::Failure::TooLarge);
    });
    // The picture may outlive the loader, so the loader is held weakly and tested before use.
    connect(reply, &QNetworkReply::finished, picture, [self = QPointer<PictureLoader>(this), picture, reply, cap] {
        picture->m_network = nullptr;
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        QByteArray bytes;
        // Status 0 means no HTTP answer came. A 404 also sets an error but has a status, so it
        // ends as Unreadable and not with the disk copy.
        if (reply->error() != QNetworkReply::NoError && status == 0 && self) {
            // No answer (the back end or the link is away): the copy on disk, however old, is
            // the picture that was last shown.
            bytes = self->fromDisk(picture->url());
        } else if (reply->error() == QNetworkReply::NoError && status >= 200 && status <= 299) {
            bytes = reply->readAll();
        }
        if (bytes.isNull()) {
            picture->finish(PictureReply::Failure::Unreadable);
            return;
        }
        if (bytes.size() > cap) {
            picture->finish(PictureReply::Failure::TooLarge);
            return;
        }
        if (bytes.isEmpty()) {
            picture->finish(PictureReply::Failure::Unreadable);
            return;
        }
        // Stored before finish(), so a slot that loads the same address again can be served from
        // memory. Copies read from disk are kept here as well.
        if (self)
            self->remember(cacheKey(picture->url()), bytes);
        picture->finish(PictureReply::Failure::None, bytes);
    });
    return picture;
}

} // namespace brisqa
