#pragma once

#include <QWidget>

#include <memory>

class QLabel;
class QTimer;

namespace brisqa {

struct AppContext;
class ConnectivityStream;

// The status band under the home page: operator, unit, online state, version and the clock
// ("dd/MM/yyyy HH:mm", refreshed every second). Online means both that the operating system
// reports a network and that the back end answered the latest request. Its timer and its
// subscriptions end with it.
class CustomFooter : public QWidget
{
    Q_OBJECT
public:
    explicit CustomFooter(AppContext &context, QWidget *parent = nullptr);
    ~CustomFooter() override;

    QString formattedDate() const { return m_formattedDate; }
    bool isConnectedToWifi() const { return m_online; }
    // What the online state shows: the network and the back end both there.
    bool isOnline() const;
    bool isTicking() const;
    QString unitName() const { return m_unit; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void tick();
    void redraw();

    AppContext &m_context;
    QString m_formattedDate;
    QString m_version;
    QString m_unit;
    bool m_online = true;
    QTimer *m_timer;
    std::unique_ptr<ConnectivityStream> m_stream;
    QLabel *m_user;
    QLabel *m_unitLabel;
    QLabel *m_wifiIcon;
    QLabel *m_onlineLabel;
    QLabel *m_versionLabel;
    QLabel *m_dateLabel;
};

} // namespace brisqa
