/*
 * Turns Qt's network-change notifications into one online flag and hands it to the streams that
 * subscribers own. The first connectivityStream() call attaches to the system backend; from then
 * on a notification runs through publish() or publishReachability(), which emit changed(), and the
 * connected streams repeat it.
 */
#include "services/network_service.h"

namespace brisqa {

NetworkService::NetworkService(bool listenToSystem, QObject *parent) : QObject(parent), m_listenToSystem(listenToSystem) {}

void NetworkService::listen()
{
    if (!m_listenToSystem || m_listening)
        return;
    // Set before a backend is tried, so a failed load is not repeated for later subscribers.
    m_listening = true;
    // The default backend needs NetworkManager; ask for what we use, then for anything.
    if (!QNetworkInformation::instance()
        && !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::TransportMedium)
        && !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return; // no backend: no events, online until told otherwise
    QNetworkInformation *info = QNetworkInformation::instance();
    // One signal is connected, not both, so a change is not judged twice by two different rules.
    if (info->supports(QNetworkInformation::Feature::TransportMedium)) {
        connect(info, &QNetworkInformation::transportMediumChanged, this, &NetworkService::publish);
    } else {
        connect(info, &QNetworkInformation::reachabilityChanged, this, &NetworkService::publishReachability);
    }
}

std::unique_ptr<ConnectivityStream> NetworkService::connectivityStream()
{
    listen(); // the backend loads with the first subscriber
    auto stream = std::make_unique<ConnectivityStream>();
    // Signal to signal; Qt drops the connection when the stream is destroyed.
    connect(this, &NetworkService::changed, stream.get(), &ConnectivityStream::online);
    return stream;
}

bool NetworkService::isOnline(QNetworkInformation::TransportMedium medium)
{
    return medium == QNetworkInformation::TransportMedium::Ethernet || medium == QNetworkInformation::TransportMedium::WiFi;
}

void NetworkService::publish(QNetworkInformation::TransportMedium medium)
{
    emit changed(isOnline(medium));
}

void NetworkService::publishReachability(QNetworkInformation::Reachability reachability)
{
    emit changed(reachability == QNetworkInformation::Reachability::Online
                 || reachability == QNetworkInformation::Reachability::Site);
}

} // namespace brisqa
