#pragma once

#include <QLabel>
#include <QPointer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace brisqa {

class Shimmer;

// An image from an address, kept in a disk cache: a shimmering placeholder while it loads,
// the fallback asset when the address is empty or the image cannot be read.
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

    // The manager every image uses (one per thread, with the disk cache in the user's cache
    // folder). Tests may hand in their own.
    static QNetworkAccessManager *manager();
    static void setManager(QNetworkAccessManager *nam);

signals:
    void stateChanged(brisqa::NetworkImage::State state);

private:
    void showPixmap(const QPixmap &pm, State state);
    void showFallback();

    QSize m_size;
    QString m_fallback;
    QUrl m_url;
    State m_state = State::Fallback;
    QPointer<QNetworkReply> m_reply;
    Shimmer *m_shimmer;
};

} // namespace brisqa
