#pragma once

#include <QNetworkInformation>
#include <QObject>

#include <memory>

namespace brisqa {

// A subscription to the online flag. It emits nothing before the first notification of a
// network change; deleting it cancels the subscription.
class ConnectivityStream : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void online(bool isOnline);
};

// The online flag from the operating system's notifications of network changes: a
// connection over Ethernet or Wi-Fi is online, every other kind (mobile, Bluetooth, none,
// unknown) is offline. Without a backend that reports changes, no event ever comes and the
// subscribers keep their initial "online".
class NetworkService : public QObject
{
    Q_OBJECT
public:
    // `listenToSystem` false: only publish() feeds the streams (tests). The system's
    // notifications are listened to from the first subscription on.
    explicit NetworkService(bool listenToSystem = true, QObject *parent = nullptr);

    // A new stream for one subscriber; every caller gets its own.
    std::unique_ptr<ConnectivityStream> connectivityStream();

    static bool isOnline(QNetworkInformation::TransportMedium medium);

    // One notification: every open stream emits the flag of this connection type.
    void publish(QNetworkInformation::TransportMedium medium);
    // A notification from a backend that only knows reachability.
    void publishReachability(QNetworkInformation::Reachability reachability);

signals:
    void changed(bool isOnline);

private:
    void listen();

    bool m_listenToSystem;
    bool m_listening = false;
};

} // namespace brisqa
