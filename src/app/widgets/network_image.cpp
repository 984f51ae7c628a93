#include "widgets/network_image.h"

#include "widgets/shimmer.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QThreadStorage>

namespace brisqa {

namespace {

QThreadStorage<QPointer<QNetworkAccessManager>> managers;

} // namespace

QNetworkAccessManager *NetworkImage::manager()
{
    if (!managers.hasLocalData() || !managers.localData()) {
        auto *nam = new QNetworkAccessManager;
        auto *cache = new QNetworkDiskCache(nam);
        cache->setCacheDirectory(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/images"));
        cache->setMaximumCacheSize(100 * 1024 * 1024);
        nam->setCache(cache);
        managers.setLocalData(nam);
    }
    return managers.localData();
}

void NetworkImage::setManager(QNetworkAccessManager *nam)
{
    managers.setLocalData(nam);
}

NetworkImage::NetworkImage(const QSize &size, const QString &fallbackAsset, QWidget *parent)
    : QLabel(parent), m_size(size), m_fallback(fallbackAsset)
{
    setFixedSize(size);
    setAlignment(Qt::AlignCenter);
    m_shimmer = new Shimmer(this);
    m_shimmer->setGeometry(rect());
    m_shimmer->hide();
    showFallback();
}

NetworkImage::~NetworkImage()
{
    if (m_reply)
        m_reply->abort();
}

void NetworkImage::setUrl(const QUrl &url)
{
    m_url = url;
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
    if (url.isEmpty() || !url.isValid()) {
        showFallback();
        return;
    }
    m_state = State::Loading;
    clear();
    m_shimmer->show();
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = manager()->get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (reply != m_reply)
            return;
        QPixmap pm;
        if (reply->error() == QNetworkReply::NoError && pm.loadFromData(reply->readAll()))
            showPixmap(pm, State::Loaded);
        else
            showFallback();
    });
    emit stateChanged(m_state);
}

void NetworkImage::showPixmap(const QPixmap &pm, State state)
{
    m_shimmer->hide();
    setPixmap(pm.scaled(m_size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_state = state;
    emit stateChanged(state);
}

void NetworkImage::showFallback()
{
    showPixmap(QPixmap(m_fallback), State::Fallback);
}

} // namespace brisqa
