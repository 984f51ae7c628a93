#pragma once

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QUrl>

namespace brisqa {

class PictureReply;
class Shimmer;

// A fetched picture decoded at no more than `size` (kept in proportion), where the format
// allows it (JPEG) without ever holding it at full size; a null image when it cannot be read.
QImage decodePicture(const QByteArray &bytes, const QSize &size);

// An image from an address the back end gave, fetched through the picture loader (http(s)
// only, a size cap, a transfer deadline, bounded caches): a shimmering placeholder while it
// loads, the fallback asset when the address is empty or refused or the image cannot be read.
class NetworkImage : public QLabel
{
    Q_OBJECT
public:
    explicit NetworkImage(const QSize &size, const QString &fallbackAsset = QStringLiteral(":/assets/images/image_default.jpg"),
                          QWidget *parent = nullptr);
    ~NetworkImage() override;

    void setUrl(const QUrl &url);
    QUrl url() const { return m_url; }
    enum class State { Loading, Loaded, Fallback };
    State state() const { return m_state; }

signals:
    void stateChanged(brisqa::NetworkImage::State state);

private:
    void abandon();
    void show(const QByteArray &bytes);
    void showPixmap(const QPixmap &pm, State state);
    void showFallback();

    QSize m_size;
    QString m_fallback;
    QUrl m_url;
    State m_state = State::Fallback;
    QPointer<PictureReply> m_pending;
    Shimmer *m_shimmer;
};

} // namespace brisqa
