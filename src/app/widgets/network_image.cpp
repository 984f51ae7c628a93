/*
 * Shows one picture at a time in a fixed box and keeps at most one load pending. setUrl() drops
 * the previous load, then ends in the fallback, in cached bytes shown at once, or in a new load
 * whose reply leads to one of those two results. Fetched bytes pass through decodePicture(), and
 * both outcomes meet in showPixmap(), which hides the shimmer, sets the state and emits the
 * change.
 */
#include "widgets/network_image.h"

#include "services/picture_loader.h"
#include "widgets/shimmer.h"

#include <QBuffer>
#include <QImageReader>

namespace brisqa {

NetworkImage::NetworkImage(const QSize &size, const QString &fallbackAsset, QWidget *parent)
    : QLabel(parent), m_size(size), m_fallback(fallbackAsset)
{
    setFixedSize(size);
    setAlignment(Qt::AlignCenter);
    // Must exist before showFallback() below, because showPixmap() hides it.
    m_shimmer = new Shimmer(this);
    m_shimmer->setGeometry(rect());
    m_shimmer->hide();
    showFallback();
}

NetworkImage::~NetworkImage()
{
    abandon();
}

void NetworkImage::abandon()
{
    if (m_pending) {
        // Disconnected first, because deleteLater() leaves the reply alive until the event loop
        // runs and it could still report to this label.
        m_pending->disconnect(this);
        m_pending->deleteLater(); // abandons its transfer
        m_pending = nullptr;
    }
}

void NetworkImage::setUrl(const QUrl &url)
{
    m_url = url;
    // Done before the address is checked, so that an earlier load cannot replace the fallback
    // shown for a refused address.
    abandon();
    if (!PictureLoader::acceptableAddress(url)) {
        showFallback();
        return;
    }
    PictureLoader *loader = PictureLoader::shared();
    // A cached picture is shown within this call, without passing through the Loading state.
    if (const auto bytes = loader->cached(url)) {
        show(*bytes);
        return;
    }
    m_state = State::Loading;
    clear();
    m_shimmer->show();
    PictureReply *reply = loader->load(url, this);
    m_pending = reply;
    connect(reply, &PictureReply::finished, this, [this, reply] {
        reply->deleteLater();
        // Only the reply of the latest setUrl() may change the picture.
        if (reply != m_pending)
            return;
        m_pending = nullptr;
        if (reply->failure() == PictureReply::Failure::None)
            show(reply->bytes());
        else
            showFallback();
    });
    emit stateChanged(m_state);
}

QImage decodePicture(const QByteArray &bytes, const QSize &size)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // What cannot be decoded within the reader's allocation limit is no picture.
    const QSize full = reader.size();
    // Only larger pictures are reduced here: 4000 x 3000 for a 100 x 100 box is read as 100 x 75.
    // The size must be set before read() to take effect.
    if (full.isValid() && (full.width() > size.width() || full.height() > size.height()))
        reader.setScaledSize(full.scaled(size, Qt::KeepAspectRatio));
    return reader.read();
}

void NetworkImage::show(const QByteArray &bytes)
{
    const QImage image = decodePicture(bytes, m_size);
    if (image.isNull()) {
        showFallback();
        return;
    }
    showPixmap(QPixmap::fromImage(image), State::Loaded);
}

void NetworkImage::showPixmap(const QPixmap &pm, State state)
{
    m_shimmer->hide();
    // This also enlarges small pictures: 50 x 25 in a 100 x 100 box becomes 100 x 50.
    setPixmap(pm.scaled(m_size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_state = state;
    emit stateChanged(state);
}

void NetworkImage::showFallback()
{
    showPixmap(QPixmap(m_fallback), State::Fallback);
}

} // namespace brisqa
