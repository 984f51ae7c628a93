/*
 * Runs the CUPS command-line tools as child processes and plays the printer itself through a
 * QTcpServer. Each tool's exit code and output come back as a Run, from which the public methods
 * make either a reason in words or a yes or no. create() has to come first: it gets the scheduler
 * going, takes the lock, listens, notes the queue's old device and only then points the queue at
 * the port. nextJob() reads what arrives there, and the destructor undoes the steps, giving up the
 * lock last.
 */
#include "cups_queue.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace brisqa::testing {

namespace {

struct Run
{
    int exitCode = -1;
    QString output;
};

Run run(const QString &program, const QStringList &args, int timeoutMs = 10000)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs)) {
        // The second wait lets the killed child end before its QProcess is destroyed.
        p.kill();
        p.waitForFinished();
        return {-1, QStringLiteral("timed out")};
    }
    // An exit code means nothing after a crash, so a crash is reported as -1 and cannot pass for
    // success.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAll())};
}

// The CUPS tools live in /usr/sbin, which a test's PATH may lack.
QString tool(const QString &name)
{
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"), QStringLiteral("/sbin")});
    return path;
}

Run runTool(const QString &name, const QStringList &args)
{
    const QString path = tool(name);
    if (path.isEmpty())
        return {-1, name + QStringLiteral(" is not installed")};
    return run(path, args);
}

bool schedulerRunning()
{
    // The text decides: "is not running" does not contain "is running".
    return runTool(QStringLiteral("lpstat"), {QStringLiteral("-r")}).output.contains(QStringLiteral("is running"));
}

} // namespace

QString CupsQueue::ensureScheduler()
{
    if (tool(QStringLiteral("lpstat")).isEmpty() || tool(QStringLiteral("lpadmin")).isEmpty())
        return QStringLiteral("the CUPS client tools (lpstat, lpadmin) are not installed");
    if (schedulerRunning())
        return {};
    const QString cupsd = tool(QStringLiteral("cupsd"));
    if (cupsd.isEmpty())
        return QStringLiteral("cupsd is not installed");
    const Run started = run(cupsd, {});
    // cupsd goes into the background, so its return does not mean it is ready. Fifty polls 100 ms
    // apart give it at least 5 s, and its exit code serves only the message.
    for (int i = 0; i < 50 && !schedulerRunning(); ++i)
        QThread::msleep(100);
    if (!schedulerRunning())
        return QStringLiteral("cupsd does not start here (exit %1): %2").arg(started.exitCode).arg(started.output.trimmed());
    return {};
}

CupsQueue::CupsQueue(QString name) : m_name(std::move(name)) {}

QString CupsQueue::create()
{
    if (QString why = ensureScheduler(); !why.isEmpty())
        return why;

    const QByteArray lockPath = QByteArrayLiteral("/tmp/brisqa-cups-") + m_name.toUtf8() + QByteArrayLiteral(".lock");
    // The lock comes before the look at the old device, or another test's temporary device could
    // be noted as the one to restore. O_CLOEXEC keeps the tools started below from inheriting the
    // descriptor and holding the lock on.
    m_lockFd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (m_lockFd < 0 || ::flock(m_lockFd, LOCK_EX) != 0)
        return QStringLiteral("cannot lock %1").arg(QString::fromUtf8(lockPath));

    m_server = std::make_unique<QTcpServer>();
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        return QStringLiteral("cannot listen on 127.0.0.1: ") + m_server->errorString();

    // "device for NAME: socket://…" when the queue exists already.
    const Run existing = runTool(QStringLiteral("lpstat"), {QStringLiteral("-v"), m_name});
    if (existing.exitCode == 0) {
        const qsizetype colon = existing.output.indexOf(QStringLiteral(": "));
        if (colon > 0)
            m_previousDevice = existing.output.mid(colon + 2).trimmed();
    }
    const QString device = QStringLiteral("socket://127.0.0.1:%1").arg(m_server->serverPort());
    const Run made = runTool(QStringLiteral("lpadmin"), {QStringLiteral("-p"), m_name, QStringLiteral("-E"), QStringLiteral("-v"), device});
    if (made.exitCode != 0)
        return QStringLiteral("lpadmin failed: ") + made.output.trimmed();
    // Set only now, so that the destructor leaves the queue alone after a failed create().
    m_created = true;
    return {};
}

QByteArray CupsQueue::nextJob(int timeoutMs)
{
    if (!m_server)
        return {};
    // One clock covers both waiting and reading: a job that connects after 14 of 15 s has 1 s
    // left, and what has arrived by then is returned.
    QElapsedTimer clock;
    clock.start();
    if (!m_server->hasPendingConnections() && !m_server->waitForNewConnection(timeoutMs))
        return {};
    std::unique_ptr<QTcpSocket> socket(m_server->nextPendingConnection());
    QByteArray bytes;
    // The socket backend sends the job and shuts its side down; read to that end.
    while (clock.elapsed() < timeoutMs) {
        // A pause of 200 ms does not end the job; only a lost connection does.
        if (socket->bytesAvailable() == 0 && !socket->waitForReadyRead(200)) {
            if (socket->state() != QAbstractSocket::ConnectedState)
                break;
            continue;
        }
        bytes += socket->readAll();
    }
    bytes += socket->readAll();
    socket->close();
    return bytes;
}

bool CupsQueue::setAccepting(bool accepting)
{
    return m_created && runTool(accepting ? QStringLiteral("cupsaccept") : QStringLiteral("cupsreject"), {m_name}).exitCode == 0;
}

CupsQueue::~CupsQueue()
{
    if (m_created) {
        // Jobs still waiting go first, or they would be printed on the restored device.
        runTool(QStringLiteral("cancel"), {QStringLiteral("-a"), m_name});
        if (m_previousDevice.isEmpty())
            runTool(QStringLiteral("lpadmin"), {QStringLiteral("-x"), m_name});
        else
            runTool(QStringLiteral("lpadmin"), {QStringLiteral("-p"), m_name, QStringLiteral("-v"), m_previousDevice});
    }
    m_server.reset();
    if (m_lockFd >= 0)
        ::close(m_lockFd); // releases the lock
}

} // namespace brisqa::testing
