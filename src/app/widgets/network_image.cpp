#include "widgets/network_image.h"

#include <QLinearGradient>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QStandardPaths>
#include <QThreadStorage>
#include <QTimerEvent>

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

Shimmer::Shimmer(QWidget *parent, int radius) : QWidget(parent), m_radius(radius)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QStringLiteral("Carregando"));
}

void Shimmer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = width();
    QLinearGradient g(QPointF(-w + m_phase * 2 * w, 0), QPointF(m_phase * 2 * w, 0));
    g.setColorAt(0.0, QColor(0xE0, 0xE0, 0xE0));
    g.setColorAt(0.5, QColor(0xF5, 0xF5, 0xF5));
    g.setColorAt(1.0, QColor(0xE0, 0xE0, 0xE0));
    QPainterPath path;
    path.addRoundedRect(rect(), m_radius, m_radius);
    p.fillPath(path, g);
}

void Shimmer::showEvent(QShowEvent *)
{
    if (!m_timerId)
        m_timerId = startTimer(40);
}

void Shimmer::hideEvent(QHideEvent *)
{
    if (m_timerId)
        killTimer(m_timerId);
    m_timerId = 0;
}

void Shimmer::timerEvent(QTimerEvent *e)
{
    if (e->timerId() != m_timerId)
        return;
    m_phase += 0.03;
    if (m_phase > 1.0)
        m_phase = 0;
    update();
}

} // namespace brisqa
