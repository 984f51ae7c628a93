#pragma once

#include <QByteArray>
#include <QString>
#include <QTcpServer>

#include <memory>

namespace brisqa::testing {

// A CUPS print queue whose device is a raw socket on 127.0.0.1 that this object listens on, so
// a test receives exactly the bytes a print job carries. Starts the scheduler when it is not
// running (the tests run as root). Queues of one name are taken under a file lock
// (/tmp/brisqa-cups-<name>.lock), so tests running in parallel take turns; a queue of that name
// that existed before gets its device back afterwards, otherwise the queue is deleted.
class CupsQueue
{
public:
    explicit CupsQueue(QString name = QStringLiteral("PRINTER_BRISQA"));
    ~CupsQueue();
    CupsQueue(const CupsQueue &) = delete;
    CupsQueue &operator=(const CupsQueue &) = delete;

    // Makes the queue. Empty on success; otherwise why it could not be made (no cupsd, …).
    QString create();

    // The bytes of the next job the device receives; empty after `timeoutMs` without one.
    QByteArray nextJob(int timeoutMs = 15000);

    // Whether the queue takes new jobs (cupsaccept / cupsreject).
    bool setAccepting(bool accepting);

    const QString &name() const { return m_name; }

    // Starts cupsd when it is not running. Empty when it runs; otherwise why not.
    static QString ensureScheduler();

private:
    QString m_name;
    int m_lockFd = -1;
    bool m_created = false;
    QString m_previousDevice;
    std::unique_ptr<QTcpServer> m_server;
};

} // namespace brisqa::testing
